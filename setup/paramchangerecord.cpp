/*
 * Builds the operation record for a parameter commit by comparing two WizardPara records field by
 * field and appending one localized clause for each difference. Most settings sit in static Row
 * tables of member pointers that appendRows walks. A Form::Value row gives a from/to clause, and a
 * Form::Switch row gives a clause naming the new state. Settings that need other wording or
 * indexing are compared inline between the tables: the trigger delays, the per-camera arrays, the
 * output polarities, the position mode, the stop-clamp choice and the password. The order of
 * tables and inline checks is the order of the clauses in the text.
 */
#include "paramchangerecord.h"

#include "panelstyle.h"
#include "wizardpara.h"

#include <cstring>

using PanelStyle::message;

namespace {

// Where a setting lives in the record, and how its clause reads.
enum class Form { Value, Switch };

// One table entry holds a pointer to an int32_t member of WizardPara, the message that names it,
// and the clause form, so one loop can read any scalar field of either record.
struct Row {
    int32_t WizardPara::*field;
    Msg label;
    Form form;
};

// The IsChangedFromTo template is filled in argument order: the label's text, then the old number,
// then the new one. For example, Area going from 5 to 8 gives the template with the Area text, 5
// and 8.
QString valueClause(Msg label, int from, int to)
{
    return message(Msg::IsChangedFromTo).arg(message(label)).arg(from).arg(to);
}

// Only the label is substituted into IsChangedTo; the Active or Deactive word is appended after
// it.
QString switchClause(Msg label, bool on)
{
    return message(Msg::IsChangedTo).arg(message(label)) + message(on ? Msg::Active : Msg::Deactive);
}

// A row adds text only when its two values differ. A switch clause reports only the new state: any
// nonzero value counts as on, so 0 to 2 reads as active and 1 to 0 as deactive.
void appendRows(QString& out, const WizardPara& a, const WizardPara& b, const Row* rows, int n)
{
    for (int i = 0; i < n; ++i) {
        const int from = a.*(rows[i].field);
        const int to = b.*(rows[i].field);
        if (from == to)
            continue;
        out += rows[i].form == Form::Value ? valueClause(rows[i].label, from, to) : switchClause(rows[i].label, to != 0);
    }
}

} // namespace

