#pragma once

#include <QImage>
#include <QWidget>

#include <opencv2/core.hpp>

#include <memory>

class CAppSettings;
class CCameraCapture;
class QComboBox;
class QLabel;
class QToolButton;

// The webcam panel of the item editor: a live 320 x 240 preview of the camera chosen by
// number, the buttons On, Off and Capture, and a signal that hands a snapshot at the camera's
// full resolution to whoever adds it to the item's pictures. The open camera outlives a
// rebuilt panel: the destructor parks it in the settings and the next panel takes it.
class CCamWidget : public QWidget
{
    Q_OBJECT
public:
    CCamWidget(CAppSettings *settings, QWidget *parent);
    ~CCamWidget() override;

    // Releases the camera (when one is held) and shows the white preview.
    void resetPreview();

    CAppSettings *settings;
    std::shared_ptr<CCameraCapture> capture;
    // The last frame taken from the camera since it was opened; empty when none.
    cv::Mat lastFrame;
    // 320 x 240, 8 bits per channel, blue, green, red: where frames are scaled for the preview.
    cv::Mat smallFrame;
    QImage previewImage;
    QLabel *previewLabel;
    QComboBox *cameraCombo;
    QToolButton *onButton;
    QToolButton *offButton;
    QToolButton *captureButton;
    bool cameraOn = false;
    int timerId = 0;

signals:
    // A new picture in Format_RGB32 at the camera's frame size; the receiver owns it.
    void imageCaptured(QImage *image);

public slots:
    void OnStartCam();
    void OnStopCam();
    void OnCaptureCam();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showPreview();
};
