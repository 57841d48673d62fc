#pragma once
// The detection engine of one camera view. It prepares each detection stage
// ahead of time (alignment template, positioning model, mask of inspected
// pixels, brightness reference, a defect or similarity model per region) and,
// at every detection of a stage, aligns the frame, positions it and judges the
// stage's regions into the view's result arrays.
//
// Detection order: HomoTransShape(g), ShapeMatch() (stage from the main
// window's curStage), Run(g). Training: CreateHomoShape, CreateShape and
// VarTrain, each for one stage, in any order; the constructor runs all three
// for every enabled stage.
//
// Safety rules kept throughout:
// - Every region rectangle, mask and search window is clipped to the frame;
//   a region whose mask does not fit its rectangle is a region error.
// - A region that cannot be judged is a region error: NG, an operation record
//   "REG RUN ERROR = <camera>, <stage>, <code>", regionOK false, no region
//   result. An OpenCV failure inside one region becomes that region's error.
// - A stage that positions its frames is NG when the positioning pattern is
//   not found: its regions would be judged in the wrong place. A warning
//   names camera, stage and why; the region error has code kErrNotAligned.
//   A frame that the feature alignment cannot place is positioned and judged
//   as it came, as it would be with the alignment off.
// - A move of the frame (alignment or positioning) is made only where it
//   lays the judged area closer onto the template than no move (FrameFit):
//   what fits a pattern or a few features can leave the rest of the frame
//   farther off.
// - A judging region that encloses nothing when its stage is trained (a
//   polygon of fewer than 3 points, a ring without width, any mask without a
//   pixel in the picture) is left out of judging, with a warning naming
//   camera, stage and region: it would be OK whatever the mould shows. One
//   that comes to enclose nothing after training is a region error.
// - A stage without a region that judges the frame (only ignore, positioning,
//   alignment or unused regions, regions left out, or none at all) is NG:
//   nothing was looked at.
// - One bad template must not blind the defect envelope, which spans every
//   good sample. Training leaves out the placeholder that stands in for a
//   missing first template when real templates exist, and, among three or
//   more templates, one that differs grossly from the others (a dark or bright
//   resampled frame), each with a warning.
// - Models and the alignment template come from the first template training
//   keeps; without one nothing is built and nothing stale is kept.
// - A change of light is not a finding: Run measures how the frame's light
//   differs from the templates' over all defect regions of the stage
//   (LightField), and each defect model matches its region's light close to
//   that, so an object that covers a region is not taken for light.
//
// - Trained models are kept in the view's model store (one file per stage,
//   when the view has one) under a digest of everything training read; the
//   constructor takes a stage's models from there when the digest still
//   matches and trains (and stores) it otherwise. A store that is damaged,
//   partial or made from other inputs is never used.
//
// Training and previews run on the GUI thread. A detection (HomoTransShape,
// ShapeMatch, Run) of a stage without temperature regions may run on a worker
// thread while the GUI thread waits for it; it touches only its own view and
// engine then, and what it does beyond them is collected (EngineEffects) and
// run on the GUI thread afterwards.
#include "colourbalance.h"
#include "findshape.h"
#include "framefit.h"
#include "graymatch.h"
#include "imagemove.h"
#include "imghomotrans.h"
#include "lightfield.h"
#include "patchrefiner.h"
#include "surf.h"
#include "thresholdfunc.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

class CammerSingleton;
class CammerWidgetBase;
class QDataStream;

// Region algorithm ids (the region store's roiFunc).
enum RegionAlgorithm {
    kAlgDefect = 0,
    kAlgSpot = 1,
    kAlgIgnore = 2,
    kAlgPosition = 3,
    kAlgBlackArea = 4,
    kAlgWhiteArea = 5,
    kAlgSimilarity = 6,
    kAlgWhiteNumber = 7,
    kAlgNone = 8,
    kAlgTemperature = 9,
    kAlgAlignment = 10,
};

