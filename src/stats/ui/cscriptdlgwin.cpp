/*
 * Sets up the dialog window and then puts the script editor for one chip inside it, where the
 * opener reaches it through `content`.
 */
#include "cscriptdlgwin.h"

#include "cscriptdlg.h"
#include "uihelpers.h"

CScriptDlgWin::CScriptDlgWin(CDataFile *dataFile,
                             CAppSettings *settings,
                             CSDLItem *chip,
                             QWidget *parent)
    : CDialogWin(parent)
{
    setupDialogWindow(this);
    content = new CScriptDlg(dataFile, settings, chip, this);
}
