/*
 * Keeps the machine's output word in dataOut, setting each bit through the output's polarity and
 * the mirror setting. IOFlashOut publishes the word to gDataOut under pMutexIO, together with the
 * interlock decision, and emits sigIOChange only when the word differs from the last one
 * announced. Inputs flow the other way: readInputs copies gDataIn and the opening interlock's
 * counts under the same mutex, and IOInTrigger turns them into per-input rising edges using
 * lastIn. The IO thread receives the safe word as bits forced up and down, and this is republished
 * on every flush.
 */
#include "controlport.h"

#include "comlink.h"
#include "iothread.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "wizardpara.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMutexLocker>

ControlPort* gpControlIO = nullptr;
bool ControlPort::pollFromStart = false;

namespace {

// Returns 0 (not inverted) when there is no wizard or the output index is out of range.
int polarity(int out)
{
    return gpWPara && out >= 0 && out < ControlPort::kOutputs ? gpWPara->outPolarity[out] : 0;
}

// Returns the mirrored output's number plus one, with 0 meaning no mirror, as withOutput compares
// it with out + 1.
int mirrored()
{
    return gpWPara ? gpWPara->mirrorOutput : 0;
}

} // namespace

// All outputs are reset and flushed at once, so gDataOut holds the all-off word before any IO
// thread exists.
ControlPort::ControlPort()
{
    gIOID = 1;
    ComInit();
    IOResetAllOut();
    IOFlashOut();
}

ControlPort::~ControlPort()
{
    delete ioThread;
}

bool ControlPort::stopIOThread(int ms)
{
    if (!ioThread)
        return true;
    // stop only asks the loop to end. The wait times out after ms, and the thread object is kept
    // until the destructor.
    ioThread->stop();
    return ioThread->wait(ms);
}

void ControlPort::InitIOThread()
{
    if (!ioThread) {
        ioThread = new IOThread;
        publishSafeWord();
        connect(ioThread, &IOThread::sigBoardHealth, this, &ControlPort::sigBoardHealth);
        ioThread->start(QThread::InheritPriority);
    }
    // The cycle pass is a slot of the main window, which lives above this
    // library; reach it by name.
    if (!cycleConnected && gpWin && gpWin->metaObject()->indexOfSlot("Run()") >= 0) {
        connect(ioThread, SIGNAL(sigIOChange()), gpWin, SLOT(Run()));
        cycleConnected = true;
    }
}

int ControlPort::withOutput(int word, int out, int on)
{
    if (out < 0 || out >= kOutputs)
        return word;
    // Polarity inverts the level. For example, with the polarity set, on=1 gives level 0, which
    // clears the bit. An out-of-range output leaves the word unchanged.
    const int level = polarity(out) ? (on ? 0 : 1) : (on ? 1 : 0);
    word = level ? word | (1 << out) : word & ~(1 << out);
    // The mirror copies the electrical level, not the switched meaning.
    if (mirrored() != 0 && mirrored() == out + 1)
        word = level ? word | (1 << kMirror) : word & ~(1 << kMirror);
    return word;
}

void ControlPort::IOSetOut(int out, int on)
{
    // While the clamp is kept, every request to switch it off, including one from IOResetAllOut,
    // turns it on instead.
    if (out == kClampHold && clampHeldKept)
        on = 1;
    dataOut = withOutput(dataOut, out, on);
}

void ControlPort::keepClampHeld(bool keep)
{
    clampHeldKept = keep;
    if (keep)
        IOSetOut(kClampHold, 1);
}

void ControlPort::IOResetAllOut()
{
    for (int i = 0; i < kOutputs; ++i)
        IOSetOut(i, 0);
}

int ControlPort::safeWord() const
{
    // Works on a copy, so dataOut itself is not changed.
    return withOutput(withOutput(dataOut, kClampHold, 1), kAlarm, 1);
}

