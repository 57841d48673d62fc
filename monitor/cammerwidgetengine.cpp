// The view's inspection engine.
#include "cammerwidget.h"

#include "main.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "resultimagecomposer.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QDebug>
#include <algorithm>
#include <cstring>
#include <iterator>

#if __has_include("cammerrecongnize.h")
#include "cammerrecongnize.h"
#define MP_HAVE_ENGINE 1
#endif

void CammerWidget::Inspect(int stage)
{
#ifdef MP_HAVE_ENGINE
    if (!recong)
        recong = new CammerRecong(savedStore.get(), this);
    alignFrame(stage);
    showInspected();
    judgeAligned(stage);
    if (!recong->JudgesStage(stage))
        warnNoJudgingRegion(stage);
#else
    Q_UNUSED(stage);
    qWarning("no inspection engine in this build: the frame is not judged");
    detectOK = false;
#endif
}

bool CammerWidget::canJudgeOffThread(int stage) const
{
#ifdef MP_HAVE_ENGINE
    if (!recong || stage < 0 || stage >= kStages)
        return false;
    // Temperature regions ask the camera's driver for readings: those stay
    // on the GUI thread with the rest of the camera control.
    const int n = qBound(0, savedStore->roiNum[stage], kRegionsPerStage);
    for (int j = 0; j < n; ++j)
        if (savedStore->roiFunc[stage][j] == kAlgTemperature)
            return false;
    return true;
#else
    Q_UNUSED(stage);
    return false;
#endif
}

void CammerWidget::judgeOffThread(int stage)
{
#ifdef MP_HAVE_ENGINE
    alignFrame(stage);
    judgeAligned(stage);
#else
    Q_UNUSED(stage);
#endif
}

void CammerWidget::finishInspection(int stage)
{
#ifdef MP_HAVE_ENGINE
    if (!recong->JudgesStage(stage))
        warnNoJudgingRegion(stage);
#else
    Q_UNUSED(stage);
#endif
}

void CammerWidget::alignFrame(int stage)
{
#ifdef MP_HAVE_ENGINE
    // The judged frame is rewritten here: the result picture of the last
    // one has its copy first.
    ResultImageComposer::waitFrameCopied(*this);
    qInfo("HomoTransShape start");
    recong->HomoTransShape(stage);
    qInfo("ShapeMatch start");
    recong->ShapeMatch();
#else
    Q_UNUSED(stage);
#endif
}

void CammerWidget::holdFrame(int stage)
{
    held.stage = stage >= 0 && stage < kStages ? stage : -1;
    held.ok = detectOK;
    if (held.stage >= 0) {
        std::copy(std::begin(regionOK[stage]), std::end(regionOK[stage]), std::begin(held.regionOK));
        std::copy(std::begin(regionValue[stage]), std::end(regionValue[stage]), std::begin(held.regionValue));
    }
    frameHeld = true;
}

void CammerWidget::showInspected()
{
    if (gisUseSimulateCamera)
        showPicture(inspectImage.data());
    else if ((gSource == EditorSource::Closed || gSource == EditorSource::Live) && !gpWPara->isExtTrigger)
        showLive(); // the live picture is this raw frame until the next one
    else
        showPicture(rawFrame.data(), frameSerial);
}

std::vector<uchar> CammerWidget::alignedNewestFrame(int stage)
{
    if (!frameBuffersAllocated())
        return {};
#ifdef MP_HAVE_ENGINE
    if (!recong)
        recong = new CammerRecong(savedStore.get(), this);
    // The judged frame stays the alarm's evidence; copied back in place, as
    // other code keeps the buffers' addresses for the length of a call.
    const std::vector<uchar> judgedAligned = alignedImage, judged = inspectImage;
    alignFrame(stage);
    std::vector<uchar> frame = inspectImage;
    std::copy(judgedAligned.begin(), judgedAligned.end(), alignedImage.begin());
    std::copy(judged.begin(), judged.end(), inspectImage.begin());
    return frame;
#else
    Q_UNUSED(stage);
    return rawFrame;
#endif
}

void CammerWidget::judgeAligned(int stage)
{
#ifdef MP_HAVE_ENGINE
    qInfo("pCamRecong Run start");
    recong->Run(stage);
#else
    Q_UNUSED(stage);
#endif
}

void CammerWidget::warnNoJudgingRegion(int stage)
{
    // Once per cycle: re-detections and door inspections of the same cycle
    // would otherwise repeat it on every pass.
    const qint64 cycle = win ? win->cycleStamp : 0;
    if (noRegionWarned[stage] && noRegionWarnedCycle[stage] == cycle)
        return;
    noRegionWarned[stage] = true;
    noRegionWarnedCycle[stage] = cycle;
    qWarning("Camera %d, stage %d: no region to judge, the stage is NG", cameraNo + 1, stage + 1);
    if (gpWarnBox) {
        gpWarnBox->setText(PanelStyle::message(Msg::CameraStageNoRegionToJudgeThe).arg(cameraNo + 1).arg(stage + 1));
        gpWarnBox->show();
    }
}

void CammerWidget::RebuildModels(int stage)
{
#ifdef MP_HAVE_ENGINE
    if (!recong) {
        // Made on the saved regions; it builds the models of every stage in use.
        recong = new CammerRecong(savedStore.get(), this);
        return;
    }
    for (int s = 0; s < gDNum; ++s) {
        if (stage >= 0 ? s != stage : !gpWPara->isDetectUsed[s])
            continue;
        recong->Retrain(s);
    }
#else
    Q_UNUSED(stage);
#endif
}

QString CammerWidget::modelStoreFile(int stage) const
{
    return stageFile(stage, QStringLiteral("models.dat"));
}

void CammerWidget::releaseEngine()
{
#ifdef MP_HAVE_ENGINE
    delete recong;
#endif
    recong = nullptr;
}
