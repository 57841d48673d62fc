#pragma once
// Something the panel keeps for the operator (the counters, the operation
// record, the result statistics) could not be stored. The panel goes on
// judging, but a disk that is full or has gone read-only loses every cycle's
// data from then on: the log says what failed, and the operator is told once
// a run, however many writes fail after.
//
// report() may be called from any thread.
#include <QString>

#include <functional>

namespace StorageWarning {

// `what` names what could not be stored and where, e.g. "counters (count.txt)".
// Logged the first time each `what` is reported; the first report of the run
// tells the operator. `kept`: the data stays in memory and is written once
// the disk takes it (the log says so), else it is lost.
void report(const QString& what, bool kept = false);

// How the operator is told; called on the application's thread. Without one
// only the log says it.
void setNotifier(std::function<void()> tell);

// Whether the operator has been told in this run.
bool told();

// Forgets what was reported (a test's fresh start).
void reset();

} // namespace StorageWarning
