#pragma once
// One camera's view: the widget that shows the camera, and the container of
// everything that belongs to that camera: its driver object, the frames the
// cycle takes and the engine judges, the two region stores, the templates and
// ignore masks of every stage, the verdict data and a short NG history.
//
// The inspection data lives in the plain base CammerWidgetBase, shared with
// the engine and the region store: rawFrame (the newest frame from the
// camera), alignedImage (after the homography alignment), inspectImage (after
// positioning: the frame that is judged and kept), savedStore / editStore,
// roiMask / editRoiMask, regionOK / regionValue / defectBoxes, blobImage (the
// defect marks), ignoreImage, templates / templateValid / templateCount /
// templateShown, showScaleX / showScaleY (image pixels to full-screen
// coordinates). This class adds the camera, the display and the cycle flags.
//
// GUI thread only; the driver's grab thread is behind getImage.
#include "camerainfo.h"
#include "cammerwidgetbase.h"
#include "outlinedline.h"
#include "uninitialisedbytes.h"

#include <QImage>
#include <QWidget>
#include <vector>

class CameraInterface;
class CammerRecong;
class ColorButton;
class ComboBox;
class QLabel;
class Slider;
class PanelWindow;
class QTimer;
class WizardPara;

class CammerWidget : public QWidget, public CammerWidgetBase {
    Q_OBJECT
public:
    // Opens the camera of `info` (through the camera registry); when it does
    // not open, only isOpen (false) is meaningful and the caller discards the
    // view. Otherwise loads the regions of every stage (their masks are made
    // by prepareJudging) and starts the camera.
    CammerWidget(PanelWindow* parent, int cammerNo, const cameraInfo& info);
    ~CammerWidget() override;
    // Takes the frame buffers' memory, makes the regions' masks, reads the
    // templates and ignore masks of the stages in use (the others when first
    // used) and builds the engine's models of them. The slow part of opening
    // a view; it touches only this view, so the window prepares its views side
    // by side, each on a thread of its own. Until it has run, the view takes
    // no frame and judges none.
    void prepareJudging();

    using QWidget::update;
    void update() override { QWidget::update(); }
    int HotCameraGetTemperature(int detect, int funcNO) override;
    bool HotCameraReadTemperature(int detect, int funcNO, int* hundredths) override;
    void warnOperator(const QString& text) override;
    // "./cammer<c><s>/models.dat", beside the stage's templates.
    QString modelStoreFile(int stage) const override;

    // Camera control; each does nothing while the camera is not open (except
    // the last three). Settings come from the working parameter copy while
    // the parameter screen is shown, else from the live one.
    bool CameraOpen();
    void CameraClose();
    bool CameraStart();
    void CameraStop();
    void SetSpeed();
    void SetExposeTime();
    void SetAdjustPlus();
    void SetSharp();
    void SetContrast();
    void SetGamma();
    void SetWDR();
    void SetWB();
    void CameraChangeTrig(bool external);
    void RestoreDefaultSettings();
    void HotCameraUpdateROI();

    // The cycle's frame copy: the newest frame into rawFrame (true when there
    // was a new one), shown unless the editor shows something else or the
    // camera is externally triggered. A new frame gets the next frame serial
    // (counted over all views) and the time the camera took it.
    bool UpdateImage();
    // Whether the camera's frames are of the view's size; a change either
    // way is told once (log, and the operator when it stops fitting).
    bool frameSizeFits();
    // "\n<view size> -> <camera size>" while they differ, else empty.
    QString frameSizeNote() const;
    // The serial of the newest frame any view received (0: none yet).
    static quint64& lastFrameSerial();
    // Milliseconds of the monotonic clock frames are timed by, the time
    // base of frameAtMs.
    static qint64 clockMs();

