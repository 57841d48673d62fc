#include "cammerrecongnize.h"

#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "conversions.h"
#include "engineeffects.h"
#include "enginesinks.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "panelclock.h"
#include "templateplaceholder.h"
#include "wizardpara.h"

#include <QDateTime>
#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMinAlignFeatures = 300;
constexpr float kMatchConf = 0.4f;
constexpr int kDefaultMinScore = 5;
// Templates are compared on copies about this wide.
constexpr int kCompareWidth = 160;
// A template is a gross outlier when its mean grey difference from the
// per-pixel median of the stage's templates exceeds both this many grey
// levels and kGrossFactor times the typical difference.
constexpr double kGrossDifference = 10.0;
constexpr double kGrossFactor = 4.0;

int Field(int n) { return gpWPara ? gpWPara->field(n) : 0; }
bool ValidStage(int g) { return g >= 0 && g < 8; }

void Record(const QString& text)
{
    EngineEffects::run([text] {
        qWarning().noquote() << text;
        if (gpWin)
            gpWin->InsertRecord(text);
    });
}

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

// How far the patches may move the positioning pattern's corners from the
// pose found in whole pixels and coarse angle steps: further is another place.
constexpr double kMostRefinement = 3.0;
constexpr double kLeastRefinement = 0.1;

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

// The default window of a stage without a region of its own: from a quarter
// of the way in to the right and bottom edges.
cv::Rect DefaultWindow(int w, int h) { return cv::Rect(w / 4, h / 4, 3 * w / 4, 3 * h / 4) & cv::Rect(0, 0, w, h); }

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
    cv::Mat opened;
    cv::morphologyEx(b, opened, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
    opened.copyTo(blob(rect));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(opened, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    Blobs r;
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
    k = Field(165);
    if (alg == kAlgWhiteNumber) {
        k = std::max(para3, 1);
        cv::morphologyEx(b, b, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
    }
}

} // namespace

CammerRecong::CammerRecong(CammerSingleton* s, CammerWidgetBase* v) : store(s), view(v)
{
    std::fill(std::begin(tempNorm), std::end(tempNorm), 0.0);
    std::fill(std::begin(modelX), std::end(modelX), 0);
    std::fill(std::begin(modelY), std::end(modelY), 0);
    std::memset(searchRect, 0, sizeof searchRect);
    std::fill(std::begin(noNormLogged), std::end(noNormLogged), false);
    std::memset(leftOut, 0, sizeof leftOut);
    if (!store || !view)
        return;
    for (int g = 0; g < 8; ++g) {
        if (Field(102 + g) != 0) {
            CreateHomoShape(g);
            CreateShape(g);
            VarTrain(g);
        }
    }
}

CammerRecong::~CammerRecong() = default;

bool CammerRecong::FrameReady() const
{
    if (!view || view->imageWidth <= 0 || view->imageHeight <= 0)
        return false;
    const int channels = gisColor ? 4 : 1;
    const size_t bytes = size_t(view->pixelCount) * size_t(channels);
    return view->pixelCount == view->imageWidth * view->imageHeight && size_t(view->frameBytes) == bytes
        && view->rawFrame.size() == bytes && view->alignedImage.size() == bytes && view->inspectImage.size() == bytes
        && view->blobImage.size() == size_t(view->pixelCount)
        && (!gisColor || view->convertBuffer.size() == size_t(view->pixelCount));
}

cv::Mat CammerRecong::Frame(std::vector<unsigned char>& buffer) const
{
    return cv::Mat(view->imageHeight, view->imageWidth, gisColor ? CV_8UC4 : CV_8UC1, buffer.data());
}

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
    const int* pixels = reinterpret_cast<const int*>(data);
    if (gisGrayHue)
        RGBA2Gray(view->convertBuffer.data(), pixels, view->imageWidth, view->imageHeight);
    else
        RGBA2Hue(view->convertBuffer.data(), pixels, view->imageWidth, view->imageHeight);
    return cv::Mat(view->imageHeight, view->imageWidth, CV_8UC1, view->convertBuffer.data());
}

