/*
 * Owns a camera view's image buffers, its two region stores and the per-stage pictures: template
 * slots, valid flags and ignore images. SizeImageBuffers (or AllocateImageBuffers) fixes the sizes
 * and empties everything; AllocateFrameBuffers then creates the frame buffers. A stage's pictures
 * come in lazily: useStage calls the virtual loadStage once, and the load fills the slots through
 * the take calls, or adoptStage swaps in pictures that were read elsewhere. Callers must call
 * useStage before they trust templateValid or templateCount. The plain slot getters return null
 * for anything not sized to the current frame.
 */
#include "cammerwidgetbase.h"

#include "conversions.h"
#include "main.h"
#include "stagedigest.h"

#include <QtDebug>
#include <algorithm>
#include <cstring>

CammerWidgetBase::CammerWidgetBase(int camera)
    : cameraNo(camera),
      savedStore(std::make_unique<CammerSingleton>(camera)),
      editStore(std::make_unique<CammerSingleton>(camera)),
      defectBoxes(std::make_unique<DefectBoxTable[]>(kStages))
{
    std::memset(cameraIdentity, 0, sizeof cameraIdentity);
}

CammerWidgetBase::~CammerWidgetBase() = default;

// The base has no temperature source, so it always reports 0 and no reading.
int CammerWidgetBase::HotCameraGetTemperature(int, int)
{
    return 0;
}

bool CammerWidgetBase::HotCameraReadTemperature(int, int, int*)
{
    return false;
}

void CammerWidgetBase::update()
{
}

QString CammerWidgetBase::modelStoreFile(int) const
{
    return QString();
}

void CammerWidgetBase::warnOperator(const QString& text)
{
    qWarning().noquote() << "camera" << cameraNo << ":" << text;
}

// Sizing refuses bad dimensions before any frame buffer is allocated.
bool CammerWidgetBase::AllocateImageBuffers(int width, int height, bool colour, int stages, int templateSlots)
{
    if (!SizeImageBuffers(width, height, colour, stages, templateSlots))
        return false;
    AllocateFrameBuffers();
    return true;
}

bool CammerWidgetBase::SizeImageBuffers(int width, int height, bool colour, int stages, int templateSlots)
{
    // The bound keeps pixelCount within an int. 8192 x 8192 = 67108864 is allowed; 8193 x 8192 is
    // refused.
    constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;
    const qint64 pixels = qint64(width) * height;
    if (width <= 0 || height <= 0 || pixels > kMaxPixels || templateSlots < 0 || templateSlots > 1000) {
        qWarning() << "camera" << cameraNo << ": image buffers of" << width << "x" << height << "with"
                   << templateSlots << "template slots refused";
        return false;
    }
    // Out-of-range stage counts are clamped, so 0 becomes 1 and 12 becomes 8.
    stages = qBound(1, stages, kStages);

    imageWidth = width;
    imageHeight = height;
    pixelCount = int(pixels);
    frameBytes = colour ? kColourPixelBytes * pixelCount : pixelCount;
    // For example, with gShowW 800 and a width of 1600 the scale is 0.5; with no display width the
    // scale is 1.0.
    showScaleX = gShowW > 0 ? float(gShowW) / float(width) : 1.0f;
    showScaleY = gShowH > 0 ? float(gShowH) / float(height) : 1.0f;

    colourFrames = colour;
    // Until AllocateFrameBuffers, no frame buffer is of the new size.
    for (std::vector<uchar>* b : {&rawFrame, &alignedImage, &inspectImage, &convertBuffer, &blobImage})
        std::vector<uchar>().swap(*b);

    // Stages at or past stagesAllocated lose their slots entirely. Every stage is marked unloaded,
    // so the next useStage reloads it at the new size.
    for (int s = 0; s < kStages; ++s) {
        std::vector<uchar>().swap(ignoreImage[s]);
        if (s < stages) {
            templates[s].clear();
            templates[s].resize(size_t(templateSlots));
            templates[s].shrink_to_fit();
            templateValid[s].assign(size_t(templateSlots), 0);
        } else {
            std::vector<UninitialisedBytes>().swap(templates[s]);
            std::vector<int>().swap(templateValid[s]);
        }
        templateCount[s] = 0;
        loaded[s] = false;
    }
    stagesAllocated = stages;
    slotsPerStage = templateSlots;
    templateShown = 0;
    return true;
}

void CammerWidgetBase::AllocateFrameBuffers()
{
    // A buffer that already has the right size keeps its contents and is not refilled.
    const auto size = [](std::vector<uchar>& b, int bytes) {
        if (b.size() != size_t(bytes))
            b.assign(size_t(bytes), 0);
    };
    size(rawFrame, frameBytes);
    // Colour frames are neither aligned nor positioned: the judged frame is
    // the raw one, copied, and there is no aligned one to keep.
    if (colourFrames)
        std::vector<uchar>().swap(alignedImage);
    else
        size(alignedImage, frameBytes);
    size(inspectImage, frameBytes);
    // The grey or hue conversion writes one byte per pixel, so convertBuffer is pixelCount bytes
    // long.
    if (colourFrames)
        size(convertBuffer, pixelCount);
    else
        std::vector<uchar>().swap(convertBuffer);
    size(blobImage, pixelCount);
}

bool CammerWidgetBase::frameBuffersAllocated() const
{
    // alignedImage and convertBuffer are not checked, because whether they exist depends on
    // colourFrames.
    return frameBytes > 0 && rawFrame.size() == size_t(frameBytes) && inspectImage.size() == size_t(frameBytes)
        && blobImage.size() == size_t(pixelCount);
}

