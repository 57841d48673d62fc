#pragma once
// The stage the region editor opens on, from the cycle's current stage and
// the machine mode's settings.
class WizardPara;

// machineMode 0: the mould stage when product detection is off, else the
// product stage when the two share their parameters, else curDetect.
// machineMode 1 and 2: from s = curDetect, a right-hand stage goes left when
// only the first mould is used or the parameters are shared; with only the
// second mould used a left stage goes right; a product stage that is not
// inspected gives its mould stage; a stage outside the stages in use gives 0.
// Other modes: curDetect.
int editorOpeningStage(const WizardPara& p, int curDetect, int stages);
