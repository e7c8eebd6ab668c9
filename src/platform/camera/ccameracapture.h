#pragma once

#include <opencv2/core.hpp>

// One open camera. The webcam panels borrow it from the application's parking slot, so a camera
// switched on in one window goes on delivering frames to the next camera panel that is built.
class CCameraCapture
{
public:
    virtual ~CCameraCapture() = default;

    // Takes the next frame from the device; false when the camera delivers none (unplugged,
    // stopped or at the end of a frame sequence).
    virtual bool grab() = 0;

    // The frame the last grab took, 8 bits per channel in blue, green, red order as cameras
    // deliver it. It stays valid until the next grab or until the capture is destroyed; a
    // frame of another depth or channel count is passed on as it came.
    virtual bool retrieve(cv::Mat &frame) = 0;
};
