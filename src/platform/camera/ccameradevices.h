#pragma once

#include <functional>
#include <memory>

class CCameraCapture;

// Opens cameras by number (0 to 9). The program installs the device opener at start-up; the
// library itself opens nothing, so that only the program links the video input code and tests
// install a camera of their own.
class CCameraDevices
{
public:
    using Opener = std::function<std::shared_ptr<CCameraCapture>(int index)>;

    // The open camera, or none when the number names no working device or no opener is
    // installed.
    static std::shared_ptr<CCameraCapture> open(int index);

    static void setOpener(Opener opener);
    static bool hasOpener();
};
