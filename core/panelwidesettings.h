#pragma once
// Settings of the panel itself, not of the mould it guards. A parameter group
// brings a mould's inspection back (regions, templates, delays, algorithms,
// camera pictures); restoring one must not also bring back whatever the
// panel was set to when the group was saved. Kept from the running panel:
// - the language;
// - who may do what: the operator password, passwords in use, the password
//   protection of "Don't Detect", "Add As Temp" and stop, the logout time;
// - how the panel is wired to the machine: the IO board's serial port, the
//   outputs' initial states (an old polarity would invert the clamp hold),
//   what input 4 and output 4 are used for, the names of the inputs and
//   outputs;
// - the screen-off time, the operation log and the result statistics switch.
#include <QString>

class WizardPara;

namespace PanelWideSettings {

// Whether a stored position of the parameter rows (a field number, or
// ParamRows::kLanguage) is the panel's.
bool isPanelWide(int position);

// Writes the panel's own settings of `live` and `language` into the
// parameter rows of the "PARAM.db" at `file` (a group about to be restored);
// every other value of those rows stays as stored there. False, with the
// reason, when the file could not be written; it is then unchanged.
bool carryInto(const QString& file, const WizardPara& live, int language, QString* error = nullptr);

} // namespace PanelWideSettings
