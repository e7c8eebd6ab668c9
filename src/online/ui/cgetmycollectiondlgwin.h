#pragma once

#include "cdialogwin.h"

class CDataFile;
class CGetMyCollectionDlg;

// The window of the catalogue-site import: "Import from Colnect" (mode 0) or "Sync with
// Colnect" (mode 1).
class CGetMyCollectionDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CGetMyCollectionDlgWin(CDataFile *collection, int mode, QWidget *parent);

    CGetMyCollectionDlg *content;
};
