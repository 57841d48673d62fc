/*
 * Exposes cv::imread through one C-linkage function filling a caller's cv::Mat.
 */
#include "imageread.h"

#include <opencv2/imgcodecs.hpp>

void mp_read_picture(const char* file, int flags, cv::Mat* out)
{
    *out = cv::imread(file, flags);
}
