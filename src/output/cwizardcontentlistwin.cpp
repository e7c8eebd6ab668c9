/*
 * A thin shell around the wizard: the constructor hands collection, settings and kind to the
 * content widget, which does the work.
 */
#include "cwizardcontentlistwin.h"

#include "cwizardcontentlist.h"

CWizardContentListWin::CWizardContentListWin(CDataFile *collection,
                                             CAppSettings *settings,
                                             int kind,
                                             QWidget *parent)
    : CDialogWin(parent)
{
    content = new CWizardContentList(collection, settings, kind, this);
}
