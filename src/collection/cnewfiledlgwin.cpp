#include "cnewfiledlgwin.h"

#include "cnewfiledlg.h"

CNewFileDlgWin::CNewFileDlgWin(CDataFile *dataFile,
                               CAppSettings *settings,
                               QWidget *parent,
                               int mode,
                               const QByteArray *templateData)
    : CDialogWin(parent)
{
    content = new CNewFileDlg(dataFile, settings, this, mode, templateData);
}
