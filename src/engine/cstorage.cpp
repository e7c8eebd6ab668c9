#include "cstorage.h"

// Interface only for now; the image store is filled in by the engine services work.

CStorage::CStorage(QObject *parent, settings storageSettings)
    : QObject(parent)
    , storageSettings(std::move(storageSettings))
{
    imageCache.resize(qMax(0, this->storageSettings.cacheSlots));
}

CStorage::~CStorage()
{
    clearCache();
}

QString CStorage::getImagePath(int id, bool folderOnly) const
{
    if (folderOnly)
        return storageSettings.imageFolder;
    return storageSettings.imageFolder + QStringLiteral("img")
           + QStringLiteral("%1").arg(uint(id), 8, 16, QLatin1Char('0')) + QStringLiteral(".jpg");
}

QString CStorage::getPreviewCachePath(int) const
{
    return QString();
}

QString CStorage::findPreviewFile(int, bool folderOnly) const
{
    return folderOnly ? storageSettings.cacheFolder : QString();
}

QString CStorage::imagePathFromPreview(const QString &) const
{
    return QString();
}

void CStorage::resetImageCounter()
{
    nextImageNumber = 1;
    for (auto &slot : imageCache)
        slot = cacheSlot();
}

CImageItem CStorage::addImageFile(const QString &)
{
    return CImageItem();
}

CImageItem CStorage::addImage(const QImage &, const QString &)
{
    return CImageItem();
}

const QImage *CStorage::getImage(int)
{
    return nullptr;
}

void CStorage::loadPreviews(int, const QList<CImageItem> &, bool, bool) { }

QList<QImage *> CStorage::getRecordPreviews(int)
{
    return {};
}

void CStorage::removeRecordPreviews(int) { }

QImage CStorage::getPreview(int, int, int)
{
    return QImage();
}

void CStorage::clearCache()
{
    for (auto &list : previewImages)
        qDeleteAll(list);
    previewImages.clear();
    previewPaths.clear();
}

void CStorage::clearPreviewFiles()
{
    clearCache();
}

void CStorage::sweepPreviewCache(CProgress *) { }