// Codes of "REG RUN ERROR = camera, stage, code".
enum RegionError {
    kErrEmptyMask = -1,        // the region has no mask
    kErrNotTrained = -2,       // the stage has no valid mask: never trained
    kErrEmptyRect = -3,        // the rectangle is empty or wholly outside the frame
    kErrMaskSize = -4,         // the mask does not fit the rectangle
    kErrNoModel = -5,          // defect or similarity model not trained
    kErrNoReading = -6,        // the thermal camera gave no reading
    kErrProcessing = -7,       // image processing failed for this region
    kErrUnknownAlgorithm = -8, // algorithm id outside the known set
    kErrNoImage = -9,          // the view has no frame of its size to judge
    kErrNotAligned = -10,      // alignment refused or positioning pattern not found
};

// Stored defect boxes per region; the count of blobs itself is not capped.
constexpr int kMaxStoredBoxes = 99;

class CammerRecong {
public:
    // Binds the view's saved store and the view, then trains every stage whose
    // enable field (102 + g) is set: CreateHomoShape, CreateShape, VarTrain.
    CammerRecong(CammerSingleton* store, CammerWidgetBase* view);
    ~CammerRecong();
    CammerRecong(const CammerRecong&) = delete;
    CammerRecong& operator=(const CammerRecong&) = delete;

    // Alignment template and mask of a stage (field 160 on), on the grey of
    // the template also on a colour camera.
    void CreateHomoShape(int stage);
    // The view's aligned image from its raw frame: warped onto the stage's
    // template when alignment is on, the homography is plausible and it fits
    // the judged area better than the frame as it came; otherwise a plain
    // copy, which positioning and judging take as they would with the
    // alignment off. Always true.
    bool HomoTransShape(int stage);
    // Positioning model and search rectangle of a stage.
    void CreateShape(int stage);
    // The view's inspection image from its aligned image, moved (and turned)
    // so that the positioning pattern lies where it lies in the template. The
    // pose found in whole pixels and coarse angle steps is refined on patches
    // of the pattern, and by enhanced correlation over the judged area to a
    // fraction of a pixel and of a degree: a turn too small for the pattern
    // to show moves regions far from it by pixels. Of the frame as it is and
    // these moves, the one that lays the judged area closest onto the
    // template is taken, within the search margin and the rotation range.
    // After an alignment warp the move is composed with the homography and
    // the raw frame resampled once. A pattern the search misses is looked
    // for where the judged area lies on the template; a pattern not found
    // there either makes the next Run of the stage NG (NotAligned).
    void ShapeMatch();
    // Why the current frame of a stage could not be aligned or positioned;
    // empty when it was, or when the stage does neither. HomoTransShape
    // clears it, Run uses it up.
    QString NotAligned(int stage) const;
    // Valid mask, brightness reference and region models of a stage.
    void VarTrain(int stage);
    // All three trainings of a stage (CreateShape, CreateHomoShape, VarTrain),
    // on inputs measured once for the three.
    void Retrain(int stage);
    // Judges a stage into the view's verdicts, values, boxes and blob image.
    void Run(int stage);
    // Whether a region of this algorithm judges the frame; ignore, positioning,
    // alignment and the unused id 8 only shape or steer the judgement.
    static bool JudgesFrame(int algorithm);
    // Whether stage `stage` of `regions` has at least one region that judges.
    static bool HasJudgingRegion(const CammerSingleton& regions, int stage);
    // Whether stage g has a judging region that its last training did not
    // leave out.
    bool JudgesStage(int g) const;
    // Slider preview of one region of the edited store on the shown template.
    void RunTest(int stage, int region);
    // Kept for old callers; does nothing.
    void AreaGen() {}

