// The interlock's numbering of openings and interruptions, and which words
// it lets pass, driven by scripted status replies.
#include "openinginterlock.h"

#include <QtTest>

// Each row configures one lock, plays a short script of replies and interruptions, then checks the
// opening number, the fresh flag and whether a word decided for a given opening is held.
class TstOpeningInterlock : public QObject {
    Q_OBJECT

private slots:
    // events: "rX" a status reply with input word X (hex), "i" an
    // interruption. decided: the opening the cycle decided its word for.
    void numbersOpenings_data()
    {
        // With armed false the last row still counts openings, but no word is ever held.
        QTest::addColumn<bool>("armed");
        QTest::addColumn<int>("startInputs");
        // in3Source 2 lets the 0x2 bit stand in for the 0x8 start input and ignores the 0x8 bit
        // itself, as the two in3 rows show; 0 leaves the inputs as read.
        QTest::addColumn<int>("in3Source");
        QTest::addColumn<QString>("events");
        QTest::addColumn<qint64>("decided");
        QTest::addColumn<qint64>("opening");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<bool>("held");

        // In every armed row held is true exactly when decided is below opening: "r0 r1" ends at
        // opening 2, so a word decided for 1 is held and one decided for 2 passes.
        QTest::newRow("start, nothing read") << true << 0x1 << 0 << "" << qint64(0) << qint64(1) << false << true;
        // A start input already active in the first reply counts no opening. Only a change from
        // inactive in an earlier reply to active counts, so "r1 r1 r1" stays at 1.
        QTest::newRow("start, mould found open, not yet decided") << true << 0x1 << 0 << "r1" << qint64(0) << qint64(1)
                                                                  << true << true;
        QTest::newRow("start decided on read inputs") << true << 0x1 << 0 << "r0" << qint64(1) << qint64(1) << true
                                                      << false;
        QTest::newRow("mould opens: older release refused") << true << 0x1 << 0 << "r0 r1" << qint64(1) << qint64(2)
                                                             << true << true;
        QTest::newRow("opening taken up by the cycle") << true << 0x1 << 0 << "r0 r1" << qint64(2) << qint64(2) << true
                                                       << false;
        QTest::newRow("input active all along: one opening") << true << 0x1 << 0 << "r1 r1 r1" << qint64(1)
                                                              << qint64(1) << true << false;
        QTest::newRow("closed and opened again") << true << 0x1 << 0 << "r1 r0 r1" << qint64(1) << qint64(2) << true
                                                 << true;
        QTest::newRow("other inputs start nothing") << true << 0x1 << 0 << "r0 r2 r6 r0" << qint64(1) << qint64(1)
                                                    << true << false;
        // With startInputs 0x9 a rise of either bit counts: after r1, r9 adds the 0x8 bit and the
        // opening goes to 2.
        QTest::newRow("second station of the turntable") << true << 0x9 << 0 << "r1 r9" << qint64(1) << qint64(2)
                                                         << true << true;
        QTest::newRow("input 3 copied from input 1") << true << 0x8 << 2 << "r0 r2" << qint64(1) << qint64(2) << true
                                                     << true;
        QTest::newRow("input 3 copied, own bit ignored") << true << 0x8 << 2 << "r0 r8" << qint64(1) << qint64(1)
                                                          << true << false;
        // An interruption raises the opening and clears fresh. Further interruptions with no reply
        // between them add nothing, and the next reply sets fresh again.
        QTest::newRow("interruption refuses the word before") << true << 0x1 << 0 << "r0 i" << qint64(1) << qint64(2)
                                                              << false << true;
        QTest::newRow("inputs back, not yet decided") << true << 0x1 << 0 << "r0 i r0" << qint64(1) << qint64(2)
                                                      << true << true;
        QTest::newRow("decided after the interruption") << true << 0x1 << 0 << "r1 i r1" << qint64(2) << qint64(2)
                                                        << true << false;
        QTest::newRow("a long interruption counts once") << true << 0x1 << 0 << "r0 i i i" << qint64(1) << qint64(2)
                                                         << false << true;
        // The reply after an interruption is compared with the last one before it. r0 then r1 is a
        // rise, so the opening goes to 3, while "r1 i r1" stays at 2.
        QTest::newRow("mould opened meanwhile") << true << 0x1 << 0 << "r0 i r1" << qint64(2) << qint64(3) << true
                                                << true;
        QTest::newRow("interruption before any reply") << true << 0x1 << 0 << "i" << qint64(0) << qint64(1) << false
                                                       << true;
        QTest::newRow("mode without start holds: counted, passed") << false << 0x1 << 0 << "r0 r1 i" << qint64(1)
                                                                   << qint64(3) << false << false;
    }

    void numbersOpenings()
    {
        QFETCH(bool, armed);
        QFETCH(int, startInputs);
        QFETCH(int, in3Source);
        QFETCH(QString, events);
        QFETCH(qint64, decided);
        QFETCH(qint64, opening);
        QFETCH(bool, fresh);
        QFETCH(bool, held);

        OpeningInterlock lock;
        OpeningInterlock::Config c;
        c.armed = armed;
        c.startInputs = startInputs;
        c.in3Source = in3Source;
        c.holdSet = 0x001;
        lock.configure(c);
        // A token "i" calls interrupt. Any other token drops its first character and reads the
        // rest as hex, so "r9" reads 9.
        for (const QString& e : events.split(' ', Qt::SkipEmptyParts)) {
            if (e == "i")
                lock.interrupt();
            else
                lock.read(e.mid(1).toInt(nullptr, 16));
        }
        QCOMPARE(lock.opening(), opening);
        QCOMPARE(lock.fresh(), fresh);
        QCOMPARE(lock.holds(decided), held);
        // holdSet 0x001 is ORed into a held word, so 0x0F0 becomes 0x0F1. A word that passes comes
        // back unchanged.
        QCOMPARE(lock.apply(0x0F0, decided), held ? 0x0F1 : 0x0F0);
    }

    // The holds of a cycle start that also switches outputs off (ejector
    // pulse: ejector and channels off) go out together; a current word is
    // left alone, whatever it holds.
    void holdsSetAndClear()
    {
        OpeningInterlock lock;
        OpeningInterlock::Config c;
        c.armed = true;
        c.startInputs = 0x1;
        c.holdSet = 0x001;
        c.holdClear = 0x0F2;
        lock.configure(c);
        lock.read(0);
        // read returns true only for the reply that counts a new opening: r0 then r1 moves to
        // opening 2, and the repeated r1 counts nothing.
        QVERIFY(lock.read(1));
        QVERIFY(!lock.read(1));
        // The word for opening 1 is held: removing holdClear 0x0F2 from 0x0F6 gives 0x004, and
        // adding holdSet 0x001 gives 0x005.
        QCOMPARE(lock.apply(0x0F6, 1), 0x005);
        QCOMPARE(lock.apply(0x0F6, 2), 0x0F6);
        // interrupt returns true only when it counts an opening, here 3. Opening 2's word was
        // current a moment ago and is now held in the same way.
        QVERIFY(lock.interrupt());
        QVERIFY(!lock.interrupt());
        QCOMPARE(lock.apply(0x0F6, 2), 0x005);
    }
};

// No application object is made, because the lock is driven only by direct calls.
QTEST_APPLESS_MAIN(TstOpeningInterlock)
#include "tst_openinginterlock.moc"
