#pragma once
// The stand-ins' picture reader: a library of its own, which the camera
// stand-in loads and looks up by name (dlsym) when a folder is first served.
#include <opencv2/core/mat.hpp>

// The picture in `file` as cv::imread reads it with `flags`, into `out`
// (empty when unreadable).
extern "C" __attribute__((visibility("default"))) void mp_read_picture(const char* file, int flags, cv::Mat* out);
