#pragma once
// The machine IO on the GUI thread: the only writer of the IO board's outputs.
//
// Outputs: 0 clamp hold, 1 ejector hold, 2 alarm, 3 reserve (or the mirror of
// another output), 4..7 the region channels N1..N4, 8 a ninth output. A value
// of 1 means "on" (hold, alarm); the per-output polarity turns that into the
// electrical level kept in the output word. Inputs: 0 mould open, 1 safety
// door, 2 "Back", 3 second station (or a copy of input 0..2); 1 = active.
//
// Outputs are set in the working word with IOSetOut and reach the board only
// through IOFlashOut, which publishes the word to the IO thread (gDataOut).
#include "openinginterlock.h"
#include "outputbits.h"

#include <QObject>
#include <QPair>
#include <QVector>

class IOThread;

class ControlPort : public QObject {
    Q_OBJECT
public:
    static constexpr int kOutputs = OutputBit::kCount;
    static constexpr int kClampHold = OutputBit::kClampHold;
    static constexpr int kEjectorHold = OutputBit::kEjectorHold;
    static constexpr int kAlarm = OutputBit::kAlarm;
    static constexpr int kMirror = OutputBit::kMirror;

    // Opens the serial link (ComInit), resets every output and publishes the word.
    ControlPort();
    // Stops the IO thread, when one runs.
    ~ControlPort() override;

    // Creates and starts the IO thread; its input changes reach the main
    // window's cycle pass (gpWin's Run slot) queued. The thread starts once;
    // called again once gpWin exists, it connects the cycle pass.
    void InitIOThread();
    // Set by the program before it builds the main window: the window starts
    // the IO thread as soon as it has set the clamp hold, so that the board
    // is polled and holds the mould while the start-up asks its questions.
    static bool pollFromStart;
    // Ends the IO thread's loop and waits up to `ms` for it; false when it
    // is still running. The board keeps the last word it was sent.
    bool stopIOThread(int ms);

    // Sets output `out` (0..8) to on (non-zero) or off, through its polarity;
    // with the mirror setting pointing at it, output 3 takes the same level.
    void IOSetOut(int out, int on);
    // While kept, the clamp hold is on whatever the cycle sets: a camera that
    // is gone cannot vouch for the mould, and a verdict decided meanwhile
    // (the alarm's editor ending the alarm, a re-check) must not release it,
    // not even until the next cycle pass holds it again. Keeping it sets it.
    void keepClampHeld(bool keep);
    bool clampKept() const { return clampHeldKept; }
    // Every output 0..8 off.
    void IOResetAllOut();
    // Publishes the working word; sigIOChange when it differs from the word
    // last announced.
    void IOFlashOut();
    // isOutput: the electrical level of output `index`; else input `index`
    // as last read by IOInTrigger (1 = active).
    int IOState(int isOutput, int index) const;
    // Takes the input word and answers 1 when input `in` (0..7) has just
    // become active. In machine mode 0 it also handles the opening safety
    // door: alarm output off, flush, gisSafeDoorOpen.
    int IOInTrigger(int in);
    // The GUI's sign of life for the IO thread's watchdog.
    void updateThreadProtectTiming();
    // Whether the input word is the board's: the poller has read a status
    // reply since it started and since the link was last lost. A port
    // without a poller takes gDataIn as it is.
    bool inputsRead() const;
    // The inputs of `mask` (bit j = input j) that are active now count as
    // inactive before: the next IOInTrigger reports each as just activated.
    void forgetInputs(int mask);

    // dataIn from gDataIn, with input 3 taken from its source, and the
    // interlock's count with it; no edge is taken.
    void readInputs();

    // The electrical bits that these outputs (out, on) force up and down
    // whatever the word, by the current polarities.
    static void forcedBits(const QVector<QPair<int, int>>& outputs, int* up, int* down);

    // The word the safety layer falls back on: the current word with the
    // clamp hold and the alarm on.
    int safeWord() const;

    // The opening interlock as the cycle reaches it. The newest opening the
    // cycle has taken up: published with every word. What the mode asks of
    // the interlock (set before the flush that should carry it). The
    // opening the IO thread had counted when the inputs were last read, and
    // whether they were read since the last interruption. A port without a
    // poller counts no openings (0) and takes its inputs as read.
    qint64 decidedFor = 0;
    OpeningInterlock::Config interlockConfig;
    qint64 openingRead = 0;
    bool freshRead = true;
    // The start inputs whose rise the IO thread still confirms: the opening
    // they begin will be openingRead + 1.
    int risingRead = 0;
    // Per input, the opening its newest confirmed rise began (0: none).
    qint64 riseRead[8] = {};
    // Whether openings are counted: a poller runs, or a test feeds an
    // interlock of its own (detachedInterlock) in its place.
    bool countsOpenings() const { return ioThread || detachedInterlock; }
    const OpeningInterlock* detachedInterlock = nullptr;

    bool lastIn[8] = {};
    int dataOut = 0;
    bool clampHeldKept = false;
    int dataIn = 0;
    IOThread* ioThread = nullptr;

signals:
    // The published output word changed.
    void sigIOChange();
    // The IO board fell silent, ignores the output command, or answers
    // again (an IOThread::BoardHealth); delivered on the GUI thread.
    void sigBoardHealth(int health);

private:
    // The word with output `out` set to on, by the current settings.
    static int withOutput(int word, int out, int on);
    void publishSafeWord();

    int announcedOut = 0; // word of the last flush that emitted sigIOChange
    bool cycleConnected = false; // the IO thread's input changes reach gpWin's Run
};

extern ControlPort* gpControlIO;
