#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CCustomReport;
class CDataFile;

// The "Choose Report" window; callers set up its content, run it and delete it.
class CCustomReportWin : public CDialogWin
{
    Q_OBJECT
public:
    CCustomReportWin(CDataFile *collection, CAppSettings *settings, QWidget *parent);

    CCustomReport *content;
};
