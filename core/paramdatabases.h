#pragma once
// The main window's three databases in the working folder, opened at start-up
// before the parameter record is built:
//   "PARAM.db"  as connection "dbIn"     (parameters and region tables)
//   "RECORD.db" as connection "dbRecord" (operation records)
//   "SN.db"     as connection "dbT"      (camera serial numbers)
// A missing or unreadable "PARAM.db" or "SN.db" is replaced by the factory copy
// in "./paraGroup/default/", a missing or unreadable "RECORD.db" by the empty
// template "RECORDNULL.db"; an unreadable file is kept aside as "<name>.damaged".
// After any replacement "sync" and "reboot" are requested through the process
// facility (off the panel they are only recorded in "commands.log") and the
// start continues on the replaced files.
#include <QString>
#include <functional>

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
};

// Asked before a file is replaced, to show the operator a warning: message
// number and language (160 in English for "PARAM.db", 135 in English for
// "RECORD.db", 160 in the current language for "SN.db").
using Warn = std::function<void(int message, int language)>;

// Opens the three connections (replacing files as above) and points the main
// window's paramQuery and snQuery at "dbIn" and "dbT" when win is given.
OpenResult open(MoJuWizardBase* win, const Warn& warn = {});

// Closes "dbT", "dbIn" and "dbRecord", in that order (before a reboot or a
// replacement of the files).
void close();

} // namespace ParamDatabases
