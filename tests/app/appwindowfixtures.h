#pragma once

#include "cdatafile.h"
#include "cshelfkeep.h"

#include <QFileInfo>
#include <QString>

// Opens a collection file the way the command line and the hand-over do: bound by name, then
// loaded without the database manager.
inline void openCollectionDirectly(CShelfkeep *shelf, const QString &path)
{
    const QFileInfo info(path);
    shelf->dataFile->fileName = info.fileName();
    shelf->dataFile->folder = info.absolutePath();
    shelf->OnOpenDoc(true);
}
