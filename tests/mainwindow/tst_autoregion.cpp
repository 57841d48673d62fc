// The automatic region on the enlarged camera: appended to the edited store,
// never in place of regions already drawn, and refused while tiled.
#include "panelfixture.h"

#include <QtTest>
#include <cstring>

using namespace panel;

// Checks that the automatic region on the enlarged camera is appended to the stage's edit store as
// one polygon, keeping regions already drawn and leaving the saved store alone, and that it is
// refused while views are tiled or the stage is full. Each case gets a fresh folder with one saved
// region on stage 1 of camera 0 and a one-camera 320 x 240 grey window.
class TstAutoRegion : public QObject {
    Q_OBJECT

    Folder* folder = nullptr;
    MoJuWizard* w = nullptr;

    // Stage 0's template plain, stage 1's with a bright block.
    void differingTemplates(CammerWidget* v)
    {
        // Both stages' slot 0 filled with grey 100 over the whole frame; frameBytes is 320 * 240 =
        // 76800, as init checks.
        std::memset(v->takeTemplateSlot(0, 0), 100, size_t(v->frameBytes));
        std::memset(v->takeTemplateSlot(1, 0), 100, size_t(v->frameBytes));
        uchar* b = v->takeTemplateSlot(1, 0);
        // Rows 100..159, columns 120..199 set to 220 in stage 1's template only.
        for (int y = 100; y < 160; ++y)
            std::memset(b + y * v->imageWidth + 120, 220, 80);
    }

private slots:
    void initTestCase() { initProcess(); }
    void init()
    {
        folder = new Folder;
        QVERIFY(folder->ok());
        // This saved region is why the data rows expect 0 regions before on stage 0 and 1 on stage
        // 1.
        folder->addRegion(0, 1, 0, QRect(100, 100, 200, 200));
        FakeCamera::install(1, 320, 240);
        w = buildWindow();
        QVERIFY(w->cammerWidget[0]->frameBytes == 320 * 240);
    }
    void cleanup()
    {
        destroyWindow(w);
        delete folder;
        folder = nullptr;
    }

    void appendsToTheStage_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("before");
        QTest::newRow("empty stage") << 0 << 0;
        QTest::newRow("stage with a region") << 1 << 1;
    }
    void appendsToTheStage()
    {
        QFETCH(int, stage);
        QFETCH(int, before);
        CammerWidget* v = w->cammerWidget[0];
        differingTemplates(v);
        // The edit store starts as a copy of the saved one, so the call's changes show only in the
        // copy.
        v->editStore->AssignFrom(*v->savedStore);
        QCOMPARE(v->editStore->roiNum[stage], before);
        const QRect kept = v->editStore->roiRect[stage][0].rect;
        w->showCamera = 0;
        QVERIFY(w->AutogenerationRegion(stage));
        const CammerSingleton& s = *v->editStore;
        QCOMPARE(s.roiNum[stage], before + 1);
        QCOMPARE(s.roiShape[stage][before], int(kShapePolygon));
        QCOMPARE(s.roiFunc[stage][before], 0);
        QVERIFY(s.roiPolygon[stage][before].IsSelected());
        QVERIFY(s.roiPolygon[stage][before].count() >= 3);
        QCOMPARE(s.roiPara2[stage][before], gpWPara->defectArea);
        QCOMPARE(s.roiPara3[stage][before], gpWPara->defectKernel);
        QVERIFY(!v->editRoiMask[stage][before].empty());
        if (before > 0)
            QCOMPARE(s.roiRect[stage][0].rect, kept);
        // The saved regions wait for the editor's save.
        QCOMPARE(v->savedStore->roiNum[stage], before);
    }

    void refusedWhileTiledOrFull()
    {
        CammerWidget* v = w->cammerWidget[0];
        differingTemplates(v);
        w->showCamera = numCamera;
        QVERIFY(!w->AutogenerationRegion(0));
        QCOMPARE(v->editStore->roiNum[0], 0);
        w->showCamera = 0;
        // A stage already holding kRegionsPerStage regions has no slot left for another.
        v->editStore->roiNum[0] = kRegionsPerStage;
        QVERIFY(!w->AutogenerationRegion(0));
        QCOMPARE(v->editStore->roiNum[0], kRegionsPerStage);
    }
};

QTEST_MAIN(TstAutoRegion)
#include "tst_autoregion.moc"
