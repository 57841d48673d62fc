#pragma once
// A camera frame brought to a view's size as the 32-bit picture the view
// draws, in one pass on the calling thread.
#include <opencv2/core.hpp>

namespace ViewScaler {

// `frame` (3-byte BGR or 1-byte grey pixels) scaled to `size` by the nearest
// pixel, the same pixels cv::resize picks with INTER_NEAREST, into `view`
// as BGRA with opaque alpha. `view` keeps its memory when it already has
// that size. Returns whether `view` now holds other pixels than before
// (always when it was made afresh): a still mould gives the same view
// pixels frame after frame, and finding that out costs one read of the
// pixels picked, with nothing written and no second picture to compare.
//
// The views draw some 160 frames a second: cv::resize and cv::cvtColor
// split a view-sized picture over OpenCV's thread pool, whose threads then
// spin after every call, about a fifth of a core on a 1920x1080 screen for
// work that takes a fraction of a millisecond on one thread.
bool toView(const cv::Mat& frame, cv::Size size, cv::Mat& view);

} // namespace ViewScaler
