// The webcam barcode panel, fed by a fake camera: an EAN-13 picture is read by zbar within
// three ticks, Mirror flips only the preview, a failed grab whitens it, and the camera goes
// back to the application when the panel is destroyed.
#include "barcodeimage.h"
#include "ccamscanwidget.h"
#include "cfakecamera.h"
#include "onlineuitest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Runs the barcode panel on prepared frames and checks the decoded code, the preview and the
// ownership of the camera. A camera reaches the panel in one of two ways: through
// settings->camCapture, which the panel picks up when constructed, or through the device list when
// On is clicked. Grabbing and decoding happen on timer ticks, so the tests wait on the event loop
// for codeReady or for the end of capturing. cleanup() empties camCapture after each test, so no
// camera leaks into the next one.
const QString isbn = QStringLiteral("9780306406157");

// A 640x480 camera frame with the book's barcode in the middle, on white.
QImage barcodeFrame(const QString &text = isbn)
{
    // The symbol is drawn at its natural size and must fit into the central 320x240 pixels to be
    // read.
    const QImage symbol = barcodeImage(BARCODE_EAN13, text);
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    // Inside the centre half of the frame, which is what the panel reads.
    painter.drawImage((640 - symbol.width()) / 2, (480 - symbol.height()) / 2, symbol);
    // Something off-centre that only the preview shows.
    painter.fillRect(0, 40, 60, 60, Qt::red);
    return frame;
}

// Compares all four channels, so the image must be opaque; a format with alpha is converted first.
// An empty image counts as white.
bool allWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != 0xFFFFFFFF)
                return false;
        }
    }
    return true;
}

} // namespace

class TestCamScan : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

