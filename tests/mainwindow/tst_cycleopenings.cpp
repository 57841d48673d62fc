// The openings the cycle takes up against those the IO thread's interlock
// counted. The interlock here is a plain one the test feeds with the
// board's input word on a clock of its own, in place of the poller; the
// window's passes read it as they read the poller's. The clamp as the board
// would get it is the window's word with the interlock's holds.
//
// Every opening the interlock counts must be released only by a verdict on
// frames taken after it: a short opening, one that began and ended while
// the cycle was held up, one during a stage delay, one whose confirmation an
// interruption cut short.
#include "cyclefixture.h"
#include "outputbits.h"

#include <QtTest>

using namespace panel;

class TstCycleOpenings : public QObject, public CycleWindowFixture {
    Q_OBJECT

    OpeningInterlock interlock;
    int inputs = 0;
    qint64 now = 0;

    // The interlock takes what the window published last, as the poller
    // does at every flush.
    void poll()
    {
        interlock.configure(gpControlIO->interlockConfig);
        interlock.read(inputs, now);
    }

    bool clampOnTheWire() const
    {
        const int word = interlock.apply(outputs(), gpControlIO->decidedFor);
        return (word >> OutputBit::kClampHold) & 1;
    }

    // Ticks the counting stage delays until none counts.
    void runDelays()
    {
        for (int n = 0; n < 10000; ++n) {
            bool counting = false;
            for (int u = 0; u < 8; ++u) {
                if (w->stageTimer[u]->isActive()) {
                    counting = true;
                    w->TimerUp(u);
                }
            }
            if (!counting)
                return;
        }
        QFAIL("a stage delay never ran out");
    }

    // Steps, separated by blanks:
    //   @N     the clock at N ms, and a poll of the board's inputs
    //   in/out input 0 on/off (then a poll)
    //   run    a pass of the cycle
    //   lost   the board's inputs can no longer be seen
    //   delays the stage delays counted out (each stage judged)
    //   held   the clamp is held on the wire
    //   free   the clamp is released on the wire
    void play(const QString& script)
    {
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            const QString where = "at step " + step + " of: " + script;
            if (step.startsWith('@')) {
                now = step.mid(1).toLongLong();
                poll();
            } else if (step == "in" || step == "out") {
                inputs = step == "in" ? inputs | 1 : inputs & ~1;
                setInputs(inputs);
                poll();
            } else if (step == "run") {
                w->Run();
            } else if (step == "lost") {
                interlock.interrupt();
            } else if (step == "delays") {
                runDelays();
            } else if (step == "held") {
                QVERIFY2(clampOnTheWire(), qPrintable(where));
            } else if (step == "free") {
                QVERIFY2(!clampOnTheWire(), qPrintable(where));
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    void initTestCase()
    {
        initProcess();
    }
    void init()
    {
        start();
        if (QTest::currentTestFailed())
            return;
        interlock = OpeningInterlock();
        inputs = 0;
        now = 0;
        gpControlIO->detachedInterlock = &interlock;
        gpControlIO->decidedFor = 0;
    }
    void cleanup()
    {
        if (gpControlIO)
            gpControlIO->detachedInterlock = nullptr;
        stop();
    }

    // Each row plays the board and the passes, then compares the openings
    // counted, the one the cycle decided its words for, and the judgements
    // (a stage judged on both cameras counts 2).
    void openingsTakenUp_data()
    {
        QTest::addColumn<int>("confirmTenths");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("decidedFor");
        QTest::addColumn<int>("judgements");

        QTest::newRow("closed at the start") << 1 << "@0 run @10 run free" << 1 << 1 << 0;
        QTest::newRow("an opening the cycle follows")
            << 1 << "@0 run @10 in run @110 held run held delays free" << 2 << 2 << 2;
        // The rise is confirmed by the board's replies; the cycle's pass
        // after it finds the mould closed again. It is judged all the same.
        QTest::newRow("130 ms, fallen before the cycle's pass")
            << 1 << "@0 run @10 in run @110 held @140 out run held delays free" << 2 << 2 << 2;
        QTest::newRow("130 ms, the cycle's pass only after it")
            << 1 << "@0 run @10 in @110 @140 out held run held delays free" << 2 << 2 << 2;
        // Begun and ended while the GUI thread was held up, twice: one
        // verdict on frames taken after both.
        QTest::newRow("two openings while the cycle was held up")
            << 1 << "@0 run @10 in @120 @300 out @400 @410 in @520 @700 out held run held delays free" << 3 << 3 << 2;
        QTest::newRow("a pulse under the confirmation time")
            << 1 << "@0 run @10 in run @60 out run @200 run free" << 1 << 1 << 0;
        QTest::newRow("a pulse, then an opening")
            << 1 << "@0 run @10 in run @60 out run @200 in run @310 run held delays free" << 2 << 2 << 2;
        // Closed and opened again while the mould stage's delay of the one
        // before counts: that verdict may not release the new opening.
        QTest::newRow("an opening during a stage delay")
            << 0 << "@0 run @10 in run held @300 out @310 run @400 in run held delays held run held delays free" << 3 << 3
            << 4;
        // The inputs vanish within a rise's confirmation and come back with
        // the mould still open: nothing of that rise may release the
        // interruption, the first word back holds, and the opening is judged.
        QTest::newRow("lost within a rise's confirmation")
            << 1 << "@0 run @10 in run @50 lost run held run held @2000 held run held @2110 run held delays free" << 3
            << 3 << 2;
        QTest::newRow("lost and back, closed all along")
            << 1 << "@0 run @500 lost run held @2000 held run free" << 2 << 2 << 0;
    }

    void openingsTakenUp()
    {
        QFETCH(int, confirmTenths);
        QFETCH(QString, script);
        QFETCH(int, counted);
        QFETCH(int, decidedFor);
        QFETCH(int, judgements);
        gpWPara->isProductDetect = 0;
        gpWPara->inConfirmTime = confirmTenths;
        gpWPara->trigInDelay[1] = 10;
        gpWPara->reCheckNum = 0;
        startDetecting();
        play(script);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(interlock.opening(), qint64(counted));
        QCOMPARE(gpControlIO->decidedFor, qint64(decidedFor));
        QCOMPARE(judged, judgements);
    }
};

QTEST_MAIN(TstCycleOpenings)
#include "tst_cycleopenings.moc"