    // What a stage's training made, written as ReadStage takes it back.
    // ReadStage leaves the stage untrained (as constructed) and returns false
    // when it could not read the whole stage.
    void WriteStage(QDataStream& s, int g) const;
    bool ReadStage(QDataStream& s, int g);
    // A digest of everything a stage's training reads: the templates and
    // their flags, the ignore image, the stage's regions and masks, the
    // settings training uses, the frame's geometry, the store's format and the
    // program. Equal digests train equal models. The stage's pictures are
    // read into memory first (useStage), as for the training that follows.
    QByteArray TrainingKey(int g);
    // The same digest without reading the pictures into memory: a stage not
    // loaded is digested from its files (CammerWidgetBase::digestStagePictures).
    QByteArray InputsKey(int g);

    static void ThresholdFUNC(cv::Mat src, cv::Mat& dst, int lo, int hi) { ::ThresholdFUNC(src, dst, lo, hi); }

    CammerSingleton* store;
    CammerWidgetBase* view;
    cv::Mat validMask[8];          // 255 inspected, 0 ignored; empty until trained
    GrayMatch grayMatch[8][50];
    SURF surf[8][50];
    ImgHomoTrans homo[8];
    double tempNorm[8];            // brightness reference; 0 = none (no normalising)
    LightField light[8];           // the templates' light over the defect regions
    ColourBalance balance[8];      // the templates' white balance over the judged regions (hue judging)
    FindShape findShape[8];
    PatchRefiner positionFine[8];  // places the found pattern to a fraction of a pixel
    FrameFit frameFit[8];          // weighs moves over the judged area (positioning or alignment training)
    int modelX[8];
    int modelY[8];
    int searchRect[8][4];          // x, y, width, height; all 0 = none

private:
    // The three trainings of a stage; the view's model store is written once
    // all three have been made from the same inputs (the callers retrain
    // parts of a stage in different orders, and some only one part).
    enum TrainedPart { kPartHomo, kPartShape, kPartVar, kParts };
    // Notes, on leaving a training of a stage, the inputs it was made from.
    class Training {
    public:
        Training(CammerRecong& engine, int g, TrainedPart part);
        ~Training();
        Training(const Training&) = delete;
        Training& operator=(const Training&) = delete;

    private:
        CammerRecong& engine;
        int g;
        TrainedPart part;
        QByteArray key;
    };
    // The stage's models from the view's store when it holds them for these
    // inputs; false (stage as constructed) otherwise.
    bool LoadStored(int g);
    void StoreStage(int g, const QByteArray& key);
    void ResetStage(int g);

