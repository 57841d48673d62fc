/*
 * Drives the region editor's side column. It holds a source combo (template, live image, recent
 * NG, OK and NG records), a camera combo, a stage combo, and buttons that appear according to the
 * source, the draw page and the alarm state. Reset opens the editor from the saved regions.
 * SlotChangeSource is the central path: it records the source in gSource, deselects every view and
 * keeps showCamera in range. It then either starts reading the stage's pictures or shows the
 * source at once, and always rebuilds the visible set through SlotChangePage. The camera and stage
 * combos lead back into SlotChangeSource. SlotReturn saves, and outside the alarm Restart closes
 * the editor and puts the panel back in the live state.
 */
#include "drawroiwidget.h"

#include "cammerwidget.h"
#include "colorbutton.h"
#include "combobox.h"
#include "controlport.h"
#include "editorstagerule.h"
#include "indexbutton.h"
#include "iostatus.h"
#include "main.h"
#include "numberinput.h"
#include "numcharinput.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "passwordbox.h"
#include "choosebox.h"
#include "recordpictures.h"
#include "touchguard.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QDir>
#include <QListView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

// Every combo shares the buttons' 240 x 81 size. gLan 3 gets font size 21 instead of 33, in both
// the box and its drop-down list.
ComboBox* editorCombo(QWidget* parent)
{
    auto* c = new ComboBox(parent);
    c->setFixedSize(240, 81);
    c->setItemHeight(81);
    const QFont f = PanelStyle::font(gLan == 3 ? 21 : 33);
    c->setFont(f);
    c->listView()->setFont(f);
    return c;
}

} // namespace

DrawROIWidget::DrawROIWidget(QWidget* parent) : QWidget(parent)
{
    // The alarm opens the editor, and the door closes it, under a finger
    // that aimed at something else.
    TouchGuard::markScreen(this);
    // This width is the 240 that SlotChangePage subtracts from gShowW to park the column at the
    // right edge.
    setFixedWidth(240);
    column = new QVBoxLayout(this);
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Buttons join the column in creation order, so the order of these calls is the on-screen
    // order from top to bottom. SlotChangePage only toggles visibility, and the fixed-size
    // constraint shrinks the column around whatever is shown.
    auto button = [this](Msg text, void (DrawROIWidget::*slot)()) {
        auto* b = new ColorButton(PanelStyle::message(text), this, 4);
        b->setFixedSize(240, 81);
        connect(b, &QPushButton::clicked, this, slot);
        column->addWidget(b);
        return b;
    };
    btnShowHide = button(Msg::DispSwitching, &DrawROIWidget::SlotShowHide);
    comboSource = editorCombo(this);
    // The combo index is used directly as the EditorSource value: setSource sets it and
    // SlotChangeSource stores it in gSource. This order must therefore match those values, with
    // Template at 0 and Live at 1.
    for (Msg m : {Msg::Template, Msg::LiveImage, Msg::RecentNG, Msg::OKRecord, Msg::NGRecord})
        comboSource->addItem(PanelStyle::message(m), comboSource->count());
    column->addWidget(comboSource);
    comboCamera = editorCombo(this);
    for (int i = 0; i < numCamera; ++i)
        comboCamera->addItem(PanelStyle::message(Msg::Camera).arg(i + 1), i);
    // The extra all-cameras entry has index numCamera. SlotChangeCamera maps it to numCamera on
    // the live source and to numCamera - 1 on the others.
    if (numCamera > 1)
        comboCamera->addItem(PanelStyle::message(Msg::AllCamera), numCamera);
    column->addWidget(comboCamera);
    comboDetect = editorCombo(this);
    column->addWidget(comboDetect);
    btnReturn = button(Msg::EndSet, &DrawROIWidget::SlotReturn);
    btnChangeOp = button(Msg::ChangeArea, &DrawROIWidget::SlotChangeOp);
    btnDrawRect = button(Msg::DrawRectangle, &DrawROIWidget::SlotDrawRect);
    btnDrawCircle = button(Msg::DrawCircle, &DrawROIWidget::SlotDrawCircle);
    btnDrawPolygon = button(Msg::DrawPolygon, &DrawROIWidget::SlotDrawPloygn);
    btnDrawHand = button(Msg::DrawGesture, &DrawROIWidget::SlotDrawHand);
    btnCopyArea = button(Msg::CopyCurrent, &DrawROIWidget::SlotCopyArea);
    btnDeleteROI = button(Msg::DelThisROI, &DrawROIWidget::SlotDeleteROI);
    btnDeleteAllROI = button(Msg::DelAllROI, &DrawROIWidget::SlotDeleteAllROI);
    btnNoCheck = button(Msg::DontDetect, &DrawROIWidget::SlotNoCheckCur);
    btnReCheck = button(Msg::ReDetected, &DrawROIWidget::SlotReCheck);
    btnHelp = button(Msg::Help, &DrawROIWidget::SlotHelp);
    btnAutoChange = button(Msg::LiveTemp, &DrawROIWidget::SlotAutoChange);
    btnTempLast = button(Msg::PreviousTemplate, &DrawROIWidget::SlotTempLast);
    btnTempNext = button(Msg::NextTemplate, &DrawROIWidget::SlotTempNext);
    btnTempDelete = button(Msg::DeleteTemp, &DrawROIWidget::SlotTempDeleteCur);
    btnAddTemp = button(Msg::AddAsTemp, &DrawROIWidget::SlotAddTemp);
    fillStageCombo();
    // When a picture read started by loadPictures finishes, picturesRead takes over.
    pictureWatcher = new QFutureWatcher<std::shared_ptr<StagePictures>>(this);
    connect(pictureWatcher, &QFutureWatcherBase::finished, this, &DrawROIWidget::picturesRead);
    connect(comboSource, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DrawROIWidget::SlotChangeSource);
    connect(comboCamera, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DrawROIWidget::SlotChangeCamera);
    connect(comboDetect, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DrawROIWidget::SlotChangeDetect);
    hide();
}

