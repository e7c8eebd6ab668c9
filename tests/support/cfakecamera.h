#pragma once

#include "ccameracapture.h"

#include <QImage>
#include <QList>

#include <map>
#include <memory>

// A camera that delivers given pictures in turn, as blue, green, red frames like a device. It
// can be told to stop delivering after a number of frames, and counts what was asked of it.
class CFakeCamera : public CCameraCapture
{
public:
    explicit CFakeCamera(const QList<QImage> &pictures, bool loop = true);
    ~CFakeCamera() override;

    // A frame of 8-bit blue, green, red pixels made from a picture.
    static cv::Mat toFrame(const QImage &picture);

    bool grab() override;
    bool retrieve(cv::Mat &frame) override;

    // Grabs after this many successful ones fail; -1 never.
    int failAfter = -1;
    int grabs = 0;
    int retrieves = 0;
    // Set when the camera is destroyed (released), for tests that check who releases it.
    bool *destroyed = nullptr;

private:
    QList<cv::Mat> frames;
    bool loop;
    int next = 0;
    cv::Mat current;
};

// Installs a camera opener that hands out fake cameras by number for the life of the object,
// and removes it again afterwards.
class CFakeCameraDevices
{
public:
    CFakeCameraDevices();
    ~CFakeCameraDevices();

    void setCamera(int index, std::shared_ptr<CCameraCapture> camera);
    // How often each number was opened.
    std::map<int, int> opened;

private:
    std::map<int, std::shared_ptr<CCameraCapture>> cameras;
};
