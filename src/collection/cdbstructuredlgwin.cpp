#include "cdbstructuredlgwin.h"

#include "cdbstructuredlg.h"

CDBStructureDlgWin::CDBStructureDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    content = new CDBStructureDlg(dataFile, settings, this);
}
