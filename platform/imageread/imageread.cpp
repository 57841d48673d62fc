#include <opencv2/imgcodecs.hpp>

// The picture in `file` as cv::imread reads it with `flags`, into `out`
// (empty when unreadable).
extern "C" __attribute__((visibility("default"))) void mp_read_picture(const char* file, int flags, cv::Mat* out)
{
    *out = cv::imread(file, flags);
}
