#pragma once
// The wall clock of the day boundaries (the statistics day from 08:00, the
// midnight archives, the hour a verdict counts in). Reading it through here
// lets tests cross 08:00 and midnight without waiting; the running program
// uses the system clock (which faketime can move for an end-to-end check).
#include <QDateTime>

#include <functional>

namespace PanelClock {

// Local date and time now.
QDateTime now();

// For tests: the clock to read from now on; an empty function restores the
// system clock. Returns the previous one.
using Source = std::function<QDateTime()>;
Source setSource(Source source);

} // namespace PanelClock
