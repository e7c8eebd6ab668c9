#pragma once

#include "cappsettings.h"
#include "cdatafile.h"
#include "cshelfkeep.h"
#include "fs.h"

#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace SkTest {

// The main window as the window tests drive it: its start-up timer stopped and the first-start
// guidance off, so that nothing opens by itself.
inline std::unique_ptr<FS> mainWindow()
{
    std::unique_ptr<FS> window(new FS);
    window->mainWidget->startupTimer->stop();
    window->mainWidget->settings->firstRun = false;
    return window;
}

// Opens a collection file in the main window as its Open command does; true when it opened.
inline bool openCollection(CShelfkeep *shelf, const QString &path)
{
    const QFileInfo info(path);
    shelf->dataFile->fileName = info.fileName();
    shelf->dataFile->folder = info.absolutePath();
    shelf->OnOpenDoc(true);
    return !shelf->dataFile->isNull();
}

} // namespace SkTest
