// Detection quality of the inspection engine, beside a bare OpenCV chain, on
// the evaluation set of tools/evalset, judged on a tuning half and a held-out
// half of its scenes.
//
//   build/bench/bench_detection [--quick] [--repeats N] [--compound N]
//                               [--half tuning|held-out] [--table single,compound,camera,objects]
//                               [--scene NAME,...] [--grey | --colour] [--main] [--setups N,...]
//                               [--kind NAME,...] [--misses] [--alarms] [--per-scene]
//                               [--photos DIR] [--cost]
//
//   --quick        one frame per kind (4 compound frames, one object in five under a
//                  change), on every scene it is given
//   --repeats N    frames per row (3; four times as many for vignetting, blur, motion blur
//                  and flicker, twice for each turn of the camera)
//   --compound N   clean frames with a mix of changes per scene (8 x repeats); half as many
//                  with an object under a mix
//   --half H       judge one half alone: "tuning" or "held-out"
//   --table T,...  judge only these families of frames: "single" (one change at a time),
//                  "compound" (2-4 changes at once), "camera" (turns and vibration),
//                  "objects" (NG frames, also under changes)
//   --scene N,...  judge only the named scenes (as tools/evalset/catalogue.cpp names them)
//   --grey         grey frames alone (the colour set-ups 4, 5 and 7 then judge nothing)
//   --colour       colour frames alone
//   --main         the main setting alone: grey frames, set-ups 2 and 3 and the baseline
//   --setups N,... judge only these engine set-ups (column numbers below); the baseline
//                  always judges the grey frames
//   --kind K,...   only the frames of the named changes and object kinds, as the tables
//                  name them ("mist", "turn+shift", "compound", "left part", ...); a change
//                  keeps the objects under it too
//   --misses       list every NG frame an engine set-up passed, with the values of the
//                  regions under its object and whether any was seen below the alarm area
//   --alarms       list every OK frame an engine set-up failed, with the failed regions
//   --per-scene    print every table for each scene too
//   --photos DIR   every picture of DIR as a third group, apart from both halves
//   --cost         the judging cost alone
// Without any of --half, --table, --scene, --grey, --main, --setups and --kind
// the judging cost comes first: Run of one camera at 1920 x 1080 with 50
// defect regions on frames with sensor noise (sigma 3), beside a lean
// judgement of the same regions by bare OpenCV calls on the same frames;
// then Run on the same frames out of focus (Gaussian sigma 2) and shaken
// (a 7 px line blur with a 2 px shift), with the share of it spent judging
// regions again against softened samples. On sharp frames Run, the lean
// judgement and the frame's light are timed in the thread's CPU time, so
// that other work on a loaded machine does not count; compare builds
// alternated on one pinned core.
//
// A few minutes for an engine change: --main --half held-out --table camera,
// or --main --half tuning --table compound --repeats 1.
//
// Scenes (tools/evalset/catalogue.cpp): the tuning half holds the synthetic
// scenes the engine grew up on (the stand-in's mould, cast metal, a machined
// insert under a side lamp, polished steel that clips) and photographs; the
// held-out half photographs only. Both halves hold grooved, wavy,
// featureless, smooth dark, machined and clipping ground, at 1920 x 1080 and
// 1280 x 1024. The split is fixed: tune on the first, decide on the second. A
// photograph whose package is missing is left out, and said so at the end.
// Each scene is judged in grey and in colour, with three good templates.
//
// Frames (tools/evalset/evalset.h): OK frames with one change at graded
// strength (light, tone, mist, drift, noise, blur, movement, compression);
// OK frames under light with a shape (rolling-shutter banding, soft shadows,
// white balance, smooth light fields at several scales), each a kind of its
// own in the summary;
// OK frames with random mixes of two to four changes at shop-floor
// strengths; a camera knocked on its mount (turns of 0.1-0.6 degrees about
// points anywhere, shifts of 0-8 px) and vibration blur with a shift; NG
// frames with one object: blobs, bars, faint, textured, half inside a region,
// on clipped ground and its dimmed twin, parts left behind as a person sees
// them (irregular outline, own shading, a highlight, a soft shadow), a core
// not retracted (a block of the scene displaced), a missing feature (a patch
// replaced by its smoothed surroundings), flash films (a step of 6-12 levels
// over 40-90 px, also beside a soft shadow's edge), parts of a hue alone on
// the darkest ground of a region (colour frames only), and objects under each
// kind of change (light with a shape too) and under mixes.
//
// The engine is set up as an operator would: the factory parameters of
// tools/mkworkdir, the three templates, 24 defect regions in a grid as
// tools/mouldsetup lays them with the region store's default sensitivity 25
// (alarm area and filter size from the factory parameters), judged in each
// set-up (the columns): 1 no alignment (the factory's), 2 a positioning region
// (a quarter of the picture in its middle, least match 10, the default of a
// new one: the main setting), 3 feature alignment with that positioning
// region, 4 a colour camera with hue similarity regions (minimum score 80,
// the default), 5 a colour camera in the factory setting (judging grey) with
// the default defect regions, 6 feature alignment without a positioning
// region, 7 set-up 4 with feature alignment. A frame goes through
// HomoTransShape, ShapeMatch and Run as in the detection cycle.
//
// The bare chain (column 8), in the same process on the same frames: ECC
// alignment (Euclidean, on a quarter and then a half size copy), gain matched
// to the mean template over the regions, absolute difference of lightly
// blurred images, a threshold that allows for the templates' spread and the
// local gradient, an opening with the regions' filter size, and each region
// measured as the engine measures it: NG where the outer contours' areas of
// its part of the opened defect add up to more than the regions' alarm area
// (the factory's 100). The same alarm area for both: an object smaller than
// the operator's alarm area is passed by design, by either. Its other
// parameters were fixed before the held-out half was first judged and are
// not to be tuned on it.
//
// Printed: a line per scene (its false alarms and misses by set-up); per
// half, false alarms by change and strength, by kind, by number of changes
// in a mix and by a change taking part, and under camera movement; misses by
// object kind, size and contrast, and under changes; a summary by kind; then
// the main setting side by side (tuning and held-out, set-ups 2 and 3 and the
// baseline, with counts, and beside them feature alignment alone and the
// colour set-ups where they were judged) with the goals read for each;
// objects on clipped ground missed whose dimmed twin was found; on moved grey
// frames, how far off the template the judged frame still lies (the worst
// region that can tell) and how many frames a set-up left farther off than
// no move at all; the alignment's time per frame and
// corner error (how far a frame corner lands from where it belongs after the
// alignment) on moved frames.
// OpenCV runs on one thread: every time is for one core.
#include "cammerrecongnize.h"
#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "benchmachine.h"
#include "catalogue.h"
#include "evalset.h"
#include "factoryparams.h"
#include "lightfield.h"
#include "main.h"
#include "mouldregions.h"
#include "softenedpathtally.h"
#include "wizardpara.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>