void DrawROIWidget::fillStageCombo()
{
    // Blocked so that clearing and refilling does not run SlotChangeDetect, whose checks can open
    // warnings and change editDetect.
    const QSignalBlocker quiet(comboDetect);
    comboDetect->clear();
    const int mode = gpWPara ? gpWPara->machineMode : MachineMode::Standard;
    QList<Msg> names;
    // The two-station modes list four stages: left product, left mould, right product, right
    // mould. Odd indices are therefore mould stages, as SlotChangeDetect assumes. Standard mode
    // has two stages, with index 1 the mould. Any other mode leaves the combo empty.
    if (mode == MachineMode::TwoColour || mode == MachineMode::Turntable)
        names = {Msg::LeftProd, Msg::LeftMold, Msg::RightProd, Msg::RightMold};
    else if (mode == MachineMode::Standard)
        names = {Msg::Prod, Msg::Mold};
    for (Msg n : names)
        comboDetect->addItem(PanelStyle::message(Msg::Verbatim).arg(PanelStyle::message(n)), comboDetect->count());
}

CammerWidget* DrawROIWidget::shownView() const
{
    PanelWindow* w = panelWindow();
    // Null for any showCamera outside a single view, including numCamera (all cameras) and
    // anything past the eight view slots.
    if (w->showCamera < 0 || w->showCamera >= numCamera || w->showCamera >= 8)
        return nullptr;
    return w->cammerWidget[w->showCamera];
}

bool DrawROIWidget::editing() const
{
    // True only on the template source, with one camera view shown and no picture read still
    // pending.
    return gSource == EditorSource::Template && shownView() && !loadingPictures();
}

void DrawROIWidget::setSource(int source)
{
    comboSource->setCurrentIndex(source);
}

