// Pulse mode on the running panel, judged by the bytes on the serial line:
// with a re-hold time of 0 the outputs of an NG verdict are not a pulse but
// stand until the door's re-detection finds the mould clear.
#include "panelrun.h"

#include <QtTest>

namespace {

// The stand-in camera shows a part left in a cavity for 4 s of every 8 s.
const QString kCamera = PanelRun::camera() + ",defect=0+4/8";

} // namespace

class TstE2EPulse : public QObject {
    Q_OBJECT

private slots:
    void ngOfLengthZeroStandsUntilTheDoorClearsIt()
    {
        PanelRun run;
        const QStringList settings{"isOutPulse=1", "closeReHold=0", "isDoorTrigger=1", "isProductDetect=0", "D1=10"};
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, settings)), qPrintable(run.error));
        run.deferSchedules();
        QVERIFY2(run.start(kCamera, PanelWords::rest), qPrintable(run.error));
        const QDateTime configured = run.anchorSchedules();
        QVERIFY(configured.isValid());

        // Inspection 1.0 s after the input, 2.0 s into a window with the part.
        QVERIFY(run.waitForPhase(configured, 8000, 1000, 500));
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        const double ng = run.waitWord(PanelWords::rest | PanelWords::clamp | PanelWords::alarm, t0, 10000);
        QVERIFY2(ng >= 0, qPrintable(run.log().right(3000)));
        QVERIFY(run.input("clear 0") >= 0);

        // The door opens when the part is gone, 2.0 s into the clear window.
        QVERIFY(run.waitForPhase(configured, 8000, 6000, 500));
        const double door = run.input("set 1");
        QVERIFY(door >= 0);
        // Until then the NG outputs stood: clamp hold and alarm in every word.
        for (const auto& e : run.board.commands(1))
            if (e.ms >= ng && e.ms < door)
                QVERIFY2((e.value & (PanelWords::clamp | PanelWords::alarm)) == (PanelWords::clamp | PanelWords::alarm),
                         qPrintable(QString("word 0x%1 at %2 ms").arg(e.value, 3, 16, QChar('0')).arg(e.ms - ng)));
        // The door's re-detection is OK: the OK outputs, and they stand too.
        const double ok = run.waitWord(PanelWords::rest | PanelWords::ejector, door, 5000);
        QVERIFY2(ok >= 0, qPrintable(run.log().right(3000)));
    }
};

QTEST_MAIN(TstE2EPulse)
#include "tst_e2epulse.moc"
