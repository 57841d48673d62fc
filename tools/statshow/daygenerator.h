#pragma once
// A generated production day for the statistics and temperature screens:
// verdicts through the result counters and thermal readings through the
// engine's hand-over, on the injectable clock.
#include <QDateTime>

namespace DayGenerator {

// Verdicts of every camera in use and stage, one cycle every `cycleSeconds`
// from `from` to `to`, with an NG rate that changes with the hour. The
// counters' clock follows the cycles, so the statistics day moves on at 08:00.
void verdicts(const QDateTime& from, const QDateTime& to, int cycleSeconds);

// Readings of regions 0-2 of stage 0 of camera 0 (and stage 1 region 0), one
// every `stepSeconds` from `from` to `to`, through the engine's hand-over to
// the temperature store and the charts.
void temperatures(const QDateTime& from, const QDateTime& to, int stepSeconds);

} // namespace DayGenerator
