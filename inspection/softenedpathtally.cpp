/*
 * Gives each thread its own tally on first use. Take copies the tally and resets it, and a timer
 * adds its elapsed milliseconds to the chosen field of the tally belonging to the thread that
 * destroys it.
 */
#include "softenedpathtally.h"

SoftenedPathTally& SoftenedPathTally::Here()
{
    thread_local SoftenedPathTally tally;
    return tally;
}

SoftenedPathTally SoftenedPathTally::Take()
{
    const SoftenedPathTally t = Here();
    Here() = SoftenedPathTally();
    return t;
}

SoftenedPathTimer::~SoftenedPathTimer()
{
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
    SoftenedPathTally::Here().*field += d.count();
}
