#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CDBStructureDlg;

// The window of the database settings. The caller runs exec(), reads the content and deletes
// the window.
class CDBStructureDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CDBStructureDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CDBStructureDlg *content = nullptr;
};