// Runs the outputs through an all-zero word and an all-ones word. A bit that rises in the first is
// forced up, and a bit that falls in the second is forced down. For example, an inverted alarm
// output clears its bit in low, so that bit is set in down. The mirror bit follows the same rule.
void ControlPort::forcedBits(const QVector<QPair<int, int>>& outputs, int* up, int* down)
{
    int high = 0, low = ~0;
    for (const auto& o : outputs) {
        high = withOutput(high, o.first, o.second);
        low = withOutput(low, o.first, o.second);
    }
    *up = high;
    *down = ~low;
}

void ControlPort::publishSafeWord()
{
    if (!ioThread)
        return;
    // Which bits the safe word forces up and down, whatever the word is.
    int up = 0, down = 0;
    forcedBits({{kClampHold, 1}, {kAlarm, 1}}, &up, &down);
    ioThread->setSafeWord(up, down);
}

// The word and the interlock decision are published together under the lock. The safe word is
// republished, and the thread woken, outside the lock. announcedOut starts at 0, so a first flush
// of an all-zero word emits nothing.
void ControlPort::IOFlashOut()
{
    {
        QMutexLocker lock(pMutexIO);
        gDataOut = dataOut;
        if (ioThread)
            ioThread->decideLocked(decidedFor, interlockConfig);
    }
    if (ioThread) {
        // The polarities may have been changed by a commit since the last flush.
        publishSafeWord();
        ioThread->wake();
    }
    if (dataOut == announcedOut)
        return;
    announcedOut = dataOut;
    emit sigIOChange();
}

int ControlPort::IOState(int isOutput, int index) const
{
    // Indices above 31 lie outside the int word, so they answer 0.
    if (index < 0 || index > 31)
        return 0;
    return ((isOutput ? dataOut : dataIn) >> index) & 1;
}

void ControlPort::readInputs()
{
    {
        QMutexLocker lock(pMutexIO);
        dataIn = gDataIn;
        // With neither a thread nor a detached interlock, the previously read counts are kept.
        if (const OpeningInterlock* il = ioThread ? &ioThread->interlockLocked() : detachedInterlock) {
            openingRead = il->opening();
            freshRead = il->fresh();
            risingRead = il->risingInputs();
            for (int j = 0; j < 8; ++j)
                riseRead[j] = il->riseOpening(j);
        }
    }
    // Input 3 is rewritten from its configured source after the lock is released.
    dataIn = OpeningInterlock::cycleInputs(dataIn, gpWPara ? gpWPara->in3Source : 0);
}

bool ControlPort::inputsRead() const
{
    if (ioThread)
        return ioThread->inputsRead();
    return !detachedInterlock || detachedInterlock->fresh();
}

// Only inputs that are both in the mask and active now are cleared. For example, mask 0b101 with
// dataIn 0b001 clears lastIn[0] only.
void ControlPort::forgetInputs(int mask)
{
    readInputs();
    for (int j = 0; j < 8; ++j)
        if ((mask >> j) & (dataIn >> j) & 1)
            lastIn[j] = false;
}

int ControlPort::IOInTrigger(int in)
{
    readInputs();

    if (in < 0 || in >= 8)
        return 0;
    const bool cur = (dataIn >> in) & 1;
    // An edge is reported only for inactive to active. Out-of-range inputs have already returned
    // 0.
    const int edge = cur && !lastIn[in] ? 1 : 0;

    const int machineMode = gpWPara ? gpWPara->machineMode : 0;
    // The safety-door branch runs whatever `in` is, but lastIn[1] changes only when input 1 itself
    // is queried. Until then, calls for other inputs repeat this branch.
    if (machineMode == MachineMode::Standard && !(dataIn & 2) && lastIn[1]) {
        // "On" is the level its polarity gives it, so an inverted alarm
        // output is switched off as well.
        if (IOState(1, kAlarm) != (polarity(kAlarm) ? 1 : 0))
            IOSetOut(kAlarm, 0);
        IOFlashOut();
        gisSafeDoorOpen = true;
    }
    lastIn[in] = cur;
    return edge;
}

void ControlPort::updateThreadProtectTiming()
{
    // Has no effect when no IO thread runs.
    if (ioThread)
        ioThread->protectTime = IOThread::monotonicMs();
}
