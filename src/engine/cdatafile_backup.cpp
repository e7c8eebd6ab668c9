#include "cdatafile.h"

// Backups and folder maintenance. Stub bodies are replaced by the engine services work.

bool CDataFile::copyFolder(const QString &, const QString &, CAppSettings *, QObject *)
{
    return false;
}

bool CDataFile::removeFolder(const QString &, CAppSettings *, QObject *)
{
    return false;
}

bool CDataFile::removeDirRecursive(const QString &)
{
    return false;
}

void CDataFile::removeUnusedImages() { }

bool CDataFile::isBackupDue() const
{
    return false;
}

bool CDataFile::makeAutoBackup()
{
    return false;
}

bool CDataFile::makeManualBackup(const QString &)
{
    return false;
}

bool CDataFile::backupCollectionFile(const QString &, const QString &)
{
    return false;
}

int CDataFile::restoreBackup(const QString &)
{
    return -1;
}
