#include "ccameradevices.h"
#include "ccamwidget.h"
#include "cfakecamera.h"
#include "copencvcamera.h"
#include "picturepagesfixture.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <stdexcept>
#include <vector>

using SkTest::ModalScript;

namespace {

const QRgb Bars[4] = {qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(10, 20, 250), qRgb(250, 250, 250)};

// Four vertical colour bars, the camera's picture for most cases.
QImage colourBars(int width = 640, int height = 480, int shift = 0)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        const QRgb colour = Bars[(x * 4 / width + shift) % 4];
        for (int y = 0; y < height; ++y)
            picture.setPixel(x, y, colour);
    }
    return picture;
}

bool allWhite(const QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != 0xFFFFFFFF)
                return false;
    return true;
}

// A camera that delivers one-channel frames, as a grey-only device would.
class GreyCamera : public CCameraCapture
{
public:
    bool grab() override { return true; }
    bool retrieve(cv::Mat &frame) override
    {
        frame = cv::Mat(120, 160, CV_8UC1, cv::Scalar(90));
        return true;
    }
};

// Takes the snapshots a panel hands over, as the editor does: they belong to the receiver.
struct Shots
{
    explicit Shots(CCamWidget *panel)
    {
        QObject::connect(panel, &CCamWidget::imageCaptured, &guard,
                         [this](QImage *picture) { taken.emplace_back(picture); });
    }
    int count() const { return int(taken.size()); }
    std::vector<std::unique_ptr<QImage>> taken;
    QObject guard;
};

} // namespace

// The webcam panel: On, Off and Capture, the 100 ms preview, the snapshot at the camera's own
// size, what happens when the camera fails, and the hand-over of a running camera to the next
// panel through the settings.
class TestCamWidget : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CFakeCameraDevices> devices;
    std::unique_ptr<CCamWidget> panel;

    // A fake camera put behind number `index`; the test keeps only a weak reference, so that
    // it can see when the panel lets go of it.
    std::weak_ptr<CCameraCapture> plug(int index, std::shared_ptr<CFakeCamera> camera)
    {
        devices->setCamera(index, camera);
        return camera;
    }
    void unplugAll()
    {
        for (int i = 0; i < 10; ++i)
            devices->setCamera(i, nullptr);
    }
    QImage preview() const { return panel->previewLabel->pixmap(Qt::ReturnByValue).toImage(); }

