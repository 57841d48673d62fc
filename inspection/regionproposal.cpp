/*
 * Proposes a defect region from two grey templates of the same size. Their absolute difference is
 * capped and reshaped by morphology into solid, widened blobs. The points of all the blobs'
 * contours give one convex hull, which is simplified into the polygon. The sensitivity comes from
 * the raw difference inside the hull's bounding box, so the polygon and the sensitivity both
 * follow from the one diff image.
 */
#include "regionproposal.h"

#include "polygon.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

bool proposeRegion(const cv::Mat& a, const cv::Mat& b, RegionProposal* out)
{
    if (a.empty() || a.size() != b.size() || a.type() != CV_8UC1 || b.type() != CV_8UC1)
        return false;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    cv::Mat t;
    // Differences above 50 are cut to 50, not turned into black and white, so one strong pixel
    // counts for no more than a moderate one; findContours later treats every non-zero pixel
    // alike.
    cv::threshold(diff, t, 50, 255, cv::THRESH_TRUNC);
    // A 3x3 opening first removes isolated differing pixels, which is why a pair that differs only
    // in scattered pixels proposes nothing.
    cv::morphologyEx(t, t, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    const cv::Mat ellipse30 = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(30, 30));
    // Closing and then opening with the same 30 px ellipse joins nearby blobs and drops those
    // narrower than it; the 50 px dilation then widens what remains beyond the difference.
    cv::morphologyEx(t, t, cv::MORPH_CLOSE, ellipse30);
    cv::morphologyEx(t, t, cv::MORPH_OPEN, ellipse30);
    cv::dilate(t, t, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(50, 50)));

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(t, contours, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Point> all;
    for (const auto& c : contours)
        all.insert(all.end(), c.begin(), c.end());
    if (all.empty())
        return false;
    std::vector<cv::Point> hull;
    // One hull over the points of every contour, so separate blobs still give a single convex
    // region.
    cv::convexHull(all, hull, false, true);
    std::vector<cv::Point> polygon;
    cv::approxPolyDP(hull, polygon, 10.0, true);
    if (polygon.size() < 3)
        return false;
    if (polygon.size() > size_t(kMaxPolygonPoints))
        polygon.resize(size_t(kMaxPolygonPoints));

    const cv::Rect box = cv::boundingRect(hull) & cv::Rect(0, 0, diff.cols, diff.rows);
    const cv::Mat inside = diff(box);
    const int count = cv::countNonZero(inside);
    const int mean = int(cv::mean(inside)[0]);
    // About one fifth of the mean difference over the pixels that differ.
    const long long q = count > 0 ? (long long)mean * box.width * box.height / count : 0;
    out->polygon = polygon;
    // A 100x100 box with mean 10 and 2000 non-zero pixels gives q = 10*10000/2000 = 50 and a
    // sensitivity of 10.
    out->sensitivity = int(0.2 * double(q));
    return true;
}
