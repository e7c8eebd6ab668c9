#pragma once

#include "cdialogwin.h"

#include <QByteArray>

class CAppSettings;
class CDataFile;
class CNewFileDlg;

// The window of the new-collection wizard. The caller runs exec(), reads the content and
// deletes the window.
class CNewFileDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CNewFileDlgWin(CDataFile *dataFile,
                   CAppSettings *settings,
                   QWidget *parent,
                   int mode,
                   const QByteArray *templateData);

    CNewFileDlg *content = nullptr;
};
