// Times the image store's work at scale: the preview cache sweep and the preview lists built
// when a collection opens, and the removal of unused pictures after a save. Each figure is
// printed for several collection sizes so that its growth can be seen.
#include "benchstart.h"
#include "cdatafile.h"
#include "cstorage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray tinyJpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void run(int pictures)
{
    QTemporaryDir dir;
    const QByteArray jpeg = tinyJpeg();
    CStorage::settings s;
    s.imageFolder = dir.path() + QStringLiteral("/coll/");
    s.cacheFolder = dir.path() + QStringLiteral("/data/TavrinFS/idcoll.cch/");
    QDir().mkpath(s.imageFolder);
    QDir().mkpath(s.cacheFolder);
    CStorage storage(nullptr, s);

    // Every picture has a current preview; one in ten pictures also left a stale preview
    // behind, and one in ten picture files belongs to no item.
    const int used = pictures - pictures / 10;
    for (int id = 1; id <= pictures; ++id) {
        writeFile(storage.getImagePath(id), jpeg);
        writeFile(storage.getPreviewCachePath(id), jpeg);
        if (id % 10 == 0)
            writeFile(s.cacheFolder + QStringLiteral("ij") + QString(32, QLatin1Char('0'))
                              + QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0')),
                      jpeg);
    }

    CDataFile file(&storage, nullptr);
    CDataFile::sfielddata images;
    images.type = CDataFile::FT_IMAGELIST;
    images.key = QStringLiteral("images");
    file.fields.append(images);
    for (int id = 1; id <= used; ++id) {
        auto *record = new CDataFile::slinedata;
        void *list = file.newValue(CDataFile::FT_IMAGELIST);
        static_cast<CDataFile::ImageList *>(list)->append(CImageItem {id, QString()});
        record->values.append(list);
        file.records.append(record);
    }

    QElapsedTimer clock;
    clock.start();
    storage.clearCache();
    storage.sweepPreviewCache(nullptr);
    const qint64 sweep = clock.elapsed();

    clock.restart();
    for (int key = 0; key < file.records.size(); ++key) {
        const auto *list = static_cast<const CDataFile::ImageList *>(file.records[key]->values[0]);
        storage.loadPreviews(key, *list, false, true);
    }
    const qint64 previews = clock.elapsed();

    clock.restart();
    file.removeUnusedImages();
    const qint64 unused = clock.elapsed();

    std::printf("pictures %6d: cache sweep at open %6lld ms\n", pictures, (long long) sweep);
    std::printf("pictures %6d: preview lists at open %6lld ms\n", pictures, (long long) previews);
    std::printf("pictures %6d: open total %6lld ms\n", pictures, (long long) (sweep + previews));
    std::printf("pictures %6d: unused pictures removed after save %6lld ms\n",
                pictures,
                (long long) unused);
    std::fflush(stdout);
}

} // namespace

static const char usage[] =
        "usage: bench_imagestore\n"
        "\n"
        "Times the preview cache sweep, the preview lists built when a collection opens\n"
        "and the removal of unused pictures after a save, for 12500, 25000 and 50000\n"
        "pictures; one line per figure.\n";

int main(int argc, char *argv[])
{
    if (!benchStart(argc, argv, usage))
        return 0;
    QCoreApplication app(argc, argv);
    for (int pictures : {12500, 25000, 50000})
        run(pictures);
    return 0;
}
