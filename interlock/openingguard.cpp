#include "openingguard.h"

bool OpeningGuard::pass(bool inputsRead)
{
    // The board's silence and a closed line are told; a watchdog pause is
    // seen here.
    if (seen && !inputsRead)
        linkDown = true;
    seen = inputsRead;
    if (linkDown && inputsRead) {
        linkDown = false;
        return true;
    }
    return false;
}

int OpeningGuard::takeUnseen(bool busy)
{
    // A pass that counts a delay takes no edge: the inputs wait for one that does.
    if (busy || unseen == 0)
        return 0;
    const int inputs = unseen;
    unseen = 0;
    return inputs;
}

bool OpeningGuard::takeOpening(qint64 opening)
{
    if (opening <= taken)
        return false;
    taken = opening;
    return true;
}
