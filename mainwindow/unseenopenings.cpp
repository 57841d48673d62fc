// Openings of the mould whose beginning the cycle could not see. The cycle
// starts on the rising edge of an input; an input that was already active
// when the panel started, or that fell and rose again while the IO link was
// lost, gives no edge, and its opening would pass unjudged with the clamp
// released. So the start keeps the clamp hold until the board's inputs are
// read (released at once when no opening is under way), and after a lost
// link the active trigger inputs count as new: each opening is judged on
// frames taken after the panel could see it.
#include "cammerwidget.h"
#include "comlink.h"
#include "controlport.h"
#include "cycleaccess.h"
#include "holddecision.h"
#include "iothread.h"
#include "main.h"
#include "mojuwizard.h"
#include "wizardpara.h"

#include <QDebug>
#include <QTimer>
#include <QVector>

using CycleAccess::io;
using CycleAccess::para;

namespace {

// The inputs that trigger stage u (one of the examined stages).
int triggerInputsOf(int u)
{
    const WizardPara& p = para();
    const int in = p.trigInNo[u];
    if (in == 255)
        return p.machineMode == MachineMode::TwoColour ? (1 << 2 | 1 << 3) : p.machineMode == MachineMode::Turntable ? (1 << 0 | 1 << 3) : 0;
    return in >= 0 && in < 8 ? 1 << in : 0;
}

} // namespace

void MoJuWizard::startPollingEarly()
{
    if (!ControlPort::pollFromStart)
        return;
    // Nothing may wait for the operator (a camera that failed, say) before
    // the board holds the mould. Until the cycle has read the board's inputs
    // and decided for an opening, every word it publishes keeps the clamp
    // held (the start resets the outputs on its way).
    OpeningInterlock::Config c;
    c.armed = true;
    io().forcedBits({{ControlPort::kClampHold, 1}}, &c.holdSet, &c.holdClear);
    io().interlockConfig = c;
    io().InitIOThread();
    io().IOFlashOut();
    qInfo("IO thread started before the start-up's questions: the clamp is held meanwhile");
}

void MoJuWizard::guardUnseenOpenings()
{
    // The clamp hold the port set first stays on: a mould found open is
    // judged before it may close.
    openingGuard.start();
    io().IOSetOut(ControlPort::kClampHold, 1);
    io().IOFlashOut();

    connect(gpControlIO, &ControlPort::sigBoardHealth, this, [this](int health) {
        if (health == IOThread::kBoardSilent)
            openingGuard.linkLost();
    });
    connect(ComStatus(), &ComLinkStatus::failed, this, [this] { openingGuard.linkLost(); }, Qt::QueuedConnection);
}

int MoJuWizard::openingInputs() const
{
    const WizardPara& p = para();
    int mask = 0;
    if (p.machineMode == MachineMode::Turntable) {
        if (p.subMode != SubMode::SecondMould)
            mask |= 1 << 0;
        if (p.subMode != SubMode::FirstMould)
            mask |= 1 << 3;
    } else {
        mask |= 1 << 0;
    }
    return mask;
}

int MoJuWizard::cycleStartInputs() const
{
    return openingInputs() | (para().isDoorTrigger ? 1 << 1 : 0);
}

void MoJuWizard::configureInterlock()
{
    const WizardPara& p = para();
    OpeningInterlock::Config c;
    // The modes whose cycle start raises the clamp hold, while detection
    // runs (an NG alarm holds by itself; a stop asked for by the operator
    // holds nothing).
    c.armed = !p.isOutPulse && clampAtStart() && (runState != RunState::Stopped || screenState == ScreenState::Alarm);
    c.startInputs = openingInputs();
    c.in3Source = p.in3Source;
    bool productDue = false;
    for (int s = 0; s < gDNum && s < 8; s += 2)
        productDue = productDue || stageUsed(s);
    // The poller raises what the cycle start raises (only read while armed,
    // which is when that includes the clamp hold).
    // An opening while the NG alarm lasts is taken up after the lift; till
    // then it adds nothing to what the alarm holds.
    HoldCase start;
    start.moment = screenState == ScreenState::Alarm ? HoldMoment::OpeningInAlarm : HoldMoment::CycleStart;
    start.productDue = productDue;
    io().forcedBits(decideHolds(start, p).now, &c.holdSet, &c.holdClear);
    c.confirmMs = qMax(0, p.inConfirmTime) * 100;
    io().interlockConfig = c;
}

void MoJuWizard::takeOpening(qint64 opening)
{
    if (!openingGuard.takeOpening(opening))
        return;
    io().decidedFor = opening;
}

void MoJuWizard::takeEdge(int j)
{
    // An edge read before the inputs were read again after an interruption
    // belongs to no opening yet: the interlock's number of it comes with the
    // first fresh inputs. Never a number the interlock has not given yet: an
    // interruption may take it, and a word decided for it would release the
    // opening nobody saw.
    openingGuard.edge(j, io().freshRead ? io().openingRead : openingGuard.takenOpening());
    confirmTimer[j]->stop();
    if (para().inConfirmTime > 0)
        confirmTimer[j]->start(para().inConfirmTime * 100);
    else
        inConfirmed[j] = true;
}

bool MoJuWizard::openingTaken(int j) const
{
    return io().countsOpenings() && openingGuard.edgeTaken(j);
}

