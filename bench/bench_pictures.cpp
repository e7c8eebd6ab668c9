// Times the picture work of the item editor on large photos: hue/saturation/lightness,
// brightness and contrast and a quarter turn of a 6000 x 4000 photo in the Edit Image window,
// with the peak memory each one takes counted in copies of the photo; and adding 200 photos
// of 2000 x 3000 to an item's picture list, thumbnails included.
#include "benchstart.h"
#include "cappsettings.h"
#include "cimagemanager.h"
#include "cimgadj.h"
#include "cstorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(1, QColor(250, 210, 140));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(60, 120, 50));
    painter.drawEllipse(QPoint(width / 2, height), width, height / 2);
    return image;
}

// Runs one step of the window and prints its time and the memory it took at its peak, in
// copies of the photo (the photo itself, kept by the caller, not counted).
void figure(const char *name, double photoKb, const std::function<void()> &step)
{
    const qint64 before = benchStatusKb("VmRSS:");
    benchResetPeak();
    QElapsedTimer clock;
    clock.start();
    step();
    const qint64 ms = clock.elapsed();
    const qint64 peak = benchStatusKb("VmHWM:");
    std::printf("%-44s %6lld ms   peak %5.2f photo copies above the start\n", name,
                static_cast<long long>(ms), (peak - before) / photoKb);
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchStart(argc, argv,
                    "bench_pictures: times colour operations and turns on a 6000 x 4000 photo in\n"
                    "the Edit Image window and the adding of 200 photos of 2000 x 3000 to an\n"
                    "item's picture list.\n"))
        return 0;
    QApplication app(argc, argv);
    CAppSettings settings;

    {
        const QImage big = photo(6000, 4000);
        const double photoKb = 6000.0 * 4000 * 4 / 1024;
        const qint64 start = benchStatusKb("VmRSS:");
        auto *window = new CImgAdj(nullptr, nullptr, &settings);
        figure("load into the window (rasters and preview)", photoKb, [&] { window->setImage(&big); });
        window->pageList->setCurrentRow(4); // HSV
        figure("hue +40, full size and preview", photoKb, [&] { window->hueSlider->setValue(40); });
        window->pageList->setCurrentRow(2); // brightness and contrast
        figure("brightness +30, full size and preview", photoKb,
               [&] { window->brightnessSlider->setValue(30); });
        window->pageList->setCurrentRow(1);
        figure("quarter turn clockwise, both pairs", photoKb, [&] { window->OnBut54(); });
        std::printf("%-44s %6.2f photo copies held by the window\n", "after the steps",
                    (benchStatusKb("VmRSS:") - start) / photoKb);
        delete window;
    }

    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("photo.jpg"));
        photo(2000, 3000).save(source, "JPG", 90);
        QStringList files;
        for (int i = 0; i < 200; ++i) {
            const QString copy = dir.filePath(QStringLiteral("in/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            QDir().mkpath(QFileInfo(copy).path());
            QFile::copy(source, copy);
            files << copy;
        }
        CStorage::settings s;
        s.imageFolder = dir.path() + QStringLiteral("/store/");
        s.cacheFolder = dir.path() + QStringLiteral("/cache/");
        CStorage storage(nullptr, s);
        CImageManager list(nullptr, nullptr, 200, &storage, &settings, nullptr, 1.0);
        list.resize(600, 300);
        QElapsedTimer clock;
        clock.start();
        for (const QString &file : qAsConst(files))
            list.addFile(file);
        std::printf("%-44s %6lld ms   (%d pictures)\n", "200 photos of 2000 x 3000 added",
                    static_cast<long long>(clock.elapsed()), int(list.images.size()));
    }
    return 0;
}
