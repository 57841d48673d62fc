// Templates and record pictures in the region editor: browsing, deleting one
// template, adding the live frame (in an alarm) or a recent NG frame as a template, and
// deleting all templates for a resample.
#include "drawroiwidget.h"

#include "cammerrecongnize.h"
#include "cammerwidget.h"
#include "choosebox.h"
#include "main.h"
#include "network.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "passwordbox.h"
#include "recordpictures.h"
#include "templateset.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <cstring>


void DrawROIWidget::GetTempTIme(int camera, int stage, int slot)
{
    const QFileInfo f(QStringLiteral("./cammer%1%2/template%3.bmp").arg(camera + 1).arg(stage + 1).arg(slot));
    gTempTime = f.exists() ? f.lastModified().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")) : QString();
}

void DrawROIWidget::showTemplate(CammerWidget* v, int stage)
{
    v->useStage(stage);
    v->showPicture(v->templateSlot(stage, v->templateShown));
    GetTempTIme(v->cameraNo, stage, v->templateShown);
}

void DrawROIWidget::browse(int step)
{
    PanelWindow* w = panelWindow();
    CammerWidget* v = shownView();
    const int g = w->editDetect;
    const int slotCount = std::min(gTempNum, v ? v->templateSlotCount() : 0);
    if (!v || v->templateShown < 0 || v->templateShown >= std::max(slotCount, 1) || g < 0 || g >= gDNum)
        return;
    v->useStage(g);
    switch (gSource) {
    case EditorSource::Template: {
        int k = v->templateShown;
        for (int n = 0; n < slotCount; ++n) {
            k = (k + step + slotCount) % slotCount;
            if (v->templateValid[g][size_t(k)])
                break;
        }
        v->templateShown = k;
        showTemplate(v, g);
        break;
    }
    case EditorSource::RecentNg: {
        const int n = std::min(v->ngHistoryCount[g], 3);
        v->ngHistoryIndex = n == 0 ? 0 : (v->ngHistoryIndex + step + n) % n;
        const std::vector<uchar>& ng = v->ngHistory[g][v->ngHistoryIndex];
        v->showPicture(ng.size() == size_t(v->frameBytes) ? ng.data() : nullptr);
        break;
    }
    case EditorSource::OkRecord:
    case EditorSource::NgRecord: {
        RecordPictures& rec = gRecordPictures;
        if (rec.count == 0)
            return;
        rec.index = (rec.index + step + rec.count) % rec.count;
        LoadPic();
        break;
    }
    default:
        break;
    }
    v->update();
}

void DrawROIWidget::SlotTempLast()
{
    browse(-1);
}

void DrawROIWidget::SlotTempNext()
{
    browse(1);
}

void DrawROIWidget::SlotTempDeleteCur()
{
    PanelWindow* w = panelWindow();
    CammerWidget* v = shownView();
    if (!v)
        return;
    if (v->templateShown == 0) {
        warn(Msg::IfYouWantToDeleteTheFirst);
        return;
    }
    if (!ask(PanelStyle::message(Msg::BeSureToDeleteTheCurrentTemplate)) || !(v = shownView()))
        return;
    const int g = w->editDetect;
    const int k = v->templateShown;
    if (g < 0 || g >= v->allocatedStages() || k <= 0 || k >= v->templateSlotCount())
        return;
    v->useStage(g);
    v->templateValid[g][size_t(k)] = 0;
    v->templateCount[g] -= 1;
    isRetrain[w->showCamera] = true;
    QFile::remove(v->stageFile(g, QStringLiteral("template%1.bmp").arg(k)));
    SlotTempNext();
    w->InsertRecord(PanelStyle::message(Msg::CameraHasDeletedTheTemplate).arg(w->showCamera + 1).arg(k + 1));
}

