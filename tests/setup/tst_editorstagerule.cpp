// The stage the region editor opens on.
#include "editorstagerule.h"
#include "wizardpara.h"

#include <QtTest>

class TstEditorStageRule : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the machine mode, the sub-mode, the shared-parameter flag, the used flags of
    // the leading stages, the current stage, and the stage that editorOpeningStage is expected to
    // return.
    void rule_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("subMode");
        QTest::addColumn<bool>("same");
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("cur");
        QTest::addColumn<int>("stage");
        // Mode 0 with stage 0 switched off: the editor opened from stage 0 is expected on stage 1.
        QTest::newRow("mode 0, product off") << 0 << 0 << false << QList<int>{0, 1} << 0 << 1;
        QTest::newRow("mode 0, shared") << 0 << 0 << true << QList<int>{1, 1} << 1 << 0;
        QTest::newRow("mode 0, own") << 0 << 0 << false << QList<int>{1, 1} << 1 << 1;
        QTest::newRow("mode 1, first mould, right stage") << 1 << 0 << false << QList<int>{1, 1, 1, 1} << 3 << 1;
        QTest::newRow("mode 1, shared, right product") << 1 << 2 << true << QList<int>{1, 1, 1, 1} << 2 << 0;
        QTest::newRow("mode 1, both moulds") << 1 << 2 << false << QList<int>{1, 1, 1, 1} << 3 << 3;
        QTest::newRow("mode 1, product off") << 1 << 2 << false << QList<int>{0, 1, 0, 1} << 2 << 3;
        // Only the second mould: its product stage counts, not the left one.
        QTest::newRow("mode 2, second mould, product on") << 2 << 1 << false << QList<int>{0, 0, 1, 1} << 0 << 2;
        QTest::newRow("mode 2, second mould, product off") << 2 << 1 << false << QList<int>{0, 0, 0, 1} << 1 << 3;
        // A mode other than 0, 1 or 2: the expected stage equals the current one, 1 in and 1 out.
        QTest::newRow("other mode") << 5 << 0 << false << QList<int>{0, 0} << 1 << 1;
    }
    void rule()
    {
        QFETCH(int, mode);
        QFETCH(int, subMode);
        QFETCH(bool, same);
        QFETCH(QList<int>, used);
        QFETCH(int, cur);
        QFETCH(int, stage);
        WizardPara p;
        p.machineMode = mode;
        p.subMode = subMode;
        p.isSamePara = same;
        // Every one of the eight flags is written, and stages that the row does not list are set
        // to 0, so no row depends on what a fresh WizardPara holds.
        for (int s = 0; s < 8; ++s)
            p.isDetectUsed[s] = s < used.size() ? used[s] : 0;
        // The stage count is 2 in mode 0 and 4 in every other mode, including the mode-5 row,
        // whose list has only two entries.
        QCOMPARE(editorOpeningStage(p, cur, mode == 0 ? 2 : 4), stage);
    }
};

QTEST_APPLESS_MAIN(TstEditorStageRule)
#include "tst_editorstagerule.moc"
