#pragma once

#include "ccameracapture.h"

#include <memory>
#include <string>

namespace cv {
class VideoCapture;
}

// A camera read through OpenCV's video input: a device by number, or (for tests and for
// recorded input) a numbered sequence of picture files such as "frame_%03d.png".
class COpenCvCamera : public CCameraCapture
{
public:
    ~COpenCvCamera() override;

    // The open camera, or none when the device or the sequence cannot be opened.
    static std::shared_ptr<CCameraCapture> openDevice(int index);
    static std::shared_ptr<CCameraCapture> openSequence(const std::string &pattern);

    // Makes CCameraDevices open real devices.
    static void install();

    bool grab() override;
    bool retrieve(cv::Mat &frame) override;

private:
    COpenCvCamera();

    std::unique_ptr<cv::VideoCapture> capture;
    cv::Mat frame;
};
