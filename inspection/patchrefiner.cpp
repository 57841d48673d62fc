#include "patchrefiner.h"

#include "modelstream.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Root mean square distance, in template pixels, of h(live) from templ.
double Residual(const cv::Mat& h, const std::vector<cv::Point2f>& live, const std::vector<cv::Point2f>& templ)
{
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(live, mapped, h);
    double sum = 0;
    for (size_t i = 0; i < mapped.size(); ++i) {
        const cv::Point2f d = mapped[i] - templ[i];
        sum += double(d.dot(d));
    }
    return mapped.empty() ? 0.0 : std::sqrt(sum / double(mapped.size()));
}

// The pairs a robust fit kept.
void Kept(const std::vector<cv::Point2f>& live, const std::vector<cv::Point2f>& templ, const std::vector<uchar>& inliers,
          std::vector<cv::Point2f>& liveIn, std::vector<cv::Point2f>& templIn)
{
    for (size_t i = 0; i < inliers.size(); ++i)
        if (inliers[i]) {
            liveIn.push_back(live[i]);
            templIn.push_back(templ[i]);
        }
}

// h followed by the shift that takes h(live) onto templ on average: the
// coarse map's turn and scale kept, its shift refined.
cv::Mat Moved(const cv::Mat& h, const std::vector<cv::Point2f>& live, const std::vector<cv::Point2f>& templ)
{
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(live, mapped, h);
    cv::Point2d sum(0, 0);
    for (size_t i = 0; i < mapped.size(); ++i)
        sum += cv::Point2d(templ[i] - mapped[i]);
    const double n = std::max<double>(1.0, double(mapped.size()));
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, sum.x / n, 0, 1, sum.y / n, 0, 0, 1);
    return shift * h;
}

// Whether a turn and scale that bring the patches from a residual of
// `shifted` px (root mean square, shift alone) to `turned` px (the similarity)
// tell more than the patches' own scatter: an F-test of the two extra
// parameters against the 2n - 4 left, at the chance PatchRefiner::kTurnChance
// (for two parameters the F distribution's tail is (1 + 2F/d)^(-d/2)).
bool TurnTold(double shifted, double turned, int n)
{
    const double d = 2.0 * n - 4;
    if (d <= 0)
        return false;
    const double gained = (shifted * shifted - turned * turned) * n / 2;
    const double scatter = turned * turned * n / d;
    const double least = d / 2 * (std::pow(PatchRefiner::kTurnChance, -2 / d) - 1);
    return gained > least * std::max(scatter, 1e-12);
}

} // namespace

void PatchRefiner::Choose(const cv::Mat& grey, const cv::Mat& fullMask)
{
    patches.clear();
    centres.clear();
    const int half = kPatch / 2, margin = half + kReach + 1;
    const cv::Rect inner(margin, margin, grey.cols - 2 * margin, grey.rows - 2 * margin);
    if (inner.width <= 0 || inner.height <= 0)
        return;
    // Corners whose whole patch and search reach lie inside the mask.
    cv::Mat allowed = cv::Mat::zeros(grey.size(), CV_8UC1);
    allowed(inner).setTo(255);
    if (!fullMask.empty()) {
        cv::Mat shrunk;
        cv::erode(fullMask, shrunk, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * margin + 1, 2 * margin + 1)));
        cv::bitwise_and(allowed, shrunk, allowed);
    }
    std::vector<cv::Point2f> corners;
    // Spread over the masked area, however small a part of the picture it is.
    const cv::Rect area = fullMask.empty() ? cv::Rect(0, 0, grey.cols, grey.rows) : cv::boundingRect(fullMask);
    cv::goodFeaturesToTrack(grey, corners, kMaxPatches, 0.01, std::max(2, std::min(area.width, area.height)) / 12.0,
                            allowed, 7);
    for (const cv::Point2f& c : corners) {
        const cv::Point at(cvRound(c.x), cvRound(c.y));
        patches.push_back(grey(cv::Rect(at.x - half, at.y - half, kPatch, kPatch)).clone());
        centres.emplace_back(float(at.x), float(at.y));
    }
}

