#pragma once

// Opens cameras through the camera module (OpenCV's video input), which the program loads when
// the first camera is switched on: the video input brings in well over a hundred libraries
// (video codecs, raster and medical picture formats) that would otherwise be loaded and
// linked at every start.
class CCameraModule
{
public:
    // Makes CCameraDevices open real devices through the module.
    static void install();
};
