/*
 * Reports presence and stall at time t: an override of 0 or 1 wins over the schedule, and -1
 * follows it.
 */
#include "simpresence.h"

namespace sim {

bool Presence::present(double t) const
{
    return presentOverride >= 0 ? presentOverride == 1 : !drops.active(t);
}

bool Presence::stalled(double t) const
{
    return stallOverride >= 0 ? stallOverride == 1 : stalls.active(t);
}

} // namespace sim
