#include "cdatafile.h"

// The collection file. Stub bodies are replaced by the collection engine work.

void CDataFile::save(QDataStream &, const QString &, const QString &, bool, bool) { }

int CDataFile::load(QDataStream &, const QString &, const QString &, CProgress *)
{
    return -1;
}

bool CDataFile::readCollectionInfo(const QString &,
                                   CollectionInfo *,
                                   const QString &,
                                   const QByteArray *)
{
    return false;
}

void CDataFile::writeRecord(QDataStream &, const slinedata *) const { }

void CDataFile::readRecord(QDataStream &, slinedata *, int, int, qint64) { }

void CDataFile::setPassword(const QString &) { }

bool CDataFile::checkPassword(const QString &, const QString &) const
{
    return false;
}
