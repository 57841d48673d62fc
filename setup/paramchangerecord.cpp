#include "paramchangerecord.h"

#include "panelstyle.h"
#include "wizardpara.h"

#include <cstring>

using PanelStyle::message;

namespace {

// Where a setting lives in the record, and how its clause reads.
enum class Form { Value, Switch };

struct Row {
    int32_t WizardPara::*field;
    int label;
    Form form;
};

QString valueClause(int label, int from, int to)
{
    return message(Msg::IsChangedFromTo).arg(message(label)).arg(from).arg(to);
}

QString switchClause(int label, bool on)
{
    return message(Msg::IsChangedTo).arg(message(label)) + message(on ? Msg::Active : Msg::Deactive);
}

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

QString text(const WizardPara& a, const WizardPara& b)
{
    QString out = message(Msg::ModifyTheSystemParameters);

    if (a.trigInDelay[0] != b.trigInDelay[0])
        out += message(Msg::TheTimeDelayForDetectionIsChanged).arg(message(Msg::Prod)).arg(a.trigInDelay[0]).arg(b.trigInDelay[0]);
    if (a.trigInDelay[1] != b.trigInDelay[1])
        out += message(Msg::TheTimeDelayForDetectionIsChanged).arg(message(Msg::Mold)).arg(a.trigInDelay[1]).arg(b.trigInDelay[1]);
    if (a.reCheckNum != b.reCheckNum)
        out += message(Msg::TheAutomaticRedetectingTimesForDetectionIs).arg(message(Msg::Mold)).arg(a.reCheckNum).arg(b.reCheckNum);

    static const Row common[] = {
        {&WizardPara::defectKernel, 22, Form::Value},
        {&WizardPara::defectArea, 24, Form::Value},
        {&WizardPara::isSemiAuto, 174, Form::Switch},
        {&WizardPara::isProductDetect, 175, Form::Switch},
    };
    appendRows(out, a, b, common, int(std::size(common)));
    // Positioning is on at 0 and off at -1.
    if (a.positionMode != b.positionMode)
        out += switchClause(176, b.positionMode == 0);
    static const Row common2[] = {
        {&WizardPara::isSamePara, 177, Form::Switch},
        {&WizardPara::isAutoUpdateTemp, 400, Form::Switch},
    };
    appendRows(out, a, b, common2, int(std::size(common2)));

    // Every camera slot, also those beyond the cameras present.
    static const struct {
        int32_t (WizardPara::*field)[8];
        int msg;
    } cameraRows[] = {
        {&WizardPara::exposeTime, 237}, {&WizardPara::adjustPlus, 238}, {&WizardPara::sharp, 246},
        {&WizardPara::contrast, 247},   {&WizardPara::gamma, 365},      {&WizardPara::distance, 576},
        {&WizardPara::tempRange, 577},
    };
    for (int c = 0; c < 8; ++c)
        for (const auto& r : cameraRows) {
            const int from = (a.*(r.field))[c];
            const int to = (b.*(r.field))[c];
            if (from != to)
                out += message(r.msg).arg(c + 1).arg(from).arg(to);
        }

    static const Row camera[] = {
        {&WizardPara::cameraSpeed, 244, Form::Value},     {&WizardPara::isColorMode, 270, Form::Switch},
        {&WizardPara::isGrayNotHue, 271, Form::Switch},   {&WizardPara::isMatchBright, 582, Form::Switch},
        {&WizardPara::isWDR, 388, Form::Switch},          {&WizardPara::isNoLensOpt, 337, Form::Switch},
        {&WizardPara::isExtTrigger, 519, Form::Switch},   {&WizardPara::isDefectUsed, 196, Form::Switch},
        {&WizardPara::isSpotUsed, 197, Form::Switch},     {&WizardPara::isIgnoreUsed, 198, Form::Switch},
        {&WizardPara::isPositionUsed, 199, Form::Switch}, {&WizardPara::isHomography, 583, Form::Switch},
        {&WizardPara::isRegionKernel, 200, Form::Switch}, {&WizardPara::isBlackUsed, 390, Form::Switch},
        {&WizardPara::isWhiteUsed, 391, Form::Switch},    {&WizardPara::isWhiteNumUsed, 520, Form::Switch},
        {&WizardPara::isSimilarUsed, 397, Form::Switch},  {&WizardPara::isTempUsed, 570, Form::Switch},
        {&WizardPara::comNo, 269, Form::Value},           {&WizardPara::noInputTime, 336, Form::Value},
        {&WizardPara::preCutTime, 166, Form::Value},      {&WizardPara::thimbleReHold, 168, Form::Value},
        {&WizardPara::closeReHold, 169, Form::Value},     {&WizardPara::in3Source, 203, Form::Value},
        {&WizardPara::mirrorOutput, 334, Form::Value},
    };
    appendRows(out, a, b, camera, int(std::size(camera)));
    static const int polarityLabel[4] = {273, 274, 275, 281};
    for (int o = 0; o < 4; ++o)
        if (a.outPolarity[o] != b.outPolarity[o])
            out += valueClause(polarityLabel[o], a.outPolarity[o], b.outPolarity[o]);
    // The table has no label of its own for the mould selection; "Mold" names it.
    if (a.subMode != b.subMode)
        out += valueClause(264, a.subMode, b.subMode);
    if (a.isCutThimbleOnClamp != b.isCutThimbleOnClamp)
        out += switchClause(178, b.isCutThimbleOnClamp != 0);
    if (a.isStopClamp != b.isStopClamp)
        out += message(Msg::IsChangedTo).arg(message(Msg::StopClampingWhenStoppingDetection)) + message(b.isStopClamp ? Msg::ProhibitToClamp : Msg::AllowToClamp);

    static const Row rest[] = {
        {&WizardPara::isNoThimbleInProduct, 192, Form::Switch},
        {&WizardPara::isThimblePulse, 190, Form::Switch},
        {&WizardPara::isCutCloseTimed, 193, Form::Switch},
        {&WizardPara::isDoorClearAlarm, 195, Form::Switch},
        {&WizardPara::isDoorTrigger, 265, Form::Switch},
        {&WizardPara::isOutPulse, 202, Form::Switch},
        {&WizardPara::tempNum, 185, Form::Value},
        {&WizardPara::picNumNG, 186, Form::Value},
        {&WizardPara::picNumOK, 187, Form::Value},
        {&WizardPara::amplify, 188, Form::Value},
        {&WizardPara::logoutTime, 189, Form::Value},
        {&WizardPara::searchMargin, 213, Form::Value},
        {&WizardPara::lcdOffTime, 243, Form::Value},
        {&WizardPara::openKernel, 181, Form::Value},
        {&WizardPara::searchAngle, 403, Form::Value},
        {&WizardPara::isPswNoDetect, 194, Form::Switch},
        {&WizardPara::isPswAddTemp, 341, Form::Switch},
        {&WizardPara::isPswUsed, 170, Form::Switch},
    };
    appendRows(out, a, b, rest, int(std::size(rest)));
    if (std::strncmp(a.password, b.password, sizeof a.password) != 0)
        out += message(Msg::ThePasswordHasBeenModified);
    return out;
}

} // namespace ParamChangeRecord
