#pragma once

#include <QDialog>

class CAppSettings;
class CDataFile;
class CDropBoxManagerDlg;

// The "Dropbox Manager" window. Delete and Backspace delete the chosen stored copy; Escape
// closes the window as its Close button does; no other key does anything.
class CDropBoxManagerDlgWin : public QDialog
{
    Q_OBJECT
public:
    CDropBoxManagerDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CDropBoxManagerDlg *content = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