int CammerRecong::Region(const CammerSingleton& regions, const cv::Mat (&masks)[8][50], int g, int j,
                         RegionPart& out) const
{
    const cv::Mat& mask = masks[g][j];
    if (mask.empty())
        return kErrEmptyMask;
    const QRect r = regions.RegionImageRect(g, j);
    const cv::Rect full(r.x(), r.y(), r.width(), r.height());
    const cv::Rect clipped = full & cv::Rect(0, 0, view->imageWidth, view->imageHeight);
    if (full.width <= 0 || full.height <= 0 || clipped.empty())
        return kErrEmptyRect;
    if (mask.type() != CV_8UC1 || mask.size() != full.size())
        return kErrMaskSize;
    out.rect = clipped;
    out.mask = mask(cv::Rect(clipped.tl() - full.tl(), clipped.size()));
    // A mask without a pixel in the picture judges nothing: it would be OK
    // whatever the mould shows.
    if (cv::countNonZero(out.mask) == 0)
        return kErrEmptyMask;
    return 0;
}

QString CammerRecong::EnclosesNothing(int g, int j) const
{
    const int shape = store->roiShape[g][j];
    if (shape == kShapePolygon && store->roiPolygon[g][j].count() < 3)
        return QStringLiteral("a polygon of %1 points").arg(store->roiPolygon[g][j].count());
    if (view->roiMask[g][j].empty())
        return QString(); // no mask at all: a region error
    RegionPart part;
    if (Region(*store, view->roiMask, g, j, part) != kErrEmptyMask)
        return QString();
    if (shape == kShapeCircle && store->roiCircle[g][j].imageInnerRadius >= store->roiCircle[g][j].imageRadius)
        return QStringLiteral("a ring without width");
    return QStringLiteral("a mask without a pixel in the picture");
}

void CammerRecong::RegionError(int g, int j, int code)
{
    view->detectOK = false;
    view->regionOK[g][j] = false;
    Record(QString("REG RUN ERROR = %1, %2, %3").arg(view->cameraNo).arg(g).arg(code));
}

void CammerRecong::CreateHomoShape(int g)
{
    if (!ValidStage(g) || !view || !store || Field(160) == 0 || gisColor)
        return;
    const int slot = FirstTemplateSlot(g);
    if (slot < 0 || !FrameReady()) {
        homo[g] = ImgHomoTrans();
        qWarning("camera %d stage %d: no template, no alignment template built", view->cameraNo, g);
        return;
    }
    const cv::Mat templ = TemplateImage(g, slot);
    cv::Mat mask = cv::Mat::zeros(templ.size(), CV_8UC1);
    bool anyRegion = false;
    const int n = std::clamp(store->roiNum[g], 0, 50);
    for (int j = 0; j < n; ++j) {
        if (store->roiFunc[g][j] != kAlgAlignment)
            continue;
        RegionPart part;
        const int code = Region(*store, view->roiMask, g, j, part);
        if (code != 0) {
            qWarning("camera %d stage %d: alignment region %d left out (code %d)", view->cameraNo, g, j, code);
            continue;
        }
        // Where rectangles overlap, the later region's mask decides.
        part.mask.copyTo(mask(part.rect));
        anyRegion = true;
    }
    if (!anyRegion)
        mask(DefaultWindow(templ.cols, templ.rows)).setTo(255);
    try {
        if (!homo[g].setTemplate(templ, mask, kMinAlignFeatures))
            qWarning("camera %d stage %d: alignment template from slot %d has %d keypoints (%d wanted)",
                     view->cameraNo, g, slot, homo[g].templateKeypoints(), kMinAlignFeatures);
    } catch (const cv::Exception& e) {
        homo[g] = ImgHomoTrans();
        qWarning("camera %d stage %d: alignment template failed: %s", view->cameraNo, g, e.what());
    }
}

void CammerRecong::FrameNotAligned(int g, const QString& why)
{
    notAligned[g] = why;
    qWarning().noquote() << QStringLiteral("Camera %1, stage %2: %3; the stage is NG")
                                .arg(view->cameraNo + 1)
                                .arg(g + 1)
                                .arg(why);
}

QString CammerRecong::NotAligned(int g) const
{
    return ValidStage(g) ? notAligned[g] : QString();
}

