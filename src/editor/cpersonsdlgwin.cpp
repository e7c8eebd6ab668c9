/*
 * Makes the dialog the parent of its content: the base window is built first, then the content.
 */
#include "cpersonsdlgwin.h"

#include "cpersonsdlg.h"

CPersonsDlgWin::CPersonsDlgWin(QWidget *parent,
                               CStorage *storage,
                               CAppSettings *settings,
                               CDataFile *data)
    : CDialogWin(parent)
    , content(new CPersonsDlg(this, storage, settings, data))
{ }