namespace {

// The calling thread's CPU time, ms.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int kRegions = 24;
constexpr int kSensitivity = 25;   // a new defect region's

struct Setup {
    const char* name;
    bool colour;
    bool positioning;
    bool homography;
    bool hue = false;   // colour judged as hue (field 163 = 0) with similarity regions
};

const Setup kSetups[] = {
    {"no alignment (factory)", false, false, false},
    {"positioning region", false, true, false},
    {"feature alignment + positioning", false, true, true},
    {"colour camera, hue similarity", true, false, false, true},
    {"colour camera, factory (grey, defect regions)", true, false, false},
    {"feature alignment alone", false, false, true},
    {"colour camera, hue similarity, feature alignment", true, false, true, true},
};

// What a judgement gave: the verdict, and the alignment's time and corner
// error (negative when the set-up did not align this frame).
struct Outcome {
    bool ng = false;
    // NG frames: a region the object touches failed. A frame failed by an
    // alarm elsewhere alone (light taken for a finding) is NG all the same,
    // and the clamp held, but the object was not seen.
    bool atObject = false;
    std::vector<int> failedAtObject;   // those regions
    double alignMs = -1;
    double positionMs = -1;   // ShapeMatch's time (set-ups with a positioning region)
    double cornerError = -1;
    bool refused = false;   // the alignment refused the frame
    QString value;          // the regions the object touches, with their values (NG frames)
    QString alarms;         // the regions that failed and their values, or why the frame was not aligned
    // Moved grey frames: how far off the template the judged frame still lies
    // (px, the worst region), and how far the frame lay before any move;
    // negative where no region could tell.
    double residual = -1, rawResidual = -1;
};

// How far the judged frame lies off the template over the inspected
// regions: per region, the shift between the two found by phase correlation
// on a tile at its centre. A tile whose correlation on the raw frame misses
// the known truth by more than a pixel (featureless or periodic ground)
// cannot tell, and is left out. Sets the worst region's residual and the
// raw frame's displacement there (the truth).
void Misalignment(const cv::Mat& judged, const cv::Mat& raw, const cv::Mat& templ, const std::vector<cv::Rect>& regions,
                  const cv::Mat& templateToFrame, Outcome& o)
{
    constexpr int kTile = 128;
    const cv::Rect frame(0, 0, templ.cols, templ.rows);
    for (const cv::Rect& r : regions) {
        const cv::Point c(r.x + r.width / 2, r.y + r.height / 2);
        const cv::Rect tile = cv::Rect(c.x - kTile / 2, c.y - kTile / 2, kTile, kTile) & frame;
        if (tile.width < kTile || tile.height < kTile)
            continue;
        cv::Mat t, j, w;
        templ(tile).convertTo(t, CV_32F);
        cv::Scalar mean, sd;
        cv::meanStdDev(t, mean, sd);
        if (sd[0] < 6)
            continue;
        // Where the tile's centre lies in the raw frame, by the truth.
        const cv::Mat& a = templateToFrame;
        const cv::Point2d p(c.x, c.y);
        const cv::Point2d truth(a.at<double>(0, 0) * p.x + a.at<double>(0, 1) * p.y + a.at<double>(0, 2) - p.x,
                                a.at<double>(1, 0) * p.x + a.at<double>(1, 1) * p.y + a.at<double>(1, 2) - p.y);
        raw(tile).convertTo(w, CV_32F);
        const cv::Point2d seen = cv::phaseCorrelate(t, w);
        if (cv::norm(seen - truth) > 0.75)
            continue;
        judged(tile).convertTo(j, CV_32F);
        // A judged tile without structure (a frame the engine did not move
        // into its buffer, or moved off the picture) cannot tell either.
        cv::meanStdDev(j, mean, sd);
        if (sd[0] < 6)
            continue;
        const double left = cv::norm(cv::phaseCorrelate(t, j));
        if (left > kTile / 2)
            continue;
        if (left > o.residual) {
            o.residual = left;
            o.rawResidual = cv::norm(truth);
        }
    }
}

double CornerError(const cv::Mat& liveToTemplate, const cv::Mat& templateToFrame, cv::Size size)
{
    double worst = 0;
    const cv::Point2d corners[4] = {{0, 0}, {double(size.width), 0}, {double(size.width), double(size.height)},
                                    {0, double(size.height)}};
    for (const cv::Point2d& p : corners) {
        const cv::Mat& a = templateToFrame;
        const cv::Point2d q(a.at<double>(0, 0) * p.x + a.at<double>(0, 1) * p.y + a.at<double>(0, 2),
                            a.at<double>(1, 0) * p.x + a.at<double>(1, 1) * p.y + a.at<double>(1, 2));
        const cv::Mat& h = liveToTemplate;
        const double d = h.at<double>(2, 0) * q.x + h.at<double>(2, 1) * q.y + h.at<double>(2, 2);
        const cv::Point2d back((h.at<double>(0, 0) * q.x + h.at<double>(0, 1) * q.y + h.at<double>(0, 2)) / d,
                               (h.at<double>(1, 0) * q.x + h.at<double>(1, 1) * q.y + h.at<double>(1, 2)) / d);
        worst = std::max(worst, std::hypot(back.x - p.x, back.y - p.y));
    }
    return worst;
}

// One camera view and its engine, set up for a scene.
class EngineRig {
public:
    EngineRig(const evalset::Scene& scene, const std::vector<cv::Rect>& judged, const Setup& chosen)
        : setup(chosen), regions(judged), templ(scene.templates[0])
    {
        para = factoryParams();
        for (int g = 0; g < 8; ++g)
            para.isDetectUsed[g] = g == 0 ? 1 : 0;
        para.positionMode = setup.positioning ? 0 : -1;
        para.isHomography = setup.homography ? 1 : 0;
        para.isGrayNotHue = setup.hue ? 0 : 1;
        Globals();
        const int w = scene.clean.cols, h = scene.clean.rows;
        view->AllocateImageBuffers(w, h, setup.colour, 8, 10);
        for (size_t k = 0; k < scene.templates.size(); ++k) {
            ToBuffer(scene.templates[k], view->takeTemplateSlot(0, int(k)));
            view->templateValid[0][k] = 1;
        }
        view->templateCount[0] = int(scene.templates.size());
        CammerSingleton& s = *view->savedStore;
        int j = 0;
        for (const cv::Rect& r : regions) {
            // As the region editor would give them: defect with the store's
            // default sensitivity, or similarity at its default minimum score.
            Region(s, j++, setup.hue ? kAlgSimilarity : kAlgDefect, r, setup.hue ? 80 : kSensitivity, 100, 3);
        }
        if (setup.positioning)
            Region(s, j++, kAlgPosition, cv::Rect(w * 3 / 8, h * 3 / 8, w / 4, h / 4), 10, 10, 10);
        s.roiNum[0] = j;
        engine = std::make_unique<CammerRecong>(view->savedStore.get(), view.get());
    }

    Outcome Judge(const evalset::Frame& frame)
    {
        Globals();
        ToBuffer(frame.image, view->rawFrame.data());
        Outcome o;
        QElapsedTimer t;
        t.start();
        engine->HomoTransShape(0);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        engine->ShapeMatch();
        if (setup.positioning)
            o.positionMs = double(t.nsecsElapsed()) / 1e6;
        engine->Run(0);
        o.ng = !view->detectOK;
        if (frame.plan.ng()) {
            int most = 0;
            for (size_t j = 0; j < regions.size(); ++j)
                if ((regions[j] & frame.object).area() > 0) {
                    if (!view->regionOK[0][j]) {
                        o.atObject = true;
                        o.failedAtObject.push_back(int(j));
                    }
                    o.value += QString(" %1:%2").arg(j).arg(view->regionValue[0][j]);
                    most = std::max(most, view->regionValue[0][j]);
                }
            // Some of it seen and passed by the alarm area: a value near the
            // alarm area is an object seen whole and smaller than it, a low
            // one an object the defect model saw only in part.
            if (most > 0 && most <= para.defectArea)
                o.value += QString(" (none above the alarm area %1)").arg(para.defectArea);
        }
        for (int j = 0; j < view->savedStore->roiNum[0]; ++j)
            if (!view->regionOK[0][j])
                o.alarms += QString(" %1:%2").arg(j).arg(view->regionValue[0][j]);
        if (!setup.colour && cv::norm(frame.templateToFrame, cv::Mat::eye(2, 3, CV_64F), cv::NORM_INF) > 1e-9)
            Misalignment(cv::Mat(frame.image.size(), CV_8UC1, view->inspectImage.data()), frame.image, templ, regions,
                         frame.templateToFrame, o);
        if (setup.homography) {
            o.alignMs = ms;
            o.refused = !engine->homo[0].lastReason().isEmpty();
            if (o.refused)
                o.alarms += " alignment refused: " + engine->homo[0].lastReason();
            // A stage whose alignment template has no keypoints aligns
            // nothing and leaves no homography.
            const cv::Mat h = engine->homo[0].lastHomography();
            if (!o.refused && h.rows == 3 && h.cols == 3 && h.type() == CV_64F)
                o.cornerError = CornerError(h, frame.templateToFrame, frame.image.size());
        }
        return o;
    }

