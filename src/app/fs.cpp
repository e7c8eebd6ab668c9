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

// The window closes unless a failed save made the user keep it open.
void FS::closeEvent(QCloseEvent *event)
{
    mainWidget->OnExit();
    if (mainWidget->exitCancelled)
        event->ignore();
}

// A hide that comes from the window system minimises the window instead.
void FS::hideEvent(QHideEvent *event)
{
    if (event->spontaneous())
        showMinimized();
}