bool MoJuWizard::risesConfirmedByInterlock(int j) const
{
    return io().countsOpenings() && ((io().interlockConfig.startInputs >> j) & 1);
}

void MoJuWizard::takeConfirmedRises()
{
    if (!io().countsOpenings())
        return;
    io().readInputs();
    for (int j = 0; j < 8; ++j) {
        // Handed over once, whether or not the input starts a cycle in the
        // mode of the moment: a rise of before a change of mode is no opening
        // of the new one.
        const qint64 rise = io().riseRead[j];
        if (!openingGuard.takeRise(j, rise) || !risesConfirmedByInterlock(j))
            continue;
        // The interlock holds this opening from its confirmation on; the
        // cycle starts for it even when the mould has closed since (a short
        // opening, a pass held up): only its verdict may release it.
        qInfo("input %d: opening %lld confirmed by the IO thread%s", j, rise,
              io().IOState(0, j) ? "" : " (the input has fallen since)");
        confirmTimer[j]->stop();
        inConfirmed[j] = true;
        openingGuard.edge(j, rise);
    }
}

bool MoJuWizard::cycleStartPending() const
{
    const int starts = io().interlockConfig.startInputs;
    for (int j = 0; j < 8; ++j) {
        if (!((starts >> j) & 1))
            continue;
        if (confirmTimer[j]->isActive() || (inConfirmed[j] && !openingGuard.edgeTaken(j)))
            return true;
    }
    return false;
}

void MoJuWizard::takeUpOpenings(bool busy)
{
    const qint64 newest = io().openingRead;
    if (!io().countsOpenings() || busy || !io().freshRead || newest <= openingGuard.takenOpening())
        return;
    // A cycle start on its way takes the opening up itself, with a verdict
    // on frames taken from its start on: it covers the newest opening.
    if (cycleStartPending()) {
        for (int j = 0; j < 8; ++j)
            if (inConfirmed[j] && ((io().interlockConfig.startInputs >> j) & 1))
                openingGuard.edge(j, qMax(newest, openingGuard.edgeOpening(j)));
        return;
    }
    const int active = io().dataIn & io().interlockConfig.startInputs;
    if (active == 0) {
        // The inputs read since show no opening under way: the words decided
        // from now on stand.
        qInfo("opening %lld taken up: no cycle start under way", newest);
        takeOpening(newest);
        return;
    }
    // Nothing is held for it: the cycle starts on its edges as it always did.
    if (!io().interlockConfig.armed)
        return;
    for (int j = 0; j < 8; ++j) {
        if (!((active >> j) & 1))
            continue;
        // A rise the IO thread still confirms starts its cycle once confirmed.
        if ((io().risingRead >> j) & 1)
            continue;
        qInfo("opening %lld: input %d was active all along; its cycle starts now", newest, j);
        takeEdge(j);
    }
}

int MoJuWizard::stageTriggerInputs() const
{
    const WizardPara& p = para();
    int mask = 0;
    const int stages = p.machineMode == MachineMode::Standard ? gDNum : 2;
    for (int u = 0; u < stages && u < 8; ++u)
        if (stageUsed(u) || (p.machineMode != MachineMode::Standard && stageUsed(u + 2)))
            mask |= triggerInputsOf(u);
    return mask;
}

int MoJuWizard::takeUnseenOpenings(bool busy, bool inputsRead)
{
    if (openingGuard.pass(inputsRead))
        ioLinkBack();
    const int unseen = openingGuard.takeUnseen(busy);
    if (unseen)
        io().forgetInputs(unseen);
    return unseen;
}

void MoJuWizard::ioLinkBack()
{
    int counting = 0;
    for (int u = 0; u < gDNum && u < 8; ++u) {
        if (!stageTimer[u]->isActive())
            continue;
        // The stage under way looks at the mould as it is now, not as it was
        // before the link went.
        frameFreshness.restart(u, stageKind(u), CammerWidget::lastFrameSerial());
        counting |= triggerInputsOf(u);
    }
    openingGuard.takeAsNew((cycleStartInputs() | stageTriggerInputs()) & ~counting);
    qWarning("IO link back: the machine may have moved meanwhile; active trigger inputs (of 0x%02x) count as new, "
             "stages under way judge frames from now on",
             openingGuard.unseenInputs());
}

void MoJuWizard::takeStartInputs()
{
    const WizardPara& p = para();
    openingGuard.startInputsTaken();
    int open = 0;
    for (int j = 0; j < 8; ++j)
        if (io().IOState(0, j))
            open |= 1 << j;
    open &= cycleStartInputs();
    if (open) {
        qWarning("inputs 0x%02x active at the start: the clamp hold stays until the opening is judged", open);
        return;
    }
    // Anything that has held the mould since (a verdict, a snapshot, a
    // stage under way) keeps its hold.
    bool counting = cycleStartPending();
    for (int u = 0; u < gDNum && u < 8; ++u)
        counting = counting || stageTimer[u]->isActive();
    if (runState != RunState::Detecting || screenState != ScreenState::Live || counting)
        return;
    qInfo("no opening under way at the start: clamp hold released");
    if (!(p.isCutCloseTimed && p.closeReHold > 0))
        io().IOSetOut(ControlPort::kClampHold, 0);
}
