// The panel guarding the synthetic mould, judged by the bytes it puts on the
// serial line: the holds at the cycle start, their release after the stage
// delays on OK frames, the alarm on a part left behind, a re-detection that
// turns OK, and the clamp hold when a camera is lost. Words carry the standard
// mode's channel polarities (bits 4..7 rest high); the alarm polarity is 0.
#include "panelrun.h"

#include <QtTest>

namespace {

using namespace PanelWordNames;

const QString kCamera = PanelRun::camera();

} // namespace

class TstE2ECycle : public QObject {
    Q_OBJECT

private slots:
    // OK frames: clamp and ejector hold at the start, the ejector released
    // after the product delay, the clamp after both delays; no alarm.
    void okCycleReleasesTheHolds()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(2, {"D0=10", "D1=20"})), qPrintable(run.error));
        QVERIFY2(run.start(kCamera + ";" + PanelRun::camera(2), kRest), qPrintable(run.error));
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        const double hold = run.waitWord(kRest | kClamp | kEjector, t0, 5000);
        QVERIFY2(hold >= 0, qPrintable(run.log().right(3000)));
        const double ejector = run.waitWord(kRest | kClamp, hold, 10000);
        QVERIFY(ejector >= 0);
        const double clamp = run.waitWord(kRest, ejector, 10000);
        QVERIFY(clamp >= 0);
        // Never released before the delays have run out.
        QVERIFY2(ejector - t0 >= 950, qPrintable(QString::number(ejector - t0)));
        QVERIFY2(clamp - t0 >= 2950, qPrintable(QString::number(clamp - t0)));
        for (int word : run.words(t0))
            QCOMPARE(word & kAlarm, 0);
        // The verdicts' pictures of both stages and both cameras.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(run.work + "/alarmimage/camera2/detect2/OK").entryList({"*.jpg"}).size() == 1, 10000);
    }

    // A part left in a cavity: clamp hold and alarm on at the mould
    // inspection, recorded against the camera that saw it.
    void partLeftBehindRaisesTheAlarm()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(2, {"isProductDetect=0", "D1=15"})), qPrintable(run.error));
        QVERIFY2(run.start(kCamera + ";" + PanelRun::camera(2) + ",defect=0+100000", kRest), qPrintable(run.error));
        const double t0 = run.input("set 0");
        QVERIFY(run.waitWord(kRest | kClamp, t0, 5000) >= 0);
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, t0, 10000);
        QVERIFY2(alarm >= 0, qPrintable(run.log().right(3000)));
        QVERIFY(alarm - t0 >= 1450);
        QTRY_VERIFY_WITH_TIMEOUT(run.records().contains("Camera 2 Alarm"), 10000);
        // The door shut asks for a re-detection, which still sees the part;
        // the door opening then clears only the alarm: the mould stays held.
        const int inspections = run.log().count("RunAlgorithm start");
        QVERIFY(run.input("set 1") >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(run.log().count("RunAlgorithm start") > inspections, 10000);
        QVERIFY(run.records().contains("Camera 2 Alarm"));
        const double door = run.input("clear 1");
        QVERIFY(run.waitWord(kRest | kClamp, door, 5000) >= 0);
    }

    // A part that is gone at the re-detection: no alarm, the clamp released.
    // The camera shows the part for 4 s of every 8 s; the cycle is started so
    // that the mould inspection falls early into such a window (it may come
    // up to 3.5 s late on a loaded machine).
    void redetectionTurnsOK()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=20", "reCheckNum=40"})), qPrintable(run.error));
        run.deferSchedules();
        QVERIFY2(run.start(kCamera + ",defect=0+4/8", kRest), qPrintable(run.error));
        // The stand-in's schedule starts now, on this test's clock.
        const QDateTime configured = run.anchorSchedules();
        QVERIFY(configured.isValid());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 phase = (now - configured.toMSecsSinceEpoch()) % 8000;
        // Inspection 2.0 s after the input, at phase 0.5 s of a window.
        qint64 wait = (500 - 2000 - phase) % 8000;
        while (wait < 500)
            wait += 8000;
        QDeadlineTimer until(wait);
        QVERIFY(run.board.waitFor([&](const PanelRun::Events&) { return until.hasExpired(); }, {}, 10000));
        const double t0 = run.input("set 0");
        // Released after the cycle start's hold (before it, the rest word may
        // come again while the panel has not yet read the input).
        const double hold = run.waitWord(kRest | kClamp, t0, 5000);
        QVERIFY(hold >= 0);
        const double released = run.waitWord(kRest, hold, 15000);
        QVERIFY2(released >= 0, qPrintable(run.log().right(3000)));
        for (int word : run.words(t0))
            QCOMPARE(word & kAlarm, 0);
        // The first inspection saw the part; the re-detections found it gone.
        QVERIFY2(run.log().count("RunAlgorithm start") >= 2, qPrintable(run.log().right(3000)));
        QVERIFY(released - t0 >= 2000);
    }

    // A camera that disappears: the clamp hold goes on and stays while it is
    // gone; the operator is told.
    void lostCameraHoldsTheMould()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(2, {"D0=10", "D1=20"})), qPrintable(run.error));
        QVERIFY2(run.start(kCamera + ";" + PanelRun::camera(2) + ",drop=4+600", kRest), qPrintable(run.error));
        const double held = run.waitWord(kRest | kClamp, run.startedAt, 20000);
        QVERIFY2(held >= 0, qPrintable(run.log().right(3000)));
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("a camera is unavailable"), 10000);
        // A cycle start while the camera is gone releases nothing, also
        // when both stage delays (1 s and 2 s more) and a wait for frames
        // have run out.
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        run.watch(4000);
        QVERIFY(!run.words(held).isEmpty());
        for (int word : run.words(held))
            QCOMPARE(word & kClamp, kClamp);
    }
};

QTEST_MAIN(TstE2ECycle)
#include "tst_e2ecycle.moc"