    // Aligns and judges the newest frame for a stage with the view's engine;
    // the shown frame becomes the judged one on simulated cameras, the raw one
    // otherwise.
    void Inspect(int stage);
    // Inspect in parts, for judging on a worker thread: whether this stage
    // can be (an engine is built and no region reads the camera); the
    // alignment and judgement, which touch only this view and its engine
    // (effects beyond them are collected, EngineEffects); then, back on the
    // GUI thread, the rest of Inspect in its order: showInspected, the
    // collected effects, finishInspection.
    bool canJudgeOffThread(int stage) const;
    void judgeOffThread(int stage);
    void showInspected();
    void finishInspection(int stage);
    // A stage of this camera without a region that judges the frame is NG;
    // the operator is told which camera and stage, once per cycle.
    void warnNoJudgingRegion(int stage);
    void alignFrame(int stage);
    void judgeAligned(int stage);
    // The newest raw frame aligned for a stage as the cycle aligns it, with
    // the judged buffers (alignedImage, inspectImage) left as they were.
    std::vector<uchar> alignedNewestFrame(int stage);
    // The camera has given a frame since the view opened. Without one no
    // region was judged, whatever the verdict: they are drawn as not judged.
    bool hadFrame() const { return frameSerial != 0; }
    // While set, the picture shown stays although frames keep coming: the
    // operator is asked about that very picture.
    bool pictureKept = false;
    // Rebuilds the engine's models of a stage from the current templates.
    void RebuildModels(int stage);

    // Template and ignore files of one stage, read when the stage is first
    // used (loadStage), or on another thread from what stageReading notes
    // and then adopted (adoptStage) while the files are still what
    // stageFilesUnchanged finds. SaveIgnorePoint writes the stage's ignore
    // image, reading the stage first; ClearIgnorePoint gives its memory back
    // and writes it black, with or without reading it.
    StagePictures stageReading(int stage) const;
    bool stageFilesUnchanged(const StagePictures& pictures) const;
    // A stage not loaded is digested from its files, where it stays.
    void digestStagePictures(int stage, ByteDigest& h) override;
    void SaveIgnorePoint(int stage);
    void ClearIgnorePoint(int stage);
    // Writes template slot `slot` of a stage to its file; false when the
    // slot holds nothing or the file could not be written.
    bool SaveTemplate(int stage, int slot);
    // "./cammer<c><s>/<name>" for this camera and stage (numbers from 1).
    QString stageFile(int stage, const QString& name) const;

    // Result images: composes the judged frame with its verdict into the
    // hand-over buffer (kind 0 NG, 1 OK), and adds the alarm-clearing caption.
    void SaveFailImage(int stage, int kind);
    void UpdateFailImage(int stage, int kind);

    void setWinSW();
    void setWinSH();
    void setShowSW();
    void setShowSH();

    // Region parameter panel (cammerwidgetpanel.cpp): rebuilds the controls
    // for selectedROI of the edited store's stage editDetect, or hides them.
    // Selecting a region only shows its values; a parameter changes only
    // when the operator moves a slider.
    void ShowHideROIPara();
    // Defaults of an algorithm (false and defect's for an unknown one).
    static bool GetFuncInitParam(int func, int& first, int& second, int& third);

