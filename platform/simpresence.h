#pragma once
// Whether a simulated camera is on its cable and sending: by its drop and
// stall schedules, unless a test overrides either.
#include "simoptions.h"

namespace sim {

// A test's override as the stand-ins' controls take it: below 0 back to the
// schedule (-1), 0 off, anything else on (1).
inline int overrideValue(int v)
{
    return v < 0 ? -1 : (v ? 1 : 0);
}

struct Presence {
    bool present(double t) const;
    bool stalled(double t) const;
    void overridePresent(int present) { presentOverride = overrideValue(present); }
    void overrideStalled(int stalled) { stallOverride = overrideValue(stalled); }

    Schedule drops, stalls;
    int presentOverride = -1, stallOverride = -1; // -1 follows the schedule
};

} // namespace sim
