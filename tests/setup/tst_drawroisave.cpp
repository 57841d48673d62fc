// Saving the region editor's edits on a real main window: the question, the
// table in "PARAM.db", the operation records, the shared-parameter copy, and
// a save that cannot be written.
#include "modalscript.h"
#include "panelfixture.h"
#include "panelrecords.h"
#include "cammersingleton.h"
#include "choosebox.h"
#include "drawroiwidget.h"
#include "paramcheck.h"
#include "warnbox.h"

#include <QtTest>
#include <memory>

using namespace panel;

namespace {

// Makes region j the last region of stage g by setting roiNum to j + 1, and gives it function 1
// with fixed parameters and a 100 by 80 rectangle at (300, 300). Its display scale is copied from
// region 0 of the same stage, so that region must already exist.
void addSpot(CammerSingleton& s, int g, int j)
{
    s.roiNum[g] = j + 1;
    s.roiFunc[g][j] = 1;
    s.roiPara1[g][j] = 80;
    s.roiPara2[g][j] = 500;
    s.roiPara3[g][j] = 12800;
    s.roiShape[g][j] = kShapeRect;
    s.roiRect[g][j].rect = QRect(300, 300, 100, 80);
    s.roiRect[g][j].setShowA(s.roiRect[g][0].scaleX, s.roiRect[g][0].scaleY);
    s.roiRect[g][j].setImageRect();
}

} // namespace

// Each test builds a one-camera window on a fresh folder with two regions added before the window
// reads it, then opens the region editor and waits until it is ready.
class TstDrawRoiSave : public QObject {
    Q_OBJECT

    Folder* folder = nullptr;
    MoJuWizard* w = nullptr;
    // Taken after the editor is ready, so newRecords holds only what the save itself writes.
    int recordsBefore = 0;

    // Records written since the editor opened.
    QStringList newRecords() { return recordTexts().mid(recordsBefore); }

    // The only camera's view. Its editStore holds the edits and its savedStore what was saved,
    // each with its own masks.
    CammerWidget* view() { return w->cammerWidget[0]; }

private slots:
    void initTestCase() { initProcess(); }
    void init()
    {
        gLan = 1;
        folder = new Folder;
        QVERIFY(folder->ok());
        folder->addRegion(0, 0, 0, QRect(100, 100, 200, 200));
        folder->addRegion(0, 1, 0, QRect(400, 400, 600, 500));
        FakeCamera::install(1);
        w = buildWindow();
        QCOMPARE(numCamera, 1);
        w->drawROIWidget->Reset(false);
        QVERIFY(editorReady(w->drawROIWidget));
        recordsBefore = recordTexts().size();
    }
    void cleanup()
    {
        // The window is destroyed before the folder it was built on.
        destroyWindow(w);
        delete folder;
        folder = nullptr;
    }

    void noEditAsksNothing()
    {
        // An empty script records any box that shows; none is expected.
        ModalScript boxes({});
        const QStringList rows = tableRows(0);
        w->drawROIWidget->SlotSaveData();
        QCOMPARE(boxes.asked, QStringList());
        QCOMPARE(tableRows(0), rows);
        QCOMPARE(newRecords(), QStringList());
    }

    void yesSavesTableAndRecords()
    {
        // Off, so the save copies nothing into the other stage.
        gpWPara->isSamePara = 0;
        addSpot(*view()->editStore, 0, 1);
        // addSpot builds no mask, so the edit mask for the new region is made here as the editor
        // would make it.
        view()->editRoiMask[0][1] = view()->editStore->RegionMask(0, 1);
        ModalScript boxes({true});
        w->drawROIWidget->SlotSaveData();
        QCOMPARE(boxes.asked, QStringList{"Whether to save parameter?"});
        QVERIFY(*view()->savedStore == *view()->editStore);
        QVERIFY(!view()->roiMask[0][1].empty());
        const QStringList records = newRecords();
        QCOMPARE(records.size(), 1);
        // Records count camera and area from 1: camera index 0 and region index 1 become "camera
        // 1" and "area 2".
        QVERIFY2(records[0].startsWith("Detection Prod of camera 1 Added rectangular  area 2, function is Spot "
                                       "Detection, the minimum gradation is 0,the maximum gradation is 50"),
                 qPrintable(records[0]));

        // The table holds what the editor saved.
        std::unique_ptr<CammerSingleton> reread(new CammerSingleton(view()->savedStore->camNo));
        // A fresh store for the same camera, read from the table, shows what was written rather
        // than what is in memory.
        QVERIFY(reread->LoadDatafromFile(nullptr));
        QCOMPARE(reread->roiNum[0], 2);
        QCOMPARE(reread->roiFunc[0][1], 1);
        QCOMPARE(reread->roiPara3[0][1], 12800);
        QCOMPARE(reread->roiRect[0][1].rect, QRect(300, 300, 100, 80));
        QCOMPARE(w->drawROIWidget->isRetrain[0], false); // consumed by the retraining
    }

