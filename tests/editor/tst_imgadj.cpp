#include "cimgadj.h"
#include "cimgadjwin.h"
#include "editortestsettings.h"
#include "sklookcheck.h"
#include "sktestenv.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>

#include <array>
#include <cstring>

namespace {

// 389 x 204 pixels fit the 778 x 408 picture box exactly twice: image point (x, y) shows at
// window point (11 + 2x, 31 + 2y).
constexpr int kWidth = 389;
constexpr int kHeight = 204;

QPoint shown(int x, int y)
{
    return QPoint(11 + 2 * x, 31 + 2 * y);
}

QImage quarters()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, x < kWidth / 2 ? (y < kHeight / 2 ? qRgb(200, 40, 40) : qRgb(40, 160, 60))
                                                : (y < kHeight / 2 ? qRgb(30, 60, 200) : qRgb(220, 200, 60)));
    return image;
}

QRgb pixelAt(const sRawImage &raster, int x, int y)
{
    QRgb p;
    std::memcpy(&p, raster.data + (size_t(y) * raster.width + x) * 4, 4);
    return p;
}

void mouse(QWidget *w, QEvent::Type type, const QPoint &at)
{
    QMouseEvent event(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void drag(QWidget *w, const QPoint &from, const QPoint &to)
{
    mouse(w, QEvent::MouseMove, from);
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, (from + to) / 2);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

} // namespace

// The "Edit Image" window: the crop rubber band and its limits, the live preview of the
// sliders, the presets, flips and turns that survive a page change, and the picture handed
// back to the image store.
class TestImgAdj : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CImgAdjWin> window;

    CImgAdj *open(const QImage &picture, int page = 0)
    {
        window.reset(new CImgAdjWin(nullptr, nullptr, settings.get()));
        CImgAdj *adj = window->content;
        adj->setImage(&picture);
        QListWidgetItem *entry = adj->pageList->item(page);
        adj->changePage(entry, entry);
        adj->pageList->setCurrentRow(page);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the window was not shown");
        return adj;
    }

private slots:
    void initTestCase() { settings = makeEditorSettings(); }
    void cleanup() { window.reset(); }

    // The window opens on the crop page at its fixed size, keys neither confirm nor cancel,
    // and the result stays "nothing" until Ok.
    void opensOnCropPage()
    {
        CImgAdj *adj = open(quarters());
        QCOMPARE(window->windowTitle(), QStringLiteral("Edit Image"));
        QCOMPARE(window->size(), QSize(800, 640));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(adj->mode, 3);
        QCOMPARE(adj->pageStack->currentIndex(), 4);
        QCOMPARE(adj->result, -1);
        QCOMPARE(QSize(adj->basePreview.width, adj->basePreview.height), QSize(kWidth, kHeight));
        adj->repaint();
        QCOMPARE(adj->sizeLabel->text(), QStringLiteral("Size: 389x204"));
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(window.get(), key);
        QVERIFY(window->isVisible());
        adj->okButton->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(adj->result, 0);
    }

    // A big picture gets a preview of at most 800 x 800; the result keeps the full size.
    void previewIsReduced()
    {
        QImage big(1600, 1000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        CImgAdj *adj = open(big);
        QCOMPARE(QSize(adj->adjusted.width, adj->adjusted.height), QSize(1600, 1000));
        QCOMPARE(QSize(adj->adjustedPreview.width, adj->adjustedPreview.height), QSize(800, 500));
    }

    // A rubber band drawn over the picture crops to its size; bands of 16 pixels or less in
    // either direction are ignored.
    void cropBand_data()
    {
        QTest::addColumn<QRect>("band");
        QTest::addColumn<QSize>("result");
        QTest::newRow("40 x 30") << QRect(20, 10, 40, 30) << QSize(40, 30);
        QTest::newRow("17 x 17, the smallest") << QRect(100, 100, 17, 17) << QSize(17, 17);
        QTest::newRow("16 wide is ignored") << QRect(100, 100, 16, 40) << QSize(kWidth, kHeight);
        QTest::newRow("16 high is ignored") << QRect(100, 100, 40, 16) << QSize(kWidth, kHeight);
        QTest::newRow("drawn backwards") << QRect(300, 150, -50, -60) << QSize(50, 60);
    }
    void cropBand()
    {
        QFETCH(QRect, band);
        QFETCH(QSize, result);
        CImgAdj *adj = open(quarters());
        drag(adj, shown(band.x(), band.y()), shown(band.x() + band.width(), band.y() + band.height()));
        QCOMPARE(adj->cropStart, band.topLeft());
        QCOMPARE(adj->cropEnd, QPoint(band.x() + band.width(), band.y() + band.height()));
        adj->repaint();
        QCOMPARE(adj->sizeLabel->text(), QStringLiteral("Size: %1x%2").arg(qAbs(band.width())).arg(qAbs(band.height())));
        adj->cropButton->click();
        QCOMPARE(QSize(adj->adjusted.width, adj->adjusted.height), result);
        if (result != QSize(kWidth, kHeight)) {
            const QPoint corner(qMin(band.left(), band.left() + band.width()),
                                qMin(band.top(), band.top() + band.height()));
            QCOMPARE(pixelAt(adj->adjusted, 0, 0), quarters().pixel(corner));
            QCOMPARE(adj->cropStart.x(), -1);
            // The preview is rebuilt from the cropped picture.
            QCOMPARE(QSize(adj->adjustedPreview.width, adj->adjustedPreview.height), result);
            adj->repaint();
            QCOMPARE(adj->sizeLabel->text(),
                     QStringLiteral("Size: %1x%2").arg(result.width()).arg(result.height()));
        }
    }

    // Edges and the inside of a band are handles: an edge drags alone, the inside moves the
    // whole band, a move that would push it out of the picture is refused, and a press outside
    // the picture starts no band.
    void bandHandles()
    {
        CImgAdj *adj = open(quarters());
        drag(adj, shown(100, 50), shown(200, 150));
        mouse(adj, QEvent::MouseMove, shown(200, 100)); // on the right edge
        QVERIFY(adj->hitEndX);
        QCOMPARE(adj->cursor().shape(), Qt::SizeHorCursor);
        mouse(adj, QEvent::MouseButtonPress, shown(200, 100));
        mouse(adj, QEvent::MouseMove, shown(250, 120));
        mouse(adj, QEvent::MouseButtonRelease, shown(250, 120));
        QCOMPARE(adj->cropStart, QPoint(100, 50));
        QCOMPARE(adj->cropEnd, QPoint(250, 150));

        mouse(adj, QEvent::MouseMove, shown(150, 100)); // inside
        QVERIFY(adj->hitInside);
        QCOMPARE(adj->cursor().shape(), Qt::OpenHandCursor);
        mouse(adj, QEvent::MouseButtonPress, shown(150, 100));
        mouse(adj, QEvent::MouseMove, shown(160, 90));
        mouse(adj, QEvent::MouseButtonRelease, shown(160, 90));
        QCOMPARE(adj->cropStart, QPoint(110, 40));
        QCOMPARE(adj->cropEnd, QPoint(260, 140));
        // Past the top: the band stops at the edge.
        mouse(adj, QEvent::MouseMove, shown(150, 100));
        mouse(adj, QEvent::MouseButtonPress, shown(150, 100));
        mouse(adj, QEvent::MouseMove, shown(150, 0));
        mouse(adj, QEvent::MouseButtonRelease, shown(150, 0));
        QCOMPARE(adj->cropStart.y(), 0);
        QCOMPARE(adj->cropEnd.y(), 100);

        mouse(adj, QEvent::MouseMove, QPoint(5, 5));
        QCOMPARE(adj->cursor().shape(), Qt::ArrowCursor);
        mouse(adj, QEvent::MouseButtonPress, QPoint(5, 5));
        mouse(adj, QEvent::MouseButtonRelease, QPoint(5, 5));
        QCOMPARE(adj->cropStart.y(), 0);
        QVERIFY(adj->cropEnd.x() >= 0);
    }

    // While a handle is held only the preview follows the slider; the full picture is
    // recomputed on release and at once for changes by keyboard.
    void slidersPreviewThenFull()
    {
        CImgAdj *adj = open(quarters(), 3); // RGB
        QCOMPARE(adj->mode, 0);
        const QRgb before = pixelAt(adj->adjusted, 0, 0);
        adj->OnSliderPressed();
        adj->blueSlider->setValue(100);
        QCOMPARE(qBlue(pixelAt(adj->adjustedPreview, 0, 0)), 80);
        QCOMPARE(pixelAt(adj->adjusted, 0, 0), before);
        adj->OnSliderReleased();
        QCOMPARE(qBlue(pixelAt(adj->adjusted, 0, 0)), 80);

        adj->blueSlider->setFocus();
        QTest::keyClick(adj->blueSlider, Qt::Key_PageDown);
        QCOMPARE(adj->blueSlider->value(), 90);
        QCOMPARE(qBlue(pixelAt(adj->adjusted, 0, 0)), 40 * 190 / 100);
        // Sliders of one page never stack: back to 0 is the picture as the page found it.
        adj->blueSlider->setValue(0);
        QCOMPARE(pixelAt(adj->adjusted, 0, 0), before);
    }

    // Leaving a page keeps its work; the sliders of the next page start at 0, and Cancel still
    // returns nothing.
    void pageChangeCommits()
    {
        CImgAdj *adj = open(quarters(), 3);
        adj->redSlider->setValue(50);
        QCOMPARE(qRed(pixelAt(adj->adjusted, 0, 0)), 255);
        adj->pageList->setCurrentRow(4); // HSV
        QCOMPARE(adj->mode, 1);
        for (QSlider *s : adj->findChildren<QSlider *>())
            QCOMPARE(s->value(), 0);
        QCOMPARE(qRed(pixelAt(adj->base, 0, 0)), 255);
        adj->pageList->setCurrentRow(3);
        QCOMPARE(qRed(pixelAt(adj->adjusted, 0, 0)), 255);
        adj->cancelButton->click();
        QCOMPARE(adj->result, -1);
        QVERIFY(!window->isVisible());
    }

    // Greyscale: every pixel the grey of its largest channel. Sepia: hue 9 degrees with the
    // saturation scaled to 230/256. Free gives the sliders back.
    void presets()
    {
        CImgAdj *adj = open(quarters(), 4);
        adj->greyRadio->click();
        QVERIFY(!adj->hueSlider->isEnabled() && !adj->saturationSlider->isEnabled());
        QVERIFY(!adj->colorizeCheck->isEnabled() && !adj->colorizeCheck->isChecked());
        QCOMPARE(adj->saturationSlider->value(), -100);
        QCOMPARE(pixelAt(adj->adjusted, 0, 0), qRgb(200, 200, 200));
        QCOMPARE(pixelAt(adj->adjusted, kWidth - 1, kHeight - 1), qRgb(220, 220, 220));

        adj->sepiaRadio->click();
        QVERIFY(adj->colorizeCheck->isChecked() && !adj->colorizeCheck->isEnabled());
        QCOMPARE(adj->hueSlider->value(), 5);
        QCOMPARE(adj->saturationSlider->value(), -10);
        int h, s, v;
        const QRgb sepia = pixelAt(adj->adjusted, kWidth - 1, 0); // was (30, 60, 200)
        rgbToHsv(qRed(sepia), qGreen(sepia), qBlue(sepia), &h, &s, &v);
        QVERIFY2(qAbs(h - 9 * 256) < 256, qPrintable(QString::number(h)));
        QVERIFY(qAbs(v - 200) <= 1);
        QVERIFY2(qAbs(s - (217 * 230 >> 8)) <= 2, qPrintable(QString::number(s)));

        adj->freeRadio->click();
        QVERIFY(adj->hueSlider->isEnabled() && adj->saturationSlider->isEnabled()
                && adj->colorizeCheck->isEnabled());
        // Colorize alone changes nothing until the next recomputation.
        const QRgb now = pixelAt(adj->adjusted, 0, 0);
        adj->colorizeCheck->click();
        QCOMPARE(pixelAt(adj->adjusted, 0, 0), now);
    }

    // Flips and turns act at once on the picture and its preview and survive a page change.
    void flipsAndTurns()
    {
        CImgAdj *adj = open(quarters(), 1);
        QCOMPARE(adj->mode, 4);
        adj->rotateCWButton->click();
        QCOMPARE(QSize(adj->adjusted.width, adj->adjusted.height), QSize(kHeight, kWidth));
        QCOMPARE(QSize(adj->adjustedPreview.width, adj->adjustedPreview.height),
                 QSize(kHeight, kWidth));
        // The old bottom-left corner (green) is now the top-left one.
        QCOMPARE(pixelAt(adj->adjusted, 0, 0), qRgb(40, 160, 60));
        adj->rotateCCWButton->click();
        adj->flipHButton->click();
        QCOMPARE(pixelAt(adj->adjusted, 0, 0), qRgb(30, 60, 200));
        adj->flipVButton->click();
        QCOMPARE(pixelAt(adj->adjusted, 0, 0), qRgb(220, 200, 60));
        adj->OnBut53(); // half turn
        QCOMPARE(pixelAt(adj->adjusted, 0, 0), qRgb(200, 40, 40));
        adj->flipHButton->click();
        adj->pageList->setCurrentRow(2);
        QCOMPARE(pixelAt(adj->adjusted, 0, 0), qRgb(30, 60, 200));
        QCOMPARE(pixelAt(adj->adjustedPreview, 0, 0), qRgb(30, 60, 200));
    }

    // The picture handed back owns its pixels: it stays whole after the window is deleted
    // (the image store may keep it in its cache).
    void resultOutlivesWindow()
    {
        CImgAdj *adj = open(quarters(), 1);
        adj->rotateCWButton->click();
        adj->okButton->click();
        QImage *result = nullptr;
        adj->getImage(&result);
        QVERIFY(result);
        std::unique_ptr<QImage> owned(result);
        window.reset();
        // Fresh allocations of the same size would reuse freed pixels at once.
        std::vector<std::unique_ptr<uchar[]>> filler;
        for (int i = 0; i < 8; ++i) {
            filler.emplace_back(new uchar[size_t(kWidth) * kHeight * 4]);
            std::memset(filler.back().get(), 0x11, size_t(kWidth) * kHeight * 4);
        }
        QCOMPARE(owned->size(), QSize(kHeight, kWidth));
        QCOMPARE(owned->pixel(0, 0), qRgb(40, 160, 60));
        QCOMPARE(owned->pixel(kHeight - 1, kWidth - 1), qRgb(30, 60, 200));
        QCOMPARE(owned->format(), QImage::Format_ARGB32);

        // Nothing to hand back without a picture.
        CImgAdjWin empty(nullptr, nullptr, settings.get());
        QImage *none = reinterpret_cast<QImage *>(1);
        empty.content->getImage(&none);
        QVERIFY(!none);
    }

    // Every page of the window in two colour themes, photographed for review and checked for
    // clipped texts and blank check boxes.
    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("page");
        const char *pages[] = {"crop", "rotate", "brightness", "rgb", "hsv"};
        for (int theme : {0, 3})
            for (int page = 0; page < 5; ++page)
                QTest::newRow(qPrintable(QStringLiteral("%1 theme %2").arg(pages[page]).arg(theme)))
                        << theme << page;
    }
    void pictures()
    {
        QFETCH(int, theme);
        QFETCH(int, page);
        settings->theme->setTheme(theme);
        QImage photo(1200, 800, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 0, 800);
        sky.setColorAt(0, QColor(90, 150, 220));
        sky.setColorAt(1, QColor(250, 210, 140));
        painter.fillRect(photo.rect(), sky);
        painter.setBrush(QColor(60, 120, 50));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(600, 1100), 900, 500);
        painter.setBrush(QColor(250, 240, 120));
        painter.drawEllipse(QPoint(900, 200), 80, 80);
        painter.end();
        CImgAdj *adj = open(photo, page);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (page == 0)
            drag(adj, QPoint(200, 100), QPoint(520, 330));
        if (page == 4)
            adj->sepiaRadio->click();
        QTest::qWait(50);
        const QString name = settings->theme->themeNames.at(theme).toLower().remove(' ');
        const QString pageName = QString::fromLatin1(
                std::array<const char *, 5> {"crop", "rotate", "brightness", "rgb", "hsv"}[page]);
        const QString path = SkTest::outputPath(QStringLiteral("pictures"))
                             + QStringLiteral("/editimage-%1-%2.png").arg(pageName, name);
        QVERIFY(window->grab().save(path));
        const QStringList faults = SkLook::faults(window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        settings->theme->setTheme(0);
    }
};

SK_TEST_MAIN(TestImgAdj)
#include "tst_imgadj.moc"
