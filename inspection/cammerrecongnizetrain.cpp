// CammerRecong: training, the templates a stage learns from and the models,
// masks and brightness reference built from them.
#include "cammerrecongnize.h"
#include "cammerrecongnizeparts.h"

#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "conversions.h"
#include "templateplaceholder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

using namespace CammerRecongParts;

namespace {

// Templates are compared on copies about this wide.
constexpr int kCompareWidth = 160;
// A template is a gross outlier when its mean grey difference from the
// per-pixel median of the stage's templates exceeds both this many grey
// levels and kGrossFactor times the typical difference.
constexpr double kGrossDifference = 10.0;
constexpr double kGrossFactor = 4.0;

// Mean absolute grey difference of each image from the per-pixel median of
// all of them (same size and type, 8-bit single channel).
std::vector<double> DistancesFromMedian(const std::vector<cv::Mat>& images)
{
    const size_t n = images.size();
    cv::Mat median(images[0].size(), CV_8UC1);
    std::vector<uchar> values(n);
    for (int r = 0; r < median.rows; ++r) {
        for (int c = 0; c < median.cols; ++c) {
            for (size_t i = 0; i < n; ++i)
                values[i] = images[i].at<uchar>(r, c);
            std::nth_element(values.begin(), values.begin() + long(n / 2), values.end());
            median.at<uchar>(r, c) = values[n / 2];
        }
    }
    std::vector<double> d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = cv::norm(images[i], median, cv::NORM_L1) / double(median.total());
    return d;
}

} // namespace

int CammerRecong::FirstTemplateSlot(int g)
{
    const std::vector<int> chosen = TrainingSlots(g, false);
    return chosen.empty() ? -1 : chosen.front();
}

std::vector<int> CammerRecong::TrainingSlots(int g, bool warn)
{
    view->useStage(g); // the flags and counts say nothing until it is read
    std::vector<int> chosen;
    std::vector<cv::Mat> small;
    const int slotCount = std::min<int>(gTempNum, int(view->templateValid[g].size()));
    for (int k = 0; k < slotCount; ++k) {
        if (!view->templateValid[g][size_t(k)] || !view->templateSlot(g, k))
            continue;
        const cv::Mat templ = TemplateImage(g, k);
        if (templ.empty())
            continue;
        chosen.push_back(k);
        // Reduced at once: on a colour camera the next conversion overwrites
        // the buffer this one lies in.
        const double f = std::min(1.0, double(kCompareWidth) / templ.cols);
        cv::Mat reduced;
        cv::resize(templ, reduced, cv::Size(), f, f, cv::INTER_AREA);
        small.push_back(reduced);
        if (int(chosen.size()) >= view->templateCount[g])
            break;
    }

    if (chosen.size() > 1) {
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (!IsTemplatePlaceholder(view->templateSlot(g, chosen[i]), view->imageWidth, view->imageHeight,
                                       gisColor != 0))
                continue;
            if (warn)
                qWarning("camera %d stage %d: template %d is the placeholder of a missing template; left out of "
                         "training beside %d real ones",
                         view->cameraNo, g, chosen[i], int(chosen.size()) - 1);
            chosen.erase(chosen.begin() + long(i));
            small.erase(small.begin() + long(i));
            break;
        }
    }

    // With three or more, the per-pixel median stands for the good scene; a
    // template far from it while the others lie close is a bad sample.
    if (chosen.size() >= 3) {
        const std::vector<double> d = DistancesFromMedian(small);
        std::vector<double> sorted = d;
        std::sort(sorted.begin(), sorted.end());
        const double typical = sorted[(sorted.size() - 1) / 2];
        const double limit = std::max(kGrossDifference, kGrossFactor * typical);
        std::vector<int> kept;
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (d[i] <= limit) {
                kept.push_back(chosen[i]);
            } else if (warn) {
                qWarning("camera %d stage %d: template %d differs from the others by %.1f grey levels on average "
                         "(typical %.1f); left out of training",
                         view->cameraNo, g, chosen[i], d[i], typical);
            }
        }
        chosen = kept;
    }
    return chosen;
}

cv::Mat CammerRecong::TemplateImage(int g, int slot)
{
    uchar* data = view->templateSlot(g, slot);
    if (!data || view->imageWidth <= 0 || view->imageHeight <= 0)
        return cv::Mat();
    if (!gisColor)
        return cv::Mat(view->imageHeight, view->imageWidth, CV_8UC1, data);
    if (view->convertBuffer.size() != size_t(view->pixelCount))
        return cv::Mat();
    if (gisGrayHue)
        RGB24ToGray(view->convertBuffer.data(), data, view->imageWidth, view->imageHeight);
    else
        RGB24ToHue(view->convertBuffer.data(), data, view->imageWidth, view->imageHeight);
    return cv::Mat(view->imageHeight, view->imageWidth, CV_8UC1, view->convertBuffer.data());
}

