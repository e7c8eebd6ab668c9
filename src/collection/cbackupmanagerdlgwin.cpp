/*
 * Puts the backup list into a dialog window as its child, so deleting the window deletes both.
 */
#include "cbackupmanagerdlgwin.h"

#include "cbackupmanagerdlg.h"

CBackupManagerDlgWin::CBackupManagerDlgWin(CDataFile *dataFile,
                                           CAppSettings *settings,
                                           QWidget *parent)
    : CDialogWin(parent)
{
    content = new CBackupManagerDlg(dataFile, settings, this);
}
