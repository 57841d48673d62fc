/*
 * Cleans a parameter record after loading and derives the values that follow from its machine
 * mode. applyRangeChecks replaces values out of range. applyAlgorithmOffer makes sure one
 * defect-type algorithm stays on. stageCount and deriveStageLayout then fix the stages, their
 * trigger inputs and the main window's mould selector. checkAndDerive runs the four in that order,
 * and the range checks must come first so that the later steps see a machine mode of 0 to 2.
 */
#include "paramcheck.h"

#include "ionames.h"
#include "panelstates.h"
#include "wizardpara.h"

#include <cstdint>

namespace ParamCheck {

namespace {

// Out of lo..hi (as unsigned 32-bit numbers) -> replacement.
void bound(int32_t& v, uint32_t lo, uint32_t hi, int32_t replacement)
{
    // Compared unsigned, a negative value wraps to a large one: -1 becomes 4294967295, above
    // 10000, so it is replaced.
    const uint32_t u = uint32_t(v);
    if (u < lo || u > hi)
        v = replacement;
}

// Signed bound for the selectors that are used as table indexes.
void boundSigned(int32_t& v, int32_t lo, int32_t hi, int32_t replacement)
{
    // Signed, so that -1 can stay valid, as it does for ioOutStage.
    if (v < lo || v > hi)
        v = replacement;
}

constexpr uint32_t kTenThousand = 10000;
constexpr uint32_t kHundredMillion = 100000000;

} // namespace

void applyRangeChecks(WizardPara& p, int& language)
{
    for (int c = 0; c < 8; ++c) {
        bound(p.exposeTime[c], 0, kTenThousand, 30);
        bound(p.adjustPlus[c], 0, kTenThousand, 32);
        bound(p.sharp[c], 0, kTenThousand, 0);
        bound(p.contrast[c], 0, kTenThousand, 50);
        bound(p.gamma[c], 0, kTenThousand, 70);
        bound(p.tempRange[c], 0, 2, 1);
    }
    bound(p.detectCount, 2, 8, 2);
    bound(p.machineMode, 0, 2, 0);
    // Copied after the check, so a pending mode never starts out of range.
    p.newMachineMode = p.machineMode;
    bound(p.preCutTime, 0, kTenThousand, 0);
    bound(p.reCheckNum, 0, kTenThousand, 0);
    bound(p.defectKernel, 1, 100, 3);
    bound(p.defectArea, 1, 100000, 100);
    bound(p.tempNum, 1, 100, 10);
    bound(p.picNumNG, 0, kTenThousand, 0);
    bound(p.picNumOK, 0, kTenThousand, 0);
    bound(p.thimbleReHold, 0, kTenThousand, 0);
    bound(p.closeReHold, 0, kTenThousand, 0);
    // Only 0 and -1 are kept; any other value, 1 for example, becomes -1.
    if (p.positionMode != 0 && p.positionMode != -1)
        p.positionMode = -1;
    bound(p.searchAngle, 0, 180, 0);
    bound(p.logoutTime, 0, kTenThousand, 0);
    bound(p.amplify, 0, 4, 0);
    bound(p.searchMargin, 1, 8000, 8000);
    // Zero is kept as it is; any other value outside 30..9999 becomes 600, so 10 turns into 600.
    if (p.lcdOffTime != 0)
        bound(p.lcdOffTime, 30, 9999, 600);
    bound(p.cameraSpeed, 0, 100, 12);
    bound(p.noInputTime, 0, kHundredMillion, 60);
    // language goes through an int32_t because bound takes an int32_t reference.
    int32_t lan = language;
    bound(lan, 0, 3, 0);
    language = lan;
    bound(p.comNo, 0, 100, 0);
    bound(p.openKernel, 1, 100, 3);
    bound(p.spare, 0, kHundredMillion, 0);

    // Selectors that index the IO lamp strip and the IO name tables: a
    // hand-edited or older "PARAM.db" must not lead them outside the tables.
    boundSigned(p.in3Source, 0, 3, 0);
    boundSigned(p.mirrorOutput, 0, 3, 0);
    for (int i = 0; i < 8; ++i) {
        boundSigned(p.ioOutStage[i], -1, 7, -1);
        boundSigned(p.ioTrigIn[i], 0, 7, 0);
        boundSigned(p.ioCutMode[i], 0, 2, 0);
        // An input name selector out of range falls back to its own index i. Entries 8..15 are
        // checked against the output table the same way.
        boundSigned(p.ioFunction[i], 0, kInNameCount - 1, i);
        boundSigned(p.ioFunction[8 + i], 0, kOutNameCount - 1, i);
    }
}

void applyAlgorithmOffer(WizardPara& p)
{
    // The temperature alarm judges regions too: a thermal panel that uses it
    // alone keeps it so (the parameter screen commits such a record).
    if (!p.isDefectUsed && !p.isSpotUsed && !p.isBlackUsed && !p.isWhiteUsed && !p.isSimilarUsed
        && !p.isWhiteNumUsed && !p.isTempUsed)
        p.isDefectUsed = 1;
}

int stageCount(WizardPara& p)
{
    if (p.machineMode == MachineMode::Standard)
        return 2;
    // This changes the record: a subMode of 7, for example, becomes 0 before the layout is
    // derived.
    bound(p.subMode, 0, 3, 0);
    return 4;
}

void deriveStageLayout(WizardPara& p, int& mouldSelect)
{
    constexpr int kEitherMouldInput = 255;
    // Set to 4 on every call, whichever mode applies.
    p.layoutMark = 4;
    const int P = p.isProductDetect ? 1 : 0;
    const bool S = p.isSemiAuto != 0;

    // Any mode other than two-colour or turntable takes the standard two-stage layout. After the
    // range checks that is mode 0 alone.
    if (p.machineMode != MachineMode::TwoColour && p.machineMode != MachineMode::Turntable) {
        p.isDetectUsed[1] = 1;
        p.trigInNo[0] = 0;
        p.isDetectUsed[0] = p.isProductDetect;
        p.trigInNo[1] = S ? 2 : 0;
        for (int o = 4; o <= 7; ++o)
            p.outPolarity[o] = p.isThimblePulse ? 0 : 1;
        return;
    }

    // A selection the screen never offers counts as the first mould, as at load.
    bound(p.subMode, 0, 3, 0);
    const bool first = p.subMode == SubMode::FirstMould;
    const bool second = p.subMode == SubMode::SecondMould;
    p.isDetectUsed[0] = second ? 0 : P;
    p.isDetectUsed[1] = second ? 0 : 1;
    p.isDetectUsed[2] = first ? 0 : P;
    p.isDetectUsed[3] = first ? 0 : 1;
    // A subMode of 2 or 3 runs all four stages and leaves mouldSelect untouched.
    if (first)
        mouldSelect = MouldSelect::First;
    else if (second)
        mouldSelect = MouldSelect::Second;

    if (p.machineMode == MachineMode::TwoColour) {
        p.trigInNo[0] = 0;
        p.trigInNo[1] = first ? 2 : second ? 3 : kEitherMouldInput;
    } else {
        // Turntable worked example: subMode 1 without semi-auto gives trigInNo {3, 3}; with
        // semi-auto it gives {3, 2}.
        p.trigInNo[0] = first ? 0 : second ? 3 : kEitherMouldInput;
        p.trigInNo[1] = S ? 2 : p.trigInNo[0];
    }
}

void checkAndDerive(WizardPara& p, int& language, int& dNum, int& mouldSelect)
{
    applyRangeChecks(p, language);
    applyAlgorithmOffer(p);
    dNum = stageCount(p);
    deriveStageLayout(p, mouldSelect);
}

} // namespace ParamCheck
