// CammerRecong: positioning, moving the aligned frame so that the pattern lies where
// it lies in the template.
#include "cammerrecongnize.h"
#include "cammerrecongnizeparts.h"

#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "imagemove.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace CammerRecongParts;

namespace {

constexpr int kDefaultMinScore = 5;

// How far the patches may move the positioning pattern's corners from the
// pose found in whole pixels and coarse angle steps: further is another place.
constexpr double kMostRefinement = 3.0;
constexpr double kLeastRefinement = 0.1;
// A move that shifts no corner of the judged area by more than this is not
// made: the warp's interpolation would only soften fine texture.
constexpr double kStill = 0.2;
// The largest change of scale a move may undo: a camera that slid a little
// along its axis, or refocused. Beyond it the mould is no longer the one the
// templates show.
constexpr double kMostScale = 0.03;
// The farthest a change of perspective may move a corner of the judged area
// from the rigid pose: a sagging mount, not another view of the mould.
constexpr double kMostBend = 6.0;
// Poses whose corners lie this far apart are two places, not two estimates
// of one.
constexpr double kDistinctPose = 2.0;

cv::Mat Identity() { return cv::Mat::eye(3, 3, CV_64F); }

// The pure whole-pixel shift of map, when it is one.
bool WholeShift(const cv::Mat& map, cv::Point& shift)
{
    const double tx = map.at<double>(0, 2), ty = map.at<double>(1, 2);
    if (map.at<double>(0, 0) != 1.0 || map.at<double>(0, 1) != 0.0 || map.at<double>(1, 0) != 0.0
        || map.at<double>(1, 1) != 1.0 || map.at<double>(2, 0) != 0.0 || map.at<double>(2, 1) != 0.0
        || tx != std::round(tx) || ty != std::round(ty))
        return false;
    shift = cv::Point(int(tx), int(ty));
    return true;
}

// Whether maps a and b (3x3) take every corner of rect to within `most`
// pixels of each other.
bool CloseOver(const cv::Mat& a, const cv::Mat& b, const cv::Rect& rect, double most)
{
    const std::vector<cv::Point2f> corners = {cv::Point2f(float(rect.x), float(rect.y)),
                                              cv::Point2f(float(rect.br().x), float(rect.y)),
                                              cv::Point2f(float(rect.br().x), float(rect.br().y)),
                                              cv::Point2f(float(rect.x), float(rect.br().y))};
    std::vector<cv::Point2f> pa, pb;
    cv::perspectiveTransform(corners, pa, a);
    cv::perspectiveTransform(corners, pb, b);
    for (size_t i = 0; i < corners.size(); ++i)
        if (cv::norm(pa[i] - pb[i]) > most)
            return false;
    return true;
}

// dst (src's size and type, written in place): src moved by map (3x3,
// frame to template), by whole pixels where that is all the map does.
void Resample(const cv::Mat& src, cv::Mat& dst, const cv::Mat& map)
{
    cv::Point shift;
    if (WholeShift(map, shift))
        MoveImage(src, dst, shift.x, shift.y);
    else if (map.at<double>(2, 0) == 0.0 && map.at<double>(2, 1) == 0.0 && map.at<double>(2, 2) == 1.0)
        cv::warpAffine(src, dst, map.rowRange(0, 2), src.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    else
        cv::warpPerspective(src, dst, map, src.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
}

} // namespace

void CammerRecong::CreateShape(int g)
{
    if (!ValidStage(g) || !view || !store)
        return;
    const Training training(*this, g, kPartShape);
    if (Field(&WizardPara::positionMode) == -1 || !FrameReady())
        return;
    BuildFit(g);
    const int w = view->imageWidth, h = view->imageHeight;
    cv::Rect rect = DefaultWindow(w, h);
    cv::Mat mask;
    int minScore = kDefaultMinScore;
    const int n = std::clamp(store->roiNum[g], 0, 50);
    for (int j = 0; j < n; ++j) {
        if (store->roiFunc[g][j] != kAlgPosition)
            continue;
        const QRect r = store->RegionImageRect(g, j);
        const cv::Rect own = cv::Rect(r.x(), r.y(), r.width(), r.height()) & cv::Rect(0, 0, w, h);
        if (r.width() <= 0 || r.height() <= 0 || own.empty())
            break; // the default window
        RegionPart part;
        const int code = Region(*store, view->roiMask, g, j, part);
        if (code == 0) {
            mask = part.mask.clone();
        } else {
            part.rect = own;
            qWarning("camera %d stage %d: positioning region %d has no usable mask (code %d), whole rectangle used",
                     view->cameraNo, g, j, code);
        }
        rect = part.rect;
        minScore = std::clamp(store->roiPara3[g][j], 1, 100);
        break;
    }
    if (mask.empty())
        mask = cv::Mat(rect.size(), CV_8UC1, cv::Scalar(255));

    modelRect[g] = rect;
    modelX[g] = rect.x + rect.width / 2;
    modelY[g] = rect.y + rect.height / 2;
    const int slot = FirstTemplateSlot(g);
    const int range = Field(&WizardPara::searchAngle);
    const int angle = range >= 1 && range <= 180 ? range : Field(&WizardPara::positionMode);
    bool built = false;
    if (slot >= 0) {
        try {
            built = findShape[g].CreateShape(GreyTemplate(g, slot)(rect), 0.0, 0, angle, modelX[g], modelY[g], false,
                                             255, mask, minScore, 0);
        } catch (const cv::Exception& e) {
            qWarning("camera %d stage %d: positioning model failed: %s", view->cameraNo, g, e.what());
        }
    }
    positionFine[g] = PatchRefiner();
    if (built) {
        cv::Mat area = cv::Mat::zeros(h, w, CV_8UC1);
        mask.copyTo(area(rect));
        positionFine[g].Choose(GreyTemplate(g, slot), area);
    }
    if (!built) {
        findShape[g].Clear();
        qWarning("camera %d stage %d: no positioning model (%s)", view->cameraNo, g,
                 slot < 0 ? "no template" : "pattern without texture");
    }

    const int m = Field(&WizardPara::searchMargin);
    const cv::Rect search = cv::Rect(rect.x - m, rect.y - m, rect.width + 2 * m, rect.height + 2 * m)
        & cv::Rect(0, 0, w, h);
    const cv::Rect kept = search.empty() ? cv::Rect() : search;
    searchRect[g][0] = kept.x;
    searchRect[g][1] = kept.y;
    searchRect[g][2] = kept.width;
    searchRect[g][3] = kept.height;
}

void CammerRecong::BuildFit(int g)
{
    frameFit[g].Clear();
    if (!FrameReady())
        return;
    const int slot = FirstTemplateSlot(g);
    if (slot < 0)
        return;
    const int w = view->imageWidth, h = view->imageHeight;
    // The judged area: every judging region. Built alike whichever training
    // runs first (ignored points are the defect models' training's).
    cv::Mat area = cv::Mat::zeros(h, w, CV_8UC1);
    const int n = std::clamp(store->roiNum[g], 0, 50);
    for (int j = 0; j < n; ++j) {
        if (!JudgesFrame(store->roiFunc[g][j]))
            continue;
        RegionPart part;
        if (Region(*store, view->roiMask, g, j, part) == 0)
            cv::bitwise_or(area(part.rect), part.mask, area(part.rect));
    }
    try {
        frameFit[g].Build(GreyTemplate(g, slot), area);
    } catch (const cv::Exception& e) {
        frameFit[g].Clear();
        qWarning("camera %d stage %d: no fit over the judged area: %s", view->cameraNo, g, e.what());
    }
}

bool CammerRecong::RawFrameMove(int g, cv::Mat& composed, bool turn, const std::function<bool(const cv::Mat&)>& allowed)
{
    const FrameFit& fit = frameFit[g];
    if (!fit.Valid())
        return false;
    const FrameFit::Reduced raw = fit.Reduce(GreyOf(Frame(view->rawFrame)));
    // From the rigid move that takes the middle of the frame where the
    // composed map takes it, turned as it turns it there, the raw frame's
    // own fit.
    const cv::Point2d c(view->imageWidth / 2.0, view->imageHeight / 2.0);
    std::vector<cv::Point2d> to;
    cv::perspectiveTransform(std::vector<cv::Point2d>{c, c + cv::Point2d(100, 0)}, to, composed);
    const double a = std::atan2(to[1].y - to[0].y, to[1].x - to[0].x);
    cv::Mat m = Identity();
    m.at<double>(0, 0) = std::cos(a);
    m.at<double>(0, 1) = -std::sin(a);
    m.at<double>(1, 0) = std::sin(a);
    m.at<double>(1, 1) = std::cos(a);
    m.at<double>(0, 2) = to[0].x - (std::cos(a) * c.x - std::sin(a) * c.y);
    m.at<double>(1, 2) = to[0].y - (std::sin(a) * c.x + std::cos(a) * c.y);
    if (!fit.Refine(raw, m, turn ? FrameFit::Moves::ShiftTurn : FrameFit::Moves::Shift) || !allowed(m)
        || !FrameFit::Better(fit.Fit(raw, m), fit.Fit(raw, composed)))
        return false;
    composed = m;
    return true;
}

bool CammerRecong::PatternByFit(int g, const cv::Mat& aligned, const cv::Mat& part, const cv::Rect& search, int& x,
                                int& y, double& angle) const
{
    const FrameFit& fit = frameFit[g];
    if (!fit.Valid() || part.empty())
        return false;
    const int range = Field(&WizardPara::searchAngle);
    const bool turn = range >= 1 && range <= 180;
    const FrameFit::Reduced reduced = fit.Reduce(aligned);
    // The frame as it is, or where the judged area lies closer.
    cv::Mat m = Identity();
    if (!fit.Refine(reduced, m, turn ? FrameFit::Moves::ShiftTurn : FrameFit::Moves::Shift)
        || !FrameFit::Better(fit.Fit(reduced, m), fit.Fit(reduced, Identity())))
        m = Identity();
    // The pose in the pattern search's terms: where the reference point
    // lies in the search image, and the turn that takes it back.
    std::vector<cv::Point2d> at;
    cv::perspectiveTransform(std::vector<cv::Point2d>{cv::Point2d(modelX[g], modelY[g])}, at, cv::Mat(m.inv()));
    const int fx = int(std::lround(modelX[g] - (at[0].x - search.x)));
    const int fy = int(std::lround(modelY[g] - (at[0].y - search.y)));
    const double turned = std::atan2(-m.at<double>(1, 0), m.at<double>(0, 0)) * 180.0 / CV_PI;
    const int margin = Field(&WizardPara::searchMargin);
    if (std::abs(fx - search.x) > margin || std::abs(fy - search.y) > margin || std::abs(turned) > (turn ? range : 0))
        return false;
    if (findShape[g].ScoreAt(part, fx, fy, turned) < findShape[g].MinScore())
        return false;
    x = fx;
    y = fy;
    angle = turned;
    return true;
}

void CammerRecong::ShapeMatch()
{
    if (!view || !FrameReady())
        return;
    const int g = gpWin ? gpWin->curStage : 0;
    // What is moved: the aligned frame, in colour on a colour camera; what
    // is looked at: its grey.
    const cv::Mat source = AlignedFrame();
    cv::Mat inspect = Frame(view->inspectImage);
    // Where the alignment warped the frame, a move found on the warped frame
    // is composed with the alignment's warp and the raw frame resampled once:
    // each bilinear pass softens fine texture, as a slight blur would.
    cv::Mat alignment;
    if (ValidStage(g)) {
        alignment = alignedBy[g];
        alignedBy[g].release();
    }
    const auto copy = [&] { source.copyTo(inspect); };
    if (!ValidStage(g) || Field(&WizardPara::positionMode) == -1 || !findShape[g].IsValid()) {
        copy();
        return;
    }
    const cv::Rect sr(searchRect[g][0], searchRect[g][1], searchRect[g][2], searchRect[g][3]);
    const cv::Mat aligned = GreyOf(source);
    const cv::Rect search = sr & cv::Rect(0, 0, aligned.cols, aligned.rows);
    try {
        cv::Mat part = search.empty() ? cv::Mat() : aligned(search).clone();
        int x = 0, y = 0;
        double score = 0, angle = 0;
        // Unmoved, the pattern lies at the search rectangle's own place.
        const bool found = findShape[g].Find(part, 0, &x, &y, &score, &angle, search.tl());
        // The pattern is looked for within the margin around its place: a
        // "match" farther off is something else.
        const int margin = Field(&WizardPara::searchMargin);
        const auto within = [&] { return std::abs(x - search.x) <= margin && std::abs(y - search.y) <= margin; };
        if ((!found || !within()) && PatternByFit(g, aligned, part, search, x, y, angle))
            qInfo("camera %d stage %d: positioning pattern found where the judged area lies on the template",
                  view->cameraNo, g);
        else if (!found) {
            FrameNotAligned(g, QStringLiteral("positioning pattern not found (score %1 of %2)")
                                   .arg(score, 0, 'f', 0)
                                   .arg(findShape[g].MinScore()));
            copy();
            return;
        }
        const int dx = x - search.x, dy = y - search.y;
        if (!within()) {
            FrameNotAligned(g, QStringLiteral("positioning pattern not found within %1 px (match %2 px, %3 px off)")
                                   .arg(margin)
                                   .arg(dx)
                                   .arg(dy));
            copy();
            return;
        }
        const int range = Field(&WizardPara::searchAngle);
        const bool turn = range >= 1 && range <= 180;
        // The pose found, as the map from the aligned frame to the template:
        // moved, then turned about the reference point.
        cv::Mat pose = Identity();
        pose.at<double>(0, 2) = dx;
        pose.at<double>(1, 2) = dy;
        if (turn) {
            cv::Mat r = Identity();
            cv::getRotationMatrix2D(cv::Point2f(float(modelX[g]), float(modelY[g])), angle, 1.0).copyTo(r.rowRange(0, 2));
            pose = r * pose;
        }
        const cv::Mat fine = positionFine[g].Refine(aligned, pose, true);
        const bool refined = positionFine[g].found() >= PatchRefiner::kMinPatches
            && !CloseOver(fine, pose, modelRect[g], kLeastRefinement) && CloseOver(fine, pose, modelRect[g], kMostRefinement);

        // A move stays within the margin and the rotation range.
        const cv::Point2d ref(modelX[g], modelY[g]);
        const auto bounded = [&](const cv::Mat& m) {
            std::vector<cv::Point2d> at;
            cv::perspectiveTransform(std::vector<cv::Point2d>{ref}, at, m);
            const double turned = std::atan2(m.at<double>(1, 0), m.at<double>(0, 0)) * 180.0 / CV_PI;
            const double scale = std::hypot(m.at<double>(1, 0), m.at<double>(0, 0));
            return std::abs(at[0].x - ref.x) <= margin && std::abs(at[0].y - ref.y) <= margin
                && std::abs(turned) <= (turn ? double(range) : 0.0) && std::abs(scale - 1.0) <= kMostScale;
        };
        cv::Mat best = Identity();
        const FrameFit& fit = frameFit[g];
        if (fit.Valid()) {
            // The pattern can be fooled (a grooved or wavy mould, a turn too
            // small for it to show): the frame is moved only where the move
            // lays the judged area closer onto the template than no move, and
            // each finer estimate must fit better still.
            const FrameFit::Reduced reduced = fit.Reduce(aligned);
            double bestFit = fit.Fit(reduced, best);
            // On a periodic plate (grooves, a grid) poses a period apart fit
            // alike: of two such, the lesser move is taken, as of two alike
            // turns the lesser turn.
            const auto lesser = [&](const cv::Mat& m, double f) {
                return !FrameFit::Better(bestFit, f) && fit.Reach(m, best) > kDistinctPose
                    && fit.Reach(m, Identity()) + kDistinctPose < fit.Reach(best, Identity());
            };
            const auto consider = [&](const cv::Mat& m) {
                if (!bounded(m))
                    return;
                const double f = fit.Fit(reduced, m);
                if (FrameFit::Better(f, bestFit) || lesser(m, f)) {
                    best = m.clone();
                    bestFit = f;
                }
            };
            consider(pose);
            if (refined)
                consider(fine);
            // Enhanced correlation from the best so far and, where that lies
            // elsewhere, from the frame as it is: a pattern that slid to a
            // wrong groove is no start to refine.
            std::vector<cv::Mat> starts{best.clone()};
            if (fit.Reach(best, Identity()) > 1.0)
                starts.push_back(Identity());
            for (cv::Mat m : starts)
                if (fit.Refine(reduced, m, turn ? FrameFit::Moves::ShiftTurn : FrameFit::Moves::Shift))
                    consider(m);
            // A camera that slid along its axis or refocused changes the
            // picture's scale, which no shift or turn undoes; like the other
            // moves, taken only where it lays the area clearly closer.
            cv::Mat zoomed = best.clone();
            if (fit.Refine(reduced, zoomed, turn ? FrameFit::Moves::ShiftTurnScale : FrameFit::Moves::ShiftScale))
                consider(zoomed);
            // A mount that sags tilts the camera by a hair: a change of
            // perspective that moves the regions far from the pattern by a
            // pixel or more and that no rigid move undoes. Fitted over the
            // whole judged area at once - a part, which covers a small share
            // of it, cannot bend it - and only a few pixels from the rigid
            // pose; like the other moves, taken only where it lays the area
            // clearly closer.
            cv::Mat bent = best.clone();
            if (fit.Refine(reduced, bent, FrameFit::Moves::Perspective) && fit.Reach(bent, best) <= kMostBend)
                consider(bent);
        } else {
            // No fit to weigh moves with (a flat template area): the pattern
            // alone decides, and a frame in place is not moved onto a worse
            // match.
            const cv::Mat m = refined ? fine : pose;
            if (bounded(m) && findShape[g].WholeScoreAt(part, x, y, angle) > findShape[g].WholeScoreAt(part, search.x, search.y, 0.0))
                best = m;
        }
        // A move too small to be worth a resampling is left out, unless the
        // frame is resampled anyway.
        const bool none = cv::countNonZero(best != Identity()) == 0;
        cv::Mat whole = alignment.empty() ? cv::Mat() : cv::Mat(best * alignment);
        const bool rigid = !alignment.empty() && RawFrameMove(g, whole, turn, bounded);
        if (alignment.empty() ? (fit.Valid() ? fit.Reach(best, Identity()) < kStill : none) : none && !rigid)
            copy();
        else if (alignment.empty())
            Resample(source, inspect, best);
        else
            Resample(Frame(view->rawFrame), inspect, whole);
    } catch (const cv::Exception& e) {
        FrameNotAligned(g, QStringLiteral("positioning failed (%1)").arg(e.what()));
        copy();
    }
}
