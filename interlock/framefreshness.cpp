/*
 * Keeps the newest frame serial at the trigger for each stage kind. For each stage timer 0..7 it
 * keeps whether a frame wait runs, when it began and whether a door waits with it. await() turns
 * that into Ready, Wait or Late on the injected clock.
 */
#include "framefreshness.h"

void FrameFreshness::begin(int u, int kind, quint64 lastSerial)
{
    if (!valid(u))
        return;
    serialAt[kind & 1] = lastSerial;
    isWaiting[u] = false;
    doorWaits[u] = false;
}

void FrameFreshness::restart(int u, int kind, quint64 lastSerial)
{
    if (!valid(u))
        return;
    serialAt[kind & 1] = lastSerial;
    isWaiting[u] = false;
}

bool FrameFreshness::fresh(int kind, quint64 serial, qint64 atMs, int windowMs) const
{
    return serial > serialAt[kind & 1] && atMs >= 0 && clock() - atMs <= windowMs;
}

FrameFreshness::Await FrameFreshness::await(int u, bool allFresh, int boundMs, bool door, qint64* waitedMs)
{
    if (!valid(u))
        return Ready;
    const qint64 t = clock();
    if (allFresh) {
        isWaiting[u] = false;
        return Ready;
    }
    if (!isWaiting[u]) {
        isWaiting[u] = true;
        since[u] = t;
    }
    // With boundMs 200 and a wait begun at 1000, a call at 1199 returns Wait; one at 1200 returns
    // Late and reports 200.
    if (t - since[u] < boundMs) {
        doorWaits[u] = doorWaits[u] || door;
        return Wait;
    }
    if (waitedMs)
        *waitedMs = t - since[u];
    isWaiting[u] = false;
    return Late;
}

bool FrameFreshness::takeDoor(int u)
{
    if (!valid(u))
        return false;
    const bool door = doorWaits[u];
    doorWaits[u] = false;
    return door;
}
