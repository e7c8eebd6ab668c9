/*
 * Builds the dialog window first, then places the report chooser inside it as its content.
 */
#include "ccustomreportwin.h"

#include "ccustomreport.h"
#include "uihelpers.h"

CCustomReportWin::CCustomReportWin(CDataFile *collection, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CCustomReport(collection, settings, this);
}
