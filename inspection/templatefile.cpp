#include "templatefile.h"

#include <QFile>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace TemplateFile {

QImage readColour(const QString& file)
{
    const cv::Mat picture = cv::imread(QFile::encodeName(file).toStdString(), cv::IMREAD_UNCHANGED);
    if (picture.empty() || picture.depth() != CV_8U || (picture.channels() != 3 && picture.channels() != 4))
        return QImage(file);
    auto* kept = new cv::Mat;
    if (picture.channels() == 4)
        cv::cvtColor(picture, *kept, cv::COLOR_BGRA2BGR);
    else
        *kept = picture;
    // The image shares the decoded bytes and lets them go with its last copy.
    return QImage(
        kept->data, kept->cols, kept->rows, int(kept->step), QImage::Format_BGR888,
        [](void* m) { delete static_cast<cv::Mat*>(m); }, kept);
}

} // namespace TemplateFile
