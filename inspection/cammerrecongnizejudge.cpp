// CammerRecong: judging, every region of a stage on the inspection image (thermal
// regions on their camera's reading), and the editor's preview of one region.
#include "cammerrecongnize.h"
#include "cammerrecongnizeparts.h"

#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "conversions.h"
#include "engineeffects.h"
#include "enginesinks.h"
#include "panelclock.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

using namespace CammerRecongParts;

namespace {

// Opens b with an elliptic k x k element, copies it into the blob picture at
// rect, and measures it: sum of outer contour areas (integer part after each
// addition), contour count, and the first kMaxStoredBoxes boxes.
struct Blobs {
    int area = 0;
    int count = 0;
    std::vector<cv::Rect> boxes;
};
template <typename Picture>
Blobs Measure(cv::Mat& b, int k, Picture& blob, const cv::Rect& rect, bool wantBoxes)
{
    k = std::max(k, 1);
    Blobs r;
    // The region's rectangle of the picture is cleared; the picture is 0
    // but where regions wrote before (most regions lie apart).
    for (const cv::Rect& w : blob.written)
        if (const cv::Rect both = w & rect; !both.empty())
            blob.image(both) = cv::Scalar::all(0);
    // Only around what is set: most regions of a good frame hold nothing,
    // and beyond a margin of zeros wider than the element the opening and
    // the contours find nothing either.
    if (cv::countNonZero(b) == 0)
        return r;
    const cv::Rect set = cv::boundingRect(b);
    const int margin = k + 1;
    const cv::Rect around =
        (set + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) & cv::Rect(cv::Point(), b.size());
    cv::Mat opened;
    cv::morphologyEx(b(around), opened, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
    opened.copyTo(blob.image(rect)(around));
    blob.written.push_back(around + rect.tl());
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(opened, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, around.tl());
    r.count = int(contours.size());
    double value = 0;
    for (const auto& c : contours) {
        value = double(int(value + cv::contourArea(c)));
        if (wantBoxes && int(r.boxes.size()) < kMaxStoredBoxes)
            r.boxes.push_back(cv::boundingRect(c) + rect.tl());
    }
    r.area = int(value);
    return r;
}

// Spot (byte 0 and 1 of para3, in increasing order), black area (0..para1),
// and white area, white number or any other id (para1..255).
void Band(int alg, int para1, int para3, int& lo, int& hi)
{
    if (alg == kAlgSpot) {
        lo = std::min(para3 & 0xFF, (para3 >> 8) & 0xFF);
        hi = std::max(para3 & 0xFF, (para3 >> 8) & 0xFF);
    } else if (alg == kAlgBlackArea) {
        lo = 0;
        hi = para1 & 0xFF;
    } else {
        lo = para1 & 0xFF;
        hi = 255;
    }
}

// b = the grey band of part, within mask m; white number closes it first.
void Threshold(int alg, int para1, int para3, const cv::Mat& part, const cv::Mat& m, cv::Mat& b, int& k)
{
    int lo, hi;
    Band(alg, para1, para3, lo, hi);
    ThresholdFUNC(part, b, lo, hi);
    cv::bitwise_and(b, m, b);
    k = Field(&WizardPara::openKernel);
    if (alg == kAlgWhiteNumber) {
        k = std::max(para3, 1);
        cv::morphologyEx(b, b, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
    }
}

// The first boxes of the blobs after their count, each as left, top, right,
// bottom.
void StoreBoxes(const Blobs& blobs, int (&boxes)[kDefectBoxSlots][4])
{
    for (size_t i = 0; i < blobs.boxes.size(); ++i) {
        const cv::Rect& r = blobs.boxes[i];
        boxes[i + 1][0] = r.x;
        boxes[i + 1][1] = r.y;
        boxes[i + 1][2] = r.x + r.width;
        boxes[i + 1][3] = r.y + r.height;
    }
    boxes[0][0] = int(blobs.boxes.size());
}

} // namespace

void CammerRecong::Run(int g)
{
    if (!ValidStage(g) || !view || !store)
        return;
    CammerWidgetBase& v = *view;
    const int n = std::clamp(store->roiNum[g], 0, 50);
    ClearVerdicts(g, n);
    if (!FrameReady()) {
        v.detectOK = false;
        Record(QString("REG RUN ERROR = %1, %2, %3").arg(v.cameraNo).arg(g).arg(kErrNoImage));
        return;
    }
    RefuseNotAligned(g, n);

    cv::Mat image = JudgedImage(g);
    BlobPicture blob{cv::Mat(v.imageHeight, v.imageWidth, CV_8UC1, v.blobImage.data()), {}};
    // By memset (setTo(0) copies the scalar a block at a time).
    blob.image = cv::Scalar::all(0);
    Light frameLight;
    const bool lightKnown = MeasureLight(g, image, frameLight);

    TemperatureRow temperatures;
    temperatures.history = v.typeId == "HKHotCamera_IID" || v.typeId == "simulateCamera_IID";
    int judged = 0;
    for (int j = 0; j < n; ++j)
        if (JudgeRegion(g, j, image, blob, lightKnown ? &frameLight : nullptr, temperatures))
            ++judged;

    // With nothing judged the frame has not been looked at: never an OK.
    if (judged == 0)
        v.detectOK = false;

    if (!temperatures.regions.isEmpty())
        EngineEffects::run([camera = v.cameraNo, g, tempRegions = temperatures.regions,
                            tempTimes = temperatures.times, tempValues = temperatures.values] {
            if (engineSinks().temperatureRow)
                engineSinks().temperatureRow(camera, g, tempRegions, tempTimes, tempValues);
        });
}

// Every region of the stage OK until judged otherwise.
void CammerRecong::ClearVerdicts(int g, int n)
{
    CammerWidgetBase& v = *view;
    v.detectOK = true;
    for (int j = 0; j < n; ++j)
        v.regionOK[g][j] = true;
}

void CammerRecong::RefuseNotAligned(int g, int n)
{
    if (notAligned[g].isEmpty())
        return;
    // The regions are still measured, for the picture, but the stage
    // cannot be OK; the regions that steer the alignment carry the error.
    CammerWidgetBase& v = *view;
    notAligned[g].clear();
    v.detectOK = false;
    for (int j = 0; j < n; ++j)
        if (store->roiFunc[g][j] == kAlgPosition || store->roiFunc[g][j] == kAlgAlignment)
            v.regionOK[g][j] = false;
    Record(QString("REG RUN ERROR = %1, %2, %3").arg(v.cameraNo).arg(g).arg(kErrNotAligned));
}

// The grey picture the regions are judged on: a colour frame as grey or
// hue, brought to the templates' brightness when that is asked for.
cv::Mat CammerRecong::JudgedImage(int g)
{
    CammerWidgetBase& v = *view;
    cv::Mat image;
    if (gisColor) {
        const uchar* pixels = v.inspectImage.data();
        if (gisGrayHue)
            RGB24ToGray(v.convertBuffer.data(), pixels, v.imageWidth, v.imageHeight);
        else
            JudgedHue(g);
        image = cv::Mat(v.imageHeight, v.imageWidth, CV_8UC1, v.convertBuffer.data());
    } else {
        image = Frame(v.inspectImage);
    }
    if (Field(&WizardPara::isMatchBright) != 0) {
        if (tempNorm[g] > 0) {
            cv::Mat matched;
            cv::normalize(image, matched, tempNorm[g], 0, cv::NORM_L2);
            image = matched;
        } else if (!noNormLogged[g]) {
            noNormLogged[g] = true;
            qWarning("camera %d stage %d: no brightness reference from templates, frame judged as it is",
                     v.cameraNo, g);
        }
    }
    return image;
}

// How the light differs from the templates', once for all defect regions;
// false when the stage has no light model or it could not be measured.
// Light with a shape the smooth light cannot follow (bands, a soft shadow)
// is taken out of a grey image, which the regions are then judged on, and
// the light measured again on it.
bool CammerRecong::MeasureLight(int g, cv::Mat& image, Light& frameLight) const
{
    if (!light[g].IsValid())
        return false;
    try {
        cv::Mat reduced;
        frameLight = light[g].Fit(image, &reduced);
        if (!gisColor || gisGrayHue)
            TakeOutShapedLight(light[g], image, reduced, frameLight);
        return true;
    } catch (const cv::Exception& e) {
        qWarning("camera %d stage %d: light not measured: %s", view->cameraNo, g, e.what());
    }
    return false;
}

// Judges region j into the view's arrays; true when it counts as judged (an
// error counts: the region was to be looked at).
bool CammerRecong::JudgeRegion(int g, int j, const cv::Mat& image, BlobPicture& blob, const Light* frameLight,
                               TemperatureRow& temperatures)
{
    CammerWidgetBase& v = *view;
    const int alg = store->roiFunc[g][j];
    const auto notJudged = [&] {
        v.regionValue[g][j] = 0;
        v.defectBoxes[g][j][0][0] = 0;
        return false;
    };
    if (!JudgesFrame(alg))
        return notJudged();
    if (alg < kAlgDefect || alg > kAlgAlignment) {
        RegionError(g, j, kErrUnknownAlgorithm);
        return true;
    }
    if (leftOut[g][j] && !EnclosesNothing(g, j).isEmpty())
        return notJudged();
    if (v.roiMask[g][j].empty()) {
        RegionError(g, j, kErrEmptyMask);
        return true;
    }
    if (validMask[g].empty() || validMask[g].size() != image.size()) {
        RegionError(g, j, kErrNotTrained);
        return true;
    }
    RegionPart part;
    if (const int code = Region(*store, v.roiMask, g, j, part)) {
        RegionError(g, j, code);
        return true;
    }
    RegionFinding found;
    const bool measured = alg == kAlgTemperature ? ReadTemperature(g, j, temperatures, found)
                                                 : MeasureRegion(g, j, image, part, blob, frameLight, found);
    if (measured)
        Conclude(g, j, alg, found);
    return true;
}

// A thermal region: the camera's reading, compensated, within its limits;
// the camera's history gets the point.
bool CammerRecong::ReadTemperature(int g, int j, TemperatureRow& temperatures, RegionFinding& found)
{
    CammerWidgetBase& v = *view;
    const int p1 = store->roiPara1[g][j], p2 = store->roiPara2[g][j], p3 = store->roiPara3[g][j];
    int reading = 0;
    if (!v.HotCameraReadTemperature(g, j, &reading)) {
        RegionError(g, j, kErrNoReading);
        return false;
    }
    const int byte = (p3 >> 8) & 0xFF;
    const int compensation = byte <= 100 ? byte : byte - 256;
    found.value = reading + 100 * compensation;
    if (temperatures.history) {
        // The panel clock, as the history's midnight archive and the live span read it.
        const qint64 t = PanelClock::now().toMSecsSinceEpoch();
        const double degrees = found.value / 100.0;
        temperatures.regions.append(j);
        temperatures.times.append(long(t));
        temperatures.values.append(degrees);
        EngineEffects::run([camera = v.cameraNo, key = funcNumberToQString(g, j), point = QPointF(double(t), degrees)] {
            if (engineSinks().temperaturePoint)
                engineSinks().temperaturePoint(camera, key, point);
        });
    }
    const int whole = found.value / 100;
    found.premin = p1;
    found.premax = p2 & 0xFF;
    found.ng = whole < found.premin || whole > found.premax;
    return true;
}

// A region judged on the picture: its marked pixels (departures from the
// model, or the grey band) opened into blobs, measured and held to the
// region's limits. An OpenCV failure is the region's error.
bool CammerRecong::MeasureRegion(int g, int j, const cv::Mat& image, const RegionPart& part, BlobPicture& blob,
                                 const Light* frameLight, RegionFinding& found)
{
    CammerWidgetBase& v = *view;
    const int alg = store->roiFunc[g][j];
    try {
        const cv::Mat src = image(part.rect);
        // The defect model lays out its own answer, every pixel of it.
        cv::Mat b = alg == kAlgDefect ? cv::Mat() : cv::Mat::zeros(part.rect.size(), CV_8UC1);
        int k = 1;
        int score = 0;
        if (!MarkRegion(g, j, image, src, part, frameLight, b, k, score))
            return false;
        const Blobs blobs = Measure(b, k, blob, part.rect, true);
        StoreBoxes(blobs, v.defectBoxes[g][j]);
        Limit(alg, blobs.area, blobs.count, score, store->roiPara1[g][j], store->roiPara2[g][j], found);
    } catch (const cv::Exception& e) {
        qWarning("camera %d stage %d region %d: %s", v.cameraNo, g, j, e.what());
        RegionError(g, j, kErrProcessing);
        return false;
    }
    return true;
}

// The region's value from its blobs (or score) and whether it leaves its
// limits, which are kept for the monitoring link.
void CammerRecong::Limit(int alg, int area, int count, int score, int p1, int p2, RegionFinding& found)
{
    found.value = area;
    switch (alg) {
    case kAlgSpot:
        found.premin = p1;
        found.premax = p2;
        found.ng = found.value < p1 || found.value > p2;
        break;
    case kAlgBlackArea:
    case kAlgWhiteArea:
        found.premax = p2;
        found.ng = found.value > p2;
        break;
    case kAlgSimilarity:
        found.value = score;
        found.premin = p1;
        found.premax = -1;
        found.ng = score < p1;
        break;
    case kAlgWhiteNumber:
        // Judged on the real count; only the stored boxes stop at 99.
        found.value = count;
        found.premax = p2;
        found.ng = found.value > p2;
        break;
    default: { // defect
        const int limit = Field(&WizardPara::isRegionKernel) != 0 ? p2 : Field(&WizardPara::defectArea);
        found.premax = limit;
        found.ng = Field(&WizardPara::isDefectInvert) != 0 ? found.value < limit : found.value > limit;
    }
    }
}

// b = the region's marked pixels and k the opening's size; a similarity
// region's score too. False (the region's error recorded) without a model.
bool CammerRecong::MarkRegion(int g, int j, const cv::Mat& image, const cv::Mat& src, const RegionPart& part,
                              const Light* frameLight, cv::Mat& b, int& k, int& score)
{
    const int alg = store->roiFunc[g][j];
    const int p1 = store->roiPara1[g][j], p3 = store->roiPara3[g][j];
    if (alg == kAlgDefect) {
        const bool matched = grayMatch[g][j].IsValid()
            && (frameLight ? grayMatch[g][j].Match(src, b, frameLight->In(part.rect, image.size()))
                           : grayMatch[g][j].Match(src, b));
        if (!matched) {
            RegionError(g, j, kErrNoModel);
            return false;
        }
        k = Field(&WizardPara::isRegionKernel) != 0 ? p3 : Field(&WizardPara::defectKernel);
    } else if (alg == kAlgSimilarity) {
        cv::Mat copy = src.clone();
        if (!surf[g][j].IsValid() || copy.size() != cv::Size(part.rect.width, part.rect.height)) {
            RegionError(g, j, kErrNoModel);
            return false;
        }
        score = int(surf[g][j].Match(copy, b));
    } else {
        cv::Mat m;
        cv::bitwise_and(validMask[g](part.rect), part.mask, m);
        Threshold(alg, p1, p3, src, m, b, k);
    }
    return true;
}

// The region's value into the view, its verdict into the stage's, and the
// result to the monitoring link.
void CammerRecong::Conclude(int g, int j, int alg, const RegionFinding& found)
{
    CammerWidgetBase& v = *view;
    v.regionValue[g][j] = found.value;
    if (found.ng) {
        v.regionOK[g][j] = false;
        v.detectOK = false;
    }
    const param_roi result{v.cameraNo, g, j, alg, found.value, found.premin, found.premax,
                           found.ng ? 0 : (v.detectOK ? 1 : 0)};
    EngineEffects::run([result] {
        if (engineSinks().linkState() > 0 && engineSinks().queueRegionResult)
            engineSinks().queueRegionResult(result);
    });
}

bool CammerRecong::JudgesFrame(int algorithm)
{
    return algorithm != kAlgIgnore && algorithm != kAlgPosition && algorithm != kAlgAlignment && algorithm != kAlgNone;
}

bool CammerRecong::HasJudgingRegion(const CammerSingleton& regions, int stage)
{
    if (stage < 0 || stage >= 8)
        return false;
    const int n = std::clamp(regions.roiNum[stage], 0, 50);
    for (int j = 0; j < n; ++j)
        if (JudgesFrame(regions.roiFunc[stage][j]))
            return true;
    return false;
}

bool CammerRecong::JudgesStage(int g) const
{
    if (!ValidStage(g) || !store || !view)
        return false;
    const int n = std::clamp(store->roiNum[g], 0, 50);
    for (int j = 0; j < n; ++j)
        if (JudgesFrame(store->roiFunc[g][j]) && (!leftOut[g][j] || EnclosesNothing(g, j).isEmpty()))
            return true;
    return false;
}

void CammerRecong::RunTest(int g, int j)
{
    if (!ValidStage(g) || j < 0 || j >= 50 || !view || !view->editStore || !FrameReady())
        return;
    view->useStage(g); // the shown template of the stage
    CammerWidgetBase& v = *view;
    const CammerSingleton& edit = *v.editStore;
    cv::Mat image;
    if (gisColor)
        image = cv::Mat(v.imageHeight, v.imageWidth, CV_8UC1, v.convertBuffer.data());
    else if (uchar* data = v.templateSlot(g, v.templateShown))
        image = cv::Mat(v.imageHeight, v.imageWidth, CV_8UC1, data);
    else if (g < v.allocatedStages() && v.templateShown >= 0 && v.templateShown < v.templateSlotCount())
        image = cv::Mat(v.imageHeight, v.imageWidth, CV_8UC1, cv::Scalar(0)); // a slot without a template is black

    BlobPicture blob{cv::Mat(v.imageHeight, v.imageWidth, CV_8UC1, v.blobImage.data()), {}};
    blob.image.setTo(0);
    v.regionValue[g][j] = 0;
    v.defectBoxes[g][j][0][0] = 0;
    if (j >= std::clamp(edit.roiNum[g], 0, 50))
        return;
    const int alg = edit.roiFunc[g][j];
    if (alg == kAlgDefect || alg == kAlgIgnore || alg == kAlgPosition || alg == kAlgSimilarity
        || alg == kAlgAlignment) {
        v.update();
        return;
    }
    // The same guards as judging: no preview of what judging would refuse.
    RegionPart part;
    if (image.empty() || Region(edit, v.editRoiMask, g, j, part) != 0 || validMask[g].empty()
        || validMask[g].size() != image.size() || alg < kAlgDefect || alg > kAlgAlignment)
        return;

    try {
        cv::Mat b = cv::Mat::zeros(part.rect.size(), CV_8UC1);
        int k = Field(&WizardPara::openKernel);
        if (alg != kAlgNone && alg != kAlgTemperature) {
            cv::Mat m;
            cv::bitwise_and(validMask[g](part.rect), part.mask, m);
            Threshold(alg, edit.roiPara1[g][j], edit.roiPara3[g][j], image(part.rect), m, b, k);
        }
        const Blobs blobs = Measure(b, k, blob, part.rect, false);
        if (alg == kAlgWhiteNumber)
            v.regionValue[g][j] = blobs.count;
        else if (alg != kAlgTemperature)
            v.regionValue[g][j] = blobs.area;
    } catch (const cv::Exception& e) {
        qWarning("camera %d stage %d region %d: preview failed: %s", v.cameraNo, g, j, e.what());
        return;
    }
    v.showBlobs = true;
    v.update();
}
