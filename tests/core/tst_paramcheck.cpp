/*
 * Tests ParamCheck's range checks, language check, machine-mode fallback, algorithm offer, stage
 * count and stage layout on WizardPara records built in memory. Each `_data` slot fills a table
 * whose rows its test slot runs one at a time. Most tests start from inRange(), call one
 * ParamCheck function and compare chosen fields afterwards. Fields are reached by number through
 * setField() and field(), so a row names a field by its index rather than its member.
 */
#include "paramcheck.h"
#include "wizardpara.h"

#include <QtTest>
#include <cstring>

// Range checks and the stage layout of the machine modes, on plain records.
class TstParamCheck : public QObject {
    Q_OBJECT

    // A record whose every value lies inside its range, so that a single
    // changed field shows its own replacement only.
    static WizardPara inRange()
    {
        // Each field set here would otherwise be replaced by the range checks, and both loops
        // cover all 8 entries of their arrays.
        WizardPara p;
        p.tempNum = 10;
        p.defectKernel = 3;
        p.defectArea = 100;
        p.openKernel = 3;
        p.searchMargin = 100;
        p.positionMode = -1;
        p.isDefectUsed = 1;
        for (int i = 0; i < 8; ++i) {
            p.ioOutStage[i] = -1;
            p.tempRange[i] = 1;
        }
        return p;
    }

private slots:
    // Each row gives a field number, the value stored in it and the value the check must leave.
    // Rows whose stored value survives mark an edge of the range, e.g. field 0 keeps 10000 while
    // field 7 replaces 10001 with 30.
    void rangeChecks_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("loaded");
        struct R { const char* name; int n, stored, loaded; };
        // Fields 40 and 56 keep negative values, so they are not checked. Field 121 keeps 0 and 30
        // but replaces -1, 20 and 10000 with 600, so 0 is accepted apart from the range. Field 248
        // is replaced with 7, not 0 as field 241 is.
        const R rows[] = {
            {"exposure -5", 0, -5, 30},           {"exposure 10000 stays", 0, 10000, 10000},
            {"exposure cam 7 10001", 7, 10001, 30}, {"gain -1", 8, -1, 32},
            {"gain 64 stays", 15, 64, 64},        {"sharpness 10001", 16, 10001, 0},
            {"contrast -1", 24, -1, 50},          {"gamma 20000 cam 7", 39, 20000, 70},
            {"temp range 3", 48, 3, 1},           {"temp range 2 stays", 55, 2, 2},
            {"distance not checked", 40, -7, -7}, {"delay negative kept", 56, -3, -3},
            {"IO rows 1", 207, 1, 2},             {"IO rows 9", 207, 9, 2},
            {"IO rows 8 stays", 207, 8, 8},       {"pre-cut 10001", 172, 10001, 0},
            {"re-detect -1", 126, -1, 0},         {"filter 0", 131, 0, 3},
            {"filter 100 stays", 131, 100, 100},  {"area 0", 132, 0, 100},
            {"area 100000 stays", 132, 100000, 100000}, {"templates 0", 118, 0, 10},
            {"templates 101", 118, 101, 10},      {"NG images 10001", 119, 10001, 0},
            {"OK images -1", 120, -1, 0},         {"ejector pulse 10001", 127, 10001, 0},
            {"clamp pulse -1", 128, -1, 0},       {"positioning 1", 112, 1, -1},
            {"positioning -2", 112, -2, -1},      {"positioning 0 stays", 112, 0, 0},
            {"angle 181", 179, 181, 0},           {"angle 180 stays", 179, 180, 180},
            {"logout 10001", 124, 10001, 0},      {"amplify 5", 123, 5, 0},
            {"margin 0", 154, 0, 8000},           {"margin 8000 stays", 154, 8000, 8000},
            {"screen-off 20", 121, 20, 600},      {"screen-off 0 stays", 121, 0, 0},
            {"screen-off 30 stays", 121, 30, 30}, {"screen-off 10000", 121, 10000, 600},
            {"screen-off -1", 121, -1, 600},      {"speed 101", 122, 101, 12},
            {"input timeout 1e8+1", 129, 100000001, 60}, {"input timeout 1e8 stays", 129, 100000000, 100000000},
            {"port 101", 161, 101, 0},            {"port 100 stays", 161, 100, 100},
            {"min spot 0", 165, 0, 3},            {"spare -1", 180, -1, 0},
            {"input 3 source 4", 135, 4, 0},      {"output 3 mirror -1", 153, -1, 0},
            {"output stage 8", 208, 8, -1},       {"output stage -1 stays", 215, -1, -1},
            {"IO trigger 8", 216, 8, 0},          {"IO cut mode 3", 231, 3, 0},
            {"input function 16", 241, 16, 0},    {"input 7 function -1", 248, -1, 7},
            {"output function 14", 249, 14, 0},   {"output 5 function 13 stays", 254, 13, 13},
        };
        for (const R& r : rows)
            QTest::newRow(r.name) << r.n << r.stored << r.loaded;
    }
    // Checks that the range check replaces exactly one field and leaves the language alone.
    void rangeChecks()
    {
        QFETCH(int, n);
        QFETCH(int, stored);
        QFETCH(int, loaded);
        WizardPara p = inRange();
        p.setField(n, stored);
        // The copy is taken after the out-of-range store, so expected differs from p only in field
        // n once its loaded value is set.
        WizardPara expected = p;
        expected.setField(n, loaded);
        int lan = 1;
        ParamCheck::applyRangeChecks(p, lan);
        QCOMPARE(p.field(n), loaded);
        // Comparing every byte of the record catches a check that writes a field other than n.
        QVERIFY2(std::memcmp(&p, &expected, sizeof p) == 0, "another field changed too");
        // Language 1 is in range, so the check must leave it as it is.
        QCOMPARE(lan, 1);
    }

    // Values 4 and -1 are replaced with 0 while 3 stays, so the accepted languages run from 0 to
    // 3.
    void language_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("loaded");
        QTest::newRow("4") << 4 << 0;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("3 stays") << 3 << 3;
    }
    void language()
    {
        QFETCH(int, stored);
        QFETCH(int, loaded);
        WizardPara p = inRange();
        int lan = stored;
        ParamCheck::applyRangeChecks(p, lan);
        QCOMPARE(lan, loaded);
    }

    // An unknown machine mode 5 resets both the mode and the pending new mode to Standard, even
    // though the new mode was Turntable. Standard then gives 2 stages.
    void machineModeOutOfRange()
    {
        WizardPara p = inRange();
        p.machineMode = 5;
        p.newMachineMode = MachineMode::Turntable;
        int lan = 0, dNum = 0, select = 1;
        ParamCheck::checkAndDerive(p, lan, dNum, select);
        QCOMPARE(p.machineMode, MachineMode::Standard);
        QCOMPARE(p.newMachineMode, MachineMode::Standard);
        QCOMPARE(dNum, 2);
    }

    // Setting field 146 or any of 174 to 178 ends with isDefectUsed at 0. Setting none of them, or
    // only 147 or 148, ends with 1.
    void algorithmOffer_data()
    {
        QTest::addColumn<int>("setField");
        QTest::addColumn<int>("defect");
        QTest::newRow("none offered") << -1 << 1;
        QTest::newRow("only ignore area") << 147 << 1;
        QTest::newRow("only manual position") << 148 << 1;
        QTest::newRow("spot") << 146 << 0;
        QTest::newRow("black") << 174 << 0;
        QTest::newRow("white") << 175 << 0;
        QTest::newRow("white number") << 176 << 0;
        QTest::newRow("similarity") << 178 << 0;
        QTest::newRow("temperature alarm") << 177 << 0;
    }
    void algorithmOffer()
    {
        QFETCH(int, setField);
        QFETCH(int, defect);
        // A default record, not inRange(), so the result comes only from the offer fields set
        // here.
        WizardPara p;
        if (setField >= 0)
            p.setField(setField, 1);
        ParamCheck::applyAlgorithmOffer(p);
        QCOMPARE(p.isDefectUsed, defect);
    }

    // Standard gives 2 stages and leaves any sub-mode selection alone. Two-colour and turntable
    // give 4. Two-colour resets selections 7 and -1 to 0, while turntable keeps 3.
    void stageCount_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("sub");
        QTest::addColumn<int>("stages");
        QTest::addColumn<int>("subAfter");
        QTest::newRow("standard keeps any selection") << 0 << 7 << 2 << 7;
        QTest::newRow("two-colour 7") << 1 << 7 << 4 << 0;
        QTest::newRow("two-colour -1") << 1 << -1 << 4 << 0;
        QTest::newRow("turntable 3 stays") << 2 << 3 << 4 << 3;
    }
    void stageCount()
    {
        QFETCH(int, mode);
        QFETCH(int, sub);
        QFETCH(int, stages);
        QFETCH(int, subAfter);
        WizardPara p;
        p.machineMode = mode;
        p.subMode = sub;
        // stageCount() both returns the stage count and may rewrite subMode, so both are checked.
        QCOMPARE(ParamCheck::stageCount(p), stages);
        QCOMPARE(p.subMode, subAfter);
    }

    // Enables of stages 0..3, trigger inputs of stages 0 and 1 and the mould
    // selector (starting at 7, so that "unchanged" shows).
    void stageLayout_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("sub");
        QTest::addColumn<bool>("semi");
        QTest::addColumn<int>("product"); // field 116 as stored
        QTest::addColumn<QVector<int>>("enables");
        QTest::addColumn<int>("trig0");
        QTest::addColumn<int>("trig1");
        QTest::addColumn<int>("selector");
        using V = QVector<int>;
        // Standard: 102 is 116 as stored; 104 and 105 untouched (9); selector untouched.
        QTest::newRow("std") << 0 << 0 << false << 1 << V{1, 1, 9, 9} << 0 << 0 << 7;
        // Semi-automatic changes only the trigger input of stage 1, from 0 to 2.
        QTest::newRow("std semi") << 0 << 0 << true << 1 << V{1, 1, 9, 9} << 0 << 2 << 7;
        QTest::newRow("std product 2") << 0 << 1 << false << 2 << V{2, 1, 9, 9} << 0 << 0 << 7;
        QTest::newRow("std no product") << 0 << 0 << false << 0 << V{0, 1, 9, 9} << 0 << 0 << 7;
        // Two-colour rows come out the same with and without semi. In turntable rows a semi panel
        // pins trigger input 1 at 2. The first mould sets the selector to 1, the second to 0, and
        // both leave it at 7.
        for (bool semi : {false, true}) {
            const QByteArray s = semi ? " semi" : "";
            // A product value of 2 still gives enable 1 for stage 0 here, whereas standard copies
            // it as 2.
            QTest::newRow("2c first" + s) << 1 << 0 << semi << 2 << V{1, 1, 0, 0} << 0 << 2 << 1;
            QTest::newRow("2c second" + s) << 1 << 1 << semi << 1 << V{0, 0, 1, 1} << 0 << 3 << 0;
            QTest::newRow("2c both" + s) << 1 << 2 << semi << 1 << V{1, 1, 1, 1} << 0 << 255 << 7;
            // With sub-mode 3 and product 0, stages 0 and 2 stay off while 1 and 3 are on.
            QTest::newRow("2c both(3)" + s) << 1 << 3 << semi << 0 << V{0, 1, 0, 1} << 0 << 255 << 7;
            QTest::newRow("tt first" + s) << 2 << 0 << semi << 1 << V{1, 1, 0, 0} << 0 << (semi ? 2 : 0) << 1;
            QTest::newRow("tt second" + s) << 2 << 1 << semi << 1 << V{0, 0, 1, 1} << 3 << (semi ? 2 : 3) << 0;
            QTest::newRow("tt both" + s) << 2 << 2 << semi << 1 << V{1, 1, 1, 1} << 255 << (semi ? 2 : 255) << 7;
            QTest::newRow("tt both(3)" + s) << 2 << 3 << semi << 0 << V{0, 1, 0, 1} << 255 << (semi ? 2 : 255) << 7;
        }
        // A two-colour selection of 7 is laid out as the first mould.
        QTest::newRow("2c stray selection") << 1 << 7 << false << 1 << V{1, 1, 0, 0} << 0 << 2 << 1;
    }
    void stageLayout()
    {
        QFETCH(int, mode);
        QFETCH(int, sub);
        QFETCH(bool, semi);
        QFETCH(int, product);
        QFETCH(QVector<int>, enables);
        QFETCH(int, trig0);
        QFETCH(int, trig1);
        QFETCH(int, selector);
        WizardPara p;
        p.machineMode = mode;
        p.subMode = sub;
        p.isSemiAuto = semi ? 1 : 0;
        p.isProductDetect = product;
        // Prefilling the enables with 9 shows which stages the layout leaves untouched.
        for (int s = 0; s < 4; ++s)
            p.isDetectUsed[s] = 9;
        int select = 7;
        ParamCheck::deriveStageLayout(p, select);
        QCOMPARE(QVector<int>({p.isDetectUsed[0], p.isDetectUsed[1], p.isDetectUsed[2], p.isDetectUsed[3]}), enables);
        QCOMPARE(p.trigInNo[0], trig0);
        QCOMPARE(p.trigInNo[1], trig1);
        QCOMPARE(select, selector);
        // Every mode and sub-mode sets layoutMark to 4.
        QCOMPARE(p.layoutMark, 4);
    }

    // In standard mode outputs 4 to 7 get polarity 0 with an ejector pulse and 1 without.
    // Two-colour leaves them at their prefilled 5.
    void standardOutputPolarities_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("pulse");
        QTest::addColumn<int>("polarity");
        QTest::newRow("standard, ejector pulse") << 0 << 1 << 0;
        QTest::newRow("standard, no ejector pulse") << 0 << 0 << 1;
        QTest::newRow("two-colour leaves them") << 1 << 0 << 5;
    }
    void standardOutputPolarities()
    {
        QFETCH(int, mode);
        QFETCH(int, pulse);
        QFETCH(int, polarity);
        WizardPara p;
        p.machineMode = mode;
        p.isThimblePulse = pulse;
        // All outputs 0 to 8 start at 5, so a write to any of them shows.
        for (int o = 0; o <= 8; ++o)
            p.outPolarity[o] = 5;
        int select = 1;
        ParamCheck::deriveStageLayout(p, select);
        for (int o = 4; o <= 7; ++o)
            QCOMPARE(p.outPolarity[o], polarity);
        // Outputs 3 and 8 sit just outside the 4..7 range and must stay unchanged.
        QCOMPARE(p.outPolarity[3], 5);
        QCOMPARE(p.outPolarity[8], 5);
    }

    // The same stray two-colour selection as the layout row, but through checkAndDerive. That path
    // gives dNum 4, resets subMode to the first mould and sets the selector to 1.
    void twoColourStraySelectionAtLoad()
    {
        WizardPara p = inRange();
        p.machineMode = MachineMode::TwoColour;
        p.subMode = 7;
        p.isProductDetect = 1;
        int lan = 0, dNum = 0, select = 0;
        ParamCheck::checkAndDerive(p, lan, dNum, select);
        QCOMPARE(dNum, 4);
        QCOMPARE(p.subMode, SubMode::FirstMould);
        QCOMPARE(select, 1);
        QCOMPARE(p.isDetectUsed[2], 0);
        QCOMPARE(p.isDetectUsed[3], 0);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstParamCheck)
#include "tst_paramcheck.moc"
