/*
 * Serves stored pictures as camera frames and directs the opening of camera numbers to such
 * cameras. Pictures are converted once, on construction; grab() then picks the next frame and
 * retrieve() hands it out, so retrieve() needs an earlier successful grab(). The opener captures
 * this, so the destructor has to remove it.
 */
#include "cfakecamera.h"

#include "ccameradevices.h"

CFakeCamera::CFakeCamera(const QList<QImage> &pictures, bool loop) : loop(loop)
{
    for (const QImage &picture : pictures)
        frames.append(toFrame(picture));
}

CFakeCamera::~CFakeCamera()
{
    if (destroyed)
        *destroyed = true;
}

cv::Mat CFakeCamera::toFrame(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    cv::Mat frame(rgb.height(), rgb.width(), CV_8UC3);
    // QImage may pad its rows, so each is reached through its own scan line; bytes 0 and 2 swap
    // places.
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *in = rgb.constScanLine(y);
        uchar *out = frame.ptr<uchar>(y);
        for (int x = 0; x < rgb.width(); ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return frame;
}

bool CFakeCamera::grab()
{
    // With failAfter 2, two grabs succeed and the third finds grabs at 2 and fails.
    if (failAfter >= 0 && grabs >= failAfter)
        return false;
    if (frames.isEmpty() || (!loop && next >= frames.size()))
        return false;
    current = frames.at(next % frames.size());
    ++next;
    ++grabs;
    return true;
}

bool CFakeCamera::retrieve(cv::Mat &frame)
{
    ++retrieves;
    if (current.empty())
        return false;
    frame = current;
    return true;
}

CFakeCameraDevices::CFakeCameraDevices()
{
    CCameraDevices::setOpener([this](int index) -> std::shared_ptr<CCameraCapture> {
        ++opened[index];
        const auto found = cameras.find(index);
        return found == cameras.end() ? nullptr : found->second;
    });
}

CFakeCameraDevices::~CFakeCameraDevices()
{
    CCameraDevices::setOpener(nullptr);
}

void CFakeCameraDevices::setCamera(int index, std::shared_ptr<CCameraCapture> camera)
{
    cameras[index] = std::move(camera);
}
