#pragma once
// The operation record of a parameter commit: message 235 followed by one
// clause per changed setting, in a fixed order, in the current language.
#include <QString>

class WizardPara;

namespace ParamChangeRecord {

// The record text for committing `now` over `live`. Settings without a clause
// (inConfirmTime, isUseLog, newMachineMode, the IO assignment fields, ...)
// contribute nothing, so a change of only those gives message 235 alone.
QString text(const WizardPara& live, const WizardPara& now);

} // namespace ParamChangeRecord
