#pragma once
// What a camera view holds for the inspection engine: its identity, its two
// region stores and their masks, the frame buffers of one detection, the
// templates and ignore images of every stage, and the result arrays the engine
// writes and the view paints.
//
// A plain base, not a QWidget, so that the region store and the engine can be
// built and tested without a main window or a display. The camera view widget
// derives from QWidget and from this class:
//
//     class CammerWidget : public QWidget, public CammerWidgetBase {
//     public:
//         using QWidget::update;
//         void update() override { QWidget::update(); }
//         ...
//     };
//
// Pass views to the engine and the store as CammerWidgetBase* (the implicit
// conversion adjusts the pointer; a cast through void* would not).
#include "cammersingleton.h"
#include "stagepictures.h"

#include "bytedigest.h"
#include <QString>
#include <memory>
#include <opencv2/core/mat.hpp>
#include <vector>

constexpr int kDefectBoxSlots = 100;  // slot 0 holds the count, 1..99 the boxes
using DefectBoxTable = int[kRegionsPerStage][kDefectBoxSlots][4];

class CammerWidgetBase {
public:
    // Creates both region stores for this camera number; no buffers yet.
    explicit CammerWidgetBase(int camera = 0);
    virtual ~CammerWidgetBase();
    CammerWidgetBase(const CammerWidgetBase&) = delete;
    CammerWidgetBase& operator=(const CammerWidgetBase&) = delete;

    // Region temperature in hundredths of a degree from the view's camera;
    // 0 from a camera that does not measure (this base has none).
    virtual int HotCameraGetTemperature(int detect, int region);
    // The same reading, telling "no answer" apart from 0 degrees: true and the
    // reading in hundredths of a degree, or false when the camera gave none.
    // The engine judges temperature regions through this one; this base has no
    // camera and never reads.
    virtual bool HotCameraReadTemperature(int detect, int region, int* hundredths);
    // Repaint of the view; nothing to paint here.
    virtual void update();
    // Shows a warning to the operator (the view uses the shared warning box);
    // here it is only logged.
    virtual void warnOperator(const QString& text);
    // The file in which the engine keeps the trained models of a stage, so
    // that a start does not train them again; empty: no store (this base).
    virtual QString modelStoreFile(int stage) const;

    // Sizes every buffer from the camera image: rawFrame, alignedImage and
    // inspectImage of frameBytes (kColourPixelBytes a pixel when colour,
    // else 1),
    // convertBuffer (colour only) and blobImage of pixelCount, and for each
    // of the first `stages` stages (1..8) an empty ignore image and
    // templateSlots empty template slots: an ignore image takes its
    // pixelCount when a point is put in it (takeIgnoreSlot), a slot its
    // frameBytes when a template is (takeTemplateSlot), so what is never
    // filled costs nothing. Buffers are zeroed. Sets imageWidth, imageHeight, pixelCount,
    // frameBytes and the display scale factors gShowW / width and gShowH /
    // height (1.0 while gShowW or gShowH is not set). False, and nothing
    // changed, for a size that is not positive or beyond 64 Mpixel.
    bool AllocateImageBuffers(int width, int height, bool colour, int stages, int templateSlots);
    // The same in two steps: the sizes, the scale factors, the stages and
    // their empty slots first, with the frame buffers (rawFrame, alignedImage,
    // inspectImage, convertBuffer, blobImage) left empty; then the frame
    // buffers, zeroed (a buffer already of its size is left as it is). A view
    // that opens its camera on the GUI thread takes the frame buffers' memory
    // where it prepares its judging, on a thread of its own.
    bool SizeImageBuffers(int width, int height, bool colour, int stages, int templateSlots);
    void AllocateFrameBuffers();
    // Every frame buffer the judging writes is of the size set.
    bool frameBuffersAllocated() const;

