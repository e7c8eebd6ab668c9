/*
 * Shows a live camera picture and reads barcodes from it. A timer started in the constructor
 * drives everything: while a capture is held, each tick grabs a frame, scales its centre into the
 * preview, and scales a grey copy of its middle into a second buffer that zbar scans. A code that
 * is found leaves through codeReady. The capture is the shared state: On fills it, while Off, a
 * failed grab or an OpenCV exception empties it, and ticks then do nothing until On is pressed
 * again.
 */
#include "ccamscanwidget.h"

#include "cappsettings.h"
#include "ccameracapture.h"
#include "ccameradevices.h"
#include "cthemeresources.h"
#include "ctranslate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

#include <opencv2/imgproc.hpp>
#include <zbar.h>

#include <cmath>
#include <cstdlib>

namespace {

// The widget geometry and the viewfinder corners below are written out for 320 x 200, so they must
// change together with these two.
const int previewWidth = 320;
const int previewHeight = 200;
const int scanWidth = 800;
const int scanHeight = 600;

// A region cut to the frame it lies on; empty when nothing of it is inside.
cv::Rect insideFrame(const cv::Mat &image, int x, int y, int width, int height)
{
    // The & of two rectangles is their overlap: x 600 with width 100 on a 640 wide frame keeps
    // width 40. Cutting a cv::Mat with a rectangle that reaches outside it throws.
    return cv::Rect(x, y, width, height) & cv::Rect(0, 0, image.cols, image.rows);
}

} // namespace

// Takes the larger of the two ratios, so the scaled source fills the target and overhangs in at
// most one direction; dx and dy receive the overhang per side in target pixels. For 640 x 480 into
// 320 x 200 the ratios are 0.5 and 0.417, so the scale is 0.5, the scaled height 240, dx 0 and dy
// 20. The source sizes must not be zero.
double CCamScanWidget::coverScale(
        int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int *dx, int *dy)
{
    const double byWidth = double(targetWidth) / sourceWidth;
    const double byHeight = double(targetHeight) / sourceHeight;
    const double scale = byWidth > byHeight ? byWidth : byHeight;
    *dx = std::abs(int((targetWidth - sourceWidth * scale) / 2));
    *dy = std::abs(int((targetHeight - sourceHeight * scale) / 2));
    return scale;
}

