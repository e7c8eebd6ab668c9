#include "cstorage.h"

#include "cpicturelimit.h"
#include "cprogress.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QSet>

#include <qplatformdefs.h>

namespace {

const int freeSlotAge = 16384;
const int decodedPreviewLimit = 65;

QString hexId(qint64 id, int digits)
{
    return QStringLiteral("%1").arg(quint64(id), digits, 16, QLatin1Char('0'));
}

// The wait cursor for the length of one call, when there is a screen to show it on.
class WaitCursor
{
public:
    WaitCursor()
        : active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (active)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool active;
};

// Seconds since 1970 (UTC) of a file's last change, read straight from the file system:
// going through local date-times costs more than the rest of a cache sweep. A missing file
// gives the figure Qt gives for an invalid time, so names stay stable.
qint64 modificationSeconds(const QString &path)
{
    QT_STATBUF status;
    if (QT_STAT(QFile::encodeName(path).constData(), &status) != 0)
        return QDateTime().toSecsSinceEpoch();
    return qint64(status.st_mtime);
}

// The digest that ties a preview file to one state of its picture file.
QString modificationDigest(const QString &cacheFolder, const QString &picturePath)
{
    const QString seed = cacheFolder + QString::number(modificationSeconds(picturePath));
    return QString::fromLatin1(
            QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace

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
    return storageSettings.imageFolder + QStringLiteral("img") + hexId(uint(id), 8)
           + QStringLiteral(".jpg");
}

QString CStorage::getPreviewCachePath(int id) const
{
    return storageSettings.cacheFolder + QStringLiteral("ij")
           + modificationDigest(storageSettings.cacheFolder, getImagePath(id))
           + hexId(uint(id), 16);
}

QString CStorage::findPreviewFile(int id, bool folderOnly) const
{
    if (folderOnly)
        return storageSettings.cacheFolder;
    const QString path = getPreviewCachePath(id);
    const QString name = QFileInfo(path).fileName();
    const QStringList longer = QDir(storageSettings.cacheFolder)
                                       .entryList({name + QString(17, QLatin1Char('?'))},
                                                  QDir::Files);
    if (!longer.isEmpty())
        return storageSettings.cacheFolder + longer.first();
    return path;
}

QString CStorage::imagePathFromPreview(const QString &previewFileName) const
{
    const QString base = QFileInfo(previewFileName).completeBaseName();
    bool ok = false;
    const quint64 value = base.right(16).toULongLong(&ok, 16);
    return getImagePath(ok ? int(quint32(value)) : -1);
}

void CStorage::resetImageCounter()
{
    nextImageNumber = 1;
    for (auto &slot : imageCache)
        slot = cacheSlot();
}

CImageItem CStorage::addImageFile(const QString &path)
{
    WaitCursor wait;
    CImageItem item;
    workImage = CPictureLimit::readFile(path);
    if (workImage.isNull())
        return item;
    item.id = storeWorkImage();
    if (item.id >= 0)
        item.caption = QFileInfo(path).fileName();
    return item;
}

CImageItem CStorage::addImage(const QImage &image, const QString &caption)
{
    WaitCursor wait;
    CImageItem item;
    // Pictures decoded elsewhere (a web page, the camera) are held to the same limit as files.
    if (image.isNull() || !CPictureLimit::fits(image.size()))
        return item;
    workImage = image;
    item.id = storeWorkImage();
    if (item.id >= 0)
        item.caption = caption.isEmpty() ? QString::number(item.id) : caption;
    return item;
}

// Scales the work picture to the collection's limit and writes it under the next free
// number. An id is handed out only for a file that was written completely: a missing image
// folder is created, and a failed write leaves no file and gives -1.
int CStorage::storeWorkImage()
{
    QSize &limit = storageSettings.maxImageSize;
    if (limit == QSize(-1, -1))
        limit = QSize(4096, 4096);
    if (!limit.isEmpty()
        && (workImage.width() > limit.width() || workImage.height() > limit.height()))
        workImage = workImage.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    if (storageSettings.imageFolder.isEmpty() || !QDir().mkpath(storageSettings.imageFolder))
        return -1;
    int number = qMax(1, nextImageNumber);
    while (QFile::exists(getImagePath(number)))
        ++number;
    nextImageNumber = number;
    const QString path = getImagePath(number);
    if (!workImage.save(path,
                        storageSettings.saveFormat.format,
                        storageSettings.saveFormat.quality)) {
        QFile::remove(path);
        return -1;
    }
    putInSlot(number, workImage);
    ++nextImageNumber;
    return number;
}

void CStorage::putInSlot(int id, const QImage &image)
{
    if (id < 0 || imageCache.isEmpty())
        return;
    int oldest = 0;
    for (int i = 1; i < imageCache.size(); ++i) {
        if (imageCache[i].age > imageCache[oldest].age)
            oldest = i;
    }
    imageCache[oldest].id = id;
    imageCache[oldest].age = 0;
    imageCache[oldest].image = image.copy();
}

const QImage *CStorage::getImage(int id)
{
    // Without a collection there is no image folder, and a bare file name would be looked
    // up in whatever folder the program happens to run in.
    if (id < 0 || storageSettings.imageFolder.isEmpty())
        return nullptr;
    cacheSlot *hit = nullptr;
    for (auto &slot : imageCache) {
        if (slot.id == id)
            hit = &slot;
        else if (slot.age < freeSlotAge)
            ++slot.age;
    }
    if (hit)
        return &hit->image;
    if (!workImage.load(getImagePath(id)) || workImage.isNull())
        return nullptr;
    if (imageCache.isEmpty())
        return &workImage;
    putInSlot(id, workImage);
    for (auto &slot : imageCache) {
        if (slot.id == id)
            return &slot.image;
    }
    return &workImage;
}

int CStorage::previewEdge() const
{
    switch (storageSettings.previewQuality) {
    case 1:
        return 256;
    case 2:
        return 384;
    case 3:
        return 512;
    default:
        return 0;
    }
}

// Writes the preview file of a picture from its full picture; returns the preview (null when
// the picture cannot be read, in which case the file is written empty when `writeEmpty`).
QImage CStorage::buildPreviewFile(int id, const QString &cachePath, bool writeEmpty)
{
    const QImage *full = getImage(id);
    const int edge = previewEdge();
    QImage preview;
    if (full && edge > 0)
        preview = full->scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (storageSettings.cacheFolder.isEmpty())
        return preview; // no collection: nowhere to keep the file
    if (preview.isNull()) {
        if (writeEmpty)
            writeFile(cachePath, QByteArray());
        return preview;
    }
    QDir().mkpath(storageSettings.cacheFolder);
    if (!preview.save(cachePath, "JPG"))
        QFile::remove(cachePath); // rebuilt next time
    return preview;
}

void CStorage::loadPreviews(int key,
                            const QList<CImageItem> &images,
                            bool dropDecoded,
                            bool checkOnly)
{
    previewPaths.remove(key);
    if (dropDecoded) {
        auto it = previewImages.find(key);
        if (it != previewImages.end()) {
            qDeleteAll(it.value());
            previewImages.erase(it);
        }
    }
    if (images.isEmpty() || storageSettings.cacheFolder.isEmpty())
        return;
    const int listed = qMin(images.size(), storageSettings.previewCount);
    QStringList &paths = previewPaths[key];
    for (int i = 0; i < images.size(); ++i) {
        const int id = images.at(i).id;
        const QString path = getPreviewCachePath(id);
        bool good;
        if (checkOnly) {
            good = QFile::exists(path);
        } else {
            QImageReader reader(path, "JPG");
            good = !reader.read().isNull();
        }
        if (!good)
            buildPreviewFile(id, path, true);
        if (i < listed)
            paths.append(path);
    }
    if (paths.isEmpty())
        previewPaths.remove(key);
}

QList<QImage *> CStorage::getRecordPreviews(int key)
{
    auto found = previewImages.constFind(key);
    if (found != previewImages.constEnd() && !found.value().isEmpty())
        return found.value();
    // Decoded previews are capped: whole items are dropped while too many are held.
    int held = 0;
    for (const auto &list : qAsConst(previewImages))
        held += list.size();
    while (held >= decodedPreviewLimit && !previewImages.isEmpty()) {
        auto first = previewImages.begin();
        held -= first.value().size();
        qDeleteAll(first.value());
        previewImages.erase(first);
    }
    QList<QImage *> pictures;
    for (const QString &path : previewPaths.value(key))
        pictures.append(new QImage(path, "JPG"));
    if (!pictures.isEmpty())
        previewImages.insert(key, pictures);
    return pictures;
}

void CStorage::removeRecordPreviews(int key)
{
    previewPaths.remove(key);
    auto it = previewImages.find(key);
    if (it != previewImages.end()) {
        qDeleteAll(it.value());
        previewImages.erase(it);
    }
    QHash<int, QStringList> paths;
    for (auto p = previewPaths.cbegin(); p != previewPaths.cend(); ++p)
        paths.insert(p.key() > key ? p.key() - 1 : p.key(), p.value());
    previewPaths = paths;
    QHash<int, QList<QImage *>> pictures;
    for (auto p = previewImages.cbegin(); p != previewImages.cend(); ++p)
        pictures.insert(p.key() > key ? p.key() - 1 : p.key(), p.value());
    previewImages = pictures;
}

QImage CStorage::getPreview(int id, int width, int height)
{
    if (storageSettings.cacheFolder.isEmpty())
        return QImage();
    const QString path = getPreviewCachePath(id);
    QImage preview(path, "JPG");
    if (preview.isNull())
        preview = buildPreviewFile(id, path, false);
    if (preview.isNull())
        return preview;
    return preview.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
    if (storageSettings.cacheFolder.isEmpty())
        return;
    QDir cache(storageSettings.cacheFolder);
    const QStringList files = cache.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files)
        cache.remove(name);
}

void CStorage::sweepPreviewCache(CProgress *progress)
{
    const QString &cacheFolder = storageSettings.cacheFolder;
    if (cacheFolder.isEmpty())
        return;
    const QDir::Filters regular = QDir::Files | QDir::NoSymLinks | QDir::Hidden;
    const QStringList cacheFiles = QDir(cacheFolder).entryList(regular, QDir::Unsorted);
    const QStringList pictures = QDir(storageSettings.imageFolder)
                                         .entryList({QStringLiteral("img*")},
                                                    regular,
                                                    QDir::Unsorted);

    // Cache files indexed by their last eight characters (the low digits of the picture id),
    // so that every picture finds its candidates at once: the sweep grows with the number of
    // files, not with its square.
    QHash<QStringRef, QVector<int>> byDigits;
    byDigits.reserve(cacheFiles.size());
    for (int i = 0; i < cacheFiles.size(); ++i)
        byDigits[cacheFiles.at(i).rightRef(8)].append(i);
    QVector<bool> keep(cacheFiles.size(), false);

    int shown = -1;
    auto step = [&](int value) {
        if (progress && value != shown) {
            shown = value;
            progress->setProgressValue(value);
            progress->processEvents();
        }
    };
    for (int p = 0; p < pictures.size(); ++p) {
        const QString &picture = pictures.at(p);
        const int dot = picture.lastIndexOf(QLatin1Char('.'));
        const QString digits = picture.mid(3, dot > 3 ? dot - 3 : -1);
        const QString digest = modificationDigest(cacheFolder,
                                                  storageSettings.imageFolder + picture);
        const auto candidates = byDigits.constFind(QStringRef(&digits).right(8));
        if (candidates != byDigits.constEnd()) {
            for (int index : candidates.value()) {
                if (keep[index])
                    continue;
                const QString &name = cacheFiles.at(index);
                if (name.endsWith(digits) && name.contains(digest)) {
                    keep[index] = true;
                    break;
                }
            }
        }
        step(pictures.isEmpty() ? 5 : p * 5 / pictures.size());
    }
    QDir cache(cacheFolder);
    for (int i = 0; i < cacheFiles.size(); ++i) {
        if (!keep[i])
            cache.remove(cacheFiles.at(i));
        step(5 + i * 5 / qMax(1, cacheFiles.size()));
    }
    step(10);
}
