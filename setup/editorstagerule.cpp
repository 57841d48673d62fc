#include "editorstagerule.h"

#include "wizardpara.h"

int editorOpeningStage(const WizardPara& p, int curDetect, int stages)
{
    if (p.machineMode == MachineMode::Standard) {
        if (!p.isDetectUsed[0])
            return 1;
        return p.isSamePara ? 0 : curDetect;
    }
    if (p.machineMode != MachineMode::TwoColour && p.machineMode != MachineMode::Turntable)
        return curDetect;
    int s = curDetect;
    if (s >= 2 && (p.subMode == SubMode::FirstMould || p.isSamePara))
        s -= 2;
    if (p.subMode == SubMode::SecondMould && s < 2)
        s = 2;
    // The product stage of the side found, not always the left one: with
    // only the second mould in use the left product stage is never
    // inspected, and the right one may be.
    if (s % 2 == 0 && s >= 0 && s < 8 && !p.isDetectUsed[s])
        s += 1;
    if (s < 0 || s >= stages)
        s = 0;
    return s;
}
