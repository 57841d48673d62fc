// Openings that the IO thread counts and the cycle could easily miss, judged
// by the bytes on the serial line with a part left in the mould: openings a
// little longer than the input confirmation, one that begins and ends while
// the GUI thread is held up, and a rise whose confirmation the loss of the
// serial device cut short. Each must be inspected before the clamp is
// released; with the part in view each ends in the alarm.
#include "panelrun.h"

#include <QtTest>

#include <sys/ptrace.h>
#include <sys/wait.h>

namespace {

using namespace PanelWordNames;

const QString kCamera = PanelRun::camera();
const char* const kInspection = "**********************TimerUp start";

// Holds the panel's GUI thread (its main thread) still for `ms` while the
// other threads run on, as a long repaint or a slow call would; `during`
// runs meanwhile. False when the thread could not be held.
bool holdGuiThread(qint64 pid, int ms, const std::function<void()>& during)
{
    if (::ptrace(PTRACE_SEIZE, pid_t(pid), nullptr, nullptr) != 0)
        return false;
    int status = 0;
    const bool held = ::ptrace(PTRACE_INTERRUPT, pid_t(pid), nullptr, nullptr) == 0
                      && ::waitpid(pid_t(pid), &status, __WALL) == pid && WIFSTOPPED(status);
    QElapsedTimer t;
    t.start();
    if (held)
        during();
    while (held && !t.hasExpired(ms))
        QThread::msleep(10);
    ::ptrace(PTRACE_DETACH, pid_t(pid), nullptr, nullptr);
    return held;
}

} // namespace

class TstE2EShortOpenings : public QObject {
    Q_OBJECT

private slots:
    // Openings of 110 to 200 ms under the factory confirmation (0.1 s): the
    // IO thread confirms each and holds the clamp; the cycle may find the
    // input low again at its next pass and must judge the opening all the
    // same. An opening only 10 ms over the confirmation may end between two
    // of the board's replies on a loaded machine and pass as a pulse: then
    // nothing at all may have been held for it; once held, it is judged.
    void openingJustOverTheConfirmation_data()
    {
        QTest::addColumn<int>("openMs");
        QTest::addColumn<bool>("surelyCounted");
        QTest::newRow("110 ms") << 110 << false;
        QTest::newRow("150 ms") << 150 << true;
        QTest::newRow("200 ms") << 200 << true;
    }
    void openingJustOverTheConfirmation()
    {
        QFETCH(int, openMs);
        QFETCH(bool, surelyCounted);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=5", "reCheckNum=0", "inConfirmTime=1"})),
                 qPrintable(run.error));
        QVERIFY2(run.start(kCamera + ",defect=0+100000", kRest), qPrintable(run.error));
        const double opened = run.input(QString("pulse 0 %1").arg(openMs));
        QVERIFY(opened >= 0);
        const bool held = run.board.waitFor([&](const PanelRun::Events&) { return !run.words(opened).isEmpty(); },
                                            [&] { run.panel.waitForReadyRead(2); }, 3000);
        if (!held && !surelyCounted) {
            qInfo("the %d ms opening passed as a pulse: nothing held, nothing judged", openMs);
            QCOMPARE(run.log().count(kInspection), 0);
            return;
        }
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, opened, 15000);
        QVERIFY2(alarm >= 0, qPrintable(run.story(opened)));
        QVERIFY2(run.clampHeld(opened, -1), qPrintable(run.story(opened)));
        QCOMPARE(run.log().count(kInspection), 1);
    }

    // The mould opens and closes again while the GUI thread is held up for
    // 3 s (under the watchdog's 10 s): the IO thread holds the clamp from the
    // confirmed opening, and the cycle takes the opening up once it runs again.
    void openingWhileTheGuiThreadIsHeldUp()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=5", "reCheckNum=0", "inConfirmTime=1"})),
                 qPrintable(run.error));
        QVERIFY2(run.start(kCamera + ",defect=0+100000", kRest), qPrintable(run.error));
        double opened = -1;
        const bool held = holdGuiThread(run.panel.processId(), 3000, [&] {
            run.watch(300);
            opened = run.input("pulse 0 400");
        });
        QVERIFY2(held, "the GUI thread could not be held (ptrace refused)");
        QVERIFY(opened >= 0);
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, opened, 15000);
        QVERIFY2(alarm >= 0, qPrintable(run.story(opened)));
        QVERIFY2(run.clampHeld(opened, -1), qPrintable(run.story(opened)));
        QCOMPARE(run.log().count(kInspection), 1);
        QVERIFY(!run.log().contains("main thread silent"));
    }

    // The serial device vanishes within a rise's confirmation and comes back
    // 2 s later with the mould still open: the first word on the line again
    // holds the clamp, and nothing releases it before this opening's own
    // verdict, after its delay.
    void deviceLostWithinARisesConfirmation()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0", "inConfirmTime=1"})),
                 qPrintable(run.error));
        QVERIFY2(run.start(kCamera, kRest), qPrintable(run.error));
        QVERIFY(run.cleanCycle());
        const double opened = run.input("set 0");
        QVERIFY(opened >= 0);
        // Two polls after the rise: seen by the IO thread, not yet confirmed.
        QVERIFY(run.board.waitFor([&](const PanelRun::Events&) {
            int polls = 0;
            for (const auto& e : run.board.commands(2))
                polls += e.ms > opened;
            return polls >= 2;
        }, [&] { run.panel.waitForReadyRead(2); }, 5000));
        QVERIFY(run.board.command("unplug"));
        double unplugged = -1;
        for (const auto& e : run.board.events())
            if (e.kind == "unplug" && e.ms >= opened)
                unplugged = e.ms;
        qInfo("device lost %.1f ms after the rise", unplugged - opened);
        run.watch(2000);
        QVERIFY(run.board.command("plug"));
        double plugged = -1;
        QVERIFY(run.board.waitFor([&](const PanelRun::Events& events) {
            for (const auto& e : events)
                if (e.kind == "plug" && e.ms >= opened)
                    plugged = e.ms;
            return plugged >= 0;
        }, [&] { run.panel.waitForReadyRead(2); }, 5000));
        const double released = run.waitWord(kRest, plugged, 15000);
        QVERIFY2(released >= 0, qPrintable(run.story(opened)));
        const QList<int> back = run.words(plugged, released);
        QVERIFY2(!back.isEmpty() && (back.first() & kClamp), qPrintable(run.story(opened)));
        QVERIFY2(run.clampHeld(plugged, released), qPrintable(run.story(opened)));
        // Released by this opening's verdict: inspected after its delay.
        QVERIFY2(released - plugged >= 900, qPrintable(run.story(opened)));
        QCOMPARE(run.log().count(kInspection), 2);
    }
};

QTEST_MAIN(TstE2EShortOpenings)
#include "tst_e2eshortopenings.moc"
