#include "creportpe.h"

#include <QDataStream>

int CReportPE::saveReport(QDataStream &stream)
{
    Q_UNUSED(stream)
    return -1;
}

int CReportPE::loadReport(QDataStream &stream)
{
    Q_UNUSED(stream)
    return -1;
}