    // The part of a region to measure: its rectangle clipped to the frame and
    // the matching part of its mask.
    struct RegionPart {
        cv::Rect rect;
        cv::Mat mask;
    };
    // Rectangle (clipped to the frame) and mask part of region j of stage g of
    // `regions` with masks `masks`; 0 or a RegionError code.
    int Region(const CammerSingleton& regions, const cv::Mat (&masks)[8][50], int g, int j, RegionPart& out) const;
    // Run's steps, in its order.
    // What judging one region found: its value, the limits it was held to
    // (for the monitoring link) and whether it leaves them.
    struct RegionFinding {
        int value = 0;
        int premin = 0;
        int premax = 0;
        bool ng = false;
    };
    // The thermal regions' readings of one Run, for the camera's history.
    struct TemperatureRow {
        bool history = false;   // the camera keeps one
        QVector<int> regions;
        QVector<long> times;
        QVector<double> values;
    };
    // The view's blob picture while it is filled, cleared to 0 first, and
    // where regions have written into it since.
    struct BlobPicture {
        cv::Mat image;
        std::vector<cv::Rect> written;
    };
    void ClearVerdicts(int g, int n);
    void RefuseNotAligned(int g, int n);
    cv::Mat JudgedImage(int g);
    bool MeasureLight(int g, cv::Mat& image, Light& frameLight) const;
    bool JudgeRegion(int g, int j, const cv::Mat& image, BlobPicture& blob, const Light* frameLight,
                     TemperatureRow& temperatures);
    bool ReadTemperature(int g, int j, TemperatureRow& temperatures, RegionFinding& found);
    bool MeasureRegion(int g, int j, const cv::Mat& image, const RegionPart& part, BlobPicture& blob,
                       const Light* frameLight, RegionFinding& found);
    bool MarkRegion(int g, int j, const cv::Mat& image, const cv::Mat& src, const RegionPart& part,
                    const Light* frameLight, cv::Mat& b, int& k, int& score);
    static void Limit(int alg, int area, int count, int score, int p1, int p2, RegionFinding& found);
    void Conclude(int g, int j, int alg, const RegionFinding& found);
    // Why region j of stage g encloses nothing to judge; empty when it
    // encloses something, or when it is broken in another way (a region error).
    QString EnclosesNothing(int g, int j) const;
    int FirstTemplateSlot(int g);
    // The template slots a stage trains on, in slot order, up to the stage's
    // template count, less the placeholder and gross outliers (see above);
    // warns about each one left out when `warn` is set.
    std::vector<int> TrainingSlots(int g, bool warn);
    cv::Mat TemplateImage(int g, int slot);   // 8-bit grey (converted on colour cameras)
    // The template in grey, also on a colour camera that judges hue: what
    // alignment and positioning compare frames with.
    cv::Mat GreyTemplate(int g, int slot);
    // The template of a colour camera as it was taken (3 bytes a pixel, not
    // copied); empty on a grey camera or without one.
    cv::Mat ColourTemplate(int g, int slot);
    // The view's inspection image of a colour camera as hue into its convert
    // buffer, the frame's white balance brought back to the templates' first.
    void JudgedHue(int g);
    // A colour frame's grey, converted as the templates are (a grey frame as
    // it is).
    static cv::Mat GreyOf(const cv::Mat& colour);
    // The frame positioning starts from: the view's aligned image, or on a
    // colour camera the raw frame as the alignment warped it.
    cv::Mat AlignedFrame();
    cv::Mat Frame(std::vector<unsigned char>& buffer) const;
    bool FrameReady() const;
    void RegionError(int g, int j, int code);
    void FrameNotAligned(int g, const QString& why);
    // The stage's fit over its judged area, from its first template.
    void BuildFit(int g);
    // Where the pattern search missed (a dark or grooved mould, whose
    // texture the search's coarse levels no longer hold, can draw it to the
    // edge of its range): the pose at which the judged area lies on the
    // template, in Find's terms, when the pattern scores at least its least
    // match there, within the margin and the rotation range.
    // The move of the raw frame to be judged, from the alignment's warp and
    // positioning's move composed (raw frame to template): a homography
    // that fits the frame better than no move can still fit it worse than a
    // rigid move does, and positioning after it undoes only a rigid part.
    // So the raw frame's own rigid fit, started from the composed map,
    // replaces it where it lays the judged area clearly closer and is
    // allowed (true then).
    bool RawFrameMove(int g, cv::Mat& composed, bool turn, const std::function<bool(const cv::Mat&)>& allowed);
    bool PatternByFit(int g, const cv::Mat& aligned, const cv::Mat& part, const cv::Rect& search, int& x, int& y,
                      double& angle) const;

    QString notAligned[8];
    // The homography the alignment warped the current frame of a stage by
    // (raw frame to template); empty when the frame went on as it came.
    // Positioning composes its move with it and resamples the raw frame
    // once, and uses it up.
    cv::Mat alignedBy[8];
    // A colour camera's frame as the alignment warped it (the view keeps no
    // aligned colour image); used while colourWarped, which each alignment
    // sets afresh.
    cv::Mat alignedColour;
    bool colourWarped = false;
    cv::Rect modelRect[8];   // the positioning pattern's place in the template
    bool leftOut[8][50];   // judging regions refused by the last training

    bool noNormLogged[8];

    QByteArray partKey[8][kParts];   // inputs of each part's last training; empty without a store
    QByteArray storedKey[8];         // inputs of the models in the view's store
    QByteArray knownKey[8];          // inputs measured for the trainings under way (construction, Retrain)
};
