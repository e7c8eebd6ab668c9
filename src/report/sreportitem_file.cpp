#include "sreportitem.h"

#include <QDataStream>

void sReportItem::write(QDataStream &stream) const
{
    Q_UNUSED(stream)
}

bool sReportItem::read(QDataStream &stream, int version)
{
    Q_UNUSED(stream)
    Q_UNUSED(version)
    return false;
}