private slots:
    void initTestCase()
    {
        settings = OnlineTest::makeSettings();
        QVERIFY(!barcodeImage(BARCODE_EAN13, isbn).isNull());
    }
    // Runs after each test, also a failed one. withoutCameraNothingHappens() depends on it, as a
    // camera left here would start its panel.
    void cleanup() { settings->camCapture.reset(); }

    void coverScale_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        // The larger ratio wins, so the target is covered: 320/640 = 0.5 against 200/480 = 0.42.
        // At 0.5 the height becomes 240, which is 40 more than 200, and half of that, 20, is cut
        // at the top.
        QTest::newRow("preview of 640x480") << QSize(640, 480) << QSize(320, 200) << 0.5 << 0 << 20;
        QTest::newRow("scan of its centre") << QSize(320, 240) << QSize(800, 600) << 2.5 << 0 << 0;
        QTest::newRow("16:10 camera shown whole")
                << QSize(1280, 800) << QSize(320, 200) << 0.25 << 0 << 0;
    }
    void coverScale()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(double, scale);
        QFETCH(int, dx);
        QFETCH(int, dy);
        // Start values that no row expects, so an offset of 0 has to be written by the call.
        int x = -1;
        int y = -1;
        QCOMPARE(CCamScanWidget::coverScale(source.width(),
                                            source.height(),
                                            target.width(),
                                            target.height(),
                                            &x,
                                            &y),
                 scale);
        QCOMPARE(x, dx);
        QCOMPARE(y, dy);
    }

    void decodesWithinThreeTicks_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("mirror on") << true;
        QTest::newRow("mirror off") << false;
    }
    void decodesWithinThreeTicks()
    {
        QFETCH(bool, mirrored);
        // The test keeps its own reference, so it can still read the grab count while the panel
        // uses the camera.
        auto camera = std::make_shared<CFakeCamera>(QList<QImage> {barcodeFrame()});
        settings->camCapture = camera;
        CCamScanWidget panel(settings.get(), nullptr);
        // Set before the event loop runs, so the first frame is already drawn with the wanted
        // setting. The code must be read either way, since mirroring affects the preview alone.
        panel.mirror->setChecked(mirrored);
        QVERIFY(panel.isCapturing());
        QSignalSpy codes(&panel, &CCamScanWidget::codeReady);
        QTRY_VERIFY_WITH_TIMEOUT(!codes.isEmpty(), 2000);
        QVERIFY2(camera->grabs <= 3, qPrintable(QString::number(camera->grabs)));
        QCOMPARE(codes.first().first().toString(), isbn);
        // The red mark sits left in the frame: right in a mirrored preview.
        const QRgb left = panel.previewImage.pixel(10, 20);
        // The mark covers x 0 to 60 and y 40 to 100 in the frame. Halved, with 20 rows cut off the
        // top, it lies at 0 to 30 both ways in the preview, so (10, 20) is inside it; mirrored, x
        // becomes 319 - 10 = 309.
        const QRgb right = panel.previewImage.pixel(309, 20);
        QCOMPARE(mirrored ? right : left, qRgb(255, 0, 0));
        QCOMPARE(mirrored ? left : right, qRgb(255, 255, 255));
        // The viewfinder's corners are green.
        QCOMPARE(panel.previewImage.pixel(mirrored ? 319 - 80 : 80, 60), qRgb(0, 255, 0));
    }

    void grabFailureWhitensThePreview()
    {
        auto camera = std::make_shared<CFakeCamera>(QList<QImage> {barcodeFrame()});
        // Set before the panel gets the camera, so the failure comes while capturing is under way
        // and the panel has to stop by itself.
        camera->failAfter = 2;
        settings->camCapture = camera;
        CCamScanWidget panel(settings.get(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isCapturing(), 2000);
        QVERIFY(allWhite(panel.previewImage));
        // The label is checked as well as the image behind it, since an old picture could remain
        // on screen. The conversion gives opaque pixels for allWhite().
        QVERIFY(allWhite(panel.previewLabel->pixmap(Qt::ReturnByValue)
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32)));
    }

    void withoutCameraNothingHappens()
    {
        CCamScanWidget panel(settings.get(), nullptr);
        QSignalSpy codes(&panel, &CCamScanWidget::codeReady);
        QTest::qWait(350);
        QVERIFY(codes.isEmpty());
        // Blackened first, so that the white found afterwards must come from the click on Off.
        panel.previewImage.fill(Qt::black);
        panel.offButton->click();
        QVERIFY(allWhite(panel.previewImage));
    }

    void onOpensTheChosenCamera()
    {
        // Declared before the panel and so destroyed after it; the camera is registered under
        // index 2 before On asks for it.
        CFakeCameraDevices devices;
        auto camera = std::make_shared<CFakeCamera>(QList<QImage> {barcodeFrame()});
        devices.setCamera(2, camera);
        CCamScanWidget panel(settings.get(), nullptr);
        panel.cameraCombo->setCurrentIndex(2);
        panel.onButton->click();
        QVERIFY(panel.isCapturing());
        QCOMPARE(devices.opened[2], 1);
        QSignalSpy codes(&panel, &CCamScanWidget::codeReady);
        // wait() runs the event loop and returns true when a new code arrives within the time,
        // which shows that the opened camera really delivers frames.
        QVERIFY(codes.wait(2000));
        panel.offButton->click();
        QVERIFY(!panel.isCapturing());
    }

    void cameraGoesBackToTheApplication()
    {
        auto camera = std::make_shared<CFakeCamera>(QList<QImage> {barcodeFrame()});
        settings->camCapture = camera;
        {
            // The inner scope destroys the panel, and the check after it needs the camera back in
            // the settings: the same object, not a new one.
            CCamScanWidget panel(settings.get(), nullptr);
            QVERIFY(panel.isCapturing());
        }
        QCOMPARE(settings->camCapture.get(), camera.get());
        // A second panel must be able to go on with the returned camera without opening it anew.
        CCamScanWidget next(settings.get(), nullptr);
        QVERIFY(next.isCapturing());
        QSignalSpy codes(&next, &CCamScanWidget::codeReady);
        QVERIFY(codes.wait(2000));
    }

    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    void pictures()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);
        settings->camCapture = std::make_shared<CFakeCamera>(QList<QImage> {barcodeFrame()});
        QWidget stage;
        stage.resize(420, 320);
        settings->theme->applyStyle(&stage, 0);
        // The stage is the parent and deletes the panel when it goes out of scope.
        auto *panel = new CCamScanWidget(settings.get(), &stage);
        panel->setGeometry(10, 10, 400, 300);
        QSignalSpy codes(panel, &CCamScanWidget::codeReady);
        // A decoded code means that a frame has been processed, so the picture shows a live
        // preview and not an empty one.
        QVERIFY(codes.wait(2000));
        OnlineTest::store(&stage, settings.get(), QStringLiteral("webcamreader"));
        settings->theme->setTheme(0);
    }
};

SK_TEST_MAIN(TestCamScan)
#include "tst_camscan.moc"