bool CammerRecong::HomoTransShape(int g)
{
    if (!ValidStage(g) || !FrameReady())
        return true;
    notAligned[g].clear();
    if (Field(160) != 0 && !gisColor && homo[g].templateKeypoints() > 0) {
        cv::Mat raw = Frame(view->rawFrame);
        cv::Mat aligned = Frame(view->alignedImage);
        try {
            if (homo[g].transImageHomo(raw, aligned, kMatchConf))
                return true;
            FrameNotAligned(g, "alignment refused (" + homo[g].lastReason() + ")");
        } catch (const cv::Exception& e) {
            FrameNotAligned(g, QStringLiteral("alignment failed (%1)").arg(e.what()));
        }
    }
    std::memcpy(view->alignedImage.data(), view->rawFrame.data(), size_t(view->frameBytes));
    return true;
}

void CammerRecong::CreateShape(int g)
{
    if (!ValidStage(g) || !view || !store || Field(112) == -1 || gisColor || !FrameReady())
        return;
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
    const int range = Field(179);
    const int angle = range >= 1 && range <= 180 ? range : Field(112);
    bool built = false;
    if (slot >= 0) {
        try {
            built = findShape[g].CreateShape(TemplateImage(g, slot)(rect), 0.0, 0, angle, modelX[g], modelY[g], false,
                                             255, mask, minScore, 0);
        } catch (const cv::Exception& e) {
            qWarning("camera %d stage %d: positioning model failed: %s", view->cameraNo, g, e.what());
        }
    }
    positionFine[g] = PatchRefiner();
    if (built) {
        cv::Mat area = cv::Mat::zeros(h, w, CV_8UC1);
        mask.copyTo(area(rect));
        positionFine[g].Choose(TemplateImage(g, slot), area);
    }
    if (!built) {
        findShape[g].Clear();
        qWarning("camera %d stage %d: no positioning model (%s)", view->cameraNo, g,
                 slot < 0 ? "no template" : "pattern without texture");
    }

    const int m = Field(154);
    const cv::Rect search = cv::Rect(rect.x - m, rect.y - m, rect.width + 2 * m, rect.height + 2 * m)
        & cv::Rect(0, 0, w, h);
    const cv::Rect kept = search.empty() ? cv::Rect() : search;
    searchRect[g][0] = kept.x;
    searchRect[g][1] = kept.y;
    searchRect[g][2] = kept.width;
    searchRect[g][3] = kept.height;
}

