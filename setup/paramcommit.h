#pragma once
// Commits the parameter screen's working copy over the live record, all or
// nothing: the candidate record is saved to "PARAM.db" in one transaction
// first, and only a saved record becomes the live one.
class WizardPara;

namespace ParamCommit {

// Prepares `work` for the commit and saves it. The machine mode chosen on the
// screen (newMachineMode) is stored for the next start only: the running
// machineMode, the stage count and the stage layout derived from them stay
// those of the start-up until the restart, so the running cycle never
// inspects stages that were never set up. The layout is re-derived for the
// running mode, since product detection, semi-auto or the ejector pulse may
// have changed.
//
// True: `live` equals `work` and is saved, and mouldSelect holds the derived
// station. False: nothing was committed; `live`, "PARAM.db" and mouldSelect
// are as they were, and `work` still holds the operator's values.
bool commit(WizardPara& live, WizardPara& work, int& mouldSelect);

} // namespace ParamCommit
