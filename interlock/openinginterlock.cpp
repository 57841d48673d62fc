#include "openinginterlock.h"

int OpeningInterlock::cycleInputs(int board, int in3Source)
{
    if (in3Source < 1 || in3Source > 3)
        return board;
    return (board & ~(1 << 3)) | (((board >> (in3Source - 1)) & 1) << 3);
}

bool OpeningInterlock::read(int board, qint64 nowMs)
{
    const int now = cycleInputs(board, cfg.in3Source);
    isFresh = true;
    if (!inputsKnown) {
        // Before the first reply nothing was seen: the start already counts.
        inputsKnown = true;
        level = last = now;
        forgetChanges();
        return false;
    }
    int rose = 0;
    for (int j = 0; j < 8; ++j) {
        const int bit = 1 << j;
        if (!(cfg.startInputs & bit)) {
            level = (level & ~bit) | (now & bit);
            changedAt[j] = -1;
            continue;
        }
        const bool on = now & bit;
        if (on == bool(level & bit)) {
            changedAt[j] = -1;
            continue;
        }
        // Timed from the first reply that shows the new level, again after
        // every flicker.
        if (changedAt[j] < 0 || bool(last & bit) != on)
            changedAt[j] = nowMs;
        const qint64 hold = on ? cfg.confirmMs : qMax<qint64>(cfg.confirmMs, kShortestFallMs);
        if (nowMs - changedAt[j] < hold)
            continue;
        level ^= bit;
        changedAt[j] = -1;
        if (on)
            rose |= bit;
    }
    last = now;
    if (rose == 0)
        return false;
    ++count;
    for (int j = 0; j < 8; ++j)
        if ((rose >> j) & 1)
            riseAt[j] = count;
    return true;
}

int OpeningInterlock::risingInputs() const
{
    int rising = 0;
    for (int j = 0; j < 8; ++j)
        if (changedAt[j] >= 0 && (last & ~level & cfg.startInputs & (1 << j)))
            rising |= 1 << j;
    return rising;
}

void OpeningInterlock::forgetChanges()
{
    for (qint64& t : changedAt)
        t = -1;
}

bool OpeningInterlock::interrupt()
{
    // A change under way is timed again from the first reply after it.
    forgetChanges();
    if (!isFresh)
        return false;
    isFresh = false;
    ++count;
    return true;
}
