// The records of a region save, compared region by region by position, and
// the positioning-model rebuild flag.
#include "cammersingleton.h"
#include "main.h"
#include "messagetable.h"
#include "regionchangerecords.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace {

using Store = std::unique_ptr<CammerSingleton>;
using Edit = std::function<void(CammerSingleton&)>;

// Sets both display scale factors to 1.0 before `setImageRect`, which computes the image rectangle
// from the display rectangle at that scale.
void setRegion(CammerSingleton& s, int g, int j, int func, int p1, int p2, int p3, QRect display)
{
    s.roiFunc[g][j] = func;
    s.roiPara1[g][j] = p1;
    s.roiPara2[g][j] = p2;
    s.roiPara3[g][j] = p3;
    s.roiShape[g][j] = kShapeRect;
    s.roiRect[g][j].rect = display;
    s.roiRect[g][j].setShowA(1.0f, 1.0f);
    s.roiRect[g][j].setImageRect();
}

// Stage 0: three defect regions; stage 1: one defect region.
void threeRegions(CammerSingleton& s)
{
    // The three defect regions differ in parameter 2 (100, 101, 102) and in x (0, 100, 200). When
    // one is removed, the region shifted into its place therefore differs in both area and
    // position.
    s.roiNum[0] = 3;
    for (int j = 0; j < 3; ++j)
        setRegion(s, 0, j, 0, 45, 100 + j, 3, QRect(100 * j, 10, 50, 50));
    s.roiNum[1] = 1;
    setRegion(s, 1, 0, 0, 45, 100, 3, QRect(10, 10, 50, 50));
}

} // namespace

// Needed so that `std::function` can be the type of a test data column.
Q_DECLARE_METATYPE(Edit)

class TstRegionChangeRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected records are English texts from the message table, so the table is filled
        // and language 1 chosen first.
        fillMessageTable();
        gLan = 1;
    }

    void records_data()
    {
        QTest::addColumn<int>("machineMode");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("rebuild");

        QTest::newRow("nothing changed") << 0 << Edit([](CammerSingleton&) {}) << QStringList() << false;
        // Index 3 is region 4. The packed value 12800 is 50 × 256, the maximum in bits 8..15 and
        // the minimum 0 in bits 0..7.
        QTest::newRow("spot rectangle added as region 4")
            << 0 << Edit([](CammerSingleton& s) {
                   s.roiNum[0] = 4;
                   // minimum grey 0, maximum 50: the default packing 12800
                   setRegion(s, 0, 3, 1, 80, 500, 12800, QRect(300, 300, 40, 40));
               })
            << QStringList{"Detection Prod of camera 1 Added rectangular  area 4, function is Spot Detection, the minimum "
                           "gradation is 0,the maximum gradation is 50, the minimum area is 80,the maximum area is 500"}
            << false;
        // Only the rectangle moves, so the record names the position change and no parameter.
        QTest::newRow("defect region moved")
            << 0 << Edit([](CammerSingleton& s) { s.roiRect[0][1].rect.translate(5, 0); })
            << QStringList{"Detection Prod of camera 1 Changed the rectangular  area 2, The function is Defect "
                           "detection,Detection position has been modified"}
            << false;
        QTest::newRow("only the sensitivity changed")
            << 0 << Edit([](CammerSingleton& s) { s.roiPara1[0][0] = 60; })
            << QStringList{"Detection Prod of camera 1 Changed the rectangular  area 1, The function is Defect "
                           "detection, Changing the sensitivity  from 45 to 60"}
            << false;
        // Function 4 with a new parameter 1: even with the function changed from 0, no record is
        // produced.
        QTest::newRow("black region: parameters only")
            << 0 << Edit([](CammerSingleton& s) {
                   s.roiFunc[0][0] = 4;
                   s.roiPara1[0][0] = 77;
               })
            << QStringList() << false;
        // Regions are matched by index: index 1 now holds what was region 3, so area 2 is reported
        // as changed (101 to 102, and moved) and area 3 as deleted.
        QTest::newRow("region 2 of 3 deleted")
            << 0 << Edit([](CammerSingleton& s) {
                   s.roiNum[0] = 2;
                   setRegion(s, 0, 1, 0, 45, 102, 3, QRect(200, 10, 50, 50));
               })
            << QStringList{"Detection Prod of camera 1 Changed the rectangular  area 2, The function is Defect "
                           "detection, Changing the area  from 101 to 102,Detection position has been modified",
                           "Detection Prod of camera 1 Deleted rectangular  area 3, function is Defect"}
            << false;
        // Machine mode 1 names stage 1 "Left mold". Adding a function 3 (Target Position) region
        // sets the rebuild flag.
        QTest::newRow("mould stage, mode 1 names, positioning added")
            << 1 << Edit([](CammerSingleton& s) {
                   s.roiNum[1] = 2;
                   setRegion(s, 1, 1, 3, 10, 10, 70, QRect(300, 300, 40, 40));
               })
            << QStringList{"Detection Left mold of camera 1 Added rectangular  area 2, function is Target Position,the "
                           "search speed is 10, the positioning accuracy is 10, the least match is 70"}
            << true;
        // The "before" store for this row gets function 3 in `records()`. Changing it to 0 gives
        // no text, only the rebuild flag.
        QTest::newRow("function changed from positioning")
            << 0 << Edit([](CammerSingleton& s) { s.roiFunc[1][0] = 0; })
            << QStringList() << true;
    }
    void records()
    {
        QFETCH(int, machineMode);
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);
        QFETCH(bool, rebuild);
        Store before(new CammerSingleton(1));
        threeRegions(*before);
        // This row alone needs a positioning region in the starting state. It is chosen by its tag
        // because the edit column only changes the "after" store.
        if (QByteArray(QTest::currentDataTag()) == "function changed from positioning")
            before->roiFunc[1][0] = 3;
        Store after(new CammerSingleton(1));
        after->AssignFrom(*before);
        // The copy must equal the original, so any difference found comes only from the row's
        // edit.
        QVERIFY(*before == *after);
        edit(*after);
        const RegionChanges changes = compareRegionStores(*before, *after, 0, machineMode, 2);
        QCOMPARE(changes.records, expected);
        QCOMPARE(changes.rebuild, rebuild);
    }

    // Spot bounds are read as the engine reads them: minimum in bits 0..7.
    void spotGreyChange()
    {
        Store before(new CammerSingleton(2));
        before->roiNum[0] = 1;
        setRegion(*before, 0, 0, 1, 80, 500, 12800, QRect(10, 10, 40, 40));
        Store after(new CammerSingleton(2));
        after->AssignFrom(*before);
        // 80 << 8 is 20480: the maximum becomes 80 in bits 8..15, and bits 0..7 stay 0, so the
        // minimum stays 0.
        after->roiPara3[0][0] = 80 << 8; // maximum 50 -> 80, minimum stays 0
        const RegionChanges changes = compareRegionStores(*before, *after, 1, 0, 2);
        QCOMPARE(changes.records,
                 QStringList{QString::fromUtf8("Detection Prod of camera 2 Changed the rectangular  area 1, The function "
                                               "is Spot detection \xEF\xBC\x8C" "Changing the maximum gradation from 50 to 80")});
    }
};

// Only stores and strings are compared, so no widgets are needed.
QTEST_GUILESS_MAIN(TstRegionChangeRecords)
#include "tst_regionchangerecords.moc"