void CammerRecong::VarTrain(int g)
{
    if (!ValidStage(g) || !view || !store)
        return;
    const Training training(*this, g, kPartVar);
    view->useStage(g); // templates and ignore image of a stage trained
    for (int j = 0; j < 50; ++j) {
        if (grayMatch[g][j].IsValid())
            grayMatch[g][j].Clear();
        if (surf[g][j].IsValid())
            surf[g][j].Clear();
    }
    noNormLogged[g] = false;
    const int n = std::clamp(store->roiNum[g], 0, 50);
    std::fill(std::begin(leftOut[g]), std::end(leftOut[g]), false);
    for (int j = 0; j < n; ++j) {
        const int alg = store->roiFunc[g][j];
        if (!JudgesFrame(alg) || alg < kAlgDefect || alg > kAlgAlignment)
            continue;
        const QString why = EnclosesNothing(g, j);
        if (why.isEmpty())
            continue;
        leftOut[g][j] = true;
        qWarning().noquote() << QStringLiteral("camera %1 stage %2 region %3: %4 encloses nothing; left out of judging")
                                    .arg(view->cameraNo)
                                    .arg(g)
                                    .arg(j)
                                    .arg(why);
    }
    if (!FrameReady()) {
        validMask[g].release();
        qWarning("camera %d stage %d: no frame buffers, stage not trained", view->cameraNo, g);
        return;
    }

    const int w = view->imageWidth, h = view->imageHeight;
    try {
        // An ignore image without memory ignores nothing.
        const uchar* points = view->ignoreSlot(g);
        cv::Mat ignored = points ? cv::Mat(h, w, CV_8UC1, const_cast<uchar*>(points)).clone() : cv::Mat::zeros(h, w, CV_8UC1);
        // Ignore areas add to the operator's painted ignore points.
        for (int j = 0; j < n; ++j) {
            if (store->roiFunc[g][j] != kAlgIgnore)
                continue;
            RegionPart part;
            if (Region(*store, view->roiMask, g, j, part) == 0)
                cv::bitwise_or(ignored(part.rect), part.mask, ignored(part.rect));
        }
        cv::bitwise_not(ignored, validMask[g]);

        std::vector<int> models;
        std::vector<RegionPart> parts;
        light[g].Clear();
        balance[g].Clear();
        // Hue judging undoes a change of white balance first, measured over
        // every region judged on hue.
        const bool hue = gisColor && !gisGrayHue;
        cv::Mat judged = cv::Mat::zeros(h, w, CV_8UC1), onHue = cv::Mat::zeros(h, w, CV_8UC1);
        for (int j = 0; j < n; ++j) {
            const int alg = store->roiFunc[g][j];
            if (alg != kAlgDefect && alg != kAlgSimilarity)
                continue;
            RegionPart part;
            if (Region(*store, view->roiMask, g, j, part) != 0)
                continue;
            cv::Mat m;
            cv::bitwise_and(validMask[g](part.rect), part.mask, m);
            if (alg == kAlgSimilarity)
                surf[g][j].Create(part.rect.width, part.rect.height, m.clone(), gisColor && !gisGrayHue);
            else
                grayMatch[g][j].Create(part.rect.width, part.rect.height, m, 0);
            if (alg == kAlgDefect)
                cv::bitwise_or(judged(part.rect), m, judged(part.rect));
            cv::bitwise_or(onHue(part.rect), m, onHue(part.rect));
            models.push_back(j);
            parts.push_back(part);
        }

        // Each template is measured once for the brightness reference, and
        // handed to every model of the stage.
        int added = 0;
        for (int k : TrainingSlots(g, true)) {
            const cv::Mat templ = TemplateImage(g, k);
            if (templ.empty())
                continue;
            tempNorm[g] = cv::norm(templ, cv::NORM_L2);
            if (cv::countNonZero(judged) > 0)
                light[g].Add(templ);
            if (hue && !models.empty())
                balance[g].Add(ColourTemplate(g, k));
            for (size_t i = 0; i < models.size(); ++i) {
                const int j = models[i];
                const cv::Mat sample = templ(parts[i].rect);
                if (store->roiFunc[g][j] == kAlgSimilarity)
                    surf[g][j].AddTemp(sample.clone(), 1, 50, store->roiPara1[g][j]);
                else
                    grayMatch[g][j].AddTemp(sample);
            }
            ++added;
        }
        for (int j : models) {
            if (store->roiFunc[g][j] == kAlgSimilarity)
                surf[g][j].Train(0, 0, 0, 0);
            else
                grayMatch[g][j].Train(store->roiPara1[g][j], Field(&WizardPara::amplify), 100, 150);
        }
        light[g].Finish(judged);
        if (hue && !models.empty())
            balance[g].Finish(onHue);
        if (added == 0 && !models.empty())
            qWarning("camera %d stage %d: no template, defect and similarity regions not trained", view->cameraNo, g);
    } catch (const cv::Exception& e) {
        validMask[g].release();
        qWarning("camera %d stage %d: training failed: %s", view->cameraNo, g, e.what());
    }
}
