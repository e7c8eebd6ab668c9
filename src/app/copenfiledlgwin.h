#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class COpenFileDlg;

// The window of the database manager: a dialog with a title bar and a close button that hosts
// the manager at its full size.
class COpenFileDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    COpenFileDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);
    ~COpenFileDlgWin() override;

    COpenFileDlg *content = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
