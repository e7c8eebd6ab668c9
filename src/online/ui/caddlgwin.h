#pragma once

#include "cdialogwin.h"

class CAddDlg;
class CAppSettings;
class CDataFile;

// The window of the add dialog. Return, Enter and Escape are ignored.
class CAddDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CAddDlgWin(CDataFile *data, CAppSettings *settings, QWidget *parent);

    CAddDlg *content;
};