private slots:
    void initTestCase() { settings = makeEditorSettings(); }
    void init()
    {
        settings->camCapture.reset();
        devices.reset(new CFakeCameraDevices);
        panel.reset(new CCamWidget(settings.get(), nullptr));
    }
    void cleanup()
    {
        panel.reset();
        devices.reset();
        settings->camCapture.reset();
    }

    // Before On nothing is opened and the preview is white; On opens the chosen number and
    // frames flow into the preview; Capture hands over the full-size frame with its exact
    // colours; Off releases the camera and whitens the preview, and Capture then does nothing.
    void onCaptureOff()
    {
        Shots spy(panel.get());
        std::weak_ptr<CCameraCapture> camera = plug(0, std::make_shared<CFakeCamera>(
                                                               QList<QImage>{colourBars()}));
        QCOMPARE(panel->previewImage.size(), QSize(320, 240));
        QVERIFY(allWhite(preview()));
        panel->captureButton->click();
        QCOMPARE(spy.count(), 0);
        QVERIFY(devices->opened.empty());

        panel->onButton->click();
        QCOMPARE(devices->opened[0], 1);
        unplugAll();
        QVERIFY(!camera.expired());
        QTRY_COMPARE(preview().pixel(40, 120), Bars[0]);
        QCOMPARE(preview().pixel(120, 120), Bars[1]);
        QCOMPARE(preview().pixel(200, 120), Bars[2]);
        QCOMPARE(preview().pixel(280, 120), Bars[3]);

        panel->captureButton->click();
        QCOMPARE(spy.count(), 1);
        const QImage *shot = spy.taken.at(0).get();
        QVERIFY(shot);
        QCOMPARE(shot->size(), QSize(640, 480));
        QCOMPARE(shot->format(), QImage::Format_RGB32);
        QCOMPARE(*shot, colourBars());

        panel->offButton->click();
        QVERIFY(camera.expired());
        QVERIFY(!panel->cameraOn);
        QVERIFY(allWhite(preview()));
        panel->captureButton->click();
        QTest::qWait(250);
        QCOMPARE(spy.count(), 1);
        QVERIFY(allWhite(preview()));
    }

    // Capture right after On, before the first frame arrived, does nothing.
    void captureBeforeFirstFrame()
    {
        Shots spy(panel.get());
        plug(0, std::make_shared<CFakeCamera>(QList<QImage>{colourBars()}));
        panel->OnStartCam();
        panel->OnCaptureCam();
        QCOMPARE(spy.count(), 0);
        QVERIFY(panel->cameraOn);
    }

    // A grab that fails (camera unplugged, end of frames) releases the camera and whitens the
    // preview; Capture has nothing to take afterwards.
    void failedGrabReleases()
    {
        Shots spy(panel.get());
        auto fake = std::make_shared<CFakeCamera>(QList<QImage>{colourBars()});
        fake->failAfter = 2;
        std::weak_ptr<CCameraCapture> camera = plug(0, fake);
        fake.reset();
        panel->OnStartCam();
        unplugAll();
        QTRY_VERIFY(camera.expired());
        QVERIFY(!panel->capture);
        QVERIFY(allWhite(preview()));
        panel->OnCaptureCam();
        QCOMPARE(spy.count(), 0);
    }

    // An opener that throws leaves the panel off with a white preview; a number without a
    // device gives no camera and a still preview.
    void openFailures()
    {
        CCameraDevices::setOpener([](int) -> std::shared_ptr<CCameraCapture> {
            throw std::runtime_error("device busy");
        });
        panel->OnStartCam();
        QVERIFY(!panel->cameraOn);
        QVERIFY(!panel->capture);
        QVERIFY(allWhite(preview()));

        devices.reset();
        devices.reset(new CFakeCameraDevices);
        panel->cameraCombo->setCurrentIndex(7);
        panel->OnStartCam();
        QCOMPARE(devices->opened[7], 1);
        QVERIFY(!panel->capture);
        QTest::qWait(250);
        QVERIFY(allWhite(preview()));
    }

    // On pressed again releases the first camera before opening; a new number takes effect at
    // the next On.
    void onAgainReopens()
    {
        std::weak_ptr<CCameraCapture> first = plug(0, std::make_shared<CFakeCamera>(
                                                              QList<QImage>{colourBars()}));
        panel->OnStartCam();
        devices->setCamera(0, std::make_shared<CFakeCamera>(QList<QImage>{colourBars(64, 48, 1)}));
        QVERIFY(!first.expired());
        panel->OnStartCam();
        QVERIFY(first.expired());
        QCOMPARE(devices->opened[0], 2);
        QTRY_COMPARE(preview().pixel(40, 120), Bars[1]);

        panel->cameraCombo->setCurrentIndex(3);
        QCOMPARE(devices->opened[3], 0);
        plug(3, std::make_shared<CFakeCamera>(QList<QImage>{colourBars(64, 48, 2)}));
        panel->OnStartCam();
        QCOMPARE(devices->opened[3], 1);
        QTRY_COMPARE(preview().pixel(40, 120), Bars[2]);
    }

    // A frame that is not 8-bit colour leaves the preview as it was, and a snapshot of it
    // resets the panel instead of handing over a wrong picture.
    void frameOfAnotherFormat()
    {
        Shots spy(panel.get());
        auto grey = std::make_shared<GreyCamera>();
        std::weak_ptr<CCameraCapture> camera = grey;
        devices->setCamera(0, grey);
        grey.reset();
        panel->OnStartCam();
        unplugAll();
        QTRY_VERIFY(!panel->lastFrame.empty());
        QVERIFY(allWhite(preview()));
        panel->OnCaptureCam();
        QCOMPARE(spy.count(), 0);
        QVERIFY(camera.expired());
    }

    // A panel destroyed while its camera runs parks the camera in the settings; the next panel
    // takes it and shows its frames at once, but Capture waits for On. Stopping there releases
    // the device, as does forgetting the parked camera.
    void runningCameraIsHandedOver()
    {
        std::weak_ptr<CCameraCapture> camera = plug(0, std::make_shared<CFakeCamera>(
                                                               QList<QImage>{colourBars()}));
        panel->OnStartCam();
        unplugAll();
        QTRY_COMPARE(preview().pixel(40, 120), Bars[0]);
        panel.reset();
        QVERIFY(!camera.expired());
        QVERIFY(settings->camCapture);

        panel.reset(new CCamWidget(settings.get(), nullptr));
        QVERIFY(!settings->camCapture);
        QVERIFY(!panel->cameraOn);
        QTRY_COMPARE(preview().pixel(40, 120), Bars[0]);
        Shots spy(panel.get());
        panel->OnCaptureCam();
        QCOMPARE(spy.count(), 0);
        panel->OnStopCam();
        QVERIFY(camera.expired());

        // Parked, then let go of by the settings.
        camera = plug(0, std::make_shared<CFakeCamera>(QList<QImage>{colourBars()}));
        panel->OnStartCam();
        unplugAll();
        panel.reset();
        QVERIFY(!camera.expired());
        settings->camCapture.reset();
        QVERIFY(camera.expired());
    }

    // The real video input of OpenCV reading a numbered picture sequence: the decoding path of
    // a device without one.
    void realReaderOnPictureSequence()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 3; ++i)
            QVERIFY(colourBars(400, 300, i)
                            .save(dir.filePath(QStringLiteral("frame_%1.png").arg(i, 2, 10, QLatin1Char('0')))));
        const std::string pattern = dir.filePath(QStringLiteral("frame_%02d.png")).toStdString();
        CCameraDevices::setOpener([pattern](int) { return COpenCvCamera::openSequence(pattern); });
        Shots spy(panel.get());
        panel->OnStartCam();
        QVERIFY(panel->capture);
        QTRY_VERIFY(!panel->lastFrame.empty());
        panel->OnCaptureCam();
        QCOMPARE(spy.count(), 1);
        const QImage *shot = spy.taken.at(0).get();
        QCOMPARE(shot->size(), QSize(400, 300));
        bool matches = false;
        for (int i = 0; i < 3; ++i)
            matches = matches || *shot == colourBars(400, 300, i);
        QVERIFY(matches);
        // Three frames, then the sequence ends like an unplugged camera.
        QTRY_VERIFY(!panel->capture);
        QVERIFY(allWhite(preview()));
    }

    // In the item editor: a snapshot goes into the item's picture list and the image store;
    // with the list full the picture is discarded after the message; closing the window
    // switches the camera off.
    void editorTakesSnapshots()
    {
        PicturePagesFixture f;
        CCamWidget *cam = f.dlg->camera;
        QVERIFY(cam);
        QVERIFY(f.dlg->imageTarget);
        std::weak_ptr<CCameraCapture> camera = plug(0, std::make_shared<CFakeCamera>(
                                                               QList<QImage>{colourBars()}));
        f.window->show();
        f.showPage(1);
        cam->onButton->click();
        unplugAll();
        QTRY_VERIFY(!cam->lastFrame.empty());
        cam->captureButton->click();
        QCOMPARE(f.dlg->imageTarget->images.size(), 1);
        QCOMPARE(f.storedFiles(), 1);
        const CImageItem stored = f.dlg->imageTarget->images.first();
        QCOMPARE(stored.caption, QString::number(stored.id));
        const QImage *picture = f.storage->getImage(stored.id);
        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(640, 480));

        f.dlg->imageTarget->maxCount = 1;
        ModalScript script;
        script.then(ModalScript::expectMessage(QStringLiteral("Error"),
                                               QStringLiteral("You have added max number of images!"),
                                               QStringLiteral("Ok")));
        script.start();
        cam->captureButton->click();
        SkTest::verifyFinished(script);
        QCOMPARE(f.dlg->imageTarget->images.size(), 1);
        QCOMPARE(f.storedFiles(), 1);

        f.window->close();
        QVERIFY(camera.expired());
        QVERIFY(!cam->cameraOn);
    }
};

SK_TEST_MAIN(TestCamWidget)
#include "tst_camwidget.moc"
