#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CCSVTransferDlg;

// The window of the CSV options. The caller runs exec(), reads the content's choice and
// deletes the window.
class CCSVTransferDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CCSVTransferDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent, int mode);

    CCSVTransferDlg *content = nullptr;
};
