#pragma once
// Texts of the setup screens that the message table has no entry for: the
// refusals and failures of the group, export and update actions. In the
// current language (Simplified Chinese, English, Traditional Chinese,
// Japanese).
#include <QString>

namespace SetupTexts {

enum Text {
    GroupNameNotAllowed,   // a group name outside the safe set
    FactoryGroupKept,      // "default" cannot be deleted
    GroupInUseKept,        // the current group cannot be deleted
    GroupCopyFailed,       // a backup could not be written; %1 the reason
    GroupNotRestorable,    // a restore could not be prepared or done; %1 the reason
    ExportFailed,          // what the copy wrote is removed again
    ExportFailedCopyLeft,  // %1 the folder on the disk that could not be removed
    UpdateFailed,          // the package could not be placed (the reason is for the log)
    SimulatedCamerasKept,  // no reassignment while simulated cameras stand in
};

QString text(Text t);

} // namespace SetupTexts