    // Slot `slot` of stage `stage` (frameBytes bytes), or null when the slot
    // does not exist or holds no memory (nothing was put in it).
    uchar* templateSlot(int stage, int slot);
    // The slot's frameBytes to put a template in, taken now when the slot
    // holds none (zeroed then); null when the slot does not exist. The stage
    // is used first (useStage), so a later load never overwrites what is put
    // in.
    uchar* takeTemplateSlot(int stage, int slot);
    // Gives the slot's memory back (its flag is the caller's).
    void releaseTemplateSlot(int stage, int slot);
    // The ignore image of a stage (pixelCount bytes), or null when the stage
    // does not exist or its image holds no memory (nothing is ignored).
    uchar* ignoreSlot(int stage);
    // The stage's ignore image to put points in, taken now (zeroed) when it
    // holds none; null when the stage does not exist. The stage is used
    // first, as for takeTemplateSlot.
    uchar* takeIgnoreSlot(int stage);
    // Gives the image's memory back: nothing ignored on that stage.
    void releaseIgnoreSlot(int stage);
    // A stage's templates and ignore image are read from their files only
    // when the stage is used: judged, trained, shown by the editor or changed
    // by the template library. Until then templateValid, templateCount, the
    // slots and the ignore image of that stage are empty and say nothing
    // about the files. Every path that reads or changes them calls useStage
    // first; it loads the stage once (loadStage) and is free afterwards. A
    // stage stays loaded until the buffers are allocated anew or it is let
    // go (releaseStage: at the start once its models are made, and by the
    // editor for a stage it read only to show it).
    void useStage(int stage);
    bool stageLoaded(int stage) const;
    // Takes a stage's pictures read apart from the view (stagepictures.h):
    // only for a stage not loaded yet and pictures of this view's sizes;
    // false, and nothing changed, otherwise.
    bool adoptStage(StagePictures& pictures);
    // Lets go of what a stage's load read (templates, flags, ignore image):
    // the stage is read from its files again when it is next used. Only for
    // a stage whose pictures are all in their files, as at the start once
    // its models are made from them.
    void releaseStage(int stage);
    // Feeds the stage's ignore image and templates to a model key, as
    // StageDigest lays them out. The base reads the stage first (useStage)
    // and digests what it holds; a view that keeps its pictures in files may
    // digest a stage not loaded straight from them, byte for byte alike.
    virtual void digestStagePictures(int stage, ByteDigest& h);

    // Masks of the stages below gDNum (regionmasks.cpp). BackMask discards the
    // mask edits (saved masks over the edited ones); RestorMask commits them,
    // except on the stages CopyPara fills from a partner when the parameters
    // are shared. CopyPara copies, in the saved store, stage 0 to 1 in machine
    // mode 0, and stage 1 to 3 then 0 to 2 in the other modes: count, shapes
    // (selection cleared), masks, parameters and algorithms; output groups are
    // shared by all stages anyway.
    void BackMask();
    void RestorMask();
    void CopyPara();

    // Number of stages whose templates and ignore images are allocated.
    int allocatedStages() const { return stagesAllocated; }
    // Template slots per allocated stage.
    int templateSlotCount() const { return slotsPerStage; }

    // Identity.
    int cameraNo;
    QString typeId;                 // family identifier of the view's camera
    char cameraIdentity[100];       // serialNB (96 bytes) then the reserved int32

    // Regions: the saved store (engine, thermal driver) and the edited one.
    std::unique_ptr<CammerSingleton> savedStore;
    std::unique_ptr<CammerSingleton> editStore;
    cv::Mat roiMask[kStages][kRegionsPerStage];      // masks of savedStore's regions
    cv::Mat editRoiMask[kStages][kRegionsPerStage];  // masks of editStore's regions

    // Geometry.
    int imageWidth = 0;
    int imageHeight = 0;
    int pixelCount = 0;
    int frameBytes = 0;
    float showScaleX = 1.0f;  // display pixels per image pixel
    float showScaleY = 1.0f;

    // One detection's frames: raw, after alignment, after positioning.
    std::vector<uchar> rawFrame;
    std::vector<uchar> alignedImage;
    std::vector<uchar> inspectImage;
    std::vector<uchar> convertBuffer;  // grey or hue of a colour frame; colour only
    std::vector<uchar> ignoreImage[kStages];  // non-zero = ignored point; empty = none

    // Templates: per stage templateSlotCount() slots, each frameBytes once a
    // template is put in it, else empty.
    std::vector<UninitialisedBytes> templates[kStages];
    std::vector<int> templateValid[kStages];  // 1 when the slot holds a template
    int templateCount[kStages] = {};
    int templateShown = 0;

    // Results of the last judgement.
    bool detectOK = true;
    bool regionOK[kStages][kRegionsPerStage] = {};
    int regionValue[kStages][kRegionsPerStage] = {};
    // defectBoxes[g][j][0][0] = box count (0..99); [g][j][1..99] = left, top,
    // right, bottom in image pixels.
    std::unique_ptr<DefectBoxTable[]> defectBoxes;
    std::vector<uchar> blobImage;  // opened binary image of the judged regions
    bool showBlobs = false;

protected:
    // Reads a stage's templates and ignore image from wherever they are
    // kept; called once per stage by useStage. The base keeps nothing.
    virtual void loadStage(int stage);
    // Puts the pictures read for a stage in its slots, flags and ignore image.
    void putStage(StagePictures& pictures);

private:
    void CopyStage(int from, int to);

    bool loaded[kStages] = {};

    int stagesAllocated = 0;
    bool colourFrames = false;
    int slotsPerStage = 0;
};
