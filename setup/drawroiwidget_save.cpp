// Saving the region editor's edits: one question for every camera, change
// records, the saved store and masks, the shared-parameter copy, the table
// in "PARAM.db" and the models; retraining last.
#include "drawroiwidget.h"

#include "cammerrecongnize.h"
#include "cammerwidget.h"
#include "choosebox.h"
#include "main.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "regionchangerecords.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <algorithm>
#include <cstring>
#include <memory>

void DrawROIWidget::SlotSaveData()
{
    const WizardPara& p = *gpWPara;
    const bool yes = anyRegionEdits() && askToSaveRegions();
    const bool sharedStages = p.isSamePara && ((p.machineMode == MachineMode::Standard && p.isDetectUsed[0]) || p.machineMode != MachineMode::Standard);
    bool failed = false;
    for (int c = 0; yes && c < numCamera && c < 8; ++c)
        if (!saveRegions(c, sharedStages))
            failed = true;
    // Declined or not written: the ignore points stay as they are.
    std::memset(ignoreClearPending, 0, sizeof ignoreClearPending);
    if (failed)
        tellRegionsNotSaved();
    retrainMarked();
}

bool DrawROIWidget::regionsEdited(const CammerWidget* v)
{
    return *v->savedStore != *v->editStore;
}

bool DrawROIWidget::anyRegionEdits() const
{
    PanelWindow* w = panelWindow();
    auto clearsPending = [this](int c) {
        return std::any_of(std::begin(ignoreClearPending[c]), std::end(ignoreClearPending[c]), [](bool b) { return b; });
    };
    bool anyChange = false;
    for (int c = 0; c < numCamera && c < 8; ++c)
        anyChange = anyChange || (w->cammerWidget[c] && (regionsEdited(w->cammerWidget[c]) || clearsPending(c)));
    return anyChange;
}

bool DrawROIWidget::askToSaveRegions()
{
    if (!gpChooseBox)
        return false;
    gpChooseBox->setText(PanelStyle::message(Msg::WhetherToSaveParameter));
    return gpChooseBox->exec() == 1;
}

// One camera's edits: its change records, the saved store and masks, the
// shared-parameter copy, the table in "PARAM.db" and the positioning models,
// the camera marked for retraining; with `sharedStages` the stages that
// share their parameters take their partner's. False when the table could not be
// written: the saved regions are then as they were.
bool DrawROIWidget::saveRegions(int c, bool sharedStages)
{
    PanelWindow* w = panelWindow();
    const WizardPara& p = *gpWPara;
    const int stages = qBound(0, gDNum, kStages);
    CammerWidget* v = w->cammerWidget[c];
    if (v && !regionsEdited(v))
        applyIgnoreClears(c);
    if (!v || !regionsEdited(v))
        return true;
    RegionChanges changes;
    if (stages > 0)
        changes = compareRegionStores(*v->savedStore, *v->editStore, c, p.machineMode, stages);
    // Kept so that a failed write leaves the saved regions as they were.
    std::unique_ptr<CammerSingleton> before(new CammerSingleton(v->savedStore->camNo));
    before->AssignFrom(*v->savedStore);
    std::vector<cv::Mat> masksBefore(&v->roiMask[0][0], &v->roiMask[0][0] + kStages * kRegionsPerStage);

    v->savedStore->AssignFrom(*v->editStore);
    v->RestorMask();
    if (sharedStages) {
        v->CopyPara();
        v->editStore->AssignFrom(*v->savedStore);
        v->BackMask();
    }
    if (!v->savedStore->SaveDatatoFile()) {
        v->savedStore->AssignFrom(*before);
        std::copy(masksBefore.begin(), masksBefore.end(), &v->roiMask[0][0]);
        return false;
    }
    applyIgnoreClears(c);
    for (const QString& text : changes.records)
        w->InsertRecord(text);
    isRetrain[c] = true;
    if (stages > 0 && changes.rebuild && v->recong) {
        for (int k = 0; k < stages; ++k) {
            if (!p.isDetectUsed[k])
                continue;
            v->recong->CreateHomoShape(k);
            v->recong->CreateShape(k);
        }
    }
    return true;
}

void DrawROIWidget::tellRegionsNotSaved()
{
    if (!gpWarnBox)
        return;
    // A box already shown without waiting would not become modal.
    gpWarnBox->hide();
    gpWarnBox->setText(PanelStyle::message(Msg::RegionalParameterFileErrorPleaseRestoreThe));
    gpWarnBox->exec();
}

void DrawROIWidget::retrainMarked()
{
    PanelWindow* w = panelWindow();
    const WizardPara& p = *gpWPara;
    const int stages = qBound(0, gDNum, kStages);
    for (int c = 0; c < numCamera && c < 8; ++c) {
        CammerWidget* v = w->cammerWidget[c];
        if (!isRetrain[c] || !v)
            continue;
        isRetrain[c] = false;
        if (!v->recong)
            continue;
        for (int k = 0; k < stages; ++k)
            if (p.isDetectUsed[k])
                v->recong->VarTrain(k);
    }
}