void CammerRecong::ShapeMatch()
{
    if (!view || !FrameReady())
        return;
    const int g = gpWin ? gpWin->curStage : 0;
    const auto copy = [this] {
        std::memcpy(view->inspectImage.data(), view->alignedImage.data(), size_t(view->frameBytes));
    };
    if (!ValidStage(g) || Field(112) == -1 || gisColor || !findShape[g].IsValid()) {
        copy();
        return;
    }
    const cv::Rect sr(searchRect[g][0], searchRect[g][1], searchRect[g][2], searchRect[g][3]);
    cv::Mat aligned = Frame(view->alignedImage);
    cv::Mat inspect = Frame(view->inspectImage);
    const cv::Rect search = sr & cv::Rect(0, 0, aligned.cols, aligned.rows);
    try {
        cv::Mat part = search.empty() ? cv::Mat() : aligned(search).clone();
        int x = 0, y = 0;
        double score = 0, angle = 0;
        if (!findShape[g].Find(part, 0, &x, &y, &score, &angle)) {
            FrameNotAligned(g, QStringLiteral("positioning pattern not found (score %1 of %2)")
                                   .arg(score, 0, 'f', 0)
                                   .arg(findShape[g].MinScore()));
            copy();
            return;
        }
        const int dx = x - search.x, dy = y - search.y;
        // The pattern is looked for within the margin around its place: a
        // "match" farther off is something else.
        const int margin = Field(154);
        if (std::abs(dx) > margin || std::abs(dy) > margin) {
            FrameNotAligned(g, QStringLiteral("positioning pattern not found within %1 px (match %2 px, %3 px off)")
                                   .arg(margin)
                                   .arg(dx)
                                   .arg(dy));
            copy();
            return;
        }
        // A frame already in place (after the feature alignment, say) is not
        // moved onto a worse match.
        if ((dx != 0 || dy != 0 || angle != 0.0) && findShape[g].ScoreAt(part, search.x, search.y, 0.0) >= score) {
            copy();
            return;
        }
        const int range = Field(179);
        const bool turn = range >= 1 && range <= 180;
        // The pose found, as the map from the aligned frame to the template:
        // moved, then turned about the reference point.
        cv::Mat pose = cv::Mat::eye(3, 3, CV_64F);
        pose.at<double>(0, 2) = dx;
        pose.at<double>(1, 2) = dy;
        if (turn) {
            cv::Mat r = cv::Mat::eye(3, 3, CV_64F);
            cv::getRotationMatrix2D(cv::Point2f(float(modelX[g]), float(modelY[g])), angle, 1.0).copyTo(r.rowRange(0, 2));
            pose = r * pose;
        }
        const cv::Mat fine = positionFine[g].Refine(aligned, pose, true);
        // Warped only when the patches tell a better place: a frame in place
        // to a tenth of a pixel is moved by whole pixels, untouched by
        // interpolation.
        const bool refined = positionFine[g].found() >= PatchRefiner::kMinPatches;
        if (refined && !CloseOver(fine, pose, modelRect[g], kLeastRefinement)
            && CloseOver(fine, pose, modelRect[g], kMostRefinement)) {
            if (fine.at<double>(2, 0) == 0.0 && fine.at<double>(2, 1) == 0.0)
                cv::warpAffine(aligned, inspect, fine.rowRange(0, 2), aligned.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                               cv::Scalar(0));
            else
                cv::warpPerspective(aligned, inspect, fine, aligned.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                                    cv::Scalar(0));
        } else if (turn) {
            TransformImage(aligned, inspect, cv::Point(dx, dy), cv::Point(modelX[g], modelY[g]), angle);
        } else {
            MoveImage(aligned, inspect, dx, dy);
        }
    } catch (const cv::Exception& e) {
        FrameNotAligned(g, QStringLiteral("positioning failed (%1)").arg(e.what()));
        copy();
    }
}

void CammerRecong::VarTrain(int g)
{
    if (!ValidStage(g) || !view || !store)
        return;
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
        cv::Mat judged = cv::Mat::zeros(h, w, CV_8UC1);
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
                grayMatch[g][j].Train(store->roiPara1[g][j], Field(123), 100, 150);
        }
        light[g].Finish(judged);
        if (added == 0 && !models.empty())
            qWarning("camera %d stage %d: no template, defect and similarity regions not trained", view->cameraNo, g);
    } catch (const cv::Exception& e) {
        validMask[g].release();
        qWarning("camera %d stage %d: training failed: %s", view->cameraNo, g, e.what());
    }
}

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
        const int* pixels = reinterpret_cast<const int*>(v.inspectImage.data());
        if (gisGrayHue)
            RGBA2Gray(v.convertBuffer.data(), pixels, v.imageWidth, v.imageHeight);
        else
            RGBA2Hue(v.convertBuffer.data(), pixels, v.imageWidth, v.imageHeight);
        image = cv::Mat(v.imageHeight, v.imageWidth, CV_8UC1, v.convertBuffer.data());
    } else {
        image = Frame(v.inspectImage);
    }
    if (Field(159) != 0) {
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
        const int limit = Field(149) != 0 ? p2 : Field(132);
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
                cv::Mat m;
                cv::bitwise_and(validMask[g](part.rect), part.mask, m);
                cv::Mat b = cv::Mat::zeros(part.rect.size(), CV_8UC1);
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
                    k = Field(149) != 0 ? p3 : Field(131);
                } else if (alg == kAlgSimilarity) {
                    cv::Mat copy = src.clone();
                    if (!surf[g][j].IsValid() || copy.size() != cv::Size(part.rect.width, part.rect.height)) {
                        RegionError(g, j, kErrNoModel);
                        continue;
                    }
                    score = int(surf[g][j].Match(copy, b));
                } else {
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
                    ng = Field(155) != 0 ? value < limit : value > limit;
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
        int k = Field(165);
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