    // Region editing on stage editDetect of the edited store
    // (cammerwidgetedit.cpp, cammerwidgetdraw.cpp); points in display
    // coordinates. Hit tests: the first region marked selected becomes
    // selectedROI; p on the selected region or its handles; selects the
    // region under p (from selectedROI on, cyclically) and keeps p for
    // "ROI Switch"; p on any region.
    bool GetSelectedRect();
    bool PtInRegion(QPoint p) const;
    bool PtInRect(QPoint p);
    bool PtInRectMove(QPoint p) const;
    // Ends any drawing and selects nothing.
    void DeselectROI();
    // The polygon being drawn becomes a region (three vertices at least,
    // 50 regions at most).
    void SavePolygon();
    // Deletes region j with the ignore points under it (written at once).
    void DeleteROI(int j);

public slots:
    // The operator's slider values into the selected region, then the
    // engine's preview of it.
    void SlotSensitivity(int v);
    void SlotArea(int v);
    void SlotMinWH(int v);
    // Output group of the selected region (stage 0 only).
    void SlotOutN(int i);
    // The next choosable algorithm with its default parameters.
    void SlotChangeFunc();
    // The second page of a packed parameter (spot, temperature) and back.
    void SlotChangeParaShow();
    // The next region under the last tap.
    void SlotNextROI();
    // The selected region, or every region with moveMode 2, by (dx, dy).
    void SlotMove(int dx, int dy);
    void SlotMoveT();
    void SlotMoveB();
    void SlotMoveL();
    void SlotMoveR();
    void SlotMoveAll();
    // Steps the part ctrlObject of the selected region (k 0..3).
    void SlotSize(int k);
    void SlotAdd10();
    void SlotAdd1();
    void SlotSub1();
    void SlotSub10();
    void SlotChangeObject();
    // A copy of the selected (or last selected) region placed at p, after
    // the operator confirms.
    void SlotCopyArea(QPoint p);
    // The newest raw frame becomes template 0 of the stage, in memory and in
    // its file, and the frame that is judged and shown.
    void SaveReTrainImage(int stage);
    void TimerShowAlarm();
    void TimerFPS();

public:
    CameraInterface* camera = nullptr;
    bool isOpen = false;
    bool isHotCamera = false;
    bool isAlive = true;
    int fps = 0;
    int peakFps = 0;         // the best rate measured since the last speed change
    quint64 frameSerial = 0; // serial of the frame in rawFrame (0: none)
    qint64 frameAtMs = -1;   // clockMs() when the camera took it
    // rawFrame is judged on a worker thread: UpdateImage takes no new frame
    // (it waits in the driver) until the judging ends, and the results the
    // worker writes meanwhile are not read: the view paints the stage's
    // results as they were when the judging began.
    bool frameHeld = false;
    void holdFrame(int stage);
    void releaseFrame() { frameHeld = false; }
    bool shownOK() const { return frameHeld ? held.ok : detectOK; }
    bool shownRegionOK(int stage, int j) const
    {
        return frameHeld && stage == held.stage ? held.regionOK[j] : regionOK[stage][j];
    }
    int shownRegionValue(int stage, int j) const
    {
        return frameHeld && stage == held.stage ? held.regionValue[j] : regionValue[stage][j];
    }
    // The camera's frame size while it differs from the one the view was
    // opened and trained for (its frames are then not taken); else invalid.
    QSize otherFrameSize;
    // What holdFrame found shown of the judged stage.
    struct HeldResults {
        int stage = -1;
        bool ok = true;
        bool regionOK[kRegionsPerStage] = {};
        int regionValue[kRegionsPerStage] = {};
    } held;

    float showSW = 1.0f, showSH = 1.0f; // view pixels per image pixel
    float winSW = 1.0f, winSH = 1.0f;   // view pixels per full-screen unit

    // The picture shown: the live frame is shown straight from rawFrame (no
    // copy); any other picture (a template, an NG frame, a judged frame that
    // stays while the camera moves on) is put in displayFrame, which holds
    // memory only while it is shown. Its memory is new each time and always
    // written whole (a picture copied in, or black), so it is not zeroed
    // first: at the editor's opening every view takes a copy of its frame.
    UninitialisedBytes displayFrame;    // frameBytes while it is shown, else empty
    // Serial of the raw frame shown; kOtherPicture when something else is
    // shown, which the next live frame replaces.
    static constexpr quint64 kOtherPicture = ~quint64(0);
    quint64 shownSerial = kOtherPicture;
    // The frameBytes shown now, or null before the first picture.
    const uchar* shownFrame() const;
    // Shows a picture of frameBytes bytes (black for null) in place of the
    // live frame, copied; `serial` is the raw frame it is, if it is one.
    void showPicture(const uchar* bytes, quint64 serial = kOtherPicture);
    // Shows no picture, only the background, until one is set; takes no
    // frame's memory.
    void showNoPicture();