void DrawROIWidget::Reset(bool drawPage)
{
    PanelWindow* w = panelWindow();
    const bool alarm = w->screenState == ScreenState::Alarm;
    isPanelLeft = false;
    // Opened on the Template source, the edited stores are those just
    // reloaded here.
    isReloadEdit = alarm;
    // The editor opens on the template page of buttons; a true drawPage then toggles it to the
    // draw page through SlotChangeOp.
    isDrawPage = 0;
    std::memset(ignoreClearPending, 0, sizeof ignoreClearPending);
    // The editor starts from the saved regions; edits not saved last time
    // are dropped here.
    for (int c = 0; c < numCamera && c < 8; ++c) {
        if (CammerWidget* v = w->cammerWidget[c]) {
            v->editStore->AssignFrom(*v->savedStore);
            v->BackMask();
        }
    }
    fillStageCombo();
    w->editDetect = w->curStage;
    // Outside the alarm, editorOpeningStage picks the opening stage; in the alarm it stays the
    // current stage.
    if (!alarm && gpWPara)
        w->editDetect = editorOpeningStage(*gpWPara, w->curStage, gDNum);
    {
        // Blocked so that selecting the stage skips SlotChangeDetect's checks and warnings before
        // the source is set.
        const QSignalBlocker quiet(comboDetect);
        comboDetect->setCurrentIndex(w->editDetect);
    }
    const int source = alarm ? 1 : 0;
    // setCurrentIndex emits nothing when the index is unchanged, so in that case the slot is
    // called directly; otherwise the combo's signal calls it.
    if (comboSource->currentIndex() == source)
        SlotChangeSource(source);
    else
        setSource(source);
    if (drawPage)
        SlotChangeOp();
    show();
    raise();
}

void DrawROIWidget::SlotChangePage()
{
    PanelWindow* w = panelWindow();
    const bool alarm = w->screenState == ScreenState::Alarm;
    const int source = gSource;
    // Only the widgets collected in this list stay visible; every other child is hidden below.
    QList<QWidget*> shown = {comboSource};
    if (numCamera > 1)
        shown << comboCamera;
    switch (source) {
    case EditorSource::Template:
        shown << comboDetect << btnReturn << btnChangeOp;
        if (isDrawPage) {
            btnChangeOp->setText(PanelStyle::message(Msg::ViewTemplate));
            shown << btnDrawRect << btnDrawCircle << btnDrawPolygon << btnDrawHand << btnCopyArea << btnDeleteROI
                  << btnDeleteAllROI;
        } else {
            btnChangeOp->setText(PanelStyle::message(Msg::ChangeArea));
            shown << btnTempLast << btnTempNext << btnTempDelete;
            if (alarm)
                shown << btnAutoChange;
        }
        break;
    case EditorSource::Live:
        // During an alarm the live source offers the decision buttons; outside it, only the return
        // button.
        if (alarm)
            shown << btnAddTemp << btnNoCheck << btnHelp << btnAutoChange << btnReCheck;
        else
            shown << btnReturn;
        break;
    case EditorSource::RecentNg:
        shown << comboDetect << btnReturn << btnTempLast << btnTempNext << btnAddTemp;
        break;
    default:
        shown << comboDetect << btnReturn << btnTempLast << btnTempNext;
        break;
    }
    // Every child widget, combos included, is toggled except btnShowHide. That button always
    // stays, so the column can be moved back.
    for (QObject* o : children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c && c != btnShowHide)
            c->setVisible(shown.contains(c));
    }
    btnShowHide->show();
    adjustSize();
    // The column sits at the left edge, or flush right; with gShowW 1920 it sits at x 1680.
    move(isPanelLeft ? 0 : gShowW - 240, 0);
    update();
}

