/*
 * Aligns frames by integer moves, or by a move followed by a turn, filling uncovered pixels with
 * 0. Both functions first call Prepare, which detaches src from dst and sizes dst. MoveImage
 * copies the overlapping rectangle and clears only the uncovered strips. TransformImage hands a
 * zero angle to MoveImage; otherwise it folds the move into one affine warp.
 */
#include "imagemove.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>

namespace {
bool SharesData(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || b.empty())
        return false;
    // True when the two ranges between datastart and dataend overlap.
    return a.datastart < b.dataend && b.datastart < a.dataend;
}

// dst sized like src, and src detached from dst's memory.
void Prepare(cv::Mat& src, cv::Mat& dst)
{
    // When moving in place, the copy would read bytes it had already overwritten.
    if (SharesData(src, dst))
        src = src.clone();
    if (dst.size() != src.size() || dst.type() != src.type())
        dst.create(src.size(), src.type());
}
} // namespace

void MoveImage(cv::Mat src, cv::Mat& dst, int dx, int dy)
{
    if (src.rows == 0)
        return;
    Prepare(src, dst);
    // For example, 100 columns with dx = -30 give w = 70, read from column 30 and written at
    // column 0.
    const int w = src.cols - std::abs(dx);
    const int h = src.rows - std::abs(dy);
    // A move of the full width or height or more leaves nothing to copy.
    if (w <= 0 || h <= 0) {
        dst.setTo(0);
        return;
    }
    const int toX = dx > 0 ? dx : 0, toY = dy > 0 ? dy : 0;
    src(cv::Rect(dx > 0 ? 0 : -dx, dy > 0 ? 0 : -dy, w, h)).copyTo(dst(cv::Rect(toX, toY, w, h)));
    // Only the uncovered strips are cleared, so each byte is written once.
    if (toY > 0)
        dst.rowRange(0, toY).setTo(0);
    if (toY + h < dst.rows)
        dst.rowRange(toY + h, dst.rows).setTo(0);
    if (toX > 0)
        dst(cv::Rect(0, toY, toX, h)).setTo(0);
    if (toX + w < dst.cols)
        dst(cv::Rect(toX + w, toY, dst.cols - toX - w, h)).setTo(0);
}

void TransformImage(cv::Mat src, cv::Mat& dst, cv::Point shift, cv::Point centre, double angle)
{
    if (angle == 0.0) {
        MoveImage(src, dst, shift.x, shift.y);
        return;
    }
    if (src.rows == 0)
        return;
    Prepare(src, dst);
    // Turn after the move: p -> R (p + shift) + t.
    cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(centre.x), float(centre.y)), angle, 1.0);
    // R(p + shift) + t equals Rp + (t + R·shift), so the move only changes the translation column.
    m.at<double>(0, 2) += m.at<double>(0, 0) * shift.x + m.at<double>(0, 1) * shift.y;
    m.at<double>(1, 2) += m.at<double>(1, 0) * shift.x + m.at<double>(1, 1) * shift.y;
    cv::warpAffine(src, dst, m, src.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
}