    CammerRecong* recong = nullptr;
    int blinkPhase = 0;
    // The last three NG frames of each stage (entry = count mod 3), each
    // empty until an NG frame is put in it; an empty entry reads as black.
    std::vector<uchar> ngHistory[8][3];
    // The NG frame a side-by-side worker copied as it judged (empty when its
    // judgement was OK): the verdict moves it into ngHistory rather than
    // copying the frame on the GUI thread.
    std::vector<uchar> ngJudged;
    int ngHistoryCount[8] = {};
    int ngHistoryIndex = 0;
    bool sampleWanted[8] = {};
    bool skipCheck[8] = {};
    bool noRegionWarned[8] = {};
    qint64 noRegionWarnedCycle[8] = {}; // the cycle start (cycleStamp) of the last warning
    QTimer* alarmTimer = nullptr;
    QTimer* fpsCheckTimer = nullptr;

    // Region editing (filled in by the region editor).
    int selectedROI = -1;
    int lastSelectedROI = -1;
    int ctrlHandle = -1;
    int touchAction = 0;
    bool shapeDrag = false;
    bool isPolygonAction = false;
    bool isPressed = false;
    QPoint lastPoint;
    QPoint curPoint;
    QPoint tapPoint;
    int drawPointCount = 0;
    bool paraPage = false;
    int moveMode = 0;
    int ctrlObject = 0;
    bool isTestShown = false;
    ClustomRect drawRect;
    Circle drawCircle;
    QPoint drawPoints[kMaxPolygonPoints] = {};

    // Region parameter panel, created hidden with the view.
    Slider* SliderSensitivity = nullptr;
    Slider* SliderArea = nullptr;
    Slider* SliderMinWH = nullptr;
    QLabel* LabelFunc = nullptr;
    ColorButton* BtnFunc = nullptr;
    ColorButton* BtnParaShow = nullptr;
    ComboBox* ComBoxOutN = nullptr;
    ColorButton* BtnNextROI = nullptr;
    ColorButton* BtnObject = nullptr;
    ColorButton* BtnAdd10 = nullptr;
    ColorButton* BtnAdd1 = nullptr;
    ColorButton* BtnSub1 = nullptr;
    ColorButton* BtnSub10 = nullptr;
    ColorButton* BtnMoveT = nullptr;
    ColorButton* BtnMoveB = nullptr;
    ColorButton* BtnMoveL = nullptr;
    ColorButton* BtnMoveR = nullptr;
    ColorButton* BtnMoveAll = nullptr;

protected:
    // Reads the stage's template and ignore files (useStage).
    void loadStage(int stage) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Touches that navigate (cammerwidgettouch.cpp): the zoom centre and drag
    // panning of the enlarged view, waking the button bar, choosing a camera
    // from the tiles. Region editing adds to them.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

public:
    // The point a zoom step of the enlarged view keeps in place: the touched
    // point in view pixels (the zoom steps work in the painter's coordinates,
    // so the picture under the finger stays under it).
    void MUpdateXYV(int x, int y);

private:
    bool frameBuffersPending = false; // the constructor left them to prepareJudging
    void releaseEngine();
    void createRegionPanel();
    // Re-ranges the three sliders for the selected region without storing.
    void rangeSliders();
    // Stores a slider value of the selected region and previews it.
    void storeSlider(int slot, int v);
    // Editing helpers, all on stage editDetect of the edited store.
    int regionCount() const;
    bool validRegion(int j) const;
    QPoint toDisplay(const QPointF& at) const;
    void setRegionSelected(int j, bool on);
    bool regionSelectedMark(int j) const;
    bool regionHandle(int j, QPoint p, int* handle) const;
    bool regionHit(int j, QPoint p) const;
    // Image geometry and edited mask of region j from its display shape.
    void rebuildRegion(int j);
    // Outer radius half the box's smaller side, centre from its top-left.
    static void circleFromBox(Circle& c);
    // Where polygon vertices may go when a polygon moves.
    QRect polygonBand() const;
    // False, and nothing moved, when a polygon would leave the view.
    bool shiftRegion(int j, int dx, int dy);
    // Parameters, selection and count of the new region n.
    void initNewRegion(int n);
    // Message 36 when the stage holds 50 regions.
    bool refuseWhenFull();
    void addDrawnBox();
    bool farEnough(QPoint p) const;
    void squareDrawnCircle(QPoint second);
    // Gestures: false when the press was used up (the copy).
    bool editPress(QPoint p);
    void editHover(QPoint p);
    void editMove(QPoint p);
    void editRelease();

