#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CScriptDlg;
class CSDLItem;

// The window of the formula and script editor. The opener runs exec(), reads
// `content->result` and the chip's text, and deletes the window.
class CScriptDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CScriptDlgWin(CDataFile *dataFile, CAppSettings *settings, CSDLItem *chip, QWidget *parent);

    CScriptDlg *content = nullptr;
};
