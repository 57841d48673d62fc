// Which frames a stage may be judged on, and the bounded wait for them, on a
// clock the test moves: no window, no cameras.
#include "framefreshness.h"

#include <QtTest>

class TstFrameFreshness : public QObject {
    Q_OBJECT

    qint64 nowMs = 0;
    FrameFreshness f{[this] { return nowMs; }};

private slots:
    void init()
    {
        nowMs = 100000;
        f = FrameFreshness([this] { return nowMs; });
    }

    // The trigger of the stage at serial 10, at 100000 ms; a window of 300 ms.
    void fresh_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("serial");
        QTest::addColumn<int>("ageMs"); // -1: no frame yet
        QTest::addColumn<bool>("want");
        QTest::newRow("after the trigger, new") << 1 << 11 << 0 << true;
        QTest::newRow("after the trigger, at the window") << 1 << 11 << 300 << true;
        QTest::newRow("after the trigger, past the window") << 1 << 11 << 301 << false;
        QTest::newRow("the trigger's own frame") << 1 << 10 << 0 << false;
        QTest::newRow("before the trigger") << 1 << 9 << 0 << false;
        QTest::newRow("no frame yet") << 1 << 11 << -1 << false;
        QTest::newRow("the other kind's trigger is older") << 0 << 6 << 0 << true;
        QTest::newRow("the other kind before its trigger") << 0 << 5 << 0 << false;
    }
    void fresh()
    {
        QFETCH(int, kind);
        QFETCH(int, serial);
        QFETCH(int, ageMs);
        QFETCH(bool, want);
        f.begin(0, 0, 5);
        f.begin(1, 1, 10);
        const qint64 at = ageMs < 0 ? -1 : nowMs - ageMs;
        QCOMPARE(f.fresh(kind, quint64(serial), at, 300), want);
    }

    // Scripts of steps on stage 1 with a bound of 300 ms:
    // +N       the clock moves N ms
    // miss / missdoor / all   await with a camera missing (the door waits too) / all fresh
    // =wait =ready =late:N    what that await gave (late: after N ms)
    // waiting=0|1  door=0|1 (takeDoor)  begin  restart
    void await_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("fresh at once") << "all =ready waiting=0";
        QTest::newRow("waits up to the bound, then late")
            << "miss =wait waiting=1 +299 miss =wait +1 miss =late:300 waiting=0";
        QTest::newRow("a frame comes while waiting") << "miss =wait +120 all =ready waiting=0 +500 miss =wait";
        QTest::newRow("a late stage waits afresh next time") << "miss =wait +300 miss =late:300 +50 miss =wait +299 miss =wait";
        QTest::newRow("the door waits with the stage") << "missdoor =wait +20 miss =wait door=1 door=0";
        QTest::newRow("a new trigger drops the wait and the door") << "missdoor =wait +200 begin waiting=0 door=0 miss =wait +299 miss =wait";
        QTest::newRow("the link back keeps the door, restarts the wait") << "missdoor =wait +200 restart waiting=0 door=1";
        QTest::newRow("a wait moved back ends sooner") << "miss =wait back miss =late:60000";
    }
    void await()
    {
        QFETCH(QString, script);
        f.begin(1, 1, 0);
        FrameFreshness::Await got = FrameFreshness::Ready;
        qint64 waited = -1;
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            const QByteArray where = ("at " + step).toUtf8();
            if (step.startsWith('+'))
                nowMs += step.mid(1).toInt();
            else if (step == "miss" || step == "missdoor" || step == "all")
                got = f.await(1, step == "all", 300, step == "missdoor", &waited);
            else if (step == "=ready")
                QVERIFY2(got == FrameFreshness::Ready, where);
            else if (step == "=wait")
                QVERIFY2(got == FrameFreshness::Wait, where);
            else if (step.startsWith("=late:"))
                QVERIFY2(got == FrameFreshness::Late && waited == step.mid(6).toInt(), where);
            else if (step.startsWith("waiting="))
                QVERIFY2(f.waiting(1) == (step.mid(8) == "1"), where);
            else if (step.startsWith("door="))
                QVERIFY2(f.takeDoor(1) == (step.mid(5) == "1"), where);
            else if (step == "begin")
                f.begin(1, 1, 0);
            else if (step == "restart")
                f.restart(1, 1, 0);
            else if (step == "back")
                f.setWaitingSince(1, f.waitingSince(1) - 60000);
            else
                QFAIL(where);
        }
    }

    // Stage numbers outside the timers' range are ignored, never written.
    void stagesOutOfRange()
    {
        for (int u : {-1, 8, 1000}) {
            f.begin(u, 1, 7);
            f.restart(u, 1, 7);
            QCOMPARE(f.await(u, false, 300, true), FrameFreshness::Ready);
            QVERIFY(!f.waiting(u));
            QVERIFY(!f.takeDoor(u));
        }
        QCOMPARE(f.triggerSerial(1), quint64(0));
    }
};

QTEST_GUILESS_MAIN(TstFrameFreshness)
#include "tst_framefreshness.moc"
