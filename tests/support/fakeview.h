#pragma once
// A main window that keeps the records it is given, and a camera view whose
// thermal readings the test sets, for running the engine without a camera.
#include "cammerwidgetbase.h"
#include "mojuwizardbase.h"
#include "wizardpara.h"

#include <opencv2/core.hpp>

#include <map>

class FakeWin : public MoJuWizardBase {
public:
    void InsertRecord(QString text) override { records << text; }
    QStringList records;
};

class FakeView : public CammerWidgetBase {
public:
    using CammerWidgetBase::CammerWidgetBase;
    bool HotCameraReadTemperature(int detect, int region, int* hundredths) override
    {
        const auto it = readings.find({detect, region});
        if (it == readings.end())
            return false;
        *hundredths = it->second;
        return true;
    }
    void update() override { ++updates; }
    std::map<std::pair<int, int>, int> readings;
    int updates = 0;
};

// Factory parameters with only the first stage in use, as the engine tests judge it.
inline void oneStageParameters(WizardPara& para)
{
    para = WizardPara();
    for (int g = 0; g < 8; ++g)
        para.isDetectUsed[g] = 0;
    para.isDetectUsed[0] = 1;
    para.openKernel = 1;
    para.defectKernel = 1;
    para.defectArea = 100;
    para.searchMargin = 50;
}

// Appends a rectangular region to stage g of the view's saved store, with its
// mask; returns its index.
inline int addSavedRect(CammerWidgetBase& view, int g, int alg, cv::Rect r, int p1 = 0, int p2 = 0, int p3 = 0)
{
    CammerSingleton& s = *view.savedStore;
    const int j = s.roiNum[g]++;
    s.roiFunc[g][j] = alg;
    s.roiShape[g][j] = kShapeRect;
    s.roiRect[g][j].imageRect = QRect(r.x, r.y, r.width, r.height);
    s.roiPara1[g][j] = p1;
    s.roiPara2[g][j] = p2;
    s.roiPara3[g][j] = p3;
    view.roiMask[g][j] = s.RegionMask(g, j);
    return j;
}
