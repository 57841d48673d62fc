#include "keypadtarget.h"

#include "edit.h"

#include "main.h"
#include "mojuwizardbase.h"

namespace KeypadTarget {

static Edit* sOwnTarget = nullptr;

Edit* get()
{
    return gpWin ? gpWin->keypadTarget : sOwnTarget;
}

void set(Edit* edit)
{
    // The field that had the pad ends its entry before another takes it.
    if (Edit* old = get(); old && old != edit)
        old->finishEntry();
    if (gpWin)
        gpWin->keypadTarget = edit;
    else
        sOwnTarget = edit;
}

void forget(Edit* edit)
{
    if (gpWin && gpWin->keypadTarget == edit)
        gpWin->keypadTarget = nullptr;
    if (sOwnTarget == edit)
        sOwnTarget = nullptr;
}

} // namespace KeypadTarget
