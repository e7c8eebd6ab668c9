#include "fs.h"

#include "cquitsignals.h"
#include "cshelfkeep.h"

#include <QApplication>
#include <QSessionManager>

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

void FS::quitOnSessionEnd()
{
    if (quitSignals)
        return;
    quitSignals = new CQuitSignals(this);
    quitSignals->install();
    connect(quitSignals, &CQuitSignals::quitRequested, this, &FS::quitWithoutQuestion);
    // Left on, Qt would close the window at the session's end, which asks whether to save.
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        mainWidget->saveBeforeQuit();
    });
}

void FS::quitWithoutQuestion()
{
    mainWidget->saveBeforeQuit();
    QCoreApplication::exit(0);
}
