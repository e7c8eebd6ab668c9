#pragma once

#include <QImage>
#include <QWidget>

#include <opencv2/core.hpp>

#include <memory>

class CAppSettings;
class CCameraCapture;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace zbar {
struct zbar_image_scanner_s;
struct zbar_image_s;
} // namespace zbar

// The webcam panel of the add window: a live 320x200 picture with a green viewfinder, and
// barcodes read from the centre of every frame. The camera belongs to the application: the
// panel takes it from the settings' parking slot when it is built and parks it there again
// when it is destroyed, still open, so the next camera panel goes on with it.
class CCamScanWidget : public QWidget
{
    Q_OBJECT
public:
    CCamScanWidget(CAppSettings *settings, QWidget *parent);
    ~CCamScanWidget() override;

    // The scale that makes a source cover a target, and the overflow on each side in target
    // units.
    static double coverScale(
            int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int *dx, int *dy);

    void resetPreview();
    bool isCapturing() const { return capture != nullptr; }

    QImage previewImage;
    QLabel *previewLabel = nullptr;
    QToolButton *onButton = nullptr;
    QToolButton *offButton = nullptr;
    QComboBox *cameraCombo = nullptr;
    QCheckBox *mirror = nullptr;

signals:
    void imageCaptured(QImage *image);
    void codeReady(const QString &code);

public slots:
    void OnStartCam();
    void OnStopCam();
    void OnCaptureCam();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void tick();
    QString decode();

    CAppSettings *settings;
    QLabel *cameraLabel = nullptr;
    QWidget *previewFrame = nullptr;
    std::shared_ptr<CCameraCapture> capture;
    cv::Mat previewBuffer;
    cv::Mat frame;
    cv::Mat scanBuffer;
    cv::Mat greyFrame;
    zbar::zbar_image_scanner_s *scanner = nullptr;
    zbar::zbar_image_s *scanImage = nullptr;
    int timerId = 0;
};
