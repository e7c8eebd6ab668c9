#include "cdatafile.h"

// Filters and the quick search. Stub bodies are replaced by the collection engine work.

bool CDataFile::passesFilters(const QVector<void *> &)
{
    return true;
}

bool CDataFile::checkFilter(const QVector<void *> &, QVector<sfiltercond> &)
{
    return true;
}

bool CDataFile::checkCondition(sfiltercond &, const QVector<void *> &)
{
    return true;
}

void CDataFile::writeFilters(QDataStream &) const { }

bool CDataFile::readFilters(QDataStream &)
{
    return true;
}
