#pragma once
// A window on one camera of 320 x 240 whose view the tests edit, and regions
// put straight into a view's edited store, with image geometry and mask as
// the editor builds them.
#include "cammerwidget.h"
#include "panelfixture.h"

namespace panel {

struct RegionWindowFixture : WindowFixture {
    CammerWidget* v = nullptr;

    void start()
    {
        folder = new Folder;
        QVERIFY(folder->ok());
        FakeCamera::install(1, 320, 240);
        w = buildWindow();
        v = w->cammerWidget[0];
    }
    void stop()
    {
        WindowFixture::stop();
        v = nullptr;
    }
};

inline int addRect(CammerWidget* v, int g, QRect display, int func = 0, int p1 = 0, int p2 = 0, int p3 = 0)
{
    CammerSingleton& s = *v->editStore;
    const int j = s.roiNum[g]++;
    s.roiShape[g][j] = kShapeRect;
    s.roiFunc[g][j] = func;
    s.roiPara1[g][j] = p1;
    s.roiPara2[g][j] = p2;
    s.roiPara3[g][j] = p3;
    s.roiRect[g][j].rect = display;
    s.roiRect[g][j].setShowA(v->showScaleX, v->showScaleY);
    s.roiRect[g][j].setImageRect();
    v->editRoiMask[g][j] = s.roiRect[g][j].UpdateMask();
    return j;
}

} // namespace panel
