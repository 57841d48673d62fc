#pragma once
// What start-up finds in one of its database files before using it, and the
// repair of a file that is gone or damaged from its default copy.
//
// Only a file that is missing, is not a database, fails "PRAGMA quick_check"
// or lacks the table the system needs is damaged and may be replaced. A file
// another program holds locked is intact as far as anyone knows: it is waited
// for (bounded) and, when the lock stays, reported and left alone, as is a
// file that cannot be read for any other reason (permissions, I/O errors).
#include <QString>

namespace DatabaseCheck {

enum class State {
    Sound,      // a database that passes the quick check and holds the table
    Missing,    // no such file
    Damaged,    // not a database, fails the quick check, or lacks the table
    Busy,       // locked by another connection for longer than the wait
    Unreadable, // any other error: kept, never replaced
};

struct Finding {
    State state = State::Sound;
    QString detail; // what was found, in words for the log and the operator
};

// The state in a few words for the operator: "is missing", "is damaged",
// "is locked by another program", "cannot be read" ("is sound").
QString summary(State state);

// Looks at file (empty requiredTable: any database will do), waiting at most
// busyWaitMs in all for a lock held by another connection to go.
Finding inspect(const QString& file, const QString& requiredTable, int busyWaitMs);

// Puts a copy of source in place of file. The source is inspected first; the
// copy is made beside file and renamed into place, after file (with its
// journal) has been moved aside as "<file>.damaged". On any failure file is
// left as it was (a missing one stays missing, never an empty one), problem
// says why in a few words for the operator ("its default copy is missing")
// and the log has the details.
bool replace(const QString& file, const QString& source, const QString& requiredTable, int busyWaitMs,
             QString* problem);

} // namespace DatabaseCheck