void DrawROIWidget::SlotChangeSource(int source)
{
    PanelWindow* w = panelWindow();
    isPanelLeft = false;
    gSource = source;
    w->isCopyArea = false;
    const bool alarm = w->screenState == ScreenState::Alarm;
    if (source == EditorSource::Template && alarm && w->CheckPassword() == AccessLevel::None) {
        // Refused: the alarm stays on the live image.
        setSource(EditorSource::Live);
        // If the combo already showed Live, setSource emits nothing and gSource would stay
        // Template, so the slot is run directly.
        if (gSource != EditorSource::Live)
            SlotChangeSource(EditorSource::Live);
        return;
    }
    // Leaving the live image during an alarm clears the kAlarm output and then calls IOFlashOut.
    if (alarm && source != EditorSource::Live && gpControlIO) {
        gpControlIO->IOSetOut(ControlPort::kAlarm, 0);
        gpControlIO->IOFlashOut();
    }
    for (int c = 0; c < numCamera && c < 8; ++c) {
        if (CammerWidget* v = w->cammerWidget[c]) {
            v->templateShown = 0;
            v->DeselectROI();
            v->ShowHideROIPara();
        }
    }
    // Only the live source may show index numCamera (all cameras). With two cameras, showCamera 2
    // on switching to the template is reset to camera 0.
    const int highest = source == EditorSource::Live ? numCamera : numCamera - 1;
    if (w->showCamera < 0 || w->showCamera > highest) {
        w->showCamera = 0;
        w->ChangeCammer();
    }
    {
        // Blocked so that syncing the combo does not re-enter SlotChangeCamera, which would call
        // this slot again.
        const QSignalBlocker quiet(comboCamera);
        comboCamera->setCurrentIndex(w->showCamera);
    }
    // The lamp strip stays hidden over the alarm's full-screen views.
    if (w->ioStatusWidget && !alarm)
        w->ioStatusWidget->setVisible(source != EditorSource::Template);
    // Picture captions suit every source except the template; showSource puts the template
    // captions back.
    btnTempLast->setText(PanelStyle::message(Msg::PreviousPicture));
    btnTempNext->setText(PanelStyle::message(Msg::NextPicture));
    // The stage the editor works on is used on every camera: its templates
    // are shown and counted, its ignore points painted and saved. Pictures
    // not read yet are read on the pool; the source is shown once they are in.
    if (!loadPictures(std::clamp(w->editDetect, 0, kStages - 1)))
        showSource(source);
    SlotChangePage();
}

void DrawROIWidget::showSource(int source)
{
    PanelWindow* w = panelWindow();
    const bool alarm = w->screenState == ScreenState::Alarm;
    CammerWidget* v = shownView();
    const int g = std::clamp(w->editDetect, 0, kStages - 1);
    switch (source) {
    case EditorSource::Template:
        btnDrawPolygon->setText(PanelStyle::message(Msg::DrawPolygon));
        btnTempLast->setText(PanelStyle::message(Msg::PreviousTemplate));
        btnTempNext->setText(PanelStyle::message(Msg::NextTemplate));
        w->drawMode = DrawMode::Select;
        // Set by Reset when the editor opened in the alarm. The first template display afterwards
        // copies the saved regions once more, then never again until the next Reset.
        if (isReloadEdit) {
            isReloadEdit = false;
            for (int c = 0; c < numCamera && c < 8; ++c) {
                if (CammerWidget* view = w->cammerWidget[c]) {
                    view->editStore->AssignFrom(*view->savedStore);
                    view->BackMask();
                }
            }
        }
        if (v) {
            showTemplate(v, g);
            v->update();
        }
        break;
    case EditorSource::Live:
        if (alarm)
            for (int c = 0; c < numCamera && c < 8; ++c)
                if (w->cammerWidget[c])
                    w->cammerWidget[c]->blinkPhase = 0;
        break;
    case EditorSource::RecentNg:
        if (v) {
            v->ngHistoryIndex = 0;
            const std::vector<uchar>& ng = v->ngHistory[g][0];
            // A stored NG frame is shown only when its size equals the view's frameBytes. An empty
            // history passes null to showPicture.
            v->showPicture(ng.size() == size_t(v->frameBytes) ? ng.data() : nullptr);
            v->update();
        }
        break;
    default:
        gRecordPictures.index = 0;
        // picIsOK selects the OK folder (1) or the NG folder (0) in LoadPic.
        picIsOK = source == EditorSource::OkRecord ? 1 : 0;
        LoadPic();
        if (v)
            v->update();
        break;
    }
}


