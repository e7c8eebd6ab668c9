#include "sreportpage.h"

#include <QDataStream>

void sReportPage::write(QDataStream &stream) const
{
    Q_UNUSED(stream)
}

bool sReportPage::read(QDataStream &stream, int version)
{
    Q_UNUSED(stream)
    Q_UNUSED(version)
    return false;
}
