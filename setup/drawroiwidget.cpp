#include "drawroiwidget.h"

#include "cammerwidget.h"
#include "colorbutton.h"
#include "controlport.h"
#include "indexbutton.h"
#include "iostatus.h"
#include "main.h"
#include "mojuwizard.h"
#include "panelstyle.h"
#include "wizardpara.h"

#include <QDebug>
#include <QFile>
#include <QPainter>

namespace {

MoJuWizard* mainWindow()
{
    return static_cast<MoJuWizard*>(gpWin);
}

} // namespace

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
    MoJuWizard* w = mainWindow();
    gSource = 1;
    w->editDetect = w->curStage;
    Q_UNUSED(fromStart);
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
    MoJuWizard* w = mainWindow();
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
    MoJuWizard* w = mainWindow();
    const WizardPara& p = *gpWPara;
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

void DrawROIWidget::SlotReturn()
{
    MoJuWizard* w = mainWindow();
    const bool afterResample = gFromTrain != 0;
    Restart();
    if (afterResample)
        w->BackTrain();
}

void DrawROIWidget::SlotTempDeleteAll()
{
    MoJuWizard* w = mainWindow();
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