void DrawROIWidget::LoadPic()
{
    PanelWindow* w = panelWindow();
    RecordPictures& rec = gRecordPictures;
    rec.camera = comboCamera->currentIndex();
    // Both indices are read from the combos, and out-of-range values become 0. The all-cameras
    // entry, numCamera, therefore falls back to camera 0.
    picDetect = comboDetect->currentIndex();
    if (rec.camera < 0 || rec.camera >= numCamera)
        rec.camera = 0;
    if (picDetect < 0 || picDetect >= gDNum)
        picDetect = 0;
    QDir dir = w->resultDir[rec.camera][picDetect][picIsOK ? 1 : 0];
    // Files are sorted by name, then stable-sorted newest first. Index 0 is the newest, and files
    // with equal times keep name order.
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    rec.count = files.size();
    if (rec.count == 0) {
        // An empty folder shows no picture, not the last one of another
        // camera or stage under a caption that says there is none.
        rec.index = 0;
        rec.name.clear();
        rec.image = QImage();
        return;
    }
    // Keeps the index valid when the folder has shrunk: index 7 with 5 files becomes 4.
    rec.index = std::clamp(rec.index, 0, rec.count - 1);
    const QFileInfo& f = files.at(rec.index);
    rec.name = f.completeBaseName();
    rec.image = QImage(f.filePath());
}

void DrawROIWidget::SlotChangeCamera(int index)
{
    PanelWindow* w = panelWindow();
    // An index of numCamera or more is the all-cameras entry.
    if (index < numCamera)
        w->showCamera = index;
    else
        w->showCamera = gSource == EditorSource::Live ? numCamera : numCamera - 1;
    w->ChangeCammer();
    // Re-running the source makes views, pictures and the camera combo follow the new camera.
    SlotChangeSource(gSource);
}

void DrawROIWidget::SlotChangeDetect(int stage)
{
    // Static, so whichever note is shown first uses up the only warning for the whole run.
    static int sisShowWarn = 1;
    PanelWindow* w = panelWindow();
    const WizardPara& p = *gpWPara;
    // Only the template and the record sources (RecentNg and later) work on a stage; the live
    // source ignores the stage combo.
    if (!shownView() || !(gSource == EditorSource::Template || gSource >= EditorSource::RecentNg))
        return;
    w->isCopyArea = false;
    // In the two-station modes odd stages are mould stages, so stage 2 there is the right product.
    // In standard mode any stage other than 0 is the mould.
    const bool mould = (p.machineMode == MachineMode::TwoColour || p.machineMode == MachineMode::Turntable) ? (stage % 2 == 1) : stage != 0;
    bool sameNote = false;
    if (!mould) {
        if (!p.isProductDetect) {
            warn(Msg::WarningProdDetectionIsNotEnabled);
            // With product detection off, the combo jumps to stage 1, a mould stage. Its signal
            // runs this slot again with that stage.
            comboDetect->setCurrentIndex(1);
            return;
        }
        sameNote = p.isSamePara;
    } else if (p.isSamePara) {
        if (p.isDetectUsed[0] && sisShowWarn && p.machineMode == MachineMode::Standard && gSource == EditorSource::Template) {
            sisShowWarn = 0;
            warn(Msg::NoteTheSameOfTwoParametersHas);
        }
        sameNote = true;
    }
    // This note applies only to the right-hand stages (index above 1) of the two-station modes.
    if (sameNote && gSource == EditorSource::Template && sisShowWarn && (p.machineMode == MachineMode::TwoColour || p.machineMode == MachineMode::Turntable) && stage > 1) {
        sisShowWarn = 0;
        warn(Msg::NoteSameParamsTwoStations);
    }
    shownView()->DeselectROI();
    w->editDetect = stage;
    SlotChangeSource(gSource);
}

void DrawROIWidget::SlotShowHide()
{
    isPanelLeft = !isPanelLeft;
    SlotChangePage();
}

