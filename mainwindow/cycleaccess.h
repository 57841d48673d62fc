#pragma once
// The port and the parameters as the detection cycle's files reach them: both
// exist for the whole run once the main window is built.
#include "controlport.h"
#include "main.h"
#include "wizardpara.h"

namespace CycleAccess {

inline ControlPort& io()
{
    return *gpControlIO;
}

inline const WizardPara& para()
{
    return *gpWPara;
}

} // namespace CycleAccess
