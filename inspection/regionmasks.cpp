// Committing, discarding and sharing region masks between the two stores of a
// camera view.
#include "cammerwidgetbase.h"
#include "main.h"
#include "wizardpara.h"

namespace {

// Stages whose saved regions are filled from a partner stage when the
// parameters are shared, so the edited masks are not committed to them.
bool filledFromPartner(const WizardPara& p, int stage)
{
    if (!p.isSamePara)
        return false;
    if (p.machineMode == MachineMode::Standard)
        return p.isDetectUsed[0] && (stage % 2) == 1;
    return stage > 1;
}

int maskStages()
{
    return qBound(0, gDNum, kStages);
}

} // namespace

// A region's mask is never drawn into: an edit puts a new one in its place.
// So both stores share a mask until one of them changes the region, and an
// editor opened on every camera (the alarm) costs no copy of them.
void CammerWidgetBase::BackMask()
{
    for (int g = 0; g < maskStages(); ++g)
        for (int j = 0; j < kRegionsPerStage; ++j)
            editRoiMask[g][j] = roiMask[g][j];
}

void CammerWidgetBase::RestorMask()
{
    for (int g = 0; g < maskStages(); ++g) {
        if (gpWPara && filledFromPartner(*gpWPara, g))
            continue;
        for (int j = 0; j < kRegionsPerStage; ++j)
            roiMask[g][j] = editRoiMask[g][j];
    }
}

void CammerWidgetBase::CopyStage(int from, int to)
{
    CammerSingleton& s = *savedStore;
    s.roiNum[to] = s.roiNum[from];
    for (int j = 0; j < kRegionsPerStage; ++j) {
        s.roiRect[to][j] = s.roiRect[from][j];
        s.roiRect[to][j].SetSelected(false);
        s.roiCircle[to][j] = s.roiCircle[from][j];
        s.roiCircle[to][j].SetSelected(false);
        s.roiPolygon[to][j] = s.roiPolygon[from][j];
        s.roiPolygon[to][j].SetSelected(false);
        s.roiShape[to][j] = s.roiShape[from][j];
        s.roiPara1[to][j] = s.roiPara1[from][j];
        s.roiPara2[to][j] = s.roiPara2[from][j];
        s.roiPara3[to][j] = s.roiPara3[from][j];
        s.roiFunc[to][j] = s.roiFunc[from][j];
        roiMask[to][j] = roiMask[from][j].clone();
    }
}

void CammerWidgetBase::CopyPara()
{
    const int machineMode = gpWPara ? gpWPara->machineMode : 0;
    const int stages = maskStages();
    if (machineMode == MachineMode::Standard) {
        if (stages > 1)
            CopyStage(0, 1);
    } else if (stages > 3) {
        CopyStage(1, 3);
        CopyStage(0, 2);
    }
}