namespace ParamChangeRecord {

// `a` is the record before the commit and `b` the one after. Each check appends only on a
// difference, so two equal records give just the leading ModifyTheSystemParameters text.
QString text(const WizardPara& a, const WizardPara& b)
{
    QString out = message(Msg::ModifyTheSystemParameters);

    // Index 0 of trigInDelay is reported under the Prod label and index 1 under the Mold label.
    // Both use the same template, filled with the label, the old delay and the new delay.
    if (a.trigInDelay[0] != b.trigInDelay[0])
        out += message(Msg::TheTimeDelayForDetectionIsChanged).arg(message(Msg::Prod)).arg(a.trigInDelay[0]).arg(b.trigInDelay[0]);
    if (a.trigInDelay[1] != b.trigInDelay[1])
        out += message(Msg::TheTimeDelayForDetectionIsChanged).arg(message(Msg::Mold)).arg(a.trigInDelay[1]).arg(b.trigInDelay[1]);
    // The re-check count is reported with the Mold label in the same three-argument form.
    if (a.reCheckNum != b.reCheckNum)
        out += message(Msg::TheAutomaticRedetectingTimesForDetectionIs).arg(message(Msg::Mold)).arg(a.reCheckNum).arg(b.reCheckNum);

    // The function-local static tables are built on the first call and reused by every later call.
    static const Row common[] = {
        {&WizardPara::defectKernel, Msg::FilterSize, Form::Value},
        {&WizardPara::defectArea, Msg::Area, Form::Value},
        {&WizardPara::isSemiAuto, Msg::Semiauto, Form::Switch},
        {&WizardPara::isProductDetect, Msg::EnableDetectionProd, Form::Switch},
    };
    appendRows(out, a, b, common, int(std::size(common)));
    // Positioning is on at 0 and off at -1.
    if (a.positionMode != b.positionMode)
        out += switchClause(Msg::MotionCorrecte, b.positionMode == 0);
    // This is a separate table so that its clauses come after the positioning clause.
    static const Row common2[] = {
        {&WizardPara::isSamePara, Msg::TwoSameParameters, Form::Switch},
        {&WizardPara::isAutoUpdateTemp, Msg::TemplateAutoUpdate, Form::Switch},
    };
    appendRows(out, a, b, common2, int(std::size(common2)));

    // Every camera slot, also those beyond the cameras present.
    static const struct {
        // A pointer to a member array of eight int32_t values, one per camera slot.
        int32_t (WizardPara::*field)[8];
        Msg msg;
    } cameraRows[] = {
        {&WizardPara::exposeTime, Msg::TheExposureTimeOfCameraIsChanged},
        {&WizardPara::adjustPlus, Msg::TheGainOfCameraIsChangedFrom},
        {&WizardPara::sharp, Msg::TheClarityOfCameraIsChangedFrom},
        {&WizardPara::contrast, Msg::TheTruthOfCameraIsChangedFrom},
        {&WizardPara::gamma, Msg::TheGammaOfCameraIsChangedFrom},
        {&WizardPara::distance, Msg::TheDistanceOfCameraIsChangedFrom},
        {&WizardPara::tempRange, Msg::TheReflectionTemperatureOfCameraIsChanged},
    };
    // Cameras form the outer loop, so all of camera 1's changes come before camera 2's. The
    // template takes the 1-based camera number, then the old and new values. For example,
    // exposeTime[2] changing from 100 to 120 gives camera 3 with 100 and 120.
    for (int c = 0; c < 8; ++c)
        for (const auto& r : cameraRows) {
            const int from = (a.*(r.field))[c];
            const int to = (b.*(r.field))[c];
            if (from != to)
                out += message(r.msg).arg(c + 1).arg(from).arg(to);
        }

    // The camera-wide and IO settings follow the per-camera clauses.
    static const Row camera[] = {
        {&WizardPara::cameraSpeed, Msg::CameraSpeed, Form::Value},
        {&WizardPara::isColorMode, Msg::ColorCameraInsteadOfMonochrome, Form::Switch},
        {&WizardPara::isGrayNotHue, Msg::GrayChannelInsteadOfColor, Form::Switch},
        {&WizardPara::isMatchBright, Msg::MatchTemplateBrightness, Form::Switch},
        {&WizardPara::isWDR, Msg::AutomaticShading, Form::Switch},
        {&WizardPara::isNoLensOpt, Msg::NoLensOptimization, Form::Switch},
        {&WizardPara::isExtTrigger, Msg::UseExternalTrigger, Form::Switch},
        {&WizardPara::isDefectUsed, Msg::EnableTheDefectDetectionAlgorithm, Form::Switch},
        {&WizardPara::isSpotUsed, Msg::EnableTheSpotDetectionAlgorithm, Form::Switch},
        {&WizardPara::isIgnoreUsed, Msg::EnableIgnoreAreaAlgorithm, Form::Switch},
        {&WizardPara::isPositionUsed, Msg::EnableManuallyEditingToLocateArea, Form::Switch},
        {&WizardPara::isHomography, Msg::AngleCorrection, Form::Switch},
        {&WizardPara::isRegionKernel, Msg::DisplayAllTheParameters, Form::Switch},
        {&WizardPara::isBlackUsed, Msg::EnableBlackArea, Form::Switch},
        {&WizardPara::isWhiteUsed, Msg::EnableWhiteArea, Form::Switch},
        {&WizardPara::isWhiteNumUsed, Msg::EnableWhiteNumber, Form::Switch},
        {&WizardPara::isSimilarUsed, Msg::EnableSimilarity, Form::Switch},
        {&WizardPara::isTempUsed, Msg::TemperatureAlarm, Form::Switch},
        {&WizardPara::comNo, Msg::IOPort, Form::Value},
        {&WizardPara::noInputTime, Msg::ITime, Form::Value},
        {&WizardPara::preCutTime, Msg::PreCut, Form::Value},
        {&WizardPara::thimbleReHold, Msg::EjectorP, Form::Value},
        {&WizardPara::closeReHold, Msg::ClampP, Form::Value},
        {&WizardPara::in3Source, Msg::Iuput4UsedFor, Form::Value},
        {&WizardPara::mirrorOutput, Msg::Output4UsedFor, Form::Value},
    };
    appendRows(out, a, b, camera, int(std::size(camera)));
    // Each outPolarity index o is labelled by polarityLabel[o], so index 2 uses the alarm label.
    // The old and new values are reported as numbers, not as on/off words.
    static const Msg polarityLabel[4] = {Msg::Output1InitialState, Msg::Output2InitialState, Msg::AlarmInitialState,
                                          Msg::Output4InitialState};
    for (int o = 0; o < 4; ++o)
        if (a.outPolarity[o] != b.outPolarity[o])
            out += valueClause(polarityLabel[o], a.outPolarity[o], b.outPolarity[o]);
    // The table has no label of its own for the mould selection; "Mold" names it.
    if (a.subMode != b.subMode)
        out += valueClause(Msg::Mold, a.subMode, b.subMode);
    // The new value decides the word: nonzero gives active.
    if (a.isCutThimbleOnClamp != b.isCutThimbleOnClamp)
        out += switchClause(Msg::CutEjectorWhenClamping, b.isCutThimbleOnClamp != 0);
    // This setting is written inline because it uses its own state words: ProhibitToClamp when the
    // new value is nonzero and AllowToClamp when it is zero.
    if (a.isStopClamp != b.isStopClamp)
        out += message(Msg::IsChangedTo).arg(message(Msg::StopClampingWhenStoppingDetection)) + message(b.isStopClamp ? Msg::ProhibitToClamp : Msg::AllowToClamp);

    static const Row rest[] = {
        {&WizardPara::isNoThimbleInProduct, Msg::NoEjectorSignalControlInProd, Form::Switch},
        {&WizardPara::isThimblePulse, Msg::EjectorPulseWhenNGInProdDont, Form::Switch},
        {&WizardPara::isCutCloseTimed, Msg::CutTheClampingAtFixedTimeAfter, Form::Switch},
        {&WizardPara::isDoorClearAlarm, Msg::OpenTheSafetyDoorToLiftThe, Form::Switch},
        {&WizardPara::isDoorTrigger, Msg::SafetyDoorTriggerDetection, Form::Switch},
        {&WizardPara::isOutPulse, Msg::OKAndNGOutputPulses, Form::Switch},
        {&WizardPara::tempNum, Msg::TempNumber, Form::Value},
        {&WizardPara::picNumNG, Msg::NGRec, Form::Value},
        {&WizardPara::picNumOK, Msg::OKRec, Form::Value},
        {&WizardPara::amplify, Msg::Amplify, Form::Value},
        {&WizardPara::logoutTime, Msg::ALogout, Form::Value},
        {&WizardPara::searchMargin, Msg::Offset, Form::Value},
        {&WizardPara::lcdOffTime, Msg::ScrOff, Form::Value},
        {&WizardPara::openKernel, Msg::MinSpot, Form::Value},
        {&WizardPara::searchAngle, Msg::Angle, Form::Value},
        {&WizardPara::isPswNoDetect, Msg::DontDetectThisPasswordProtection, Form::Switch},
        {&WizardPara::isPswAddTemp, Msg::AddToTemplatePasswordProtection, Form::Switch},
        {&WizardPara::isPswUsed, Msg::EnablePassword, Form::Switch},
    };
    appendRows(out, a, b, rest, int(std::size(rest)));
    // strncmp compares at most the array's size and stops at the first terminating zero, so bytes
    // after the terminator do not count. The text only says that the password changed and never
    // includes it.
    if (std::strncmp(a.password, b.password, sizeof a.password) != 0)
        out += message(Msg::ThePasswordHasBeenModified);
    return out;
}

} // namespace ParamChangeRecord