cv::Mat PatchRefiner::Refine(const cv::Mat& grey, const cv::Mat& h, bool rigid)
{
    foundCount = 0;
    if (patches.size() < size_t(kMinPatches))
        return h;
    const cv::Mat back = h.inv();
    const int half = kPatch / 2, side = kPatch + 2 * kReach;
    std::vector<cv::Point2f> live, templ;
    for (size_t i = 0; i < patches.size(); ++i) {
        // The window around the patch's place, in template coordinates,
        // pulled from the live frame through the coarse homography.
        const cv::Point2d origin(centres[i].x - half - kReach, centres[i].y - half - kReach);
        const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, origin.x, 0, 1, origin.y, 0, 0, 1);
        cv::Mat window, score;
        cv::warpPerspective(grey, window, back * shift, cv::Size(side, side), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                            cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::matchTemplate(window, patches[i], score, cv::TM_CCOEFF_NORMED);
        double best = 0;
        cv::Point peak;
        cv::minMaxLoc(score, nullptr, &best, nullptr, &peak);
        if (best < kMinPatchScore || peak.x <= 0 || peak.y <= 0 || peak.x >= score.cols - 1 || peak.y >= score.rows - 1)
            continue;
        // The peak to a fraction of a pixel: the vertex of a parabola through
        // it and its neighbours, in x and in y.
        auto vertex = [](float a, float b, float c) {
            const float d = a - 2 * b + c;
            return std::abs(d) > 1e-6f ? 0.5f * (a - c) / d : 0.0f;
        };
        const float dx = vertex(score.at<float>(peak.y, peak.x - 1), best, score.at<float>(peak.y, peak.x + 1));
        const float dy = vertex(score.at<float>(peak.y - 1, peak.x), best, score.at<float>(peak.y + 1, peak.x));
        // The template point seen at window point (peak + d + half).
        const cv::Point2d w(origin.x + peak.x + dx + half, origin.y + peak.y + dy + half);
        const double z = back.at<double>(2, 0) * w.x + back.at<double>(2, 1) * w.y + back.at<double>(2, 2);
        live.emplace_back(float((back.at<double>(0, 0) * w.x + back.at<double>(0, 1) * w.y + back.at<double>(0, 2)) / z),
                          float((back.at<double>(1, 0) * w.x + back.at<double>(1, 1) * w.y + back.at<double>(1, 2)) / z));
        templ.push_back(centres[i]);
    }
    if (live.size() < size_t(kMinPatches))
        return h;
    std::vector<uchar> inliers;
    if (rigid) {
        const cv::Mat turn = cv::estimateAffinePartial2D(live, templ, inliers, cv::RANSAC, 1.0, 2000, 0.995);
        const int kept = int(std::count(inliers.begin(), inliers.end(), uchar(1)));
        if (turn.empty() || kept < kMinPatches)
            return h;
        foundCount = kept;
        cv::Mat flat = cv::Mat::eye(3, 3, CV_64F);
        turn.copyTo(flat.rowRange(0, 2));
        std::vector<cv::Point2f> liveIn, templIn;
        Kept(live, templ, inliers, liveIn, templIn);
        // A blurred frame, or a shift by half pixels, flattens the patches'
        // peaks, and the turn and scale fitted to a few of them then follow
        // their errors: small over the patches, pixels at the frame's
        // corners. They are taken only where the patches tell them; else the
        // patches' shift, with the coarse map's turn and scale or with none
        // (a noisy frame can fool the coarse search by a fraction of a
        // degree), whichever fits the patches better.
        const cv::Mat eye = cv::Mat::eye(3, 3, CV_64F);
        cv::Mat moved = Moved(h, liveIn, templIn);
        double shifted = Residual(moved, liveIn, templIn);
        const cv::Mat unturned = Moved(eye, liveIn, templIn);
        const double straight = Residual(unturned, liveIn, templIn);
        if (straight < shifted) {
            moved = unturned;
            shifted = straight;
        }
        return TurnTold(shifted, Residual(flat, liveIn, templIn), int(liveIn.size())) ? flat : moved;
    }
    const cv::Mat fine = cv::findHomography(live, templ, cv::RANSAC, 1.0, inliers, 2000, 0.995);
    const int kept = int(std::count(inliers.begin(), inliers.end(), uchar(1)));
    if (fine.empty() || kept < kMinPatches)
        return h;
    foundCount = kept;
    // A camera that shifted or turned in its mount moves the picture by an
    // affine map; the homography's two perspective terms then only fit the
    // patches' noise. The affine map fitted to the same patches is kept when
    // it fits them as well (it is warped in half the time, too).
    std::vector<cv::Point2f> liveIn, templIn;
    Kept(live, templ, inliers, liveIn, templIn);
    const cv::Mat affine = cv::estimateAffine2D(liveIn, templIn, cv::noArray(), cv::LMEDS);
    if (affine.empty())
        return fine;
    cv::Mat flat = cv::Mat::eye(3, 3, CV_64F);
    affine.copyTo(flat.rowRange(0, 2));
    if (Residual(flat, liveIn, templIn) <= Residual(fine, liveIn, templIn) + kAffineSlack)
        return flat;
    return fine;
}


void PatchRefiner::Write(QDataStream& s) const
{
    using namespace ModelStream;
    put(s, patches);
    put(s, centres);
    put(s, foundCount);
}

bool PatchRefiner::Read(QDataStream& s)
{
    using namespace ModelStream;
    PatchRefiner p;
    get(s, p.patches);
    get(s, p.centres);
    get(s, p.foundCount);
    if (s.status() != QDataStream::Ok || p.patches.size() != p.centres.size()) {
        *this = PatchRefiner();
        return false;
    }
    *this = std::move(p);
    return true;
}
