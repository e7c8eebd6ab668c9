#pragma once

#include <QString>

// Free space of the volume that holds a path.
class CDiskSpace
{
public:
    virtual ~CDiskSpace() = default;

    // Bytes available to this user on the volume of `path` (which need not exist yet: its
    // nearest existing parent folder is asked); -1 when unknown.
    virtual qint64 freeBytes(const QString &path) const = 0;
};
