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

// Opens b with an elliptic k x k element, copies it into the blob image at
// rect, and measures it: sum of outer contour areas (integer part after each
// addition), contour count, and the first kMaxStoredBoxes boxes.
struct Blobs {
    int area = 0;
    int count = 0;
    std::vector<cv::Rect> boxes;
};
Blobs Measure(cv::Mat& b, int k, cv::Mat blob, const cv::Rect& rect, bool wantBoxes)
{
    k = std::max(k, 1);
    Blobs r;
    blob(rect).setTo(0);
    // Only around what is set: most regions of a good frame hold nothing,
    // and beyond a margin of zeros wider than the element the opening and
    // the contours find nothing either.
    const cv::Rect set = cv::boundingRect(b);
    if (set.empty())
        return r;
    const int margin = k + 1;
    const cv::Rect around =
        (set + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) & cv::Rect(cv::Point(), b.size());
    cv::Mat opened;
    cv::morphologyEx(b(around), opened, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
    opened.copyTo(blob(rect)(around));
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

} // namespace

void CammerRecong::Run(int g)
{
    if (!ValidStage(g) || !view || !store)
        return;
    CammerWidgetBase& v = *view;
    v.detectOK = true;
    const int n = std::clamp(store->roiNum[g], 0, 50);
    for (int j = 0; j < n; ++j)
        v.regionOK[g][j] = true;
    if (!FrameReady()) {
        v.detectOK = false;
        Record(QString("REG RUN ERROR = %1, %2, %3").arg(v.cameraNo).arg(g).arg(kErrNoImage));
        return;
    }
    if (!notAligned[g].isEmpty()) {
        // The regions are still measured, for the picture, but the stage
        // cannot be OK; the regions that steer the alignment carry the error.
        notAligned[g].clear();
        v.detectOK = false;
        for (int j = 0; j < n; ++j)
            if (store->roiFunc[g][j] == kAlgPosition || store->roiFunc[g][j] == kAlgAlignment)
                v.regionOK[g][j] = false;
        Record(QString("REG RUN ERROR = %1, %2, %3").arg(v.cameraNo).arg(g).arg(kErrNotAligned));
    }

    cv::Mat image;
    if (gisColor) {
        const uchar* pixels = v.inspectImage.data();
        if (gisGrayHue)
            RGB24ToGray(v.convertBuffer.data(), pixels, v.imageWidth, v.imageHeight);
        else
            RGB24ToHue(v.convertBuffer.data(), pixels, v.imageWidth, v.imageHeight);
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
    cv::Mat blob(v.imageHeight, v.imageWidth, CV_8UC1, v.blobImage.data());
    blob.setTo(0);
    // How the light differs from the templates', once for all defect regions.
    Light frameLight;
    bool lightKnown = false;
    if (light[g].IsValid()) {
        try {
            frameLight = light[g].Fit(image);
            lightKnown = true;
        } catch (const cv::Exception& e) {
            qWarning("camera %d stage %d: light not measured: %s", v.cameraNo, g, e.what());
        }
    }

    QVector<int> tempRegions;
    QVector<long> tempTimes;
    QVector<double> tempValues;
    const bool historyCamera = v.typeId == "HKHotCamera_IID" || v.typeId == "simulateCamera_IID";
    int judged = 0;

    for (int j = 0; j < n; ++j) {
        const int alg = store->roiFunc[g][j];
        auto& boxes = v.defectBoxes[g][j];
        if (!JudgesFrame(alg)) {
            v.regionValue[g][j] = 0;
            boxes[0][0] = 0;
            continue;
        }
        if (alg < kAlgDefect || alg > kAlgAlignment) {
            RegionError(g, j, kErrUnknownAlgorithm);
            ++judged;
            continue;
        }
        if (leftOut[g][j] && !EnclosesNothing(g, j).isEmpty()) {
            v.regionValue[g][j] = 0;
            boxes[0][0] = 0;
            continue;
        }
        ++judged;
        if (v.roiMask[g][j].empty()) {
            RegionError(g, j, kErrEmptyMask);
            continue;
        }
        if (validMask[g].empty() || validMask[g].size() != image.size()) {
            RegionError(g, j, kErrNotTrained);
            continue;
        }
        RegionPart part;
        if (const int code = Region(*store, v.roiMask, g, j, part)) {
            RegionError(g, j, code);
            continue;
        }

        const int p1 = store->roiPara1[g][j], p2 = store->roiPara2[g][j], p3 = store->roiPara3[g][j];
        const int limit = Field(&WizardPara::isRegionKernel) != 0 ? p2 : Field(&WizardPara::defectArea);
        int value = 0, premin = 0, premax = 0;
        bool ng = false;
        if (alg == kAlgTemperature) {
            int reading = 0;
            if (!v.HotCameraReadTemperature(g, j, &reading)) {
                RegionError(g, j, kErrNoReading);
                continue;
            }
            const int byte = (p3 >> 8) & 0xFF;
            const int compensation = byte <= 100 ? byte : byte - 256;
            value = reading + 100 * compensation;
            if (historyCamera) {
                // The panel clock, as the history's midnight archive and the live span read it.
                const qint64 t = PanelClock::now().toMSecsSinceEpoch();
                const double degrees = value / 100.0;
                tempRegions.append(j);
                tempTimes.append(long(t));
                tempValues.append(degrees);
                EngineEffects::run([camera = v.cameraNo, key = funcNumberToQString(g, j), point = QPointF(double(t), degrees)] {
                    if (engineSinks().temperaturePoint)
                        engineSinks().temperaturePoint(camera, key, point);
                });
            }
            const int whole = value / 100;
            premin = p1;
            premax = p2 & 0xFF;
            ng = whole < premin || whole > premax;
        } else {
            try {
                const cv::Mat src = image(part.rect);
                // The defect model lays out its own answer, every pixel of it.
                cv::Mat b = alg == kAlgDefect ? cv::Mat() : cv::Mat::zeros(part.rect.size(), CV_8UC1);
                int k = 1;
                int score = 0;
                if (alg == kAlgDefect) {
                    const bool matched = grayMatch[g][j].IsValid()
                        && (lightKnown ? grayMatch[g][j].Match(src, b, frameLight.In(part.rect, image.size()))
                                       : grayMatch[g][j].Match(src, b));
                    if (!matched) {
                        RegionError(g, j, kErrNoModel);
                        continue;
                    }
                    k = Field(&WizardPara::isRegionKernel) != 0 ? p3 : Field(&WizardPara::defectKernel);
                } else if (alg == kAlgSimilarity) {
                    cv::Mat copy = src.clone();
                    if (!surf[g][j].IsValid() || copy.size() != cv::Size(part.rect.width, part.rect.height)) {
                        RegionError(g, j, kErrNoModel);
                        continue;
                    }
                    score = int(surf[g][j].Match(copy, b));
                } else {
                    cv::Mat m;
                    cv::bitwise_and(validMask[g](part.rect), part.mask, m);
                    Threshold(alg, p1, p3, src, m, b, k);
                }
                const Blobs blobs = Measure(b, k, blob, part.rect, true);
                for (size_t i = 0; i < blobs.boxes.size(); ++i) {
                    const cv::Rect& r = blobs.boxes[i];
                    boxes[i + 1][0] = r.x;
                    boxes[i + 1][1] = r.y;
                    boxes[i + 1][2] = r.x + r.width;
                    boxes[i + 1][3] = r.y + r.height;
                }
                boxes[0][0] = int(blobs.boxes.size());
                value = blobs.area;
                switch (alg) {
                case kAlgSpot:
                    premin = p1;
                    premax = p2;
                    ng = value < p1 || value > p2;
                    break;
                case kAlgBlackArea:
                case kAlgWhiteArea:
                    premax = p2;
                    ng = value > p2;
                    break;
                case kAlgSimilarity:
                    value = score;
                    premin = p1;
                    premax = -1;
                    ng = score < p1;
                    break;
                case kAlgWhiteNumber:
                    // Judged on the real count; only the stored boxes stop at 99.
                    value = blobs.count;
                    premax = p2;
                    ng = value > p2;
                    break;
                default: // defect
                    premax = limit;
                    ng = Field(&WizardPara::isDefectInvert) != 0 ? value < limit : value > limit;
                }
            } catch (const cv::Exception& e) {
                qWarning("camera %d stage %d region %d: %s", v.cameraNo, g, j, e.what());
                RegionError(g, j, kErrProcessing);
                continue;
            }
        }

        v.regionValue[g][j] = value;
        if (ng) {
            v.regionOK[g][j] = false;
            v.detectOK = false;
        }
        const param_roi result{v.cameraNo, g, j, alg, value, premin, premax, ng ? 0 : (v.detectOK ? 1 : 0)};
        EngineEffects::run([result] {
            if (engineSinks().linkState() > 0 && engineSinks().queueRegionResult)
                engineSinks().queueRegionResult(result);
        });
    }

    // With nothing judged the frame has not been looked at: never an OK.
    if (judged == 0)
        v.detectOK = false;

    if (!tempRegions.isEmpty())
        EngineEffects::run([camera = v.cameraNo, g, tempRegions, tempTimes, tempValues] {
            if (engineSinks().temperatureRow)
                engineSinks().temperatureRow(camera, g, tempRegions, tempTimes, tempValues);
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

    cv::Mat blob(v.imageHeight, v.imageWidth, CV_8UC1, v.blobImage.data());
    blob.setTo(0);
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
