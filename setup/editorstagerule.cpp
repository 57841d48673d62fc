#include "editorstagerule.h"

#include "wizardpara.h"

int editorOpeningStage(const WizardPara& p, int curDetect, int stages)
{
    if (p.machineMode == 0) {
        if (!p.isDetectUsed[0])
            return 1;
        return p.isSamePara ? 0 : curDetect;
    }
    if (p.machineMode != 1 && p.machineMode != 2)
        return curDetect;
    int s = curDetect;
    if (s >= 2 && (p.subMode == 0 || p.isSamePara))
        s -= 2;
    if (p.subMode == 1 && s < 2)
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
