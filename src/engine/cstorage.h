#pragma once

#include "cimageitem.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>

class CProgress;

// The pictures of the open collection: "img" + 8 hex digits + ".jpg" files in the image
// folder, and small preview files in the collection's cache folder.
class CStorage : public QObject
{
    Q_OBJECT
public:
    struct saveFormatType
    {
        char format[32] = "JPG";
        int quality = 100;
    };

    struct settings
    {
        QSize maxImageSize = QSize(-1, -1);
        int cacheSlots = 0;
        QString imageFolder; // ends with "/"
        QString cacheFolder; // ends with "/"
        QString tempFolder; // the run's scratch folder
        saveFormatType saveFormat;
        int previewCount = 1;
        int previewQuality = 1;
    };

    CStorage(QObject *parent, settings storageSettings);
    ~CStorage() override;

    QString getImagePath(int id, bool folderOnly = false) const;
    QString getPreviewCachePath(int id) const;
    QString findPreviewFile(int id, bool folderOnly = false) const;
    QString imagePathFromPreview(const QString &previewFileName) const;
    void resetImageCounter();
    CImageItem addImageFile(const QString &path);
    CImageItem addImage(const QImage &image, const QString &caption);
    const QImage *getImage(int id);
    void loadPreviews(int key, const QList<CImageItem> &images, bool dropDecoded, bool checkOnly);
    QList<QImage *> getRecordPreviews(int key);
    void removeRecordPreviews(int key);
    QImage getPreview(int id, int width, int height);
    void clearCache();
    void clearPreviewFiles();
    void sweepPreviewCache(CProgress *progress);

    // The copy of the settings record; the collection code re-targets it on load and save.
    settings storageSettings;

signals:
    void OutOfFreeSpace(const QString &message);

private:
    int storeWorkImage();
    void putInSlot(int id, const QImage &image);
    int previewEdge() const;
    QImage buildPreviewFile(int id, const QString &cachePath, bool writeEmpty);

    struct cacheSlot
    {
        int id = -1;
        QImage image;
        int age = 16384;
    };

    int nextImageNumber = 1;
    QHash<int, QStringList> previewPaths;
    QHash<int, QList<QImage *>> previewImages;
    QVector<cacheSlot> imageCache;
    QImage workImage;
};
