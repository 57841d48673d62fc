/*
 * Follows the board's cycle inputs and counts openings and interruptions with one counter. A
 * rising start input, or the first interruption after a read, raises the count.
 */
#include "openinginterlock.h"

int OpeningInterlock::cycleInputs(int board, int in3Source)
{
    if (in3Source < 1 || in3Source > 3)
        return board;
    // Replaces bit 3 with the chosen bit: board 0b0010 with in3Source 2 gives 0b1010.
    return (board & ~(1 << 3)) | (((board >> (in3Source - 1)) & 1) << 3);
}

bool OpeningInterlock::read(int board)
{
    const int now = cycleInputs(board, cfg.in3Source);
    // Before the first reply nothing was seen: the start already counts.
    const bool began = inputsKnown && (now & ~last & cfg.startInputs) != 0;
    if (began)
        ++count;
    last = now;
    inputsKnown = true;
    isFresh = true;
    return began;
}

bool OpeningInterlock::interrupt()
{
    // Later interruptions before the next read return false and leave the count as it is.
    if (!isFresh)
        return false;
    isFresh = false;
    ++count;
    return true;
}
