#include "cdbcreatormanagerwin.h"

#include "cdbcreatormanager.h"

CDBCreatorManagerWin::CDBCreatorManagerWin(CDataFile *dataFile,
                                           CAppSettings *settings,
                                           QWidget *parent)
    : CDialogWin(parent)
{
    content = new CDBCreatorManager(dataFile, settings, this);
}
