#include "keypadtarget.h"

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