void DrawROIWidget::SlotChangeOp()
{
    // Toggles between 0 (template page) and 1 (draw page).
    isDrawPage = 1 - isDrawPage;
    SlotChangePage();
}

void DrawROIWidget::SlotHelp()
{
    gHelpC = 6;
    panelWindow()->SlotHelp();
}

void DrawROIWidget::SlotAutoChange()
{
    PanelWindow* w = panelWindow();
    // Works only in the alarm, on the template or live source, with a single view shown.
    if (w->screenState != ScreenState::Alarm || !(gSource == EditorSource::Template || gSource == EditorSource::Live) || !shownView())
        return;
    if (gSource == EditorSource::Template) {
        setSource(EditorSource::Live);
        for (int c = 0; c < numCamera && c < 8; ++c)
            if (CammerWidget* v = w->cammerWidget[c]; v && !v->detectOK && v->alarmTimer)
                v->alarmTimer->start(1000);
    } else {
        setSource(EditorSource::Template);
    }
}

void DrawROIWidget::SlotReturn()
{
    PanelWindow* w = panelWindow();
    if (gpNumPad)
        gpNumPad->HideUpdate();
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
    for (int c = 0; c < numCamera && c < 8; ++c) {
        if (CammerWidget* v = w->cammerWidget[c]) {
            v->templateShown = 0;
            v->DeselectROI();
            v->ShowHideROIPara();
            v->HotCameraUpdateROI();
        }
    }
    if (w->ioStatusWidget)
        w->ioStatusWidget->show();
    // Number pads are closed, views deselected and regions pushed to the cameras before
    // SlotSaveData runs.
    SlotSaveData();
    // In the alarm, return goes back to the live source and the editor stays open.
    if (w->screenState == ScreenState::Alarm) {
        setSource(EditorSource::Live);
        return;
    }
    isPanelLeft = false;
    w->isCopyArea = false;
    // Read before Restart, because Restart clears gFromTrain.
    const bool afterResample = gFromTrain != 0;
    gSource = EditorSource::Closed;
    Restart();
    if (afterResample)
        w->BackTrain();
}

void DrawROIWidget::Restart()
{
    PanelWindow* w = panelWindow();
    gSource = EditorSource::Closed;
    gFromTrain = 0;
    w->screenState = ScreenState::Live;
    // Pictures still being read are dropped when they are in, and those
    // read for the editor go; the live views take input again now.
    letGoOfPictures(nullptr, -1);
    takeInput(true);
    for (int c = 0; c < numCamera && c < 8; ++c)
        if (CammerWidget* v = w->cammerWidget[c])
            v->DeselectROI();
    if (w->indexButton)
        w->indexButton->show();
    if (w->ioStatusWidget)
        w->ioStatusWidget->show();
    hide();
    for (int c = 0; c < numCamera && c < 8; ++c) {
        if (CammerWidget* v = w->cammerWidget[c]) {
            v->ShowHideROIPara();
            v->update();
        }
    }
    w->update();
}

void DrawROIWidget::warn(Msg message)
{
    if (!gpWarnBox)
        return;
    // A box already shown without waiting would not become modal.
    gpWarnBox->hide();
    gpWarnBox->setText(PanelStyle::message(message));
    gpWarnBox->exec();
}

bool DrawROIWidget::ask(const QString& text)
{
    if (!gpChooseBox)
        return false;
    gpChooseBox->setText(text);
    // True only when the box returns 1; with no box this is false.
    return gpChooseBox->exec() == 1;
}

bool DrawROIWidget::granted(bool ownDialog, PasswordDialog*& dlg)
{
    if (!ownDialog)
        return panelWindow()->CheckPassword() != AccessLevel::None;
    // The dialog is made on first use and kept through the caller's pointer for later calls. Only
    // acceptance with a nonzero level grants access.
    if (!dlg)
        dlg = new PasswordDialog;
    return dlg->exec() == QDialog::Accepted && dlg->grantedLevel != 0;
}
