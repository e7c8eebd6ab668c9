#include "ccameradevices.h"
#include "cfakecamera.h"
#include "copencvcamera.h"

#include <QLibrary>
#include <QTemporaryDir>
#include "sktestenv.h"

#include <QtTest>

#include <memory>

class TestCamera : public QObject
{
    Q_OBJECT

private slots:
    void frameSequenceArrivesInBlueGreenRedOrder();
    void missingInputOpensNothing();
    void devicesOpenThroughTheInstalledOpener();
    void moduleLoadsWithEveryLibraryItNeeds();
};

namespace {
QImage filled(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

QRgb pixelOf(const cv::Mat &frame, int x, int y)
{
    const uchar *p = frame.ptr<uchar>(y) + 3 * x;
    return qRgb(p[2], p[1], p[0]);
}
} // namespace

void TestCamera::frameSequenceArrivesInBlueGreenRedOrder()
{
    QTemporaryDir dir;
    const QList<QRgb> colours = {qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(10, 20, 250)};
    for (int i = 0; i < colours.size(); ++i)
        QVERIFY(filled(64, 48, colours.at(i))
                        .save(dir.filePath(QStringLiteral("frame_%1.png").arg(i, 3, 10, QLatin1Char('0')))));

    auto camera = COpenCvCamera::openSequence(dir.filePath(QStringLiteral("frame_%03d.png")).toStdString());
    QVERIFY(camera);
    for (QRgb colour : colours) {
        QVERIFY(camera->grab());
        cv::Mat frame;
        QVERIFY(camera->retrieve(frame));
        QCOMPARE(frame.cols, 64);
        QCOMPARE(frame.rows, 48);
        QCOMPARE(frame.type(), CV_8UC3);
        QCOMPARE(pixelOf(frame, 5, 5), colour);
    }
    // The end of the sequence is a camera that stopped delivering.
    QVERIFY(!camera->grab());
}

void TestCamera::missingInputOpensNothing()
{
    QTemporaryDir dir;
    QVERIFY(!COpenCvCamera::openSequence(dir.filePath(QStringLiteral("none_%03d.png")).toStdString()));

    CCameraDevices::setOpener(nullptr);
    QVERIFY(!CCameraDevices::hasOpener());
    QVERIFY(!CCameraDevices::open(0));
}

void TestCamera::devicesOpenThroughTheInstalledOpener()
{
    bool destroyed = false;
    {
        CFakeCameraDevices devices;
        auto fake = std::make_shared<CFakeCamera>(QList<QImage>{filled(8, 6, qRgb(1, 2, 3))}, false);
        fake->destroyed = &destroyed;
        devices.setCamera(2, fake);
        fake.reset();

        QVERIFY(!CCameraDevices::open(0));
        QVERIFY(!CCameraDevices::open(-1));
        auto camera = CCameraDevices::open(2);
        QVERIFY(camera);
        QCOMPARE(devices.opened[2], 1);
        QVERIFY(camera->grab());
        cv::Mat frame;
        QVERIFY(camera->retrieve(frame));
        QCOMPARE(pixelOf(frame, 7, 5), qRgb(1, 2, 3));
        QVERIFY(!camera->grab());
    }
    QVERIFY(destroyed);
    QVERIFY(!CCameraDevices::hasOpener());
}

// The program opens cameras through the module that it loads on the first camera switched on:
// the module must load with all its symbols resolved and give its entry point, and a device
// number that names no camera gives none.
void TestCamera::moduleLoadsWithEveryLibraryItNeeds()
{
    QLibrary module(QStringLiteral(SK_CAMERA_MODULE));
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    using OpenDevice = void (*)(int, std::shared_ptr<CCameraCapture> *);
    auto open = reinterpret_cast<OpenDevice>(module.resolve("skOpenCameraDevice"));
    QVERIFY(open);
    std::shared_ptr<CCameraCapture> camera;
    open(-1, &camera);
    QVERIFY(!camera);
    // No such video device on any machine: nothing opens, and nothing is left allocated
    // by a search of other kinds of camera.
    open(63, &camera);
    QVERIFY(!camera);
}

SK_TEST_MAIN_CORE(TestCamera)
#include "tst_camera.moc"
