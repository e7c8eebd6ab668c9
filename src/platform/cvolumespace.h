#pragma once

#include "cdiskspace.h"

// Free space as the operating system reports it (QStorageInfo).
class CVolumeSpace : public CDiskSpace
{
public:
    qint64 freeBytes(const QString &path) const override;
};
