#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CTextDlg;

// The modal "Style" window that hosts the font chooser; callers talk to its content.
class CTextDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CTextDlgWin(CAppSettings *settings, QWidget *parent);

    CTextDlg *content;
};