CCamScanWidget::CCamScanWidget(CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
{
    // Settings may be null: no theme style is then applied, icon names get no folder, and no
    // camera is taken over or handed back.
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    CThemeResources *theme = settings ? settings->theme : nullptr;
    auto style = [theme](QWidget *widget, int role) {
        if (theme)
            theme->applyStyle(widget, role);
    };
    const QString images = settings ? settings->imagesFolder : QString();

    // Four bytes per pixel, which lets tick() write each row directly as QRgb values.
    previewImage = QImage(previewWidth, previewHeight, QImage::Format_RGB32);
    previewImage.fill(0xFFFFFFFF);
    previewFrame = new QWidget(this);
    // The preview size plus a border of 3 pixels on each side; the label is created later and so
    // lies on top.
    previewFrame->setGeometry(0, 0, 326, 206);
    previewLabel = new QLabel(this);
    previewLabel->setGeometry(3, 3, previewWidth, previewHeight);
    previewLabel->setPixmap(QPixmap::fromImage(previewImage));
    cameraLabel = new QLabel(translate(table, QStringLiteral("Camera:")), this);
    // As wide as the panel leaves room for beside the preview.
    cameraLabel->setGeometry(340, 110, 60, 25);
    cameraLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto button = [&](const QString &text, const QString &icon, int y) {
        auto *b = new QToolButton(this);
        b->setText(translate(table, text));
        b->setIcon(QIcon(images + icon));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setGeometry(340, y, 60, 44);
        style(b, 1);
        return b;
    };
    onButton = button(QStringLiteral("On"), QStringLiteral("camon.png"), 0);
    offButton = button(QStringLiteral("Off"), QStringLiteral("camoff.png"), 55);
    cameraCombo = new QComboBox(this);
    cameraCombo->setGeometry(340, 140, 60, 25);
    // The entry's position is the camera number that OnStartCam passes on, so the order must stay
    // 0 to 9.
    for (int i = 0; i < 10; ++i)
        cameraCombo->addItem(QString::number(i), QVariant());
    cameraCombo->setCurrentIndex(0);
    mirror = new QCheckBox(translate(table, QStringLiteral("Mirror")), this);
    mirror->setGeometry(340, 170, 60, 25);
    mirror->setChecked(true);
    style(this, 16);
    style(previewFrame, 21);
    style(cameraLabel, 9);
    style(cameraCombo, 14);
    style(mirror, 18);
    connect(onButton, &QToolButton::clicked, this, &CCamScanWidget::OnStartCam);
    connect(offButton, &QToolButton::clicked, this, &CCamScanWidget::OnStopCam);

    previewBuffer = cv::Mat(previewHeight, previewWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    scanBuffer = cv::Mat(scanHeight, scanWidth, CV_8UC1, cv::Scalar(0));
    scanner = zbar::zbar_image_scanner_create();
    scanImage = zbar::zbar_image_create();
    // Y800 is one grey byte per pixel, matching the CV_8UC1 scan buffer.
    zbar::zbar_image_set_format(scanImage, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(scanImage, scanWidth, scanHeight);
    // The panel takes the application's camera; it goes back when the panel is destroyed.
    if (settings)
        capture = std::move(settings->camCapture);
    // About ten ticks a second, running whether or not a camera is open.
    timerId = startTimer(100);
}

CCamScanWidget::~CCamScanWidget()
{
    killTimer(timerId);
    zbar::zbar_image_scanner_destroy(scanner);
    zbar::zbar_image_destroy(scanImage);
    if (settings)
        settings->camCapture = capture;
}

void CCamScanWidget::OnStartCam()
{
    try {
        capture = CCameraDevices::open(cameraCombo->currentIndex());
    } catch (const cv::Exception &) {
        // When opening throws, the assignment has not happened and an earlier camera would still
        // be held; this drops it and blanks the preview.
        resetPreview();
    }
}

void CCamScanWidget::OnStopCam()
{
    try {
        capture.reset();
    } catch (...) { }
    resetPreview();
}

void CCamScanWidget::OnCaptureCam() { }

void CCamScanWidget::resetPreview()
{
    capture.reset();
    previewImage.fill(0xFFFFFFFF);
    previewLabel->setPixmap(QPixmap::fromImage(previewImage));
}

void CCamScanWidget::timerEvent(QTimerEvent *)
{
    if (!capture)
        return;
    // OpenCV errors are caught here because exceptions must not travel through Qt's event
    // handling; the camera is given up instead of failing again on every tick.
    try {
        tick();
    } catch (const cv::Exception &) {
        resetPreview();
    }
}

void CCamScanWidget::tick()
{
    if (!capture->grab()) {
        resetPreview();
        return;
    }
    // Unlike a failed grab, a frame that cannot be retrieved or is not 8-bit with three channels
    // is merely skipped: the camera stays and the last picture is shown again.
    if (capture->retrieve(frame) && frame.type() == CV_8UC3 && !frame.empty()) {
        // The centre of the frame in the preview's 16:10 shape.
        int dx = 0;
        int dy = 0;
        double s = coverScale(frame.cols, frame.rows, previewWidth, previewHeight, &dx, &dy);
        int w = int(frame.cols * s - 2 * dx);
        int h = int(frame.rows * s - 2 * dy);
        // Dividing by the scale turns preview pixels back into frame pixels. With 640 x 480, scale
        // 0.5 and dy 20 this cuts out 640 x 400 starting at y 40.
        cv::Rect region = insideFrame(frame, int(dx / s), int(dy / s), int(w / s), int(h / s));
        if (!region.empty())
            cv::resize(frame(region),
                       previewBuffer,
                       cv::Size(previewWidth, previewHeight),
                       0,
                       0,
                       cv::INTER_LINEAR);

        // The viewfinder: the corners of the centre half.
        const cv::Scalar green(0, 255, 0);
        const int lines[8][4] = {{80, 50, 80, 70},
                                 {80, 130, 80, 150},
                                 {240, 50, 240, 70},
                                 {240, 150, 240, 130},
                                 {80, 50, 90, 50},
                                 {240, 150, 230, 150},
                                 {240, 50, 230, 50},
                                 {80, 150, 90, 150}};
        // Drawn on the preview buffer after scaling, so the lines never get into the picture that
        // is scanned, which is made from the frame itself.
        for (const auto &l : lines)
            cv::line(previewBuffer,
                     cv::Point(l[0], l[1]),
                     cv::Point(l[2], l[3]),
                     green,
                     1,
                     cv::LINE_8);

        const bool mirrored = mirror->isChecked();
        for (int y = 0; y < previewHeight; ++y) {
            const uchar *source = previewBuffer.ptr<uchar>(y);
            auto *target = reinterpret_cast<QRgb *>(previewImage.scanLine(y));
            for (int x = 0; x < previewWidth; ++x) {
                const uchar *p = source + 3 * x;
                // OpenCV stores blue, green, red, hence the reversed indices. Mirrored, column 0
                // lands in column 319.
                target[mirrored ? previewWidth - x - 1 : x] = qRgb(p[2], p[1], p[0]);
            }
        }

        // The centre half of the frame, grey and unmirrored, in the scan buffer's 4:3 shape.
        cv::cvtColor(frame, greyFrame, cv::COLOR_BGR2GRAY);
        s = coverScale(greyFrame.cols / 2, greyFrame.rows / 2, scanWidth, scanHeight, &dx, &dy);
        w = int(greyFrame.cols * 0.5 * s - 2 * dx);
        h = int(greyFrame.rows * 0.5 * s - 2 * dy);
        // A quarter of the frame is skipped at the left and top, plus the overhang. For 640 x 480
        // the half is 320 x 240, the scale 2.5 and the overhang 0, giving 320 x 240 at (160, 120).
        region = insideFrame(greyFrame,
                             int(greyFrame.cols / 4 + dx / s),
                             int(greyFrame.rows / 4 + dy / s),
                             int(w / s),
                             int(h / s));
        if (!region.empty()) {
            cv::resize(greyFrame(region),
                       scanBuffer,
                       cv::Size(scanWidth, scanHeight),
                       0,
                       0,
                       cv::INTER_LINEAR);
            const QString code = decode();
            // Nothing remembers the previous code, so one held in view can be emitted on tick
            // after tick; receivers must cope with repeats.
            if (!code.isEmpty())
                emit codeReady(code);
        }
    }
    previewLabel->setPixmap(QPixmap::fromImage(previewImage));
}

QString CCamScanWidget::decode()
{
    // The image only points at the scan buffer, and the null handler means zbar does not free it.
    // The length holds because the buffer keeps its 800 x 600 single-channel layout.
    zbar::zbar_image_set_data(scanImage, scanBuffer.data, size_t(scanWidth) * scanHeight, nullptr);
    zbar::zbar_scan_image(scanner, scanImage);
    QString code;
    // Each decoded symbol overwrites the one before, so with several in view the last in zbar's
    // list is returned, and with none an empty string.
    for (const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(scanImage); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        const zbar::zbar_symbol_type_t type = zbar::zbar_symbol_get_type(symbol);
        if (type != zbar::ZBAR_NONE && type != zbar::ZBAR_PARTIAL)
            code = QString::fromStdString(zbar::zbar_symbol_get_data(symbol));
    }
    // Hands the symbols back to the scanner for reuse; their text has already been copied into
    // code.
    zbar::zbar_image_scanner_recycle_image(scanner, scanImage);
    return code;
}

// A plain QWidget subclass does not draw a style sheet background by itself, so the style is asked
// to paint it here.
void CCamScanWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
