// What the region panel offers and stores per algorithm: defaults, the
// algorithm button's cycle, slider ranges, packed bytes.
#include "regionparams.h"
#include "wizardpara.h"

#include <QtTest>

using namespace RegionParams;

namespace {

// Builds parameters in which only the listed algorithm numbers are switched on; 8 and numbers
// outside the table have no flag and change nothing.
WizardPara onlyUsed(const QList<int>& funcs)
{
    WizardPara p;
    // Every flag is cleared first so only the listed ones end up 1, whatever the constructor sets.
    p.isDefectUsed = p.isSpotUsed = p.isIgnoreUsed = p.isPositionUsed = p.isBlackUsed = 0;
    p.isWhiteUsed = p.isSimilarUsed = p.isWhiteNumUsed = p.isTempUsed = p.isHomography = 0;
    for (int f : funcs) {
        switch (f) {
        case 0: p.isDefectUsed = 1; break;
        case 1: p.isSpotUsed = 1; break;
        case 2: p.isIgnoreUsed = 1; break;
        case 3: p.isPositionUsed = 1; break;
        case 4: p.isBlackUsed = 1; break;
        case 5: p.isWhiteUsed = 1; break;
        case 6: p.isSimilarUsed = 1; break;
        case 7: p.isWhiteNumUsed = 1; break;
        case 9: p.isTempUsed = 1; break;
        case 10: p.isHomography = 1; break;
        }
    }
    return p;
}

} // namespace

class TstRegionParams : public QObject {
    Q_OBJECT
private slots:
    void defaults_data()
    {
        QTest::addColumn<int>("func");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QList<int>>("expected");
        // defectArea 300, defectKernel 4 in the fixture parameters.
        QTest::newRow("defect") << 0 << true << QList<int>{45, 300, 4};
        QTest::newRow("spot") << 1 << true << QList<int>{80, 500, 12800};
        QTest::newRow("ignore") << 2 << true << QList<int>{0, 0, 30};
        QTest::newRow("position") << 3 << true << QList<int>{10, 10, 10};
        QTest::newRow("black keeps third") << 4 << true << QList<int>{50, 100, 0};
        QTest::newRow("white keeps third") << 5 << true << QList<int>{200, 100, 0};
        QTest::newRow("similarity") << 6 << true << QList<int>{80, 0, 0};
        QTest::newRow("white number") << 7 << true << QList<int>{128, 100, 1};
        QTest::newRow("temperature") << 9 << true << QList<int>{20, 65, 20};
        QTest::newRow("angle") << 10 << true << QList<int>{1, 1, 1};
        // 8 is not known, so the call returns false, yet the outputs hold defect's values.
        QTest::newRow("unknown 8") << 8 << false << QList<int>{45, 300, 4};
    }
    void defaults()
    {
        QFETCH(int, func);
        QFETCH(bool, known);
        QFETCH(QList<int>, expected);
        WizardPara p;
        p.defectArea = 300;
        p.defectKernel = 4;
        // Zeroed so each row shows exactly what the call writes.
        int a = 0, b = 0, c = 0;
        QCOMPARE(GetFuncInitParam(func, a, b, c, p), known);
        QCOMPARE((QList<int>{a, b, c}), expected);
    }

    void cycle_data()
    {
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<bool>("thermal");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("next");
        QTest::newRow("defect to ignore") << QList<int>{0, 2} << false << 0 << 2;
        QTest::newRow("ignore back to defect") << QList<int>{0, 2} << false << 2 << 0;
        QTest::newRow("black to white") << QList<int>{4, 5} << false << 4 << 5;
        // 8 has no flag, so the search starts at 8 and reaches 9.
        QTest::newRow("8 continues at 9") << QList<int>{0, 9} << true << 8 << 9;
        // Numbers above 10 wrap round to 0.
        QTest::newRow("above 10 continues at 0") << QList<int>{0, 1} << false << 12 << 0;
        QTest::newRow("temperature skipped off thermal") << QList<int>{0, 7, 9} << false << 7 << 0;
        QTest::newRow("temperature on thermal") << QList<int>{0, 7, 9} << true << 7 << 9;
        QTest::newRow("only itself") << QList<int>{0} << false << 0 << 0;
        // Only temperature switched on, on a camera that does not measure:
        // nothing can be chosen, and the search ends.
        QTest::newRow("nothing choosable") << QList<int>{9} << false << 0 << -1;
        QTest::newRow("nothing at all") << QList<int>{} << true << 3 << -1;
    }
    void cycle()
    {
        QFETCH(QList<int>, used);
        QFETCH(bool, thermal);
        QFETCH(int, from);
        QFETCH(int, next);
        const WizardPara p = onlyUsed(used);
        QCOMPARE(nextFunc(from, p, thermal), next);
    }

    void otherAlgorithms()
    {
        QVERIFY(!otherThanDefect(onlyUsed({0})));
        QVERIFY(otherThanDefect(onlyUsed({0, 2})));
        // Any algorithm besides defect counts, including 10, the last in the table.
        QVERIFY(otherThanDefect(onlyUsed({10})));
    }