void CammerWidgetBase::useStage(int stage)
{
    // A loaded or unknown stage returns at once, so callers can call this before every access
    // without cost.
    if (stage < 0 || stage >= stagesAllocated || loaded[stage])
        return;
    // Marked first: the load puts its pictures in through the take calls.
    loaded[stage] = true;
    loadStage(stage);
}

bool CammerWidgetBase::stageLoaded(int stage) const
{
    return stage >= 0 && stage < stagesAllocated && loaded[stage];
}

bool CammerWidgetBase::adoptStage(StagePictures& p)
{
    const int s = p.stage;
    // For example, a 1000 x 800 frame at one byte per pixel carries 800000 bytes and must match
    // frameBytes exactly.
    if (!p.read || s < 0 || s >= stagesAllocated || loaded[s] || p.width != imageWidth || p.height != imageHeight
        || p.slotCount != slotsPerStage
        || size_t(p.width) * size_t(p.height) * size_t(p.bytesPerPixel) != size_t(frameBytes))
        return false;
    loaded[s] = true;
    putStage(p);
    return true;
}

void CammerWidgetBase::putStage(StagePictures& p)
{
    const int s = p.stage;
    templateCount[s] = 0;
    // Slots are swapped and not copied, so p keeps the slots' previous buffers. templateCount is
    // counted again from what was taken.
    for (int k = 0; k < slotsPerStage; ++k) {
        const size_t i = size_t(k);
        const bool valid = i < p.valid.size() && p.valid[i] && i < p.templates.size()
            && p.templates[i].size() == size_t(frameBytes);
        if (valid)
            templates[s][i].swap(p.templates[i]);
        else
            UninitialisedBytes().swap(templates[s][i]);
        templateValid[s][i] = valid ? 1 : 0;
        templateCount[s] += valid ? 1 : 0;
    }
    // An ignore image of the wrong size is dropped, and ignoreSlot then returns null for the
    // stage.
    if (p.ignore.size() == size_t(pixelCount))
        ignoreImage[s].swap(p.ignore);
    else
        std::vector<uchar>().swap(ignoreImage[s]);
}

void CammerWidgetBase::releaseStage(int stage)
{
    if (stage < 0 || stage >= stagesAllocated)
        return;
    for (UninitialisedBytes& t : templates[stage])
        UninitialisedBytes().swap(t);
    std::fill(templateValid[stage].begin(), templateValid[stage].end(), 0);
    templateCount[stage] = 0;
    std::vector<uchar>().swap(ignoreImage[stage]);
    // Cleared last, so the next useStage reloads the stage through loadStage.
    loaded[stage] = false;
}

void CammerWidgetBase::loadStage(int)
{
}

void CammerWidgetBase::digestStagePictures(int stage, ByteDigest& h)
{
    // An unknown stage still adds a fixed-shape entry, so digests of different stage counts stay
    // comparable.
    if (stage < 0 || stage >= stagesAllocated) {
        StageDigest::addBytes(h, nullptr, 0);
        StageDigest::addInts(h, {0, 0});
        return;
    }
    useStage(stage);
    const uchar* ignored = ignoreSlot(stage);
    StageDigest::addBytes(h, ignored, size_t(pixelCount));
    const int slotCount = int(templateValid[stage].size());
    StageDigest::addInts(h, {slotCount, templateCount[stage]});
    for (int k = 0; k < slotCount; ++k) {
        // Slots are digested in order, and the valid flag decides whether the slot's bytes are
        // passed in.
        const uchar* t = templateValid[stage][size_t(k)] ? templateSlot(stage, k) : nullptr;
        StageDigest::addBytes(h, t, size_t(frameBytes));
    }
}

// Unlike the take calls, this never loads the stage; callers call useStage first.
uchar* CammerWidgetBase::templateSlot(int stage, int slot)
{
    if (stage < 0 || stage >= stagesAllocated || slot < 0 || slot >= slotsPerStage)
        return nullptr;
    UninitialisedBytes& bytes = templates[stage][size_t(slot)];
    return bytes.size() == size_t(frameBytes) ? bytes.data() : nullptr;
}

uchar* CammerWidgetBase::takeTemplateSlot(int stage, int slot)
{
    if (stage < 0 || stage >= stagesAllocated || slot < 0 || slot >= slotsPerStage)
        return nullptr;
    useStage(stage);
    UninitialisedBytes& bytes = templates[stage][size_t(slot)];
    // A slot that already has frame size keeps its bytes, so the caller overwrites them.
    if (bytes.size() != size_t(frameBytes))
        bytes.assign(size_t(frameBytes), 0);
    return bytes.data();
}

void CammerWidgetBase::releaseTemplateSlot(int stage, int slot)
{
    if (stage >= 0 && stage < stagesAllocated && slot >= 0 && slot < slotsPerStage)
        UninitialisedBytes().swap(templates[stage][size_t(slot)]);
}

uchar* CammerWidgetBase::ignoreSlot(int stage)
{
    // Returns null when the stage has no ignore image of frame size; training reads that as
    // nothing ignored.
    if (stage < 0 || stage >= stagesAllocated || ignoreImage[stage].size() != size_t(pixelCount))
        return nullptr;
    return ignoreImage[stage].data();
}

uchar* CammerWidgetBase::takeIgnoreSlot(int stage)
{
    if (stage < 0 || stage >= stagesAllocated)
        return nullptr;
    useStage(stage);
    if (ignoreImage[stage].size() != size_t(pixelCount))
        ignoreImage[stage].assign(size_t(pixelCount), 0);
    return ignoreImage[stage].data();
}

void CammerWidgetBase::releaseIgnoreSlot(int stage)
{
    // Only frees the image; the stage stays marked loaded.
    if (stage >= 0 && stage < kStages)
        std::vector<uchar>().swap(ignoreImage[stage]);
}
