#pragma once

#include "cdiskspace.h"

// Reports the same free space for every path, so tests can play a full disk.
class CFixedDiskSpace : public CDiskSpace
{
public:
    explicit CFixedDiskSpace(qint64 bytes)
        : bytes(bytes)
    { }
    qint64 freeBytes(const QString &) const override { return bytes; }
    qint64 bytes;
};
