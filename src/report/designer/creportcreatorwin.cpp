#include "creportcreatorwin.h"

#include "creportcreator.h"
#include "uihelpers.h"

#include <QCloseEvent>

CReportCreatorWin::CReportCreatorWin(CDataFile *collection, CAppSettings *settings, QWidget *parent, int kind)
    : CDialogWin(parent)
{
    content = new CReportCreator(collection, settings, this, kind);
}

void CReportCreatorWin::resizeEvent(QResizeEvent *event)
{
    CDialogWin::resizeEvent(event);
    if (content)
        content->resize(size());
}

void CReportCreatorWin::closeEvent(QCloseEvent *event)
{
    // The title bar's close button asks like the designer's own Close, so that no edit is
    // lost without a word.
    if (content && !content->closing && !content->confirmClose()) {
        event->ignore();
        return;
    }
    CDialogWin::closeEvent(event);
}
