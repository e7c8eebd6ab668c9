// The camera module's entry point: the program loads this module, and OpenCV's video input
// with it, only when a camera is switched on.

#include "copencvcamera.h"

extern "C" __attribute__((visibility("default"))) void skOpenCameraDevice(int index,
                                                                        std::shared_ptr<CCameraCapture> *camera)
{
    *camera = COpenCvCamera::openDevice(index);
}
