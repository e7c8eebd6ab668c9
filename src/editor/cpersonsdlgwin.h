#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CPersonsDlg;
class CStorage;

// The "Authors Manager" window: a fixed 800 x 600 dialog centred over the main window that
// hosts the authors manager content.
class CPersonsDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CPersonsDlgWin(QWidget *parent, CStorage *storage, CAppSettings *settings, CDataFile *data);

    CPersonsDlg *content;
};
