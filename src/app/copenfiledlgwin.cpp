#include "copenfiledlgwin.h"

#include "copenfiledlg.h"

#include <QResizeEvent>

COpenFileDlgWin::COpenFileDlgWin(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : CDialogWin(parent,
                 Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::CustomizeWindowHint)
{
    content = new COpenFileDlg(dataFile, settings, this);
}

COpenFileDlgWin::~COpenFileDlgWin()
{
    delete content;
}

void COpenFileDlgWin::resizeEvent(QResizeEvent *event)
{
    CDialogWin::resizeEvent(event);
    if (content)
        content->resize(event->size());
}
