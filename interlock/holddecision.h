#pragma once
// Which holds the cycle raises and drops, decided in one place from the
// moment of the cycle, the stage kind, the settings and the re-detections
// left. Pure: it reads nothing but its arguments and sets no output; the
// cycle applies the outputs in the order given (ControlPort::IOSetOut) and
// flushes where the decision says (ControlPort::IOFlashOut), so the board
// sees the same words in the same order as when the choice was inline.
//
// Outputs (OutputBit): 0 clamp hold, 1 ejector hold, 2 alarm, 4..7 the
// region channels N1..N4; value 1 = on.
#include <QPair>
#include <QVector>

class WizardPara;

// Outputs (output, value), applied in this order.
using HoldOutputs = QVector<QPair<int, int>>;

enum class HoldMoment {
    CycleStart,    // the cycle-start input (mould open)
    MouldRearm,    // the mould stage armed again by its own input (semi-automatic, second station)
    Recheck,       // a re-detection of the stage begins
    CameraNG,      // one camera judged NG at the stage, before the stage verdict
    Verdict,       // the stage verdict over all cameras
    AlarmEntry,    // the NG alarm is entered
    AlarmLift,     // an OK verdict lifts the NG alarm of a product stage
    SnapshotAlarm, // a manual snapshot's verdict put up the NG alarm
    OpeningInAlarm, // the mould opens while the NG alarm lasts (the cycle takes it up after the lift)
};

struct HoldCase {
    HoldMoment moment = HoldMoment::Verdict;
    int kind = 0;              // stage kind: 0 product, 1 mould
    bool ng = false;           // Verdict: a camera is NG
    int recheckLeft = 0;       // re-detections left for the stage kind
    bool productDue = false;   // CycleStart: a product stage is due; Verdict: the product stage is enabled
    bool retraining = false;   // Verdict: models are rebuilt after a resample (the clamp hold stays)
    bool door = false;         // AlarmEntry: the safety door triggered the inspection
    int channels = 0;          // Verdict: region channels that went NG (bit k = N(k+1))
};

struct HoldDecision {
    HoldOutputs now;           // set at the moment itself
    bool flushNow = false;     // then published
    HoldOutputs followUp;      // Verdict: set after the verdict display
    bool flushFollowUp = false;
};

HoldDecision decideHolds(const HoldCase& c, const WizardPara& p);
