/*
 * Tests the pixel operations on sRawImage against two kinds of expectation: pictures written by a
 * Python script, and values fixed in the code. initTestCase() saves noise pictures as PNG files
 * and runs the script on them, so the reference comparisons depend on its having succeeded. The
 * data-driven tests carry the operation itself in a table column as a callable taking source and
 * target, which lets one test body serve many operations. Results are compared per channel through
 * largestDifference() for whole pictures, or pixel by pixel.
 */
#include "srawimage.h"
#include "sktestenv.h"

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

using RasterOp = std::function<void(const sRawImage &, sRawImage &)>;
// QTest::addColumn() and QFETCH store values through Qt's meta-type system, so the std::function
// type has to be declared to it before the tables can hold an operation.
Q_DECLARE_METATYPE(RasterOp)

namespace {

// Pixel (x, y) of a raster as 0xAARRGGBB.
quint32 pixelAt(const sRawImage &raster, int x, int y)
{
    // The offset assumes rows packed without padding, 4 bytes a pixel. The size_t cast makes the
    // multiplication run in the wider type, and memcpy reads the 32-bit value without alignment or
    // aliasing trouble. Coordinates are not checked, so the caller must stay inside the raster.
    quint32 p;
    std::memcpy(&p, raster.data + (size_t(y) * raster.width + x) * 4, 4);
    return p;
}

// Counterpart of pixelAt() with the same offset rule and the same lack of bounds checks. The alpha
// byte is written as given, so callers pass colours made with qRgb(), which sets it to 255.
void setPixel(sRawImage &raster, int x, int y, QRgb colour)
{
    const quint32 p = colour;
    std::memcpy(raster.data + (size_t(y) * raster.width + x) * 4, &p, 4);
}

// Opaque noise with a few fixed pixels: black, white, a grey and the pure colours.
QImage noise(int width, int height, quint32 seed)
{
    // A fixed seed yields the same pixels on every run, so a failure can be reproduced.
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    const QRgb fixed[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128),
                          qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // The fixed colours overwrite the noise from the top left, row by row: with width 3, index 4
    // lands on (1, 1). A 3 x 2 picture therefore consists of these six colours alone. The second
    // condition keeps the loop inside pictures of fewer than six pixels.
    for (int i = 0; i < 6 && i < width * height; ++i)
        image.setPixel(i % width, i / width, fixed[i]);
    return image;
}

// The largest difference of one channel between the raster and the picture, or 1000 when
// their sizes differ.
int largestDifference(const sRawImage &raster, const QImage &picture)
{
    // Channel differences cannot exceed 255, so 1000 fails every tolerance used here. It also
    // covers a reference that could not be loaded, since a null QImage has size 0 x 0.
    if (raster.width != picture.width() || raster.height != picture.height())
        return 1000;
    int worst = 0;
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x) {
            const QRgb a = pixelAt(raster, x, y);
            const QRgb b = picture.pixel(x, y);
            worst = qMax(worst, qAbs(qRed(a) - qRed(b)));
            worst = qMax(worst, qAbs(qGreen(a) - qGreen(b)));
            worst = qMax(worst, qAbs(qBlue(a) - qBlue(b)));
            // Only the raster's alpha is examined: a single pixel that is not opaque fails the
            // whole comparison, even if its colour matches.
            if (qAlpha(a) != 255)
                return 1000;
        }
    return worst;
}

// The raster is allocated with new and belongs to the caller; the tests put it straight into a
// std::unique_ptr.
sRawImage *rasterOf(const QImage &image)
{
    auto *raster = new sRawImage;
    rawImageFromQImage(*raster, image);
    return raster;
}

} // namespace

