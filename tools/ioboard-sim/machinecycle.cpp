#include "machinecycle.h"

#include "boardsim.h"

#include <algorithm>

MachineCycle::MachineCycle(BoardSim& boardSim, const CycleTimes& times, QObject* parent)
    : QObject(parent), board(boardSim), t(times)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &MachineCycle::fire);
}

void MachineCycle::start()
{
    stop();
    done = 0;
    board.setInput(t.doorBit, true);
    beginCycle();
}

void MachineCycle::stop()
{
    timer.stop();
    events.clear();
}

// Lays out one cycle's input changes on the clock, the cycle's end last
// (bit -1), and starts playing them.
void MachineCycle::beginCycle()
{
    events.clear();
    const int open = t.closedMs;
    events.append({0, t.openBit, false});
    events.append({open, t.openBit, true});
    events.append({open + t.ejectDelayMs, t.ejectBit, true});
    events.append({open + t.ejectDelayMs + t.ejectMs, t.ejectBit, false});
    if (t.doorEvery > 0 && done % t.doorEvery == t.doorEvery - 1) {
        events.append({open + t.doorDelayMs, t.doorBit, false});
        events.append({open + t.doorDelayMs + t.doorMs, t.doorBit, true});
    }
    // The cycle ends when the mould has been open long enough and every
    // signal of the cycle is back.
    int end = open + t.openMs;
    for (const Event& e : events)
        end = qMax(end, e.atMs);
    events.append({end, -1, false});
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.atMs < b.atMs; });
    clock.start();
    fire();
}

void MachineCycle::fire()
{
    while (!events.isEmpty() && events.first().atMs <= clock.elapsed()) {
        const Event e = events.takeFirst();
        if (e.bit >= 0) {
            board.setInput(e.bit, e.active);
            continue;
        }
        ++done;
        if (t.cycles > 0 && done >= t.cycles) {
            emit finished();
            return;
        }
        beginCycle();
        return;
    }
    if (!events.isEmpty())
        timer.start(int(qMax<qint64>(0, events.first().atMs - clock.elapsed())));
}
