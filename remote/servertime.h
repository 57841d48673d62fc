#pragma once
// Whether a time given by the monitoring server may set the panel's clock.
// The server is reached over plain HTTP, so its answer is checked: a time
// before this software was built, or implausibly far ahead, would send the
// day-change archiving of the records and statistics to the wrong day.
#include <QtGlobal>

namespace ServerTime {

enum class Verdict {
    Set,         // set the clock to it
    Close,       // within 2 s of the local clock: nothing to do
    BeforeBuild, // earlier than the build day
    TooFarAhead, // years ahead of the build, or more than a year ahead of a sane local clock
};

// 00:00 UTC of the day this software was built, in ms since the epoch.
qint64 buildDayMs();

Verdict judge(qint64 serverMs, qint64 localMs, qint64 buildMs = buildDayMs());

const char* verdictText(Verdict v);

} // namespace ServerTime
