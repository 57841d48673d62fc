// The panel never releases a hold on a stage it has not looked at, judged by
// the bytes it puts on the serial line: a stage without a region that judges
// the frame is NG. Words carry the standard mode's channel polarities (bits
// 4..7 rest high); the alarm polarity is 0.
#include "panelrun.h"

#include <QtTest>

namespace {

using namespace PanelWordNames;

const QString kCamera = PanelRun::camera();

// Every word from `from` on keeps the bits of `held` set.
bool keeps(const QList<int>& words, int held)
{
    for (int w : words)
        if ((w & held) != held)
            return false;
    return true;
}

// No hold, once on, goes off again.
bool releasesNothing(const QList<int>& words)
{
    int held = 0;
    for (int w : words) {
        if ((w & held) != held)
            return false;
        held |= w & (kClamp | kEjector);
    }
    return true;
}

} // namespace

class TstE2EEvidence : public QObject {
    Q_OBJECT

private slots:
    void noJudgingRegionIsNG_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("inspections");
        QTest::newRow("product stage") << QStringList{"D0=5", "D1=10"} << (kClamp | kEjector) << 1 << 1;
        QTest::newRow("mould stage, two re-detections")
            << QStringList{"isProductDetect=0", "D1=10", "reCheckNum=2"} << kClamp << 2 << 3;
    }
    // A new installation (no regions) with a part left in the mould: the
    // first stage inspected is NG, the holds stay and the alarm comes up; the
    // operator is told which camera and stage have nothing to judge, once per
    // cycle however many re-detections follow.
    void noJudgingRegionIsNG()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, held);
        QFETCH(int, stage);
        QFETCH(int, inspections);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, settings, 0)), qPrintable(run.error));
        QVERIFY2(run.start(kCamera + ",defect=0+100000", kRest), qPrintable(run.error));
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        const double hold = run.waitWord(kRest | held, t0, 5000);
        QVERIFY2(hold >= 0, qPrintable(run.log().right(3000)));
        const double alarm = run.waitWord(kRest | held | kAlarm, hold, 10000);
        QVERIFY2(alarm >= 0, qPrintable(run.log().right(3000)));
        QVERIFY(alarm - t0 >= 450);
        QVERIFY2(keeps(run.words(hold), held), qPrintable(run.log().right(3000)));
        QTRY_VERIFY_WITH_TIMEOUT(run.records().contains("Camera 1 Alarm"), 10000);
        const QString log = run.log();
        QCOMPARE(log.count("RunAlgorithm start"), inspections);
        QCOMPARE(log.count(QString("Camera 1, stage %1: no region to judge, the stage is NG").arg(stage)), 1);
        QCOMPARE(log.count("no region to judge"), 1);
    }

    void staleCameraIsNG_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("cycleAt"); // ms from the fault's start to the cycle start
        QTest::addColumn<int>("delay");   // of the product stage, tenths
        QTest::newRow("stall before the cycle") << "stall" << 300 << 10;
        QTest::newRow("stall during the product delay") << "stall" << -1000 << 20;
        QTest::newRow("drop before the cycle") << "drop" << 300 << 10;
        QTest::newRow("drop during the product delay") << "drop" << -1000 << 20;
    }
    // Camera 2 stops sending (stalled, still connected) or is unplugged a
    // moment before or during a cycle, while camera 1 sees a clean mould:
    // nothing is released. A stalled camera makes the product stage NG with
    // the camera named (the product inspection comes at most 1.5 s after the
    // stall began, well before the driver gives a silent camera up after
    // 3 s); an unplugged one is NG too, or stops the cycle with the clamp
    // held once its loss is noticed, whichever comes first.
    void staleCameraIsNG()
    {
        QFETCH(QString, fault);
        QFETCH(int, cycleAt);
        QFETCH(int, delay);
        constexpr int kFaultAt = 5; // s on the stand-ins' fault clock
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(2, {QString("D0=%1").arg(delay), "D1=10"})), qPrintable(run.error));
        // The stand-ins' faults count from a moment this test sets once the
        // panel is up, on this test's time line: however long the start
        // takes, the panel runs for a while before the fault.
        run.deferSchedules();
        const QString camera2 = PanelRun::camera(2) + QString(",%1=%2+600").arg(fault).arg(kFaultAt);
        QVERIFY2(run.start(kCamera + ";" + camera2, kRest), qPrintable(run.error));
        const QDateTime anchored = run.anchorSchedules();
        QVERIFY(anchored.isValid());
        const qint64 epoch = anchored.toMSecsSinceEpoch();
        const qint64 wait = epoch + kFaultAt * 1000 + cycleAt - QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(wait > 0, "the cycle start comes too late for its place before or during the fault");
        run.watch(int(wait));
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        // Through both stage delays and the wait for frames.
        run.watch(5500);
        // From the word of the panel's start on: no hold released, the clamp
        // held now.
        const QList<int> words = run.words(run.startedAt);
        const QString log = run.log();
        const bool staleNG = log.contains(QRegularExpression("camera 2 stage 1: no (fresh )?frame"));
        bool alarm = false;
        QStringList shown;
        for (int w : words) {
            alarm = alarm || (w & kAlarm);
            shown << QString::number(w, 16);
        }
        const bool held = releasesNothing(words) && !words.isEmpty() && (words.last() & kClamp);
        const bool named = fault == "stall" ? staleNG && alarm
                                            : (staleNG && alarm) || log.contains("a camera is unavailable");
        if (!held || !named)
            qWarning().noquote() << "words" << shown.join(' ') << "\n" << log.right(6000);
        QVERIFY(held);
        QVERIFY(named);
        if (fault == "stall")
            QTRY_VERIFY_WITH_TIMEOUT(run.records().contains("Camera 2 Alarm"), 10000);
    }
};

QTEST_MAIN(TstE2EEvidence)
#include "tst_e2eevidence.moc"
