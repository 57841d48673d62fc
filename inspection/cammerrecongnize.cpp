// CammerRecong: construction, and the frame and region plumbing every concern uses.
#include "cammerrecongnize.h"
#include "cammerrecongnizeparts.h"

#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "conversions.h"

#include <QElapsedTimer>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>

using namespace CammerRecongParts;

namespace {

// Whether an 8-bit picture holds a pixel other than 0. A region's mask is
// asked once a region each cycle and nearly always holds one in its first
// row: the scan stops there, where a count would read the whole mask.
bool AnySet(const cv::Mat& m)
{
    for (int y = 0; y < m.rows; ++y) {
        const uchar* p = m.ptr<uchar>(y);
        if (std::any_of(p, p + m.cols, [](uchar v) { return v != 0; }))
            return true;
    }
    return false;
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
        if (Field(&WizardPara::isDetectUsed, g) == 0 || LoadStored(g))
            continue;
        // The trainings are made from the pictures in memory, digested once
        // for all of them.
        if (!view->modelStoreFile(g).isEmpty())
            knownKey[g] = TrainingKey(g);
        QElapsedTimer took;
        took.start();
        CreateHomoShape(g);
        CreateShape(g);
        VarTrain(g);
        knownKey[g].clear();
        qInfo("camera %d stage %d: trained in %lld ms", view->cameraNo, g, took.elapsed());
    }
}

CammerRecong::~CammerRecong() = default;

void CammerRecong::Retrain(int g)
{
    if (!ValidStage(g) || !view || !store)
        return;
    // Nothing the trainings read changes between them: the templates are
    // digested once, not once for each.
    struct Forget {
        QByteArray& key;
        ~Forget() { key.clear(); }
    } forget{knownKey[g]};
    if (!view->modelStoreFile(g).isEmpty())
        knownKey[g] = TrainingKey(g);
    CreateShape(g);
    CreateHomoShape(g);
    VarTrain(g);
}

bool CammerRecong::FrameReady() const
{
    if (!view || view->imageWidth <= 0 || view->imageHeight <= 0)
        return false;
    const int channels = gisColor ? kColourPixelBytes : 1;
    const size_t bytes = size_t(view->pixelCount) * size_t(channels);
    return view->pixelCount == view->imageWidth * view->imageHeight && size_t(view->frameBytes) == bytes
        && view->rawFrame.size() == bytes && view->alignedImage.size() == (gisColor ? 0 : bytes)
        && view->inspectImage.size() == bytes
        && view->blobImage.size() == size_t(view->pixelCount)
        && (!gisColor || view->convertBuffer.size() == size_t(view->pixelCount));
}

cv::Mat CammerRecong::Frame(std::vector<unsigned char>& buffer) const
{
    return cv::Mat(view->imageHeight, view->imageWidth, gisColor ? CV_8UC(kColourPixelBytes) : CV_8UC1, buffer.data());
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
    if (!AnySet(out.mask))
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
