#pragma once
// The region editor screen: a column of 21 touch controls, 240 px wide, at
// the right (or left) edge over the camera views. It chooses what the views
// show (gSource: 0 Template, 1 Live Image, 2 Recent NG, 3 OK Record, 4 NG
// Record), the camera and the stage edited, the drawing mode of the view,
// deletes regions, browses templates and result pictures and acts on an NG
// alarm. Region edits go to the views' edited stores and reach the saved
// ones, the database and the engine only through SlotSaveData.
#include "messagenames.h"
#include "stagepictures.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class CammerWidget;
class ColorButton;
class PasswordDialog;
class ComboBox;
class QVBoxLayout;

class DrawROIWidget : public QWidget {
    Q_OBJECT
public:
    explicit DrawROIWidget(QWidget* parent = nullptr);
    ~DrawROIWidget() override;

    // Opens the editor: the saved regions over the edited ones, the stage of
    // the cycle (outside the alarm by the opening rule), Live Image in the NG
    // alarm, else Template; drawPage opens on the drawing buttons.
    void Reset(bool drawPage);
    // Closes the editor and returns to the live views.
    void Restart();
    // Selects a source through the source chooser.
    void setSource(int source);
    // The edited stage's pictures are being read: the editor and the views
    // take no input, and the source is shown once they are in.
    bool loadingPictures() const { return loadWatched; }

    // The controls, top to bottom.
    ColorButton* btnShowHide;     // "Disp Switching"
    ComboBox* comboSource;
    ComboBox* comboCamera;
    ComboBox* comboDetect;
    ColorButton* btnReturn;       // "End Set"
    ColorButton* btnChangeOp;     // "Change Area" / "View Template"
    ColorButton* btnDrawRect;
    ColorButton* btnDrawCircle;
    ColorButton* btnDrawPolygon;  // "Draw Polygon" / "End Polygon"
    ColorButton* btnDrawHand;
    ColorButton* btnCopyArea;
    ColorButton* btnDeleteROI;
    ColorButton* btnDeleteAllROI;
    ColorButton* btnNoCheck;      // "Don't Detect"
    ColorButton* btnReCheck;      // "Re-detected"
    ColorButton* btnHelp;
    ColorButton* btnAutoChange;   // "Live<->Temp"
    ColorButton* btnTempLast;
    ColorButton* btnTempNext;
    ColorButton* btnTempDelete;
    ColorButton* btnAddTemp;

    int isDrawPage = 0;        // 0 template page, 1 drawing page
    bool isPanelLeft = false;  // the column stands at the left edge
    bool isReloadEdit = false; // the next Template source reloads the edited stores
    // Cameras whose detection models must be retrained at the next save
    // (regions saved, templates changed in the editor).
    bool isRetrain[8] = {};
    // Record pictures browsed: stage and kind (1 OK, 0 NG); camera, count,
    // position, name and picture are in gRecordPictures, which the views paint.
    int picDetect = 0;
    int picIsOK = 0;
    // "Del All ROI" of a camera's stage: its ignore points are cleared, in
    // memory and in its file, only when the operator saves the edits.
    bool ignoreClearPending[8][8] = {};

public slots:
    void SlotShowHide();
    // "End Set": saves the edits (asking once); in the NG alarm back to Live
    // Image, else closes (and ends a resample).
    void SlotReturn();
    void SlotChangeSource(int source);
    void SlotChangeCamera(int index);
    void SlotChangeDetect(int stage);
    void SlotChangeOp();
    void SlotCopyArea();
    void SlotDrawHand();
    void SlotDrawRect();
    void SlotDrawCircle();
    void SlotDrawPloygn();
    void SlotDeleteROI();
    void SlotDeleteAllROI();
    void SlotHelp();
    void SlotAutoChange();
    // Shows the controls of the source, page and alarm state.
    void SlotChangePage();
    // The record picture picIndex of the chosen camera, stage and kind,
    // newest first; an empty folder shows no picture.
    void LoadPic();

