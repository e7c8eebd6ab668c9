#include "cstreamformat.h"

#include <QIODevice>

void CStreamFormat::apply(QDataStream &stream)
{
    stream.setVersion(version);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

bool CStreamFormat::countFits(const QDataStream &stream, qint64 count, qint64 minBytesEach)
{
    if (count < 0)
        return false;
    const QIODevice *dev = stream.device();
    if (!dev || dev->isSequential())
        return true;
    const qint64 left = dev->size() - dev->pos();
    if (minBytesEach <= 0)
        return true;
    return count <= left / minBytesEach;
}