    // Shows rawFrame as it is: it follows the camera from now on.
    void showLive();

    PanelWindow* win;
    bool liveShown = false; // the picture shown is rawFrame itself
    // Changes with every picture shown (a new live frame, another picture),
    // so the view scales a picture once, not at every repaint.
    quint64 pictureVersion = 0;
    quint64 scaledVersion = ~quint64(0); // the picture viewFrame holds
    cv::Mat viewFrame;  // the shown frame at the view's size, 32-bit
    cv::Mat viewMarked; // viewFrame with the marks of this repaint
    cv::Mat markedView; // a region's marked pixels at the view's size
    // The regions' outlines and labels of the live picture, drawn when they
    // change (an edit, a verdict, a new value), not at every frame; the key
    // is all they are drawn from.
    QImage regionLayer;
    QByteArray regionLayerKey;
    // The status lines over the picture: the title, the countdown, the
    // counts or the template shown, the template's time.
    OutlinedLine statusLines[4];
    // The parameter copy the camera settings come from.
    const WizardPara& activeParams() const;
    // An image of frameBytes bytes as the file formats want it (8-bit
    // indexed grey, or 32-bit), sharing the buffer.
    QImage frameImage(const uchar* bytes) const;
    // Writes the stage's ignore image as it is in memory.
    void writeIgnorePoint(int stage);
    // Painting (cammerwidgetpaint.cpp).
    // The shown frame at the view's size into viewFrame (empty without one).
    void scaleFrameToView();
    // The shown frame's bytes as a Mat of its pixel format.
    cv::Mat shownFrameMat(const uchar* shown) const;
    // Whether the new live frame, at the view's size, is the picture the
    // view last drew whole, with nothing else of it changed: its repaint
    // is left out. viewFrame holds the new frame afterwards.
    bool newFrameLooksTheSame();
    // What the live view's last whole repaint drew besides the picture
    // (empty: none to compare with).
    QByteArray liveKey() const;
    QByteArray paintedKey;
    // Colours the view pixels over the pixels the mask marks in a region
    // (in viewMarked, the copy of viewFrame this repaint marks).
    void markPixels(const CammerSingleton& store, int stage, int j, const uchar* mask, const cv::Scalar& colour);
    void beginZoom(QPainter& p) const;
    // Whether the picture, drawn over the view through the zoom (when
    // `zoomed`), covers all of it; the view is opaque and paints the
    // window's background where it does not.
    bool pictureCovers(bool zoomed) const;
    void paintBackground(QPainter& p);
    // The marked copy or viewFrame over the whole view.
    void drawFrame(QPainter& p, bool marked = false);
    // paintRegions through regionLayer, redrawn only when its key changed.
    void paintRegionLayer(QPainter& p, CammerSingleton& store, int stage);
    QByteArray regionKey(const CammerSingleton& store, int stage) const;
    void paintRecords(QPainter& p);
    void paintRecentNG(QPainter& p);
    void paintLive(QPainter& p);
    void paintLegend(QPainter& p);
    void paintKernelSquares(QPainter& p, const CammerSingleton& store, int stage, int j);
    void paintRegions(QPainter& p, CammerSingleton& store, int stage, QString* selectedLabel);
    void paintStatus(QPainter& p, int stage, const QString& selectedLabel);
    void paintShapeInProgress(QPainter& p);
};