int DrawROIWidget::replacedSlot(CammerWidget* v, int stage) const
{
    QDir dir(v->stageFile(stage, QString()));
    QFileInfoList files = dir.entryInfoList({QStringLiteral("template*.bmp")}, QDir::Files, QDir::Name);
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    // The oldest template file with a slot number; never the base template
    // of slot 0, which "Delete Temp" protects, and never a foreign file whose
    // name reads as no number.
    for (const QFileInfo& f : files) {
        const QString name = f.fileName();
        bool ok = false;
        const int k = name.mid(8, name.size() - 12).toInt(&ok, 10);
        if (!ok || k <= 0)
            continue;
        if (k >= gTempNum) {
            QFile::remove(f.filePath());
            return gTempNum - 1;
        }
        return k;
    }
    return gTempNum - 1;
}

void DrawROIWidget::SlotAddTemp()
{
    static PasswordDialog* dlg = nullptr;
    PanelWindow* w = panelWindow();
    const bool alarm = w->screenState == ScreenState::Alarm;
    CammerWidget* v = shownView();
    if (!mayAddTemplate(alarm, v, dlg))
        return;
    const bool live = alarm && gSource == EditorSource::Live;
    const int s = live ? w->curStage : w->editDetect;
    // What the operator is asked about is the clean mould seen now, not the
    // frame judged NG: the newest frame, aligned as the cycle aligns it,
    // stays on the view until the answer and is the one stored.
    std::vector<uchar> liveFrame;
    QPointer<CammerWidget> kept;
    if (live)
        kept = holdNewestFrame(v, s, liveFrame);
    const auto release = qScopeGuard([&kept] {
        if (kept)
            kept->pictureKept = false;
    });
    if (live && !kept)
        return; // no frame from this camera to add
    if (!ask(PanelStyle::message(Msg::BeSureToAddToTheTemplate)))
        return;
    if (live && shownView() != v)
        return;
    v = shownView();
    const bool offered = alarm ? (gSource == EditorSource::Live || gSource == EditorSource::RecentNg) : (w->screenState == ScreenState::Resample && gSource == EditorSource::RecentNg);
    if (!v || !offered || s < 0 || s >= v->allocatedStages())
        return;

    // Which slots are free is known only once the stage's files are read.
    v->useStage(s);
    const bool grows = v->templateCount[s] < gTempNum;
    const int k = newTemplateSlot(v, s, grows);
    if (k <= 0 || k >= v->templateSlotCount())
        return;
    if (!storeTemplate(v, s, k, live ? liveFrame : v->ngHistory[w->editDetect][v->ngHistoryIndex])) {
        warn(Msg::RegionalParameterFileErrorPleaseRestoreThe);
        return;
    }
    templateAdded(v, s, k, grows, live);
}

// Refused, the operator is told why: an alarm frame is added only from a
// camera that alarmed, with the door open where the door clears the alarm,
// and only where the library holds more than the first template; then the
// access the action needs.
bool DrawROIWidget::mayAddTemplate(bool alarm, const CammerWidget* v, PasswordDialog*& dlg)
{
    const WizardPara& p = *gpWPara;
    if (alarm && gSource == EditorSource::Live) {
        if (!v || v->detectOK) {
            warn(Msg::TipPleaseSwitchToTheAlarmCamera);
            return false;
        }
        if (!gisSafeDoorOpen && p.isDoorClearAlarm) {
            warn(Msg::OpenTheSafetyDoorToLiftThe);
            return false;
        }
    }
    if (gTempNum < 2) {
        warn(Msg::WarningTheMaximumTemplateNumberIs1);
        return false;
    }
    return granted(p.isPswAddTemp && !p.isPswUsed, dlg);
}

// The view's newest frame of the stage, aligned, into `frame` and shown on
// the view, which keeps it; the view, or null when it has no such frame.
QPointer<CammerWidget> DrawROIWidget::holdNewestFrame(CammerWidget* v, int s, std::vector<uchar>& frame)
{
    if (!v || s < 0 || s >= v->allocatedStages())
        return nullptr;
    v->UpdateImage();
    frame = v->alignedNewestFrame(s);
    if (frame.size() != size_t(v->frameBytes))
        return nullptr;
    v->showPicture(frame.data());
    v->pictureKept = true;
    v->update();
    return v;
}