    // Commits the region edits of every camera after asking once: change
    // records, saved store and masks, the shared-parameter copy, the table in
    // "PARAM.db", the positioning models; a save that fails leaves that
    // camera's saved regions as they were and tells the operator. Retrains
    // the marked cameras last, whatever the answer.
    void SlotSaveData();
    // "Re-detected": holds the machine for the stage again and inspects it on
    // every camera the operator has not taken out.
    void SlotReCheck();
    // Deletes every template file of every camera and stage, slot 0's
    // included (a resample follows), tells the monitoring client once and
    // writes one record.
    void SlotTempDeleteAll();
    // Templates (Template source), recent NG frames or record pictures of
    // the camera shown: the previous and next one, cyclically.
    void SlotTempLast();
    void SlotTempNext();
    // "Delete Temp": the template shown, after asking; never slot 0.
    void SlotTempDeleteCur();
    // "Add As Temp": the alarm frame (NG alarm, Live Image) or the recent NG
    // frame shown becomes a template in the lowest free slot or over the
    // oldest template file (never "template0.bmp"); a template that cannot
    // be written is not added and the operator is told.
    void SlotAddTemp();
    // "Don't Detect": the camera shown, or all cameras, out of the judgement
    // of the current mould, after access and a question.
    void SlotNoCheckCur();

public:
    // gTempTime: the modification time of a template file, "yyyy-MM-dd
    // hh.mm.ss", or empty when there is no such file.
    static void GetTempTIme(int camera, int stage, int slot);

private:
    // Reads on the pool the stage's pictures of the view whose templates the
    // Template source shows, when that view has not read them; false when
    // there is nothing to read (true too while a read for the Template
    // source is under way: picturesRead looks again). Lets go first of the
    // pictures it read before and shows no more.
    bool loadPictures(int stage);
    void picturesRead();
    // The view whose templates the editor shows, or null on another source.
    CammerWidget* templatesView() const;
    // Lets go of the stages this editor read that are not `keepStage` of
    // `keep`, where their files are still those read: what the files hold
    // is read again at the next use. A stage whose files were written since
    // may hold in memory what they do not, and stays.
    void letGoOfPictures(const CammerWidget* keep, int keepStage);
    // Notes the stage of the view as read by this editor, its files as they
    // are now.
    void noteRead(CammerWidget* v, int stage);
    // The column and the views take input, or not while pictures load.
    void takeInput(bool on);
    // What the source shows, once the stage's pictures are in.
    void showSource(int source);
    // The view shown full screen, or null while the views are tiled.
    CammerWidget* shownView() const;
    // The drawing and deleting buttons act on one camera's template only.
    bool editing() const;
    void fillStageCombo();
    void beginDrawing(int mode);
    void applyIgnoreClears(int camera);
    // The shared boxes: a warning, a YES/NO question.
    static void warn(Msg message);
    static bool ask(const QString& text);
    // Access to an alarm action: its own password dialog (made on first
    // use) when `ownDialog`, else the main window's level.
    static bool granted(bool ownDialog, PasswordDialog*& dlg);
    // The template slot the view shows into its displayed frame.
    void showTemplate(CammerWidget* v, int stage);
    void browse(int step);
    // The slot a new template replaces in a full library.
    int replacedSlot(CammerWidget* v, int stage) const;
    // SlotAddTemp's steps, in their order.
    static bool mayAddTemplate(bool alarm, const CammerWidget* v, PasswordDialog*& dlg);
    static QPointer<CammerWidget> holdNewestFrame(CammerWidget* v, int stage, std::vector<uchar>& frame);
    int newTemplateSlot(CammerWidget* v, int stage, bool grows) const;
    static bool storeTemplate(CammerWidget* v, int stage, int slot, const std::vector<uchar>& source);
    void templateAdded(CammerWidget* v, int stage, int slot, bool grows, bool live);
    // SlotSaveData's steps, in their order.
    static bool regionsEdited(const CammerWidget* v);
    bool anyRegionEdits() const;
    static bool askToSaveRegions();
    bool saveRegions(int camera, bool sharedStages);
    static void tellRegionsNotSaved();
    void retrainMarked();

    QVBoxLayout* column;
    QFuture<std::shared_ptr<StagePictures>> pictureLoad;
    QFutureWatcher<std::shared_ptr<StagePictures>>* pictureWatcher;
    bool loadWatched = false; // a load began and its end has not been taken
    // Stages read for this editor (camera number, stage) and their files'
    // stamp then.
    QMap<QPair<int, int>, QByteArray> readForEditor;
};
