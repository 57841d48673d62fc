/*
 * Reads the current time from a swappable function, or from the system clock while none is set.
 */
#include "panelclock.h"

namespace PanelClock {

namespace {
Source& source()
{
    static Source s;
    return s;
}
} // namespace

QDateTime now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

Source setSource(Source s)
{
    Source previous = std::move(source());
    source() = std::move(s);
    return previous;
}

} // namespace PanelClock