// The slot: the lowest free one while the library `grows`, else the oldest
// template file's.
int DrawROIWidget::newTemplateSlot(CammerWidget* v, int s, bool grows) const
{
    if (!grows)
        return replacedSlot(v, s);
    for (int i = 1; i < std::min(gTempNum, v->templateSlotCount()); ++i)
        if (!v->templateValid[s][size_t(i)])
            return i;
    return -1;
}

// `source` (a frame, or zeros when it is short) into slot k and its file;
// not on disk, the library stays as it was and false is returned.
bool DrawROIWidget::storeTemplate(CammerWidget* v, int s, int k, const std::vector<uchar>& source)
{
    const bool hadMemory = v->templateSlot(s, k) != nullptr;
    std::vector<uchar> before;
    if (hadMemory)
        before.assign(v->templateSlot(s, k), v->templateSlot(s, k) + v->frameBytes);
    uchar* slot = v->takeTemplateSlot(s, k);
    if (source.size() >= size_t(v->frameBytes))
        std::memcpy(slot, source.data(), size_t(v->frameBytes));
    else
        std::memset(slot, 0, size_t(v->frameBytes));
    if (v->SaveTemplate(s, k))
        return true;
    if (hadMemory)
        std::memcpy(slot, before.data(), before.size());
    else
        v->releaseTemplateSlot(s, k);
    return false;
}

// The library counts the new template, the record and the monitoring
// client are told; an alarm frame retrains the stage at once and judges it
// again, a recent NG frame marks the camera for retraining.
void DrawROIWidget::templateAdded(CammerWidget* v, int s, int k, bool grows, bool live)
{
    PanelWindow* w = panelWindow();
    if (grows) {
        v->templateValid[s][size_t(k)] = 1;
        v->templateCount[s] += 1;
    }
    w->InsertRecord(PanelStyle::message(Msg::CamerarAddedATemplate).arg(w->showCamera + 1));
    QAM_NETMN::getInstance()->syncTempList(QJsonObject{{"camera", v->cameraNo}, {"detect", s}});
    if (live) {
        if (v->recong)
            v->recong->VarTrain(w->curStage);
        v->skipCheck[s] = true;
        int& state = w->resultState[w->showCamera][w->curStage];
        if (state == 3)
            state = 5;
        SlotReCheck();
    } else {
        isRetrain[w->showCamera] = true;
    }
}

void DrawROIWidget::SlotTempDeleteAll()
{
    PanelWindow* w = panelWindow();
    QJsonArray cameras, stages;
    for (int c = 0; c < numCamera && c < 8; ++c) {
        CammerWidget* v = w->cammerWidget[c];
        if (!v)
            continue;
        v->templateShown = 0;
        isRetrain[c] = true;
        for (int s = 0; s < gDNum && s < v->allocatedStages(); ++s) {
            // A stage the resample captures keeps its old files until its new
            // template is on the disk; it is read first, so that the capture
            // does not read the old set back.
            const bool captured = w->stageUsed(s);
            if (captured)
                v->useStage(s);
            // A stage not read yet loses its files only: read later, it holds
            // what a start on the emptied folder gives (the synthetic slot 0).
            if (v->stageLoaded(s)) {
                v->templateCount[s] = 1;
                for (int k = 1; k < v->templateSlotCount(); ++k) {
                    v->templateValid[s][size_t(k)] = 0;
                    v->releaseTemplateSlot(s, k);
                }
            }
            // Slot 0 keeps its picture in memory until the resample replaces it.
            if (captured)
                TemplateSet::keepUntilResampled(v->stageFile(s, QString()));
            else
                TemplateSet::removeAll(v->stageFile(s, QString()));
            cameras.append(v->cameraNo);
            stages.append(s);
        }
    }
    QAM_NETMN::getInstance()->syncTempList(QJsonObject{{"camera", cameras}, {"detect", stages}});
    w->InsertRecord(PanelStyle::message(Msg::DeleteAllTemplates));
}
