#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CPaperSizeDlg;

// The modal window of the page properties dialog; callers talk to its content.
class CPaperSizeDlgWin : public CDialogWin
{
    Q_OBJECT
public:
    CPaperSizeDlgWin(CAppSettings *settings, QWidget *parent, bool sizeOnly, int mode);

    CPaperSizeDlg *content;
};
