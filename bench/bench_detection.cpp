// Detection quality of the inspection engine, beside a bare OpenCV chain, on
// the evaluation set of tools/evalset.
//
//   build/bench/bench_detection [--quick] [--repeats N] [--misses] [--alarms] [--colour] [--scene NAME]
//                               [--photos DIR] [--cost] [--kind NAME,...]
//
// First the judging cost: Run of one camera at 1920 x 1080 with 50 defect
// regions on frames with sensor noise (sigma 3), beside a lean judgement of
// the same regions by bare OpenCV calls on the same frames (--cost: this
// alone).
//
// The set: the stand-in's synthetic mould (1920 x 1080), the generator's
// cast-metal texture (1280 x 1024), its machined insert under a side lamp
// (1920 x 1080: the full grey range, highlights near white, deep shadows,
// fine texture of high contrast, glints, uneven light) and its polished steel
// that clips at white (1920 x 1080), and with --photos every picture of DIR
// (1920 x 1080 and 1280 x 1024 by turns; photographs that Debian packages
// ship will do, such as those of python3-skimage in skimage/data), each
// with three good templates; OK
// frames with one perturbation at graded strength (tools/evalset/evalset.h
// lists them), NG frames with one foreign object of each kind (blobs of 8-64
// px at 20 or 90 levels, thin bars, faint, textured, half inside a region,
// on clipped ground and its dimmed twin). --repeats sets the frames per row
// (3; four times as many for vignetting, blur, motion blur and flicker, whose
// rates decide between ways of judging). --kind judges only the frames of the
// named perturbations and object kinds (as the tables name them, separated
// by commas), without the judging cost.
//
// The engine is set up as an operator would: the factory parameters of
// tools/mkworkdir, the three templates, 24 defect regions in a grid as
// tools/mouldsetup lays them with the region store's default sensitivity 25
// (alarm area and filter size from the factory parameters), judged in each
// set-up: no alignment (the factory's), a positioning region (a quarter of
// the picture in its middle, least match 10, the default of a new one),
// feature alignment with that positioning region, a colour camera with hue
// similarity regions (minimum score 80, the default), and a colour camera in
// the factory setting (judging grey) with the default defect regions. A frame goes
// through HomoTransShape, ShapeMatch and Run as in the detection cycle.
//
// The bare chain, in the same process on the same frames: ECC alignment
// (Euclidean, on a quarter and then a half size copy), gain matched to the
// mean template over the regions, absolute difference of lightly blurred
// images, a threshold that allows for the templates' spread and the local
// gradient, an opening, and NG on a blob of at least kLeastBlob pixels inside
// a region.
//
// Printed: per scene and over all scenes, false alarms on OK frames by
// perturbation and strength (and over every change of light, noise and blur
// together, with the counts) and misses on NG frames by size and contrast,
// for every set-up and the chain; the alignment time per frame (and the
// positioning's, ShapeMatch alone, for the set-ups with a positioning region) and the
// corner error (how far a frame corner lands from where it belongs after the
// alignment) on shifted and turned frames. OpenCV runs on one thread: every
// time is for one core, and the benchmark takes one core of the machine.
// --misses lists every NG frame an engine set-up passed, with the value of
// the object's region; --alarms every OK frame an engine set-up failed, with
// the failed regions' values. --colour judges the colour frames alone; --scene
// judges one scene alone; --quick one frame per kind.
#include "cammerrecongnize.h"
#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "benchmachine.h"
#include "evalset.h"
#include "factoryparams.h"
#include "lightfield.h"
#include "main.h"
#include "mouldregions.h"
#include "wizardpara.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kRegions = 24;
constexpr int kLeastBlob = 12;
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
};