    // The time of Run alone on a frame, aligned and positioned first as in
    // the detection cycle: the thread's CPU time, or the clock's where it is
    // weighed against the softened path's tally, which reads the clock.
    // positioningMs, when given, takes the positioning's thread CPU time.
    double RunMs(const cv::Mat& image, bool threadCpu, double* positioningMs = nullptr)
    {
        Globals();
        ToBuffer(image, view->rawFrame.data());
        engine->HomoTransShape(0);
        const double placing = ThreadCpuMs();
        engine->ShapeMatch();
        if (positioningMs)
            *positioningMs = ThreadCpuMs() - placing;
        QElapsedTimer t;
        t.start();
        const double start = ThreadCpuMs();
        engine->Run(0);
        return threadCpu ? ThreadCpuMs() - start : double(t.nsecsElapsed()) / 1e6;
    }

private:
    void Globals()
    {
        gpWPara = &para;
        gisColor = setup.colour ? 1 : 0;
        gisGrayHue = para.isGrayNotHue;
        gTempNum = 10;
    }
    void ToBuffer(const cv::Mat& img, uchar* dst) const
    {
        // A colour camera's frame is three bytes a pixel, blue first, as the
        // evaluation's pictures are.
        img.copyTo(cv::Mat(img.size(), setup.colour ? CV_8UC3 : CV_8UC1, dst));
    }
    void Region(CammerSingleton& s, int j, int alg, const cv::Rect& r, int p1, int p2, int p3)
    {
        s.roiFunc[0][j] = alg;
        s.roiShape[0][j] = kShapeRect;
        s.roiRect[0][j].imageRect = QRect(r.x, r.y, r.width, r.height);
        s.roiPara1[0][j] = p1;
        s.roiPara2[0][j] = p2;
        s.roiPara3[0][j] = p3;
        view->roiMask[0][j] = s.RegionMask(0, j);
    }

