/*
 * Wraps the manager widget in a dialog and routes the few keys it handles to that widget.
 */
#include "cdropboxmanagerdlgwin.h"

#include "cdropboxmanagerdlg.h"
#include "uihelpers.h"

#include <QKeyEvent>

CDropBoxManagerDlgWin::CDropBoxManagerDlgWin(CDataFile *dataFile,
                                             CAppSettings *settings,
                                             QWidget *parent)
    : QDialog(parent)
{
    setupDialogWindow(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    content = new CDropBoxManagerDlg(dataFile, settings, this);
}

void CDropBoxManagerDlgWin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        if (content)
            content->deleteCurrent();
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (content)
            content->OnExit();
        else
            close();
    }
    // Accepting each key here, without calling the base class, keeps QDialog from reacting itself,
    // for example by pressing a default button on Enter.
    event->accept();
}
