#include "fs.h"

#include "cshelfkeep.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QResizeEvent>

FS::FS(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    mainWidget = new CShelfkeep(this);
}

void FS::resizeEvent(QResizeEvent *event)
{
    mainWidget->resize(event->size());
}

// The window always closes: the exit command may save, but it cannot be cancelled.
void FS::closeEvent(QCloseEvent *)
{
    mainWidget->OnExit();
}

// A hide that comes from the window system minimises the window instead.
void FS::hideEvent(QHideEvent *event)
{
    if (event->spontaneous())
        showMinimized();
}
