#include "holddecision.h"

#include "outputbits.h"
#include "wizardpara.h"

namespace {

constexpr int kClamp = OutputBit::kClampHold;
constexpr int kEjector = OutputBit::kEjectorHold;
constexpr int kAlarm = OutputBit::kAlarm;

// Level outputs with the ejector held while a product stage is judged (the
// ejector-pulse modes drive it by pulses instead).
bool ejectorHeldInProduct(const WizardPara& p)
{
    return !p.isNoThimbleInProduct && !p.isThimblePulse;
}

HoldDecision cycleStart(const HoldCase& c, const WizardPara& p)
{
    HoldDecision d;
    if (p.isOutPulse)
        return d;
    if (p.preCutTime == 0 && !p.isCutCloseOnAlarm)
        d.now << qMakePair(kClamp, 1);
    if (c.productDue) {
        if (p.isThimblePulse || p.isCutThimbleOnAlarm) {
            d.now << qMakePair(kEjector, 0);
            for (int o = 4; o <= 7; ++o)
                d.now << qMakePair(o, 0);
        } else if (!p.isNoThimbleInProduct) {
            d.now << qMakePair(kEjector, 1);
        }
    }
    d.flushNow = true;
    return d;
}

// One camera's NG as it comes: the holds go on at once; with
// re-detections left the alarm waits for them, and a pre-cut clamp hold
// comes with its own time unless this NG is final.
HoldDecision cameraNG(const HoldCase& c, const WizardPara& p)
{
    HoldDecision d;
    d.flushNow = true;
    if (p.isOutPulse)
        return d;
    if (c.kind == 0) {
        if (ejectorHeldInProduct(p)) {
            d.now << qMakePair(kEjector, 1);
            if (p.preCutTime == 0 && !p.isCutCloseOnAlarm)
                d.now << qMakePair(kClamp, 1);
        }
        if (!p.isThimblePulse && c.recheckLeft == 0)
            d.now << qMakePair(kAlarm, 1);
    } else {
        if (p.preCutTime == 0 || c.recheckLeft == 0)
            d.now << qMakePair(kClamp, 1);
        if (c.recheckLeft == 0)
            d.now << qMakePair(kAlarm, 1);
    }
    return d;
}

HoldDecision verdict(const HoldCase& c, const WizardPara& p)
{
    HoldDecision d;
    if (p.isOutPulse) {
        d.now << qMakePair(kClamp, c.ng ? 1 : 0) << qMakePair(kEjector, c.ng ? 0 : 1)
              << qMakePair(kAlarm, c.ng ? 1 : 0);
        d.flushNow = true;
    } else if (!c.ng) {
        if (c.kind == 1) {
            if (!c.retraining)
                d.now << qMakePair(kClamp, 0);
        } else if (ejectorHeldInProduct(p)) {
            d.now << qMakePair(kEjector, 0);
        }
        d.flushNow = true;
    }
    // A level NG holds what its cameras raised (cameraNG) until the
    // re-detection or the alarm decides.

    if (!c.ng && c.kind == 1) {
        // The mould may close: the ejector waits for the next product stage.
        if (c.productDue && p.isCutThimbleOnClamp && ejectorHeldInProduct(p)) {
            d.followUp << qMakePair(kEjector, 1);
            d.flushFollowUp = true;
        }
    } else if (c.ng && c.kind == 0 && p.isThimblePulse) {
        for (int k = 0; k < 4; ++k)
            if (c.channels & (1 << k))
                d.followUp << qMakePair(4 + k, 1);
        if (!p.isNoThimbleInProduct)
            d.followUp << qMakePair(kEjector, 1);
        d.flushFollowUp = true;
    }
    return d;
}

} // namespace

HoldDecision decideHolds(const HoldCase& c, const WizardPara& p)
{
    HoldDecision d;
    switch (c.moment) {
    case HoldMoment::CycleStart:
        return cycleStart(c, p);
    case HoldMoment::MouldRearm:
        if (!p.isOutPulse) {
            if (p.preCutTime == 0)
                d.now << qMakePair(kClamp, 1);
            d.flushNow = true;
        }
        return d;
    case HoldMoment::Recheck:
        // A pre-cut clamp hold waits for its time while re-detections are left.
        if (c.kind == 1 && !(p.preCutTime != 0 && c.recheckLeft != 0))
            d.now << qMakePair(kClamp, 1);
        d.flushNow = true;
        return d;
    case HoldMoment::CameraNG:
        return cameraNG(c, p);
    case HoldMoment::Verdict:
        return verdict(c, p);
    case HoldMoment::AlarmEntry:
        if (c.door) {
            d.now << qMakePair(kClamp, 1);
            d.flushNow = true;
        }
        return d;
    case HoldMoment::AlarmLift:
        // The mould stage and the ejector-pulse modes lift by restarting
        // detection, which resets every output.
        if (c.kind == 0 && !p.isThimblePulse) {
            d.now << qMakePair(kAlarm, 0) << qMakePair(kEjector, 0);
            d.flushNow = true;
        }
        return d;
    case HoldMoment::OpeningInAlarm:
        // The alarm changes no output: the clamp stays held until a verdict
        // on a fresh frame, and the ejector is the operator's, who pushes
        // the stuck part out with it.
        if (!p.isOutPulse && p.preCutTime == 0 && !p.isCutCloseOnAlarm)
            d.now << qMakePair(kClamp, 1);
        return d;
    case HoldMoment::SnapshotAlarm:
        if (!p.isOutPulse) {
            d.now << qMakePair(kClamp, 1);
            if (c.kind == 0 && ejectorHeldInProduct(p))
                d.now << qMakePair(kEjector, 1);
        }
        d.flushNow = true;
        return d;
    }
    return d;
}