    void noKeepsTableAndRecords()
    {
        const QStringList rows = tableRows(0);
        // A copy of the saved store, taken before the edit, to compare against after NO.
        std::unique_ptr<CammerSingleton> saved(new CammerSingleton(0));
        saved->AssignFrom(*view()->savedStore);
        view()->editStore->roiPara1[0][0] = 99;
        ModalScript boxes({false});
        w->drawROIWidget->SlotSaveData();
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(tableRows(0), rows);
        QCOMPARE(newRecords(), QStringList());
        QVERIFY(*saved == *view()->savedStore);
        // The edits stay until the editor opens again.
        QCOMPARE(view()->editStore->roiPara1[0][0], 99);
        w->drawROIWidget->Reset(false);
        QVERIFY(editorReady(w->drawROIWidget));
        // Reopening reloads the edit store from the saved store, dropping the 99.
        QCOMPARE(view()->editStore->roiPara1[0][0], view()->savedStore->roiPara1[0][0]);
    }

    // A save the database refuses is told to the operator, writes no record
    // and leaves the saved regions (which the engine judges with) as they were.
    void failedSaveKeepsSavedRegions()
    {
        std::unique_ptr<CammerSingleton> saved(new CammerSingleton(0));
        saved->AssignFrom(*view()->savedStore);
        const cv::Mat maskBefore = view()->roiMask[0][0];
        view()->editStore->roiRect[0][0].rect.translate(10, 10);
        view()->editStore->roiRect[0][0].setImageRect();
        view()->editRoiMask[0][0] = cv::Mat();
        // Dropping camera 0's table on the "dbIn" connection makes the write fail after the
        // question has been answered.
        QSqlQuery(QSqlDatabase::database("dbIn")).exec("DROP TABLE cammer0");
        // YES to the save question, then the second answer dismisses the error box.
        ModalScript boxes({true, true});
        w->drawROIWidget->SlotSaveData();
        QCOMPARE(boxes.asked.size(), 2);
        QCOMPARE(boxes.asked[1], QString("Regional parameter file error, \r\n please restore the Parameter Group \r\n or contact the supplier!"));
        QCOMPARE(newRecords(), QStringList());
        QVERIFY(*saved == *view()->savedStore);
        // Comparing data pointers shows that the saved mask keeps its own buffer and was not
        // rebuilt.
        QCOMPARE(view()->roiMask[0][0].data, maskBefore.data);
    }

    // Shared parameters in machine mode 0 with the product stage used: the
    // mould stage receives the product stage, in memory and in the table.
    void sharedParametersCopyStageZero()
    {
        gpWPara->isSamePara = 1;
        gpWPara->machineMode = MachineMode::Standard;
        gpWPara->isDetectUsed[0] = 1;
        // Region 0 is selected in the edit store; the copy in stage 1 must arrive unselected.
        view()->editStore->roiRect[0][0].SetSelected(true);
        addSpot(*view()->editStore, 0, 1);
        view()->editRoiMask[0][1] = view()->editStore->RegionMask(0, 1);
        ModalScript boxes({true});
        w->drawROIWidget->SlotSaveData();
        CammerSingleton& s = *view()->savedStore;
        // Stage 1 receives both regions of stage 0, the copied region 0 and the new spot.
        QCOMPARE(s.roiNum[1], 2);
        QCOMPARE(s.roiFunc[1][1], 1);
        QCOMPARE(s.roiRect[1][0].rect, s.roiRect[0][0].rect);
        QVERIFY(!s.roiRect[1][0].IsSelected());
        // After the save, the edit store matches the saved store, including the copied stage.
        QVERIFY(s == *view()->editStore);
        QVERIFY(!view()->editRoiMask[1][1].empty());
        std::unique_ptr<CammerSingleton> reread(new CammerSingleton(s.camNo));
        QVERIFY(reread->LoadDatafromFile(nullptr));
        QCOMPARE(reread->roiNum[1], 2);
        QCOMPARE(reread->roiPara3[1][1], 12800);
    }
};

// Builds the application and runs each private slot, with init and cleanup around it.
QTEST_MAIN(TstDrawRoiSave)
#include "tst_drawroisave.moc"
