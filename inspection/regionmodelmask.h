#pragma once
// The inspected pixels of a region model (defect or similarity model).
#include <opencv2/core.hpp>

// out becomes 255 at the non-zero pixels of mask and 0 elsewhere; an empty
// mask inspects the whole w x h region. False, out untouched, for a size that
// is not positive or a mask that is not 8-bit single channel of w x h.
bool RegionModelMask(int w, int h, const cv::Mat& mask, cv::Mat& out);