    Setup setup;
    std::vector<cv::Rect> regions;
    cv::Mat templ;   // the first template, for how far off a judged frame lies
    WizardPara para;
    std::unique_ptr<CammerWidgetBase> view = std::make_unique<CammerWidgetBase>(0);
    std::unique_ptr<CammerRecong> engine;
};

// A region's value as Run measures a defect region: its defect pixels opened
// with `element`, and the areas of the outer contours added up.
int RegionValue(const cv::Mat& defect, const cv::Mat& element)
{
    cv::Mat opened;
    cv::morphologyEx(defect, opened, cv::MORPH_OPEN, element);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(opened, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    int value = 0;
    for (const auto& c : contours)
        value = int(value + cv::contourArea(c));
    return value;
}

// The bare OpenCV chain.
class Baseline {
public:
    Baseline(const evalset::Scene& scene, const std::vector<cv::Rect>& judged)
    {
        const WizardPara factory = factoryParams();
        filter = factory.defectKernel;
        alarmArea = factory.defectArea;
        for (const cv::Rect& r : judged)
            regions.push_back(r & cv::Rect(0, 0, scene.clean.cols, scene.clean.rows));
        std::vector<cv::Mat> grey;
        for (const cv::Mat& t : scene.templates)
            grey.push_back(Grey(t));
        cv::Mat sum = cv::Mat::zeros(grey[0].size(), CV_32F), lo = grey[0].clone(), hi = grey[0].clone();
        for (const cv::Mat& t : grey) {
            cv::accumulate(t, sum);
            cv::min(lo, t, lo);
            cv::max(hi, t, hi);
        }
        sum.convertTo(mean, CV_32F, 1.0 / double(grey.size()));
        cv::GaussianBlur(mean, meanBlur, cv::Size(0, 0), 1.0);
        cv::Mat gx, gy, grad, spread;
        cv::Sobel(meanBlur, gx, CV_32F, 1, 0, 3, 0.125);
        cv::Sobel(meanBlur, gy, CV_32F, 0, 1, 3, 0.125);
        cv::magnitude(gx, gy, grad);
        cv::dilate(grad, grad, cv::Mat());
        cv::Mat(hi - lo).convertTo(spread, CV_32F);
        tolerance = 14 + spread * 0.5 + grad * 0.6;
        regionMask = cv::Mat::zeros(mean.size(), CV_8UC1);
        for (const cv::Rect& r : regions)
            regionMask(r).setTo(255);
        cv::resize(mean, quarter, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
        cv::resize(mean, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    }

    static cv::Mat Grey(const cv::Mat& img)
    {
        if (img.channels() == 1)
            return img;
        cv::Mat g;
        cv::cvtColor(img, g, cv::COLOR_BGR2GRAY);
        return g;
    }

    Outcome Judge(const evalset::Frame& frame)
    {
        Outcome o;
        const cv::Mat live = Grey(frame.image);
        QElapsedTimer t;
        t.start();
        cv::Mat warp = cv::Mat::eye(2, 3, CV_32F);
        bool aligned = true;
        try {
            for (double f : {0.25, 0.5}) {
                cv::Mat small, smallF;
                cv::resize(live, small, cv::Size(), f, f, cv::INTER_AREA);
                small.convertTo(smallF, CV_32F);
                warp.at<float>(0, 2) *= float(f);
                warp.at<float>(1, 2) *= float(f);
                cv::findTransformECC(f < 0.3 ? quarter : half, smallF, warp, cv::MOTION_EUCLIDEAN,
                                     cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 40, 1e-5),
                                     cv::noArray(), 3);
                warp.at<float>(0, 2) /= float(f);
                warp.at<float>(1, 2) /= float(f);
            }
        } catch (const cv::Exception&) {
            warp = cv::Mat::eye(2, 3, CV_32F);
            aligned = false;
            o.refused = true;
        }
        cv::Mat alignedF, valid;
        cv::warpAffine(live, alignedF, warp, live.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
        cv::warpAffine(cv::Mat(live.size(), CV_8UC1, cv::Scalar(255)), valid, warp, live.size(),
                       cv::INTER_NEAREST | cv::WARP_INVERSE_MAP);
        o.alignMs = double(t.nsecsElapsed()) / 1e6;
        if (aligned) {
            cv::Mat w64;
            warp.convertTo(w64, CV_64F);
            // The chain's warp takes template points into the frame.
            double worst = 0;
            for (const cv::Point2d& p : {cv::Point2d(0, 0), cv::Point2d(live.cols, 0), cv::Point2d(live.cols, live.rows),
                                         cv::Point2d(0, live.rows)}) {
                const cv::Mat& a = frame.templateToFrame;
                const double ex = a.at<double>(0, 0) * p.x + a.at<double>(0, 1) * p.y + a.at<double>(0, 2);
                const double ey = a.at<double>(1, 0) * p.x + a.at<double>(1, 1) * p.y + a.at<double>(1, 2);
                const double gx = w64.at<double>(0, 0) * p.x + w64.at<double>(0, 1) * p.y + w64.at<double>(0, 2);
                const double gy = w64.at<double>(1, 0) * p.x + w64.at<double>(1, 1) * p.y + w64.at<double>(1, 2);
                worst = std::max(worst, std::hypot(gx - ex, gy - ey));
            }
            o.cornerError = worst;
        }

        cv::erode(valid, valid, cv::Mat(), cv::Point(-1, -1), 2);
        cv::Mat inspected;
        cv::bitwise_and(valid, regionMask, inspected);
        alignedF.convertTo(alignedF, CV_32F);
        const double gain = cv::mean(mean, inspected)[0] / std::max(1.0, cv::mean(alignedF, inspected)[0]);
        cv::Mat blurred, diff, defect;
        cv::GaussianBlur(alignedF * gain, blurred, cv::Size(0, 0), 1.0);
        cv::absdiff(blurred, meanBlur, diff);
        cv::compare(diff, tolerance, defect, cv::CMP_GT);
        cv::bitwise_and(defect, inspected, defect);
        const cv::Mat open = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(filter, filter));
        for (size_t j = 0; j < regions.size(); ++j) {
            const cv::Rect& r = regions[j];
            const bool failed = RegionValue(defect(r), open) > alarmArea;
            o.ng = o.ng || failed;
            if (failed && (r & frame.object).area() > 0) {
                o.atObject = true;
                o.failedAtObject.push_back(int(j));
            }
        }
        return o;
    }

private:
    std::vector<cv::Rect> regions;
    int filter = 3, alarmArea = 100;   // the factory's, as every engine region has them
    cv::Mat mean, meanBlur, tolerance, regionMask, quarter, half;
};

// The least a judgement of the same regions can cost: per region the absolute
// difference to the mean template, a threshold, an opening and the blobs'
// areas, as the engine's Run measures them. Nothing for light or placement.
class LeanJudgement {
public:
    LeanJudgement(const evalset::Scene& scene, const std::vector<cv::Rect>& judged) : regions(judged)
    {
        cv::Mat sum = cv::Mat::zeros(scene.clean.size(), CV_32F);
        for (const cv::Mat& t : scene.templates)
            cv::accumulate(Baseline::Grey(t), sum);
        sum.convertTo(mean, CV_8U, 1.0 / double(scene.templates.size()));
    }
    // The time, and the regions found NG (blobs over 100 px).
    double Ms(const cv::Mat& image, int* ng = nullptr) const
    {
        const double start = ThreadCpuMs();
        const cv::Mat grey = Baseline::Grey(image);
        const cv::Mat open = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
        int bad = 0;
        for (const cv::Rect& r : regions) {
            cv::Mat diff, b;
            cv::absdiff(grey(r), mean(r), diff);
            cv::compare(diff, kSensitivity, b, cv::CMP_GT);
            bad += RegionValue(b, open) > 100 ? 1 : 0;
        }
        if (ng)
            *ng = bad;
        return ThreadCpuMs() - start;
    }

private:
    std::vector<cv::Rect> regions;
    cv::Mat mean;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Run on frames of the same regions blurred by `blur` (the same noise),
// and how much of it went to judging regions again against softened
// samples: a sharp frame sends no region there, a blurred one many.
void PrintBlurredCost(EngineRig& rig, const evalset::Scene& scene, const std::vector<cv::Rect>& regions, int frames,
                      const char* name, const std::vector<evalset::Change>& blur)
{
    std::vector<double> run, softened, share, choosing, building;
    SoftenedPathTally sum;
    for (int k = 0; k < frames; ++k) {
        evalset::FramePlan plan;
        plan.perturbation = evalset::Perturbation::Compound;
        plan.mix = blur;
        plan.mix.push_back({evalset::Perturbation::Noise, 3});
        plan.seed = 6000u + unsigned(k);
        const evalset::Frame frame = evalset::Render(scene, regions, plan);
        SoftenedPathTally::Take();
        run.push_back(rig.RunMs(frame.image, false));
        const SoftenedPathTally t = SoftenedPathTally::Take();
        softened.push_back(t.ms);
        choosing.push_back(t.choosingMs);
        building.push_back(t.buildingMs);
        share.push_back(run.back() > 0 ? 100.0 * t.ms / run.back() : 0.0);
        sum.looked += t.looked;
        sum.softened += t.softened;
        sum.built += t.built;
    }
    std::printf("  %s, %d frames: Run median %.1f ms (least %.1f); softened path median %.1f ms, %.0f %% of Run "
                "(median share); a frame %.1f regions looked at for blur, %.1f judged softened, %.1f models built\n",
                name, frames, Median(run), *std::min_element(run.begin(), run.end()), Median(softened), Median(share),
                double(sum.looked) / frames, double(sum.softened) / frames, double(sum.built) / frames);
    std::printf("    of which choosing the kernel median %.1f ms, building softened models median %.1f ms\n",
                Median(choosing), Median(building));
    std::fflush(stdout);
}

// Run of one camera at 1920 x 1080 with 50 defect regions on frames with
// sensor noise of sigma 3, beside the lean judgement of the same regions on
// the same frames, interleaved so that both meet the same load.
void PrintJudgingCost(int frames)
{
    const cv::Size size(1920, 1080);
    constexpr int kCostRegions = 50;
    std::vector<cv::Rect> regions;
    for (const QRect& r : mouldRegions(size.width, size.height, kCostRegions))
        regions.emplace_back(r.x(), r.y(), r.width(), r.height());
    const evalset::Scene scene = evalset::MakeScene("insert", size, false);
    EngineRig rig(scene, regions, kSetups[1]);
    const LeanJudgement lean(scene, regions);
    LightField field;
    for (const cv::Mat& t : scene.templates)
        field.Add(t);
    field.Finish(cv::Mat());
    std::vector<double> run, bare, fit, shaped, shapedLit, placed;
    for (int k = 0; k < frames; ++k) {
        evalset::FramePlan plan;
        plan.perturbation = evalset::Perturbation::Noise;
        plan.strength = 3;
        plan.seed = 5000u + unsigned(k);
        const evalset::Frame frame = evalset::Render(scene, regions, plan);
        double placing = 0;
        run.push_back(rig.RunMs(frame.image, true, &placing));
        placed.push_back(placing);
        bare.push_back(lean.Ms(frame.image));
        double start = ThreadCpuMs();
        cv::Mat reduced;
        Light light = field.Fit(frame.image, &reduced);
        fit.push_back(ThreadCpuMs() - start);
        cv::Mat judged = frame.image.clone();
        start = ThreadCpuMs();
        TakeOutShapedLight(field, judged, reduced, light);
        shaped.push_back(ThreadCpuMs() - start);
        // And on a frame whose light has a shape, where it is taken out.
        plan.perturbation = k % 2 ? evalset::Perturbation::SoftShadow : evalset::Perturbation::Banding;
        plan.strength = k % 2 ? 0.2 : 0.05;
        judged = evalset::Render(scene, regions, plan).image;
        light = field.Fit(judged, &reduced);
        start = ThreadCpuMs();
        TakeOutShapedLight(field, judged, reduced, light);
        shapedLit.push_back(ThreadCpuMs() - start);
    }
    const double r = Median(run), b = Median(bare);
    std::printf("judging cost, insert 1920x1080 grey, %d defect regions (%d px judged), noise sigma 3, one core, "
                "%d frames: Run median %.1f ms (least %.1f), lean bare judgement median %.2f ms (least %.2f): "
                "%.1fx\n",
                kCostRegions, [&] {
                    int a = 0;
                    for (const cv::Rect& x : regions)
                        a += x.area();
                    return a;
                }(),
                frames, r, *std::min_element(run.begin(), run.end()), b, *std::min_element(bare.begin(), bare.end()),
                b > 0 ? r / b : 0.0);
    std::printf("  of which the frame's light (LightField::Fit, whole frame) median %.2f ms (least %.2f), looking for "
                "shaped light on it (TakeOutShapedLight) median %.2f ms (least %.2f); taking it out of a frame under "
                "a soft shadow (20 %%) or banding (5 %%), the light measured again included, median %.2f ms (least "
                "%.2f)\n",
                Median(fit), *std::min_element(fit.begin(), fit.end()), Median(shaped),
                *std::min_element(shaped.begin(), shaped.end()), Median(shapedLit),
                *std::min_element(shapedLit.begin(), shapedLit.end()));
    std::printf("  before Run, positioning the frame (ShapeMatch) median %.2f ms (least %.2f)\n",
                Median(placed), *std::min_element(placed.begin(), placed.end()));
    std::fflush(stdout);
    SoftenedPathTally::Take();
    PrintBlurredCost(rig, scene, regions, frames, "soft focus (Gaussian sigma 2)", {{evalset::Perturbation::Blur, 2}});
    PrintBlurredCost(rig, scene, regions, frames, "vibration (7 px line blur, 2 px shift)",
                     {{evalset::Perturbation::Shift, 2}, {evalset::Perturbation::MotionBlur, 7}});
}

// Counts of one row of a table: wrong answers of how many.
struct Tally {
    int wrong = 0, total = 0;
    void Add(bool w)
    {
        wrong += w ? 1 : 0;
        ++total;
    }
    QString Percent() const
    {
        return total ? QString::number(100.0 * wrong / total, 'f', 0) + "%" : QString("-");
    }
    // With its counts, for the rows a goal is read from.
    QString Counted() const
    {
        return total ? QString("%1/%2 %3%").arg(wrong).arg(total).arg(100.0 * wrong / total, 0, 'f', 1) : QString("-");
    }
};

struct Timing {
    std::vector<double> ms, corner;
    int refused = 0;
    QString Describe() const
    {
        if (ms.empty())
            return "-";
        std::vector<double> t = ms;
        std::sort(t.begin(), t.end());
        double sum = 0;
        for (double v : t)
            sum += v;
        // The least time is the one least disturbed by other work on the machine.
        QString s = QString("time least %6 ms, mean %1 ms, median %2 ms, max %3 ms over %4 frames (%5 refused)")
                        .arg(sum / double(t.size()), 0, 'f', 1)
                        .arg(t[t.size() / 2], 0, 'f', 1)
                        .arg(t.back(), 0, 'f', 1)
                        .arg(t.size())
                        .arg(refused)
                        .arg(t.front(), 0, 'f', 1);
        if (!corner.empty()) {
            std::vector<double> c = corner;
            std::sort(c.begin(), c.end());
            double cs = 0;
            for (double v : c)
                cs += v;
            s += QString("; corner error mean %1 px, median %2 px, max %3 px over %4 moved frames")
                     .arg(cs / double(c.size()), 0, 'f', 2)
                     .arg(c[c.size() / 2], 0, 'f', 2)
                     .arg(c.back(), 0, 'f', 2)
                     .arg(c.size());
        }
        return s;
    }
};

QString Pad(const QString& s, int width) { return s.leftJustified(width); }

// The families of frames, each printed as tables of its own.
enum Family { kSingle, kCompound, kCamera, kObjects, kFamilies };
const char* const kFamilyNames[kFamilies] = {"single", "compound", "camera", "objects"};

// The row of the misses tables an NG frame counts in: its object's kind,
// size and, where it has one, contrast; objects under a change by kind and
// change.
QString MissRow(const evalset::FramePlan& plan)
{
    if (plan.perturbation == evalset::Perturbation::Compound)
        return QString("%1 under a mix").arg(evalset::ObjectKindName(plan.kind));
    if (plan.perturbation != evalset::Perturbation::None)
        return QString("%1 under %2").arg(evalset::ObjectKindName(plan.kind), evalset::PerturbationName(plan.perturbation));
    QString row = QString("%1 %2 px").arg(evalset::ObjectKindName(plan.kind)).arg(plan.objectSize, 2);
    if (plan.kind == evalset::ObjectKind::Blob || plan.kind == evalset::ObjectKind::Bar
        || plan.kind == evalset::ObjectKind::HalfInside || plan.kind == evalset::ObjectKind::LeftPart)
        row += plan.highContrast ? " high" : " low";
    return row;
}

// The kind an object counts as in the main setting's summary.
QString ObjectSummaryRow(const evalset::FramePlan& plan)
{
    if (plan.perturbation != evalset::Perturbation::None)
        return QString("%1, under a change").arg(evalset::ObjectKindName(plan.kind));
    return evalset::ObjectKindName(plan.kind);
}

// The row of the false-alarm tables an OK frame counts in.
QString AlarmRow(const evalset::FramePlan& plan)
{
    if (plan.perturbation == evalset::Perturbation::Compound)
        return QString("%1 changes").arg(plan.mix.size());
    return QString("%1 %2").arg(evalset::PerturbationName(plan.perturbation)).arg(plan.strength);
}

using Table = std::map<QString, std::vector<Tally>>;

// The tallies of one half (or one scene): per table, per row, per column.
struct Book {
    std::map<QString, Table> tables;
    int columns = 0;
    explicit Book(int columnCount = 0) : columns(columnCount) {}
    void Add(const QString& table, const QString& row, int column, bool wrong)
    {
        Table& t = tables[table];
        auto it = t.find(row);
        if (it == t.end())
            it = t.emplace(row, std::vector<Tally>(size_t(columns))).first;
        it->second[size_t(column)].Add(wrong);
    }
    bool Has(const QString& table) const { return tables.count(table) > 0; }
};

const QString kAlarmsSingle = "false alarms, one change at a time, by change and strength";
const QString kAlarmsSingleKind = "false alarms, one change at a time, by kind";
const QString kAlarmsCompound = "false alarms, compound changes (2-4 at once), by number of changes";
const QString kAlarmsCompoundPart = "false alarms, compound changes, by a change taking part";
const QString kAlarmsCamera = "false alarms, camera movement (turns about points anywhere with shifts of 0-8 px; vibration)";
const QString kMisses = "misses on NG frames, by object kind, size and contrast (dark and bright together)";
const QString kMissesChanged = "misses on NG frames, objects under changes, by object kind and change";
const QString kSummaryAlarms = "summary: false alarms by kind of clean frame";
const QString kSummaryMisses = "summary: misses by object kind";
const QString kSummaryMissesAt = "summary: objects not seen where they lie (no region under the object NG), by object kind";
const QString kSummaryMissesOwn =
    "summary: objects under a change not seen by themselves (every region under the object that failed fails on the "
    "same frame without it too), by object kind";

// Whether a region under the object failed that the same frame without the
// object passes: a region the change alone fails is the change's alarm, not
// a sight of the object.
bool SeenByItself(const Outcome& with, const Outcome& without)
{
    return std::any_of(with.failedAtObject.begin(), with.failedAtObject.end(), [&](int j) {
        return std::find(without.failedAtObject.begin(), without.failedAtObject.end(), j) == without.failedAtObject.end();
    });
}

// Prints a table with a column per judged set-up; `counted`: with the counts.
void Print(const QString& title, const Table& table, const std::vector<int>& shown, bool counted = false)
{
    const int width = counted ? 15 : 5;
    std::printf("\n%s\n%s", qPrintable(title), qPrintable(Pad("", 34)));
    for (int c : shown)
        std::printf(" | %s", qPrintable(Pad(QString::number(c + 1), width)));
    std::printf("\n");
    std::vector<Tally> all(shown.size());
    for (const auto& [row, tallies] : table) {
        std::printf("%s", qPrintable(Pad(row, 34)));
        for (size_t i = 0; i < shown.size(); ++i) {
            const Tally& t = tallies[size_t(shown[i])];
            std::printf(" | %s", qPrintable(Pad(counted ? t.Counted() : t.Percent(), width)));
            all[i].wrong += t.wrong;
            all[i].total += t.total;
        }
        std::printf("\n");
    }
    std::printf("%s", qPrintable(Pad("all", 34)));
    for (const Tally& t : all)
        std::printf(" | %s", qPrintable(Pad(counted ? t.Counted() : t.Percent(), width)));
    std::printf("\n");
}

// A frame moved as a whole, which the alignment is to undo.
bool Moved(evalset::Perturbation p)
{
    return p == evalset::Perturbation::Shift || p == evalset::Perturbation::Rotation || p == evalset::Perturbation::Scale
        || p == evalset::Perturbation::Turn || p == evalset::Perturbation::Vibration;
}

// A comma-separated option's values.
QStringList ListOption(const QStringList& arguments, const QString& name)
{
    const int at = int(arguments.indexOf(name));
    return at > 0 ? arguments.value(at + 1).split(',', Qt::SkipEmptyParts) : QStringList();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    cv::setNumThreads(1);
    const QStringList arguments = app.arguments();
    const bool quick = arguments.contains("--quick");
    const bool listMisses = arguments.contains("--misses");
    const bool listAlarms = arguments.contains("--alarms");
    const bool colourOnly = arguments.contains("--colour");
    const bool mainOnly = arguments.contains("--main");
    const bool greyOnly = arguments.contains("--grey") || mainOnly;
    const bool perScene = arguments.contains("--per-scene");
    const QString photos = ListOption(arguments, "--photos").value(0);
    const QStringList onlyScenes = ListOption(arguments, "--scene");
    const int repeatsAt = int(arguments.indexOf("--repeats"));
    const int repeats = repeatsAt > 0 ? std::max(1, arguments.value(repeatsAt + 1).toInt()) : 3;
    const int okRepeats = quick ? 1 : repeats, ngRepeats = quick ? 1 : repeats;
    const int compoundAt = int(arguments.indexOf("--compound"));
    const int compoundCount = compoundAt > 0 ? std::max(0, arguments.value(compoundAt + 1).toInt()) : quick ? 4 : 8 * repeats;
    const QStringList onlyKinds = ListOption(arguments, "--kind");
    const QStringList halves = ListOption(arguments, "--half");
    QStringList families = ListOption(arguments, "--table");
    if (families.isEmpty())
        families = QStringList{"single", "compound", "camera", "objects"};
    for (const QString& f : families)
        if (!QStringList{"single", "compound", "camera", "objects"}.contains(f)) {
            std::fprintf(stderr, "bench_detection: --table takes single, compound, camera and objects\n");
            return 1;
        }
    for (const QString& h : halves)
        if (h != "tuning" && h != "held-out") {
            std::fprintf(stderr, "bench_detection: --half takes tuning or held-out\n");
            return 1;
        }

    // The set-ups judged: every one, or those --setups names (column
    // numbers), or the main setting's two (--main).
    const int columns = int(std::size(kSetups)) + 1;
    const int baselineColumn = columns - 1;
    std::vector<bool> judged(size_t(columns), true);
    QStringList setupList = ListOption(arguments, "--setups");
    if (mainOnly)
        setupList = QStringList{"2", "3"};
    if (!setupList.isEmpty()) {
        std::fill(judged.begin(), judged.end() - 1, false);
        for (const QString& s : setupList)
            if (s.toInt() >= 1 && s.toInt() < columns)
                judged[size_t(s.toInt() - 1)] = true;
    }
    QStringList names;
    for (const Setup& s : kSetups)
        names << QString("engine, ") + s.name;
    names << "bare OpenCV baseline (ECC, parameters fixed before the held-out half was judged)";

    // The scenes: the catalogue's fixed split, and with --photos every picture
    // of DIR as a third group of its own.
    struct SceneRun {
        evalset::CatalogueScene scene;
        int group;   // 0 tuning, 1 held-out, 2 extra
    };
    const QStringList groupNames = {"tuning", "held-out", "extra photographs (--photos)"};
    std::vector<SceneRun> scenes;
    for (const evalset::CatalogueScene& s : evalset::Catalogue())
        scenes.push_back({s, s.half == evalset::Half::Tuning ? 0 : 1});
    if (!photos.isEmpty()) {
        const QStringList files = QDir(photos).entryList({"*.png", "*.jpg", "*.webp"}, QDir::Files, QDir::Name);
        for (int i = 0; i < files.size(); ++i)
            scenes.push_back({{files[i].toStdString(), "photo:" + QDir(photos).filePath(files[i]).toStdString(),
                               i % 2 ? cv::Size(1280, 1024) : cv::Size(1920, 1080), evalset::Half::HeldOut, "photograph",
                               ""},
                              2});
    }

    for (const QString& name : onlyScenes)
        if (std::none_of(scenes.begin(), scenes.end(), [&](const SceneRun& r) { return name.toStdString() == r.scene.name; })) {
            std::fprintf(stderr, "bench_detection: no scene %s (tools/evalset/catalogue.cpp names them)\n", qPrintable(name));
            return 1;
        }
    std::printf("bench_detection: %s; OpenCV threads 1%s\n", qPrintable(benchMachine()), quick ? "; quick set" : "");
    std::printf("at start: %s\n", qPrintable(benchLoad()));
    const bool subset = !onlyKinds.isEmpty() || !halves.isEmpty() || !onlyScenes.isEmpty()
        || arguments.contains("--table") || greyOnly || !setupList.isEmpty();
    if (!subset || arguments.contains("--cost"))
        PrintJudgingCost(quick ? 5 : 30);
    if (arguments.contains("--cost"))
        return 0;

    std::vector<Book> books(3, Book(columns));
    std::map<QString, Book> sceneBooks;
    std::vector<QString> sceneOrder;
    std::map<QString, Timing> timing;   // by set-up, group and picture size
    // Moved grey frames: the judged frame's residual misalignment, and
    // whether it lies farther off than the frame did before any move; by
    // group and column.
    struct Residuals {
        std::vector<double> px;
        int worse = 0;
    };
    std::map<std::pair<int, int>, Residuals> residuals;
    std::vector<QString> timingRows;
    // Objects on clipped ground and their dimmed twins: found (1) or not, by
    // group, column, scene and seed; [0] clipped, [1] dimmed.
    std::map<std::tuple<int, int, QString, unsigned>, std::array<int, 2>> twins;
    QStringList missing;

    for (const SceneRun& run : scenes) {
        const evalset::CatalogueScene& sc = run.scene;
        if (!onlyScenes.isEmpty() && !onlyScenes.contains(QString::fromStdString(sc.name)))
            continue;
        if (!halves.isEmpty() && (run.group == 2 || !halves.contains(groupNames[run.group])))
            continue;
        const std::string path = evalset::PhotoPath(sc);
        // A picture that is not there, or that OpenCV cannot read, would be
        // judged as a flat grey scene: it is left out and said so.
        if (!path.empty() && cv::imread(path, cv::IMREAD_REDUCED_GRAYSCALE_8).empty()) {
            missing << QString("%1 (%2, from %3)").arg(QString::fromStdString(sc.name), QString::fromStdString(path),
                                                       QString::fromStdString(sc.package));
            continue;
        }
        std::vector<cv::Rect> regions;
        for (const QRect& r : mouldRegions(sc.size.width, sc.size.height, kRegions))
            regions.emplace_back(r.x(), r.y(), r.width(), r.height());
        std::vector<std::pair<evalset::FramePlan, Family>> plans;
        for (const evalset::FramePlan& p : evalset::Plans(kRegions, okRepeats, ngRepeats))
            plans.emplace_back(p, p.ng() ? kObjects : kSingle);
        for (const evalset::FramePlan& p : evalset::ShopFloorPlans(okRepeats))
            plans.emplace_back(p, kSingle);
        for (const evalset::FramePlan& p : evalset::CameraPlans(okRepeats))
            plans.emplace_back(p, kCamera);
        for (const evalset::FramePlan& p : evalset::CompoundPlans(compoundCount, 300000))
            plans.emplace_back(p, kCompound);
        for (const evalset::FramePlan& p : evalset::ObjectPlans(kRegions, ngRepeats))
            plans.emplace_back(p, kObjects);
        for (const evalset::FramePlan& p : evalset::CompoundPlans(std::max(1, compoundCount / 2), 600000, kRegions))
            plans.emplace_back(p, kObjects);
        for (const evalset::FramePlan& p : evalset::LightPlans(kRegions, okRepeats))
            plans.emplace_back(p, p.ng() ? kObjects : kSingle);
        plans.erase(std::remove_if(plans.begin(), plans.end(),
                                   [&](const std::pair<evalset::FramePlan, Family>& p) {
                                       if (!families.contains(kFamilyNames[p.second]))
                                           return true;
                                       // The quick set keeps one object in five under a change.
                                       if (quick && p.first.ng() && p.first.perturbation != evalset::Perturbation::None
                                           && p.first.seed % 5 != 0)
                                           return true;
                                       // An object is kept by its kind or by the change it lies under.
                                       const QString change = evalset::PerturbationName(p.first.perturbation);
                                       return !onlyKinds.isEmpty() && !onlyKinds.contains(change)
                                           && !(p.first.ng() && onlyKinds.contains(evalset::ObjectKindName(p.first.kind)));
                                   }),
                    plans.end());
        const QString sceneKey = QString("%1 %2x%3").arg(QString::fromStdString(sc.name)).arg(sc.size.width).arg(sc.size.height);
        std::printf("scene %s (%s, %s): %zu frames, %d defect regions\n", qPrintable(sceneKey),
                    qPrintable(groupNames[run.group]), sc.character.c_str(), plans.size(), kRegions);
        std::fflush(stdout);
        QElapsedTimer sceneTime;
        sceneTime.start();
        Book& sceneBook = sceneBooks.emplace(sceneKey, Book(columns)).first->second;
        sceneOrder.push_back(sceneKey);
        Book& book = books[size_t(run.group)];
        for (bool colour : {false, true}) {
            if ((colourOnly && !colour) || (greyOnly && colour))
                continue;
            const evalset::Scene scene = evalset::MakeScene(sc.source, sc.size, colour);
            std::vector<std::unique_ptr<EngineRig>> rigs;
            std::vector<int> rigColumn;
            for (int c = 0; c < int(std::size(kSetups)); ++c)
                if (kSetups[c].colour == colour && judged[size_t(c)]) {
                    rigs.push_back(std::make_unique<EngineRig>(scene, regions, kSetups[c]));
                    rigColumn.push_back(c);
                }
            std::unique_ptr<Baseline> baseline;
            if (!colour)
                baseline = std::make_unique<Baseline>(scene, regions);
            for (const auto& [plan, family] : plans) {
                // A grey camera cannot see a part of a hue alone.
                if (!colour && plan.ng() && plan.kind == evalset::ObjectKind::HueOnly)
                    continue;
                const evalset::Frame frame = evalset::Render(scene, regions, plan);
                std::vector<std::pair<int, Outcome>> outcomes;
                for (size_t r = 0; r < rigs.size(); ++r)
                    outcomes.emplace_back(rigColumn[r], rigs[r]->Judge(frame));
                if (baseline)
                    outcomes.emplace_back(baselineColumn, baseline->Judge(frame));
                // An object under a change: the same frame without it too.
                std::vector<Outcome> without;
                if (plan.ng() && plan.perturbation != evalset::Perturbation::None) {
                    const evalset::Frame bare = evalset::Render(scene, regions, plan, false);
                    for (size_t r = 0; r < rigs.size(); ++r)
                        without.push_back(rigs[r]->Judge(bare));
                    if (baseline)
                        without.push_back(baseline->Judge(bare));
                }
                for (size_t k = 0; k < outcomes.size(); ++k) {
                    const auto& [c, o] = outcomes[k];
                    for (Book* b : {&book, &sceneBook}) {
                        if (plan.ng()) {
                            b->Add(plan.perturbation == evalset::Perturbation::None ? kMisses : kMissesChanged,
                                   MissRow(plan), c, !o.ng);
                            b->Add(kSummaryMisses, ObjectSummaryRow(plan), c, !o.ng);
                            b->Add(kSummaryMissesAt, ObjectSummaryRow(plan), c, !o.atObject);
                            if (!without.empty())
                                b->Add(kSummaryMissesOwn, ObjectSummaryRow(plan), c, !SeenByItself(o, without[k]));
                            continue;
                        }
                        const QString kind = evalset::ChangeKind(plan.perturbation);
                        b->Add(kSummaryAlarms, kind, c, o.ng);
                        if (family == kSingle) {
                            b->Add(kAlarmsSingle, AlarmRow(plan), c, o.ng);
                            b->Add(kAlarmsSingleKind, kind, c, o.ng);
                        } else if (family == kCamera) {
                            b->Add(kAlarmsCamera, AlarmRow(plan), c, o.ng);
                        } else {
                            b->Add(kAlarmsCompound, AlarmRow(plan), c, o.ng);
                            for (const evalset::Change& ch : plan.mix)
                                b->Add(kAlarmsCompoundPart, evalset::ChangeKind(ch.perturbation) == QString("light")
                                           ? QString("light (%1)").arg(evalset::PerturbationName(ch.perturbation))
                                           : QString(evalset::ChangeKind(ch.perturbation)),
                                       c, o.ng);
                        }
                    }
                    if (o.residual >= 0) {
                        Residuals& r = residuals[{run.group, c}];
                        r.px.push_back(o.residual);
                        r.worse += o.residual > o.rawResidual + 1.0 ? 1 : 0;
                        // A frame moved farther off raises no alarm where the
                        // regions are flat there: --alarms lists it all the same.
                        if (listAlarms && o.residual > o.rawResidual + 1.0 && c != baselineColumn)
                            std::printf("left farther off by %d: %s%s %s, %.1f px off (came %.1f px off)%s\n", c + 1,
                                        sc.name.c_str(), colour ? " colour" : "", plan.Describe().c_str(), o.residual,
                                        o.rawResidual, o.ng ? ", judged NG" : "");
                    }
                    if (plan.kind == evalset::ObjectKind::OnClipped || plan.kind == evalset::ObjectKind::OnDimmed)
                        twins[{run.group, c, sceneKey, plan.seed}][plan.kind == evalset::ObjectKind::OnDimmed ? 1 : 0] =
                            o.ng ? 1 : 0;
                    // A moved frame's alarm says too how far off the judged
                    // frame still lay, and how far the frame came.
                    if (listAlarms && !plan.ng() && o.ng && c != baselineColumn)
                        std::printf("false alarm by %d: %s%s %s, regions (number:value)%s%s\n", c + 1, sc.name.c_str(),
                                    colour ? " colour" : "", plan.Describe().c_str(), qPrintable(o.alarms),
                                    o.residual < 0 ? ""
                                                   : qPrintable(QString("; left %1 px off (came %2 px off)")
                                                                    .arg(o.residual, 0, 'f', 1)
                                                                    .arg(o.rawResidual, 0, 'f', 1)));
                    if (listMisses && plan.ng() && !o.ng && c != baselineColumn)
                        std::printf("missed by %d: %s%s %s, regions under it (number:value)%s\n", c + 1,
                                    sc.name.c_str(), colour ? " colour" : "", plan.Describe().c_str(),
                                    qPrintable(o.value));
                    if (listMisses && plan.ng() && o.ng && !o.atObject && c != baselineColumn)
                        std::printf("not seen where it lies by %d: %s%s %s, regions under it (number:value)%s; "
                                    "failed %s\n",
                                    c + 1, sc.name.c_str(), colour ? " colour" : "", plan.Describe().c_str(),
                                    qPrintable(o.value), qPrintable(o.alarms));
                    if (listMisses && o.atObject && !without.empty() && !SeenByItself(o, without[k]) && c != baselineColumn)
                        std::printf("seen only as the change's alarm by %d: %s%s %s, regions under it (number:value)%s\n",
                                    c + 1, sc.name.c_str(), colour ? " colour" : "", plan.Describe().c_str(),
                                    qPrintable(o.value));
                    const QString where = QString("%1, %2x%3").arg(groupNames[run.group]).arg(sc.size.width).arg(sc.size.height);
                    if (o.alignMs >= 0 && (c == baselineColumn || kSetups[c].homography)) {
                        const QString key = QString("%1, %2").arg(names[c].section(" (", 0, 0), where);
                        if (!timing.count(key))
                            timingRows.push_back(key);
                        Timing& tm = timing[key];
                        tm.ms.push_back(o.alignMs);
                        tm.refused += o.refused ? 1 : 0;
                        if (Moved(plan.perturbation) && o.cornerError >= 0)
                            tm.corner.push_back(o.cornerError);
                    }
                    if (o.positionMs >= 0) {
                        const QString key = QString("positioning alone (ShapeMatch), %1, %2").arg(names[c], where);
                        if (!timing.count(key))
                            timingRows.push_back(key);
                        timing[key].ms.push_back(o.positionMs);
                    }
                }
            }
        }
        // The scene in one line: its false alarms and misses by set-up.
        std::printf("  done in %.0f s; false alarms / misses by set-up:", double(sceneTime.elapsed()) / 1000.0);
        for (int c = 0; c < columns; ++c) {
            Tally ok, ng;
            for (const auto& [row, t] : sceneBook.tables[kSummaryAlarms]) {
                ok.wrong += t[size_t(c)].wrong;
                ok.total += t[size_t(c)].total;
            }
            for (const auto& [row, t] : sceneBook.tables[kSummaryMisses]) {
                ng.wrong += t[size_t(c)].wrong;
                ng.total += t[size_t(c)].total;
            }
            if (ok.total + ng.total)
                std::printf(" %d: %s / %s;", c + 1, qPrintable(ok.Percent()), qPrintable(ng.Percent()));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    for (const QString& m : missing)
        std::printf("photograph missing or unreadable, scene left out: %s; .ci/deps.sh installs its package\n", qPrintable(m));

    std::vector<int> shown;
    for (int c = 0; c < columns; ++c)
        if (judged[size_t(c)] && (c == baselineColumn || (kSetups[c].colour ? !greyOnly : !colourOnly)))
            shown.push_back(c);
    std::printf("\ncolumns:\n");
    for (int c : shown)
        std::printf("  %d  %s\n", c + 1, qPrintable(names[c]));
    const QStringList order = {kAlarmsSingle, kAlarmsSingleKind, kAlarmsCompound, kAlarmsCompoundPart, kAlarmsCamera,
                               kMisses, kMissesChanged};
    const auto printBook = [&](const Book& b, const QString& what) {
        for (const QString& t : order)
            if (b.Has(t))
                Print(QString("%1, %2").arg(t, what), b.tables.at(t), shown,
                      t == kAlarmsSingleKind || t == kAlarmsCompound);
        Print(QString("%1, %2").arg(kSummaryAlarms, what), b.Has(kSummaryAlarms) ? b.tables.at(kSummaryAlarms) : Table(),
              shown, true);
        for (const QString& t : {kSummaryMisses, kSummaryMissesAt, kSummaryMissesOwn})
            Print(QString("%1, %2").arg(t, what), b.Has(t) ? b.tables.at(t) : Table(), shown, true);
    };
    if (perScene)
        for (const QString& key : sceneOrder)
            printBook(sceneBooks.at(key), "scene " + key);
    for (int g = 0; g < 3; ++g)
        if (!books[size_t(g)].tables.empty()) {
            std::printf("\n==== %s half ====\n", qPrintable(groupNames[g]));
            printBook(books[size_t(g)], groupNames[g] + " half");
        }

    // The main setting side by side: tuning and held-out, engine and
    // baseline, with the counts; beside them every other set-up judged
    // (feature alignment alone, the colour camera's).
    std::vector<int> mainColumns;
    for (int c : {1, 2, 5, 3, 4, baselineColumn})
        if (std::find(shown.begin(), shown.end(), c) != shown.end())
            mainColumns.push_back(c);
    const auto side = [&](const QString& table, const QString& title) {
        std::printf("\n%s\n%s", qPrintable(title), qPrintable(Pad("", 32)));
        for (int g = 0; g < 2; ++g)
            for (int c : mainColumns)
                std::printf(" | %s", qPrintable(Pad(QString("%1 %2").arg(g ? "held-out" : "tuning").arg(c + 1), 15)));
        std::printf("\n");
        std::set<QString> rows;
        for (int g = 0; g < 2; ++g)
            if (books[size_t(g)].Has(table))
                for (const auto& [row, t] : books[size_t(g)].tables.at(table))
                    rows.insert(row);
        std::vector<Tally> all(2 * mainColumns.size());
        for (const QString& row : rows) {
            std::printf("%s", qPrintable(Pad(row, 32)));
            int i = 0;
            for (int g = 0; g < 2; ++g)
                for (int c : mainColumns) {
                    Tally t;
                    if (books[size_t(g)].Has(table) && books[size_t(g)].tables.at(table).count(row))
                        t = books[size_t(g)].tables.at(table).at(row)[size_t(c)];
                    all[size_t(i)].wrong += t.wrong;
                    all[size_t(i++)].total += t.total;
                    std::printf(" | %s", qPrintable(Pad(t.Counted(), 15)));
                }
            std::printf("\n");
        }
        std::printf("%s", qPrintable(Pad("all", 32)));
        for (const Tally& t : all)
            std::printf(" | %s", qPrintable(Pad(t.Counted(), 15)));
        std::printf("\n");
    };
    std::printf("\n==== main setting: grey camera, positioning region, defect sensitivity 25 (2), the same with "
                "feature alignment (3), the baseline (%d); beside them the other set-ups judged ====\n",
                baselineColumn + 1);
    side(kSummaryAlarms, "false alarms on clean frames by kind (compound: 2-4 changes at once)");
    side(kSummaryMisses, "misses by object kind");
    side(kSummaryMissesAt, "objects not seen where they lie, by object kind");
    side(kSummaryMissesOwn, "objects under a change not seen by themselves (the change alone fails every region under "
                            "the object that failed), by object kind");
    // The goals, read on the held-out half: false alarms at most 1 % over
    // every clean frame and at most 3 % in any kind; misses no more than the
    // baseline's in any object kind.
    const Book& held = books[1];
    for (int c : mainColumns) {
        if (c == baselineColumn)
            continue;
        if (!held.Has(kSummaryAlarms) && !held.Has(kSummaryMisses))
            break;
        Tally all;
        QString worst = "-";
        double worstRate = -1;
        if (held.Has(kSummaryAlarms))
            for (const auto& [row, t] : held.tables.at(kSummaryAlarms)) {
                const Tally& x = t[size_t(c)];
                all.wrong += x.wrong;
                all.total += x.total;
                const double rate = x.total ? 100.0 * x.wrong / x.total : 0.0;
                if (x.total && rate > worstRate) {
                    worstRate = rate;
                    worst = QString("%1 %2").arg(row, x.Counted());
                }
            }
        QStringList behind;
        if (held.Has(kSummaryMisses))
            for (const auto& [row, t] : held.tables.at(kSummaryMisses)) {
                const Tally &e = t[size_t(c)], &b = t[size_t(baselineColumn)];
                if (e.total && b.total && double(e.wrong) / e.total > double(b.wrong) / b.total)
                    behind << QString("%1 (%2 against %3)").arg(row, e.Counted(), b.Counted());
            }
        std::printf("goals, held-out, set-up %d: false alarms over all clean frames %s (goal 1 %%: %s); worst kind %s "
                    "(goal 3 %%: %s); kinds missed more often than by the baseline: %s\n",
                    c + 1, qPrintable(all.Counted()), all.total && 100.0 * all.wrong / all.total <= 1.0 ? "met" : "not met",
                    qPrintable(worst), worstRate <= 3.0 ? "met" : "not met",
                    behind.isEmpty() ? "none" : qPrintable(behind.join(", ")));
    }

    std::printf("\nobjects on clipped ground missed whose twin on dimmed ground was found:\n");
    for (int g = 0; g < 3; ++g)
        for (int c : shown) {
            int pairs = 0, lost = 0;
            for (const auto& [key, found] : twins)
                if (std::get<0>(key) == g && std::get<1>(key) == c && found[1] == 1) {
                    ++pairs;
                    lost += found[0] == 0 ? 1 : 0;
                }
            if (pairs)
                std::printf("  %s, %d: %d of %d\n", qPrintable(groupNames[g]), c + 1, lost, pairs);
        }
    std::printf("\nmoved grey frames (shift, turn, scale, vibration, mixes): how far off the template the judged frame "
                "still lies, the worst region that can tell (px), and frames left farther off than with no move at all "
                "(by more than 1 px):\n");
    for (const auto& [key, r] : residuals) {
        std::vector<double> v = r.px;
        std::sort(v.begin(), v.end());
        std::printf("  %s, %d: median %.2f, 90 %% %.2f, max %.2f px over %zu frames; farther off than unmoved %d\n",
                    qPrintable(groupNames[key.first]), key.second + 1, v[v.size() / 2], v[v.size() * 9 / 10], v.back(),
                    v.size(), r.worse);
    }
    std::printf("\nalignment, per frame, one core:\n");
    for (const QString& key : timingRows)
        std::printf("  %s: %s\n", qPrintable(key), qPrintable(timing[key].Describe()));
    std::printf("at end: %s\n", qPrintable(benchLoad()));
    return 0;
}
