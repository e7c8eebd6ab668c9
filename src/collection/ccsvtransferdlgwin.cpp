/*
 * Hosts the CSV options widget, making this window its parent so that the widget's buttons can
 * close it.
 */
#include "ccsvtransferdlgwin.h"

#include "ccsvtransferdlg.h"

CCSVTransferDlgWin::CCSVTransferDlgWin(CDataFile *dataFile,
                                       CAppSettings *settings,
                                       QWidget *parent,
                                       int mode)
    : CDialogWin(parent)
{
    content = new CCSVTransferDlg(dataFile, settings, this, mode);
}
