#include "ctmpleditorwin.h"

#include "ctmpleditor.h"
#include "uihelpers.h"

CTmplEditorWin::CTmplEditorWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CTmplEditor(dataFile, settings, this);
}