    void spotPacking()
    {
        int p1 = 80, p2 = 500, p3 = 12800;
        auto page1 = sliders(1, p1, p2, p3, false, true);
        QCOMPARE(page1[2].caption, Msg::MinGray);
        QCOMPARE(page1[2].value, 0);
        auto page2 = sliders(1, p1, p2, p3, true, true);
        QCOMPARE(page2[2].caption, Msg::MaxGray);
        QCOMPARE(page2[2].value, 50);
        // On page 2 the value goes into the high byte: 80 << 8 = 20480; store returns 2 here.
        QCOMPARE(store(1, kThird, true, 80, p1, p2, p3), 2);
        QCOMPARE(p3, 20480);
        store(1, kThird, false, 7, p1, p2, p3);
        // On page 1 the value goes into the low byte, the high byte left as it was; the first two
        // parameters are not touched.
        QCOMPARE(p3, 20480 + 7);
        QCOMPARE(p1, 80);
        QCOMPARE(p2, 500);
    }

    void temperatureBytes()
    {
        int p1 = 20, p2 = 65, p3 = 20;
        // Compensation -5 on page 2: byte 251, shown as -5 again.
        store(9, kThird, true, -5, p1, p2, p3);
        // -5 becomes the byte 251 in bits 8 to 15 of the third parameter; its low byte keeps 20.
        QCOMPARE((p3 >> 8) & 0xFF, 251);
        QCOMPARE(p3 & 0xFF, 20);
        QCOMPARE(sliders(9, p1, p2, p3, true, false)[2].value, -5);
        // Reflection on page 2 into byte 1 of the second, read signed.
        store(9, kSecond, true, -100, p1, p2, p3);
        // The reflection goes into bits 8 to 15 of the second parameter, leaving its low byte 65.
        QCOMPARE(p2 & 0xFF, 65);
        QCOMPARE(sliders(9, p1, p2, p3, true, false)[1].value, -100);
        // The high alarm lives in one byte: its slider offers what the byte
        // holds, so what the operator sets is what the engine reads.
        const SliderRange high = sliders(9, p1, p2, p3, false, false)[1];
        QCOMPARE(high.caption, Msg::HighTemperatureAlarm);
        QCOMPARE(high.min, 0);
        QCOMPARE(high.max, 255);
        store(9, kSecond, false, high.max, p1, p2, p3);
        // Storing the slider's maximum fills the low byte to 255 without spilling into the
        // reflection byte, still read as -100.
        QCOMPARE(p2 & 0xFF, 255);
        QCOMPARE(signedByte(p2 >> 8), -100);
        // The low alarm is a whole parameter.
        QCOMPARE(sliders(9, p1, p2, p3, false, false)[0].max, 600);
        store(9, kFirst, false, -40, p1, p2, p3);
        // The whole first parameter holds the value, sign included, with no byte packing.
        QCOMPARE(p1, -40);
    }

    void signedBytes_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("shown");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("100") << 100 << 100;
        // Bytes above 100 read as byte - 256: 101 - 256 = -155 and 255 - 256 = -1.
        QTest::newRow("101") << 101 << -155;
        QTest::newRow("255") << 255 << -1;
    }
    void signedBytes()
    {
        QFETCH(int, byte);
        QFETCH(int, shown);
        QCOMPARE(signedByte(byte), shown);
    }

    void visibility_data()
    {
        QTest::addColumn<int>("func");
        QTest::addColumn<bool>("kernel");
        QTest::addColumn<QList<bool>>("shown");
        // The flags are for the first, second and third slider; defect without kernel shows
        // sensitivity alone.
        QTest::newRow("defect") << 0 << false << QList<bool>{true, false, false};
        QTest::newRow("defect, kernel") << 0 << true << QList<bool>{true, true, true};
        QTest::newRow("spot") << 1 << false << QList<bool>{true, true, true};
        QTest::newRow("ignore") << 2 << true << QList<bool>{false, false, false};
        QTest::newRow("position") << 3 << true << QList<bool>{false, false, true};
        QTest::newRow("black") << 4 << true << QList<bool>{true, true, false};
        QTest::newRow("white") << 5 << true << QList<bool>{true, true, false};
        QTest::newRow("similarity") << 6 << true << QList<bool>{true, false, false};
        QTest::newRow("white number") << 7 << false << QList<bool>{true, true, true};
        QTest::newRow("temperature") << 9 << false << QList<bool>{true, true, true};
        QTest::newRow("angle") << 10 << false << QList<bool>{true, true, true};
        // An unlisted number shows all three sliders.
        QTest::newRow("other number") << 8 << false << QList<bool>{true, true, true};
    }
    void visibility()
    {
        QFETCH(int, func);
        QFETCH(bool, kernel);
        QFETCH(QList<bool>, shown);
        // Zero parameters and the first page; visibility here depends only on the algorithm and
        // kernel.
        const auto s = sliders(func, 0, 0, 0, false, kernel);
        QCOMPARE((QList<bool>{s[0].shown, s[1].shown, s[2].shown}), shown);
    }
};

// No application object is created, as these tests call plain functions and build no widgets.
QTEST_APPLESS_MAIN(TstRegionParams)
#include "tst_regionparams.moc"