// The pixel layer of the picture adjustment window: mirrors, turns and crops must equal what
// an independent image library makes of the same picture; colour operations must leave a
// picture alone at their neutral settings and stay within one level of it where the integer
// colour model rounds.
class TestRasterOps : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QImage source;
    QImage hueSource;

    // Loads a picture from the temporary directory, with the name relative to it, such as
    // "hue/hue120.png". A missing or unreadable file gives a null image, not a failure, so the
    // caller has to notice it.
    QImage reference(const QString &name) const
    {
        QImage image(dir.filePath(name));
        return image.convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Width and height differ, so a quarter turn that fails to swap them shows up in the size
        // check. PNG is lossless, so the script starts from exactly the pixels kept in source.
        source = noise(7, 5, 7);
        QVERIFY(source.save(dir.filePath(QStringLiteral("source.png"))));
        // The second picture gets its own folder because the script is run once per folder with
        // that folder as its output argument, and both inputs are called source.png.
        QDir().mkpath(dir.filePath(QStringLiteral("hue")));
        hueSource = noise(24, 24, 11);
        QVERIFY(hueSource.save(dir.filePath(QStringLiteral("hue/source.png"))));
        const QString script = SkTest::dataPath(QStringLiteral("pictures/raster_reference.py"));
        for (const QString &folder : {dir.path(), dir.filePath(QStringLiteral("hue"))}) {
            QProcess python;
            python.start(QStringLiteral("/usr/bin/python3"),
                         {script, folder + QStringLiteral("/source.png"), folder});
            // This also fails when the interpreter cannot be started. A failed check in
            // initTestCase() makes Qt Test skip the test functions, so none of them runs without
            // its references.
            QVERIFY2(python.waitForFinished(60000), "python3 did not finish");
            QVERIFY2(python.exitCode() == 0,
                     qPrintable(QStringLiteral("the reference pictures need python3 with Pillow "
                                               "(python3-pil, installed by scripts/setup.sh): ")
                                + QString::fromLocal8Bit(python.readAllStandardError())));
        }
    }

    void geometryAgainstReference_data()
    {
        using Op = RasterOp;
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mirror left-right") << Op(flipHorizontal) << "fliph.png";
        QTest::newRow("mirror top-bottom") << Op(flipVertical) << "flipv.png";
        QTest::newRow("quarter turn clockwise")
                << Op([](const sRawImage &s, sRawImage &t) { rotate90(s, t, true); }) << "cw.png";
        QTest::newRow("quarter turn counter-clockwise")
                << Op([](const sRawImage &s, sRawImage &t) { rotate90(s, t, false); }) << "ccw.png";
        QTest::newRow("half turn as two mirrors")
                << Op([](const sRawImage &s, sRawImage &t) {
                       // The intermediate raster starts empty, so flipVertical() has to size its
                       // target itself.
                       sRawImage middle;
                       flipVertical(s, middle);
                       flipHorizontal(middle, t);
                   })
                << "half.png";
        // Each entry is x, y, width, height on the 7 x 5 source. The first reaches past the right
        // and bottom edges, with 3 x 3 of its 6 x 5 pixels inside; the second is the whole
        // picture; the third lies fully inside; the last overlaps only the corner pixel (6, 4).
        const int crops[][4] = {{4, 2, 6, 5}, {0, 0, 7, 5}, {3, 3, 2, 1}, {6, 4, 3, 3}};
        for (const auto &c : crops) {
            // The name must match a file the script writes, for example crop_4_2_6_5.png;
            // otherwise the null check in the test fails.
            const QString name = QStringLiteral("crop_%1_%2_%3_%4.png")
                                         .arg(c[0]).arg(c[1]).arg(c[2]).arg(c[3]);
            const int x = c[0], y = c[1], w = c[2], h = c[3];
            QTest::newRow(qPrintable(QStringLiteral("crop %1,%2 %3x%4").arg(x).arg(y).arg(w).arg(h)))
                    << Op([x, y, w, h](const sRawImage &s, sRawImage &t) {
                           allocRawImage(t, w, h);
                           cropCopy(x, y, t, s);
                       })
                    << name;
        }
    }
    void geometryAgainstReference()
    {
        using Op = RasterOp;
        QFETCH(Op, op);
        QFETCH(QString, expected);
        std::unique_ptr<sRawImage> in(rasterOf(source));
        sRawImage out;
        // The target enters the operation already filled with a 7 x 5 copy, so a quarter turn has
        // to replace the old size as well as the pixels.
        copyRawImage(out, *in);
        op(*in, out);
        const QImage want = reference(expected);
        QVERIFY(!want.isNull());
        QCOMPARE(QSize(out.width, out.height), want.size());
        QCOMPARE(largestDifference(out, want), 0);
    }

    // A clockwise and a counter-clockwise turn give the picture back; a 3 x 2 picture turns
    // into 2 x 3. A crop that starts left of or above the picture copies nothing.
    void turnsAndCropEdges()
    {
        std::unique_ptr<sRawImage> in(rasterOf(source));
        sRawImage turned, back;
        rotate90(*in, turned, true);
        QCOMPARE(QSize(turned.width, turned.height), QSize(5, 7));
        rotate90(turned, back, false);
        QCOMPARE(largestDifference(back, source), 0);

        std::unique_ptr<sRawImage> small(rasterOf(noise(3, 2, 3)));
        sRawImage tall;
        rotate90(*small, tall, false);
        QCOMPARE(QSize(tall.width, tall.height), QSize(2, 3));

        // The window spans columns -2 to 1, so two of its columns would overlap the picture. The
        // expected result is still the opaque white that allocRawImage() fills in, with no partial
        // copy.
        sRawImage window;
        allocRawImage(window, 4, 3);
        cropCopy(-2, 1, window, *in);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(pixelAt(window, x, y), 0xffffffffu);
    }

    // Hue turned by 120 degrees against the floating-point model: the fixed-point model keeps
    // each channel within two levels of it.
    void hueTurnAgainstReference()
    {
        std::unique_ptr<sRawImage> in(rasterOf(hueSource));
        sRawImage out;
        copyRawImage(out, *in);
        // The arguments are hue in degrees, saturation and value in percent, and a flag that is
        // false to add to the hue and true to replace it.
        adjustHsv(120, 100, 100, false, *in, out);
        QVERIFY(largestDifference(out, reference(QStringLiteral("hue/hue120.png"))) <= 2);
    }

    // Neutral settings: channel scaling at 100 % and brightness 0 with contrast 200 give the
    // picture back exactly; HSV at hue 0, 100 %, 100 % within one level.
    void neutralSettings()
    {
        const QImage picture = noise(64, 64, 5);
        std::unique_ptr<sRawImage> in(rasterOf(picture));
        sRawImage out;
        // The same target serves the three operations in turn. Each reads from *in, so rounding
        // from one does not carry over into the next.
        copyRawImage(out, *in);
        adjustRgb(100, 100, 100, *in, out);
        QCOMPARE(largestDifference(out, picture), 0);
        adjustBrightnessContrast(0, 200, *in, out);
        QCOMPARE(largestDifference(out, picture), 0);
        adjustHsv(0, 100, 100, false, *in, out);
        QVERIFY(largestDifference(out, picture) <= 1);
    }

    // Single pixels through the colour operations, each row a case a wrong channel order, a
    // missing clamp or a wrong turn of the hue would break.
    void colourCases_data()
    {
        using Op = RasterOp;
        QTest::addColumn<Op>("op");
        QTest::addColumn<uint>("in");
        QTest::addColumn<uint>("out");
        // The factors come in the order blue, green, red: 40 at 50 % is 20, 100 stays, and 200 at
        // 200 % is 400, clamped to 255.
        QTest::newRow("red doubled, clamped; blue halved")
                << Op([](const sRawImage &s, sRawImage &t) { adjustRgb(50, 100, 200, s, t); })
                << uint(qRgb(200, 100, 40)) << uint(qRgb(255, 100, 20));
        // Contrast 200 is neutral, so only the shift acts: 10 becomes 60, 127 becomes 177, and 230
        // would reach 280 and stops at 255.
        QTest::newRow("brightness +50 shifts every level")
                << Op([](const sRawImage &s, sRawImage &t) { adjustBrightnessContrast(50, 200, s, t); })
                << uint(qRgb(10, 127, 230)) << uint(qRgb(60, 177, 255));
        // The factor is contrast / 200 around the pivot 127: 27 lies 100 below it and ends 50
        // below, at 77; 227 ends at 177.
        QTest::newRow("contrast 100 halves the distance from 127")
                << Op([](const sRawImage &s, sRawImage &t) { adjustBrightnessContrast(0, 100, s, t); })
                << uint(qRgb(27, 127, 227)) << uint(qRgb(77, 127, 177));
        QTest::newRow("saturation 0 gives the grey of the largest channel")
                << Op([](const sRawImage &s, sRawImage &t) { adjustHsv(0, 0, 100, false, s, t); })
                << uint(qRgb(30, 200, 90)) << uint(qRgb(200, 200, 200));
        // Black has value 0, so scaling it by 200 % leaves 0, and neither the hue set here nor the
        // raised saturation can bring colour in.
        QTest::newRow("black stays black")
                << Op([](const sRawImage &s, sRawImage &t) { adjustHsv(77, 150, 200, true, s, t); })
                << uint(qRgb(0, 0, 0)) << uint(qRgb(0, 0, 0));
        QTest::newRow("a turn of 360 degrees is none")
                << Op([](const sRawImage &s, sRawImage &t) { adjustHsv(360, 100, 100, false, s, t); })
                << uint(qRgb(255, 0, 0)) << uint(qRgb(255, 0, 0));
        QTest::newRow("red turned by 120 degrees is green")
                << Op([](const sRawImage &s, sRawImage &t) { adjustHsv(120, 100, 100, false, s, t); })
                << uint(qRgb(255, 0, 0)) << uint(qRgb(0, 255, 0));
        // Green has hue 120. Replacing it by 240 gives blue, whereas adding 240 would make 360,
        // which is red, so the row tells the two modes apart.
        QTest::newRow("colorize sets the hue, keeps saturation and value")
                << Op([](const sRawImage &s, sRawImage &t) { adjustHsv(240, 100, 100, true, s, t); })
                << uint(qRgb(0, 200, 0)) << uint(qRgb(0, 0, 200));
        QTest::newRow("lightness 200 % is clamped")
                << Op([](const sRawImage &s, sRawImage &t) { adjustHsv(0, 100, 200, false, s, t); })
                << uint(qRgb(200, 200, 200)) << uint(qRgb(255, 255, 255));
    }
    void colourCases()
    {
        using Op = RasterOp;
        QFETCH(Op, op);
        QFETCH(uint, in);
        QFETCH(uint, out);
        sRawImage a, b;
        allocRawImage(a, 1, 1);
        allocRawImage(b, 1, 1);
        setPixel(a, 0, 0, in);
        op(a, b);
        const QRgb got = pixelAt(b, 0, 0);
        // One level of tolerance per channel allows for integer rounding, but alpha must be
        // exactly 255.
        QVERIFY2(qAbs(qRed(got) - qRed(out)) <= 1 && qAbs(qGreen(got) - qGreen(out)) <= 1
                         && qAbs(qBlue(got) - qBlue(out)) <= 1 && qAlpha(got) == 255,
                 qPrintable(QString::number(got, 16)));
    }

    // The integer and the floating-point conversions agree on the pure colours and on grey.
    void conversions_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<float>("hue");
        QTest::newRow("red") << 255 << 0 << 0 << 0.0f;
        QTest::newRow("yellow") << 255 << 255 << 0 << 60.0f;
        QTest::newRow("green") << 0 << 255 << 0 << 120.0f;
        QTest::newRow("blue") << 0 << 0 << 255 << 240.0f;
        QTest::newRow("magenta") << 255 << 0 << 255 << 300.0f;
        QTest::newRow("grey") << 90 << 90 << 90 << 0.0f;
        // Black has no hue, which the conversions report as -1 degree, while grey is expected at
        // 0.
        QTest::newRow("black") << 0 << 0 << 0 << -1.0f;
    }
    void conversions()
    {
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(float, hue);
        int h, s, v;
        rgbToHsv(r, g, b, &h, &s, &v);
        // The integer model counts hue in 1/256 degree, so yellow at 60 degrees is 15360 and the
        // missing hue of black is -256.
        QCOMPARE(h, hue < 0 ? -256 : int(hue * 256));
        float hf, sf, vf;
        rgbToHsvF(r, g, b, &hf, &sf, &vf);
        QCOMPARE(hf, hue);
        int r2, g2, b2;
        // The way back takes the values just computed, including the negative hue of black, and
        // must restore the levels exactly.
        hsvToRgb(h, s, v, &r2, &g2, &b2);
        QCOMPARE(QVector<int>({r2, g2, b2}), QVector<int>({r, g, b}));
        float rf, gf, bf;
        hsvToRgbF(hf, sf, vf, &rf, &gf, &bf);
        // The floating-point model also works on levels from 0 to 255, so rounding is enough
        // before the comparison.
        QCOMPARE(QVector<int>({qRound(rf), qRound(gf), qRound(bf)}), QVector<int>({r, g, b}));
    }

    // Pictures of any format come in as opaque 32-bit pixels; empty rasters convert to
    // nothing and leave a copy target as it was.
    void conversionToAndFromQImage()
    {
        QImage grey(4, 3, QImage::Format_Grayscale8);
        grey.fill(77);
        sRawImage raster;
        rawImageFromQImage(raster, grey);
        QCOMPARE(QSize(raster.width, raster.height), QSize(4, 3));
        QCOMPARE(pixelAt(raster, 3, 2), quint32(qRgba(77, 77, 77, 255)));

        QImage clear(2, 2, QImage::Format_ARGB32);
        clear.fill(qRgba(10, 20, 30, 0));
        // The raster still holds the 4 x 3 picture, so the conversion must resize it. Fully
        // transparent pixels keep their colour and only their alpha is raised to 255.
        rawImageFromQImage(raster, clear);
        QCOMPARE(pixelAt(raster, 1, 1), quint32(qRgba(10, 20, 30, 255)));

        // The returned QImage is owned by the caller; an empty raster yields a null pointer, as
        // checked below.
        std::unique_ptr<QImage> view(rawImageToQImage(raster));
        QVERIFY(view);
        QCOMPARE(view->size(), QSize(2, 2));
        QCOMPARE(view->pixel(0, 0), qRgba(10, 20, 30, 255));

        sRawImage empty;
        QVERIFY(!rawImageToQImage(empty));
        copyRawImage(raster, empty);
        QCOMPARE(QSize(raster.width, raster.height), QSize(2, 2));
        rawImageFromQImage(raster, QImage());
        QCOMPARE(QSize(raster.width, raster.height), QSize(2, 2));
        // A zero dimension is refused and the existing 2 x 2 raster is kept, while the valid 3 x 1
        // request after it replaces the raster with opaque white pixels.
        allocRawImage(raster, 0, 5);
        QCOMPARE(QSize(raster.width, raster.height), QSize(2, 2));
        allocRawImage(raster, 3, 1);
        QCOMPARE(pixelAt(raster, 2, 0), 0xffffffffu);
    }
};

// The moc output is included because the Q_OBJECT class is defined in this source file and not in
// a header; without it the class's meta-object code would be missing at link time.
SK_TEST_MAIN(TestRasterOps)
#include "tst_rasterops.moc"
