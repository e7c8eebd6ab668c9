#include "copencvcamera.h"

#include "ccameradevices.h"

#include <opencv2/videoio.hpp>

COpenCvCamera::COpenCvCamera() : capture(std::make_unique<cv::VideoCapture>()) {}

COpenCvCamera::~COpenCvCamera()
{
    try {
        capture->release();
    } catch (const cv::Exception &) {
        // A device that went away while open cannot be closed any further.
    }
}

std::shared_ptr<CCameraCapture> COpenCvCamera::openDevice(int index)
{
    // Video4Linux numbers the webcams the panel lists. Left to choose, OpenCV would also ask
    // GStreamer and then libgphoto2, which scans every USB device for still cameras when no
    // webcam answers (and keeps what it allocated for that); and it reads a negative number
    // as "the first camera found" rather than none.
    if (index < 0)
        return nullptr;
    std::shared_ptr<COpenCvCamera> camera(new COpenCvCamera);
    try {
        if (!camera->capture->open(index, cv::CAP_V4L2))
            return nullptr;
    } catch (const cv::Exception &) {
        return nullptr;
    }
    return camera;
}

std::shared_ptr<CCameraCapture> COpenCvCamera::openSequence(const std::string &pattern)
{
    std::shared_ptr<COpenCvCamera> camera(new COpenCvCamera);
    try {
        if (!camera->capture->open(pattern, cv::CAP_IMAGES))
            return nullptr;
    } catch (const cv::Exception &) {
        return nullptr;
    }
    return camera;
}

void COpenCvCamera::install()
{
    CCameraDevices::setOpener(&COpenCvCamera::openDevice);
}

bool COpenCvCamera::grab()
{
    try {
        return capture->grab();
    } catch (const cv::Exception &) {
        return false;
    }
}

bool COpenCvCamera::retrieve(cv::Mat &out)
{
    try {
        if (!capture->retrieve(frame) || frame.empty())
            return false;
    } catch (const cv::Exception &) {
        return false;
    }
    out = frame;
    return true;
}
