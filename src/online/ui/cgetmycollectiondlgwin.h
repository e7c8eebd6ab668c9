#pragma once

#include <QDialog>

class CDataFile;
class CGetMyCollectionDlg;

// The window of the catalogue-site import: "Import from Colnect" (mode 0) or "Sync with
// Colnect" (mode 1).
class CGetMyCollectionDlgWin : public QDialog
{
    Q_OBJECT
public:
    CGetMyCollectionDlgWin(CDataFile *collection, int mode, QWidget *parent);

    CGetMyCollectionDlg *content;
};
