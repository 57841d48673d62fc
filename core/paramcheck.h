#pragma once
// Range checks and derived values of the parameter record.
//
// Loading ends with checkAndDerive(): out-of-range values are replaced
// silently (they reach "PARAM.db" at the next save), the algorithm offer and
// the stage count are fixed, and the stage layout of the machine mode is
// derived. The parameter screen's commit calls deriveStageLayout() alone on
// the working copy, after it has copied newMachineMode into machineMode.
class WizardPara;

namespace ParamCheck {

// Replaces every out-of-range value by its default. Values are compared as
// unsigned 32-bit numbers, so a negative value is out of range (positionMode
// excepted: -1 and 0 are valid). language is the process language gLan.
void applyRangeChecks(WizardPara& p, int& language);

// When no defect-type algorithm at all is offered, offer the defect algorithm.
void applyAlgorithmOffer(WizardPara& p);

// Stages of one cycle: 2 in the standard mode, 4 in the two-colour and
// turntable modes, where a mould selection above 3 becomes 0 (first mould).
int stageCount(WizardPara& p);

// Which stages run, which input triggers stages 0 and 1, the output
// polarities 4..7 of the standard mode, and the main window's mould selector
// (1 first mould, 0 second) in the two-colour and turntable modes; a selection
// of both moulds leaves mouldSelect as it is. Never changes the stage count.
void deriveStageLayout(WizardPara& p, int& mouldSelect);

// All of the above in load order; sets newMachineMode from the checked
// machineMode and dNum (gDNum) from the stage count.
void checkAndDerive(WizardPara& p, int& language, int& dNum, int& mouldSelect);

} // namespace ParamCheck