// What a judgement gave: the verdict, and the alignment's time and corner
// error (negative when the set-up did not align this frame).
struct Outcome {
    bool ng = false;
    double alignMs = -1;
    double positionMs = -1;   // ShapeMatch's time (set-ups with a positioning region)
    double cornerError = -1;
    bool refused = false;   // the alignment refused the frame
    int value = -1;         // the value of the region holding the object (engine, NG frames)
    QString alarms;         // the regions that failed and their values, or why the frame was not aligned
};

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
    EngineRig(const evalset::Scene& scene, const std::vector<cv::Rect>& regions, const Setup& setup) : setup(setup)
    {
        para = factoryParams();
        for (int g = 0; g < 8; ++g)
            para.setField(102 + g, g == 0 ? 1 : 0);
        para.setField(112, setup.positioning ? 0 : -1);
        para.setField(160, setup.homography ? 1 : 0);
        para.setField(163, setup.hue ? 0 : 1);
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
        if (frame.plan.ng())
            o.value = view->regionValue[0][frame.plan.region];
        for (int j = 0; j < view->savedStore->roiNum[0]; ++j)
            if (!view->regionOK[0][j])
                o.alarms += QString(" %1:%2").arg(j).arg(view->regionValue[0][j]);
        if (setup.homography) {
            o.alignMs = ms;
            o.refused = !engine->homo[0].lastReason().isEmpty();
            if (o.refused)
                o.alarms += " alignment refused: " + engine->homo[0].lastReason();
            if (!o.refused)
                o.cornerError = CornerError(engine->homo[0].lastHomography(), frame.templateToFrame, frame.image.size());
        }
        return o;
    }

    // The time of Run alone on a frame, aligned and positioned first as in
    // the detection cycle.
    double RunMs(const cv::Mat& image)
    {
        Globals();
        ToBuffer(image, view->rawFrame.data());
        engine->HomoTransShape(0);
        engine->ShapeMatch();
        QElapsedTimer t;
        t.start();
        engine->Run(0);
        return double(t.nsecsElapsed()) / 1e6;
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
    WizardPara para;
    std::unique_ptr<CammerWidgetBase> view = std::make_unique<CammerWidgetBase>(0);
    std::unique_ptr<CammerRecong> engine;
};

