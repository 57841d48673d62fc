#pragma once
// The main window's three databases in the working folder, opened at start-up
// before the parameter record is built:
//   "PARAM.db"  as connection "dbIn"     (parameters and region tables)
//   "RECORD.db" as connection "dbRecord" (operation records)
//   "SN.db"     as connection "dbT"      (camera serial numbers)
// A missing or damaged "PARAM.db" or "SN.db" is replaced by the factory copy
// in "./paraGroup/default/", a missing or damaged "RECORD.db" by the empty
// template "RECORDNULL.db"; a damaged file is kept aside as "<name>.damaged"
// (see DatabaseCheck for what counts as damaged). After replacements that
// all succeeded "sync" and "reboot" are requested through the process
// facility (off the panel they are only recorded in "commands.log") and the
// start continues on the replaced files.
//
// A file locked by another program is waited for (bounded) and then left
// alone, as is one that cannot be read for another reason or whose repair
// failed (no usable default copy): each is named in the result's problems,
// its connection is opened read-only (so the panel neither writes its
// fallback values over stored ones nor creates an empty file in place of a
// missing one), and no reboot is asked for: a restart would find the same
// fault and restart again.
#include <QString>
#include <QStringList>
#include <functional>

#include "messagenames.h"

class MoJuWizardBase;

namespace ParamDatabases {

inline const QString kParamConnection = QStringLiteral("dbIn");
inline const QString kRecordConnection = QStringLiteral("dbRecord");
inline const QString kSerialConnection = QStringLiteral("dbT");

struct OpenResult {
    bool paramReplaced = false;
    bool recordReplaced = false;
    bool serialReplaced = false;
    bool rebootRequested = false;
    bool allOpen = false; // all three connections are open
    // One line for each database that cannot be used as it should, for the
    // log and the operator; empty when all three are sound.
    QStringList problems;
    bool paramProblem = false; // "PARAM.db" is among them: no settings were read
};

// How long a database locked by another program is waited for.
inline constexpr int kBusyWaitMs = 30000;

// Asked before a file is replaced, to show the operator a warning: message
// and language (SystemParameterFileErrorPleaseRestoreParameter in English for
// "PARAM.db", DatabaseFailedToOpenPleaseRestart in English for "RECORD.db",
// the first in the current language for "SN.db").
using Warn = std::function<void(Msg message, int language)>;

// Opens the three connections (replacing files as above) and points the main
// window's paramQuery and snQuery at "dbIn" and "dbT" when win is given.
OpenResult open(MoJuWizardBase* win, const Warn& warn = {}, int busyWaitMs = kBusyWaitMs);

// Closes "dbT", "dbIn" and "dbRecord", in that order (before a reboot or a
// replacement of the files).
void close();

} // namespace ParamDatabases
