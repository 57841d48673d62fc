#include "drawroiwidget.h"

#include "cammerrecongnize.h"
#include "cammerwidget.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "controlport.h"
#include "indexbutton.h"
#include "iostatus.h"
#include "main.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "regionchangerecords.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QDebug>
#include <QFile>
#include <QPainter>
#include <cstring>
#include <memory>

DrawROIWidget::DrawROIWidget(QWidget* parent) : QWidget(parent)
{
    btnReCheck = new ColorButton(PanelStyle::message(61), this, 4);
    btnReCheck->setGeometry(0, 10, 240, 83);
    connect(btnReCheck, SIGNAL(clicked()), this, SLOT(SlotReCheck()));
    btnReturn = new ColorButton(PanelStyle::message(58), this, 4);
    btnReturn->setGeometry(0, 10, 240, 83);
    connect(btnReturn, SIGNAL(clicked()), this, SLOT(SlotReturn()));
    hide();
}

void DrawROIWidget::Reset(bool fromStart)
{
    PanelWindow* w = panelWindow();
    gSource = 1;
    w->editDetect = w->curStage;
    Q_UNUSED(fromStart);
    // The editor starts from the saved regions; edits not saved last time
    // are dropped here.
    for (int c = 0; c < numCamera && c < 8; ++c) {
        if (CammerWidget* v = w->cammerWidget[c]) {
            v->editStore->AssignFrom(*v->savedStore);
            v->BackMask();
        }
    }
    // After a resample the editor is left with "Return"; in an alarm the
    // mould is judged again.
    const bool alarm = !gFromTrain && w->screenState == 2;
    btnReCheck->setVisible(alarm);
    btnReturn->setVisible(!alarm);
    setGeometry(gShowW - 250, 0, 240, 200);
    show();
    raise();
}

void DrawROIWidget::Restart()
{
    PanelWindow* w = panelWindow();
    gSource = -1;
    gFromTrain = 0;
    hide();
    w->screenState = 0;
    if (w->indexButton)
        w->indexButton->show();
    if (w->ioStatusWidget)
        w->ioStatusWidget->show();
    w->update();
}

void DrawROIWidget::SlotReCheck()
{
    PanelWindow* w = panelWindow();
    const WizardPara& p = *gpWPara;
    SlotSaveData();
    w->ResetRun();
    const int s = w->curStage;
    const int u = w->stageKind(s);
    w->waitMask[u] = 0;
    if (u == 1) {
        if (!p.isCutCloseOnAlarm)
            gpControlIO->IOSetOut(ControlPort::kClampHold, 1);
    } else if (!p.isNoThimbleInProduct && !p.isThimblePulse && !p.isCutThimbleOnAlarm) {
        gpControlIO->IOSetOut(ControlPort::kEjectorHold, 1);
    }
    gpControlIO->IOFlashOut();
    QList<int> cameras;
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = w->cammerWidget[i];
        if (!v || v->skipCheck[s] || !p.isDetectUsed[s])
            continue;
        w->waitMask[u] |= 1 << i;
        if (w->resultState[i][s] == 3)
            w->resultState[i][s] = 7;
        cameras << i;
    }
    for (int i : cameras)
        w->RunAlgorithm(i, s);
    w->CheckNG();
    if (w->screenState != 2)
        gSource = -1;
}

void DrawROIWidget::SlotSaveData()
{
    PanelWindow* w = panelWindow();
    const WizardPara& p = *gpWPara;
    const int stages = qBound(0, gDNum, kStages);
    auto differs = [](CammerWidget* v) {
        return std::memcmp(v->savedStore.get(), v->editStore.get(), sizeof(CammerSingleton)) != 0;
    };
    bool anyChange = false;
    for (int c = 0; c < numCamera && c < 8; ++c)
        anyChange = anyChange || (w->cammerWidget[c] && differs(w->cammerWidget[c]));

    bool yes = false;
    if (anyChange && gpChooseBox) {
        gpChooseBox->setText(PanelStyle::message(72));
        yes = gpChooseBox->exec() == 1;
    }
    const bool sharedStages = p.isSamePara && ((p.machineMode == 0 && p.isDetectUsed[0]) || p.machineMode != 0);
    bool failed = false;
    for (int c = 0; yes && c < numCamera && c < 8; ++c) {
        CammerWidget* v = w->cammerWidget[c];
        if (!v || !differs(v))
            continue;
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
            failed = true;
            continue;
        }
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
    }
    if (failed && gpWarnBox) {
        // A box already shown without waiting would not become modal.
        gpWarnBox->hide();
        gpWarnBox->setText(PanelStyle::message(1));
        gpWarnBox->exec();
    }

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

void DrawROIWidget::SlotReturn()
{
    PanelWindow* w = panelWindow();
    const bool afterResample = gFromTrain != 0;
    SlotSaveData();
    Restart();
    if (afterResample)
        w->BackTrain();
}

void DrawROIWidget::SlotTempDeleteAll()
{
    PanelWindow* w = panelWindow();
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = w->cammerWidget[i];
        if (!v)
            continue;
        for (int s = 0; s < v->allocatedStages(); ++s) {
            for (int k = 0; k < v->templateSlotCount(); ++k) {
                QFile::remove(v->stageFile(s, QStringLiteral("template%1.bmp").arg(k)));
                if (k > 0) {
                    v->templateValid[s][size_t(k)] = 0;
                    v->releaseTemplateSlot(s, k);
                }
            }
            // Slot 0 keeps its picture until the resample replaces it.
            v->templateCount[s] = 1;
        }
    }
    qInfo("all templates deleted for a resample");
}

void DrawROIWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 0, 0, 200));
    p.setFont(PanelStyle::font(30));
    p.setPen(Qt::yellow);
    p.drawText(QRect(20, 100, width() - 40, 80), Qt::AlignCenter, PanelStyle::message(152));
}
