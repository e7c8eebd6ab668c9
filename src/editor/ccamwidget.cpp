#include "ccamwidget.h"

#include "cappsettings.h"
#include "ccameracapture.h"
#include "ccameradevices.h"
#include "cthemeresources.h"

#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QTimerEvent>
#include <QToolButton>

#include <opencv2/imgproc.hpp>

#include <exception>

namespace {

const int PreviewWidth = 320;
const int PreviewHeight = 240;

// Style roles of the theme as the panel uses them.
enum {
    RoleButton = 1,
    RoleLabel = 9,
    RoleCombo = 14,
    RolePanel = 16,
    RoleBacking = 21
};

// Copies an 8-bit blue, green, red frame into a picture of the same size, row by row along the
// frame's own stride.
void copyFrame(const cv::Mat &frame, QImage *image)
{
    for (int y = 0; y < frame.rows; ++y) {
        const uchar *in = frame.ptr<uchar>(y);
        auto *out = reinterpret_cast<QRgb *>(image->scanLine(y));
        for (int x = 0; x < frame.cols; ++x)
            out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
    }
}

} // namespace

CCamWidget::CCamWidget(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , previewImage(PreviewWidth, PreviewHeight, QImage::Format_RGB32)
{
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    const QString images = settings ? settings->imagesFolder : QString();
    CThemeResources *theme = settings ? settings->theme : nullptr;
    auto style = [theme](QWidget *widget, int role) {
        if (theme)
            theme->applyStyle(widget, role);
    };

    auto *backing = new QWidget(this);
    backing->setGeometry(0, 0, PreviewWidth + 6, PreviewHeight + 6);
    style(backing, RoleBacking);
    previewLabel = new QLabel(this);
    previewLabel->setGeometry(3, 3, PreviewWidth, PreviewHeight);

    auto makeButton = [&](const char *caption, const char *icon, int y) {
        auto *button = new QToolButton(this);
        button->setText(translate(table, QString::fromUtf8(caption)));
        button->setIcon(QIcon(QDir(images).filePath(QLatin1String(icon))));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setGeometry(340, y, 60, 44);
        style(button, RoleButton);
        return button;
    };
    onButton = makeButton("On", "camon.png", 0);
    offButton = makeButton("Off", "camoff.png", 55);
    captureButton = makeButton("Capture", "camcapt.png", 110);
    connect(onButton, &QToolButton::clicked, this, &CCamWidget::OnStartCam);
    connect(offButton, &QToolButton::clicked, this, &CCamWidget::OnStopCam);
    connect(captureButton, &QToolButton::clicked, this, &CCamWidget::OnCaptureCam);

    cameraCombo = new QComboBox(this);
    for (int i = 0; i < 10; ++i)
        cameraCombo->addItem(QString::number(i));
    cameraCombo->setCurrentIndex(0);
    cameraCombo->setGeometry(85, 260, 60, 25);
    style(cameraCombo, RoleCombo);
    auto *cameraLabel = new QLabel(translate(table, QStringLiteral("Camera:")), this);
    cameraLabel->setGeometry(0, 260, 80, 25);
    cameraLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    style(cameraLabel, RoleLabel);

    // A camera left running by the panel this one replaces goes on delivering frames here;
    // Capture waits for On all the same.
    if (settings) {
        capture = std::move(settings->camCapture);
        settings->camCapture.reset();
    }
    smallFrame.create(PreviewHeight, PreviewWidth, CV_8UC3);
    previewImage.fill(0xFFFFFFFF);
    showPreview();
    style(this, RolePanel);
    timerId = startTimer(100);
}

CCamWidget::~CCamWidget()
{
    if (timerId)
        killTimer(timerId);
    lastFrame.release();
    if (settings)
        settings->camCapture = std::move(capture);
    capture.reset();
}

void CCamWidget::showPreview()
{
    previewLabel->setPixmap(QPixmap::fromImage(previewImage));
}

void CCamWidget::resetPreview()
{
    lastFrame.release();
    capture.reset();
    previewImage.fill(0xFFFFFFFF);
    showPreview();
}

void CCamWidget::OnStartCam()
{
    cameraOn = true;
    // Only one camera is held at a time: the old one goes before the new one is opened.
    lastFrame.release();
    capture.reset();
    try {
        capture = CCameraDevices::open(cameraCombo->currentIndex());
    } catch (...) {
        cameraOn = false;
        resetPreview();
    }
}

void CCamWidget::OnStopCam()
{
    cameraOn = false;
    try {
        lastFrame.release();
        capture.reset();
    } catch (...) {
        // A device that went away cannot be closed any further.
    }
    resetPreview();
}

void CCamWidget::OnCaptureCam()
{
    if (!cameraOn || !capture || lastFrame.empty())
        return;
    try {
        if (lastFrame.type() != CV_8UC3) {
            // The full-size copy is made in the preview's pixel format only.
            resetPreview();
            return;
        }
        const cv::Mat copy = lastFrame.clone();
        // Nobody would own a picture that no receiver takes.
        if (receivers(SIGNAL(imageCaptured(QImage *))) == 0)
            return;
        auto *picture = new QImage(copy.cols, copy.rows, QImage::Format_RGB32);
        if (picture->isNull()) {
            delete picture;
            return;
        }
        copyFrame(copy, picture);
        emit imageCaptured(picture);
    } catch (...) {
        resetPreview();
    }
}

void CCamWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId || !capture)
        return;
    try {
        if (!capture->grab()) {
            resetPreview();
            return;
        }
        cv::Mat frame;
        if (!capture->retrieve(frame)) {
            // Nothing came with the grab: the preview keeps its last picture, and there is
            // no frame to take a snapshot of.
            lastFrame.release();
            showPreview();
            return;
        }
        lastFrame = frame;
        if (lastFrame.type() == CV_8UC3) {
            cv::resize(lastFrame, smallFrame, cv::Size(PreviewWidth, PreviewHeight), 0, 0,
                       cv::INTER_LINEAR);
            copyFrame(smallFrame, &previewImage);
        }
        showPreview();
    } catch (...) {
        resetPreview();
    }
}

void CCamWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
