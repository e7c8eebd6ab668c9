#include "cvolumespace.h"

#include <QFileInfo>
#include <QStorageInfo>

qint64 CVolumeSpace::freeBytes(const QString &path) const
{
    QFileInfo info(path);
    // Walk up to the nearest folder that exists: a backup target is often not created yet.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return -1;
        info = QFileInfo(parent);
    }
    QStorageInfo volume(info.absoluteFilePath());
    if (!volume.isValid() || !volume.isReady())
        return -1;
    return volume.bytesAvailable();
}
