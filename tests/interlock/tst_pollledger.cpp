// Matching the IO board's status replies to the polls they answer: which
// replies were asked for before the last output command.
#include "pollledger.h"

#include <QtTest>

class TstPollLedger : public QObject {
    Q_OBJECT

private slots:
    // A script of events at 1 ms steps: p poll, c output command, r reply
    // (its freshness appended: r+ fresh, r- stale), w wait 2 s.
    void replies_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("no command: every reply is fresh") << "p p r+ r+";
        QTest::newRow("replies to polls before the command are stale") << "p p c r- r- p r+";
        QTest::newRow("a late reply stays stale after later polls") << "p c p p r- r+ r+";
        QTest::newRow("command before any poll") << "c p r+";
        QTest::newRow("unsolicited reply") << "r+ p r+";
        QTest::newRow("lost replies expire") << "p p c w p r+";
        QTest::newRow("two commands") << "p c p c p r- r- r+";
    }
    void replies()
    {
        QFETCH(QString, script);
        PollLedger ledger;
        qint64 now = 0;
        for (const QString& step : script.split(' ')) {
            ++now;
            if (step == "p")
                ledger.polled(now);
            else if (step == "c")
                ledger.commanded();
            else if (step == "w")
                now += 2000;
            else
                QVERIFY2(ledger.answered(now) == (step == "r+"), qPrintable(step + " at " + QString::number(now)));
        }
    }

    // A board that never answers cannot make the ledger grow past its ring.
    void fullRingDropsTheOldest()
    {
        PollLedger ledger;
        for (int i = 0; i < PollLedger::kCapacity + 10; ++i)
            ledger.polled(0);
        QCOMPARE(ledger.open(), PollLedger::kCapacity);
        ledger.commanded();
        ledger.polled(0);
        QCOMPARE(ledger.open(), PollLedger::kCapacity);
        for (int i = 0; i < PollLedger::kCapacity - 1; ++i)
            QVERIFY(!ledger.answered(0));
        QVERIFY(ledger.answered(0));
        QCOMPARE(ledger.open(), 0);
    }
};

QTEST_GUILESS_MAIN(TstPollLedger)
#include "tst_pollledger.moc"
