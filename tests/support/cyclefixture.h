#pragma once
// A window on two of the tests' cameras whose cycle the test drives and whose
// judging it plays: a camera's frame is NG while its bit (bit 0 = camera 1)
// is set in ngMask, and every region of the stage says the same. The line's
// inputs start at rest.
#include "panelfixture.h"

namespace panel {

struct CycleWindowFixture : WindowFixture {
    int ngMask = 0;
    int judged = 0; // judge calls

    void start()
    {
        openFolder();
        if (QTest::currentTestFailed())
            return;
        openWindow(2);
        if (QTest::currentTestFailed())
            return;
        ngMask = 0;
        judged = 0;
        setInputs(0);
        w->judge = [this](CammerWidget* v, int stage) {
            ++judged;
            v->detectOK = !(ngMask & (1 << v->cameraNo));
            for (int r = 0; r < kRegionsPerStage; ++r)
                v->regionOK[stage][r] = v->detectOK;
        };
    }

    // Detection started on the live parameters from the cycle's first stage:
    // the stage layout derived as a load derives it, and the words written
    // as if every output but the alarm had the plain polarity.
    void startDetecting(int alarmPolarity = 0)
    {
        WizardPara& p = *gpWPara;
        gDNum = ParamCheck::stageCount(p);
        ParamCheck::deriveStageLayout(p, w->mouldSelect);
        for (int& polarity : p.outPolarity)
            polarity = 0;
        p.outPolarity[2] = alarmPolarity;
        w->curStage = p.isProductDetect ? 0 : 1;
        w->StartDetect();
        gpControlIO->IOFlashOut();
    }
};

} // namespace panel
