#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CDBCreatorManager;

// The window of the "Create New" chooser; created with the program's central widget as parent,
// run with exec() and deleted by the caller.
class CDBCreatorManagerWin : public CDialogWin
{
    Q_OBJECT
public:
    CDBCreatorManagerWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent);

    CDBCreatorManager *content = nullptr;
};