// The bare OpenCV chain.
class Baseline {
public:
    Baseline(const evalset::Scene& scene, const std::vector<cv::Rect>& regions)
    {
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
            regionMask(r & cv::Rect(0, 0, mean.cols, mean.rows)).setTo(255);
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
        cv::morphologyEx(defect, defect, cv::MORPH_OPEN,
                         cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(defect, labels, stats, centroids, 8);
        for (int i = 1; i < n; ++i)
            if (stats.at<int>(i, cv::CC_STAT_AREA) >= kLeastBlob)
                o.ng = true;
        return o;
    }

private:
    cv::Mat mean, meanBlur, tolerance, regionMask, quarter, half;
};

// The least a judgement of the same regions can cost: per region the absolute
// difference to the mean template, a threshold, an opening and the blobs'
// areas, as the engine's Run measures them. Nothing for light or placement.
class LeanJudgement {
public:
    LeanJudgement(const evalset::Scene& scene, const std::vector<cv::Rect>& regions) : regions(regions)
    {
        cv::Mat sum = cv::Mat::zeros(scene.clean.size(), CV_32F);
        for (const cv::Mat& t : scene.templates)
            cv::accumulate(Baseline::Grey(t), sum);
        sum.convertTo(mean, CV_8U, 1.0 / double(scene.templates.size()));
    }
    // The time, and the regions found NG (blobs over 100 px).
    double Ms(const cv::Mat& image, int* ng = nullptr) const
    {
        QElapsedTimer t;
        t.start();
        const cv::Mat grey = Baseline::Grey(image);
        const cv::Mat open = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
        int bad = 0;
        for (const cv::Rect& r : regions) {
            cv::Mat diff, b;
            cv::absdiff(grey(r), mean(r), diff);
            cv::compare(diff, kSensitivity, b, cv::CMP_GT);
            cv::morphologyEx(b, b, cv::MORPH_OPEN, open);
            std::vector<std::vector<cv::Point>> contours;
            cv::findContours(b, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
            double area = 0;
            for (const auto& c : contours)
                area += cv::contourArea(c);
            bad += area > 100 ? 1 : 0;
        }
        if (ng)
            *ng = bad;
        return double(t.nsecsElapsed()) / 1e6;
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
    std::vector<double> run, bare, fit;
    for (int k = 0; k < frames; ++k) {
        evalset::FramePlan plan;
        plan.perturbation = evalset::Perturbation::Noise;
        plan.strength = 3;
        plan.seed = 5000u + unsigned(k);
        const evalset::Frame frame = evalset::Render(scene, regions, plan);
        run.push_back(rig.RunMs(frame.image));
        bare.push_back(lean.Ms(frame.image));
        QElapsedTimer t;
        t.start();
        field.Fit(frame.image);
        fit.push_back(double(t.nsecsElapsed()) / 1e6);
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
    std::printf("  of which the frame's light (LightField::Fit, whole frame) median %.2f ms\n", Median(fit));
    std::fflush(stdout);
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
            s += QString("; corner error mean %1 px, median %2 px, max %3 px over %4 shifted or turned frames")
                     .arg(cs / double(c.size()), 0, 'f', 2)
                     .arg(c[c.size() / 2], 0, 'f', 2)
                     .arg(c.back(), 0, 'f', 2)
                     .arg(c.size());
        }
        return s;
    }
};

QString Pad(const QString& s, int width) { return s.leftJustified(width); }

// The row of the misses tables an NG frame counts in: its object's kind,
// size and, where it has one, contrast.
QString MissRow(const evalset::FramePlan& plan)
{
    QString row = QString("%1 %2 px").arg(evalset::ObjectKindName(plan.kind)).arg(plan.objectSize, 2);
    if (plan.kind == evalset::ObjectKind::Blob || plan.kind == evalset::ObjectKind::Bar
        || plan.kind == evalset::ObjectKind::HalfInside)
        row += plan.highContrast ? " high" : " low";
    return row;
}

// The tables of one scene, or of all.
struct Tables {
    explicit Tables(int columns) : allOk(size_t(columns)), allNg(size_t(columns)), lit(size_t(columns)) {}
    std::map<QString, std::vector<Tally>> falseAlarms, misses;
    std::vector<Tally> allOk, allNg;
    std::vector<Tally> lit;   // OK frames under a change of light, noise or blur (not moved)
};

void Add(std::map<QString, std::vector<Tally>>& table, const QString& row, int columns, int column, bool wrong)
{
    auto it = table.find(row);
    if (it == table.end())
        it = table.emplace(row, std::vector<Tally>(size_t(columns))).first;
    it->second[size_t(column)].Add(wrong);
}

void Print(const QString& title, const std::map<QString, std::vector<Tally>>& table, const std::vector<Tally>& all)
{
    const size_t columns = all.size();
    std::printf("\n%s\n%s", qPrintable(title), qPrintable(Pad("", 26)));
    for (size_t c = 0; c < columns; ++c)
        std::printf(" | %-4zu", c + 1);
    std::printf("\n");
    for (const auto& [row, tallies] : table) {
        std::printf("%s", qPrintable(Pad(row, 26)));
        for (const Tally& t : tallies)
            std::printf(" | %4s", qPrintable(t.Percent()));
        std::printf("\n");
    }
    std::printf("%s", qPrintable(Pad("all", 26)));
    for (const Tally& t : all)
        std::printf(" | %4s", qPrintable(t.Percent()));
    std::printf("\n");
}

// A frame moved as a whole, which the alignment is to undo; every other
// perturbation is a change of light, noise or blur.
bool Moved(evalset::Perturbation p)
{
    return p == evalset::Perturbation::Shift || p == evalset::Perturbation::Rotation || p == evalset::Perturbation::Scale;
}

// False alarms over every change of light, noise and blur together, with
// the counts: the rates of the rows are coarse, this one is the goal's.
void PrintLit(const std::vector<Tally>& lit)
{
    std::printf("%s", qPrintable(Pad("light, noise, blur", 26)));
    for (const Tally& t : lit)
        std::printf(" | %d/%d %.1f%%", t.wrong, t.total, t.total ? 100.0 * t.wrong / t.total : 0.0);
    std::printf("\n");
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
    const int photosAt = int(arguments.indexOf("--photos"));
    const QString photos = photosAt > 0 ? arguments.value(photosAt + 1) : QString();
    const int sceneAt = int(arguments.indexOf("--scene"));
    const QString onlyScene = sceneAt > 0 ? arguments.value(sceneAt + 1) : QString();
    const int repeatsAt = int(arguments.indexOf("--repeats"));
    const int repeats = repeatsAt > 0 ? std::max(1, arguments.value(repeatsAt + 1).toInt()) : 3;
    const int okRepeats = quick ? 1 : repeats, ngRepeats = quick ? 1 : repeats;
    const int kindsAt = int(arguments.indexOf("--kind"));
    const QStringList onlyKinds = kindsAt > 0 ? arguments.value(kindsAt + 1).split(',') : QStringList();

    struct SceneSize {
        std::string name;
        cv::Size size;
    };
    std::vector<SceneSize> scenes = {{"mould", cv::Size(1920, 1080)},
                                     {"castings", cv::Size(1280, 1024)},
                                     {"insert", cv::Size(1920, 1080)},
                                     {"steel", cv::Size(1920, 1080)}};
    if (!photos.isEmpty()) {
        // Photographs, in both frame sizes by turns.
        const QStringList files = QDir(photos).entryList({"*.png", "*.jpg"}, QDir::Files, QDir::Name);
        for (int i = 0; i < files.size(); ++i)
            scenes.push_back({"photo:" + QDir(photos).filePath(files[i]).toStdString(),
                              i % 2 ? cv::Size(1280, 1024) : cv::Size(1920, 1080)});
    }

    const int columns = int(std::size(kSetups)) + 1;
    QStringList names;
    for (const Setup& s : kSetups)
        names << QString("engine, ") + s.name;
    names << "bare OpenCV baseline";

    std::map<QString, Tables> byScene;
    std::vector<QString> sceneOrder;
    Tables overall(columns);
    std::map<QString, Timing> timing;   // by set-up and picture size
    // Objects on clipped ground and their dimmed twins: found (1) or not, by
    // column, scene and seed; [0] clipped, [1] dimmed.
    std::map<std::tuple<int, QString, unsigned>, std::array<int, 2>> twins;
    std::vector<QString> timingRows;

    std::printf("bench_detection: %s; OpenCV threads 1%s\n", qPrintable(benchMachine()), quick ? "; quick set" : "");
    std::printf("at start: %s\n", qPrintable(benchLoad()));
    if (onlyKinds.isEmpty())
        PrintJudgingCost(quick ? 5 : 30);
    if (arguments.contains("--cost"))
        return 0;
    for (const SceneSize& sc : scenes) {
        if (!onlyScene.isEmpty() && onlyScene.toStdString() != sc.name)
            continue;
        std::vector<cv::Rect> regions;
        for (const QRect& r : mouldRegions(sc.size.width, sc.size.height, kRegions))
            regions.emplace_back(r.x(), r.y(), r.width(), r.height());
        std::vector<evalset::FramePlan> plans = evalset::Plans(kRegions, okRepeats, ngRepeats);
        if (!onlyKinds.isEmpty())
            plans.erase(std::remove_if(plans.begin(), plans.end(),
                                       [&](const evalset::FramePlan& p) {
                                           return !onlyKinds.contains(p.ng() ? evalset::ObjectKindName(p.kind)
                                                                             : evalset::PerturbationName(p.perturbation));
                                       }),
                        plans.end());
        std::printf("scene %s %dx%d: %zu frames, %d defect regions\n", sc.name.c_str(), sc.size.width, sc.size.height,
                    plans.size(), kRegions);
        std::fflush(stdout);
        const QString sceneKey = QString("%1 %2x%3")
                                     .arg(QString::fromStdString(sc.name).section('/', -1))
                                     .arg(sc.size.width)
                                     .arg(sc.size.height);
        Tables& tables = byScene.emplace(sceneKey, Tables(columns)).first->second;
        sceneOrder.push_back(sceneKey);
        for (bool colour : {false, true}) {
            if (colourOnly && !colour)
                continue;
            const evalset::Scene scene = evalset::MakeScene(sc.name, sc.size, colour);
            std::vector<std::unique_ptr<EngineRig>> rigs;
            std::vector<int> rigColumn;
            for (int c = 0; c < int(std::size(kSetups)); ++c)
                if (kSetups[c].colour == colour) {
                    rigs.push_back(std::make_unique<EngineRig>(scene, regions, kSetups[c]));
                    rigColumn.push_back(c);
                }
            std::unique_ptr<Baseline> baseline;
            if (!colour)
                baseline = std::make_unique<Baseline>(scene, regions);
            for (const evalset::FramePlan& plan : plans) {
                const evalset::Frame frame = evalset::Render(scene, regions, plan);
                std::vector<std::pair<int, Outcome>> outcomes;
                for (size_t r = 0; r < rigs.size(); ++r)
                    outcomes.emplace_back(rigColumn[r], rigs[r]->Judge(frame));
                if (baseline)
                    outcomes.emplace_back(columns - 1, baseline->Judge(frame));
                for (const auto& [c, o] : outcomes) {
                    for (Tables* t : {&tables, &overall}) {
                        if (plan.ng()) {
                            Add(t->misses, MissRow(plan), columns, c, !o.ng);
                            t->allNg[size_t(c)].Add(!o.ng);
                        } else {
                            Add(t->falseAlarms,
                                QString("%1 %2").arg(evalset::PerturbationName(plan.perturbation)).arg(plan.strength),
                                columns, c, o.ng);
                            t->allOk[size_t(c)].Add(o.ng);
                            if (!Moved(plan.perturbation))
                                t->lit[size_t(c)].Add(o.ng);
                        }
                    }
                    if (plan.kind == evalset::ObjectKind::OnClipped || plan.kind == evalset::ObjectKind::OnDimmed)
                        twins[{c, sceneKey, plan.seed}][plan.kind == evalset::ObjectKind::OnDimmed ? 1 : 0] = o.ng ? 1 : 0;
                    if (listAlarms && !plan.ng() && o.ng && c < columns - 1)
                        std::printf("false alarm by %d: %s %s, regions (number:value)%s\n", c + 1, sc.name.c_str(),
                                    plan.Describe().c_str(), qPrintable(o.alarms));
                    if (listMisses && plan.ng() && !o.ng && c < columns - 1)
                        std::printf("missed by %d: %s %s, region value %d\n", c + 1, sc.name.c_str(),
                                    plan.Describe().c_str(), o.value);
                    if (o.alignMs >= 0 && (c == columns - 1 || kSetups[c].homography)) {
                        const QString key = QString("%1, %2").arg(names[c], sceneKey);
                        if (!timing.count(key))
                            timingRows.push_back(key);
                        Timing& tm = timing[key];
                        tm.ms.push_back(o.alignMs);
                        tm.refused += o.refused ? 1 : 0;
                        const bool moved = plan.perturbation == evalset::Perturbation::Shift
                            || plan.perturbation == evalset::Perturbation::Rotation
                            || plan.perturbation == evalset::Perturbation::Scale;
                        if (moved && o.cornerError >= 0)
                            tm.corner.push_back(o.cornerError);
                    }
                    if (o.positionMs >= 0) {
                        const QString key = QString("positioning alone (ShapeMatch), %1, %2").arg(names[c], sceneKey);
                        if (!timing.count(key))
                            timingRows.push_back(key);
                        timing[key].ms.push_back(o.positionMs);
                    }
                }
            }
        }
    }

    std::printf("\ncolumns:\n");
    for (int c = 0; c < columns; ++c)
        std::printf("  %d  %s\n", c + 1, qPrintable(names[c]));
    const QString faTitle = "false alarms on OK frames, by perturbation and strength (see evalset.h), %1";
    const QString missTitle = "misses on NG frames, by object kind, size and contrast (dark and bright together), %1";
    for (const QString& key : sceneOrder) {
        const Tables& t = byScene.at(key);
        Print(faTitle.arg(key), t.falseAlarms, t.allOk);
        PrintLit(t.lit);
        Print(missTitle.arg(key), t.misses, t.allNg);
    }
    if (sceneOrder.size() > 1) {
        Print(faTitle.arg("all scenes"), overall.falseAlarms, overall.allOk);
        PrintLit(overall.lit);
        Print(missTitle.arg("all scenes"), overall.misses, overall.allNg);
    }
    std::printf("\nobjects on clipped ground missed whose twin on dimmed ground was found:\n");
    for (int c = 0; c < columns; ++c) {
        int pairs = 0, lost = 0;
        for (const auto& [key, found] : twins)
            if (std::get<0>(key) == c && found[1] == 1) {
                ++pairs;
                lost += found[0] == 0 ? 1 : 0;
            }
        std::printf("  %d: %d of %d\n", c + 1, lost, pairs);
    }
    std::printf("\nalignment, per frame, one core:\n");
    for (const QString& key : timingRows)
        std::printf("  %s: %s\n", qPrintable(key), qPrintable(timing[key].Describe()));
    std::printf("at end: %s\n", qPrintable(benchLoad()));
    return 0;
}
