#pragma once

#include "cdialogwin.h"

class CAppSettings;
class CDataFile;
class CWizardContentList;

// The window of the checklist and cards wizard. The caller runs exec() and then reads
// content->resultCode (0 when a report was written) and content->reportPath.
class CWizardContentListWin : public CDialogWin
{
    Q_OBJECT
public:
    CWizardContentListWin(CDataFile *collection, CAppSettings *settings, int kind, QWidget *parent);

    CWizardContentList *content = nullptr;
};
