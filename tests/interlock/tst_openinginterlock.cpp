// The interlock's numbering of openings and interruptions, and which words
// it lets pass, driven by scripted status replies.
#include "openinginterlock.h"

#include <QtTest>

// Tests OpeningInterlock, which is configured once, then fed timed status words through read and
// interruptions through interrupt. opening counts openings from 1 for the start. fresh tells
// whether inputs were read since the start or the last interruption. holds and apply decide
// whether a cycle word decided for a given opening passes or is held.
class TstOpeningInterlock : public QObject {
    Q_OBJECT

private slots:
    // events: "rX" a status reply with input word X (hex), one poller pass
    // (5 ms) after the event before, or "rX@T" at T ms; "i" an interruption.
    // decided: the opening the cycle decided its word for.
    void numbersOpenings_data()
    {
        // armed turns holding on. startInputs is the mask of inputs whose rise opens the mould.
        // held is what holds(decided) should give. confirmMs is how long an input must keep a new
        // level before it counts; 0 means no wait.
        QTest::addColumn<bool>("armed");
        QTest::addColumn<int>("startInputs");
        QTest::addColumn<int>("in3Source");
        QTest::addColumn<QString>("events");
        QTest::addColumn<qint64>("decided");
        QTest::addColumn<qint64>("opening");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("confirmMs");

        // In every row, held is true exactly when armed is set and decided is below opening.
        QTest::newRow("start, nothing read") << true << 0x1 << 0 << "" << qint64(0) << qint64(1) << false << true << 0;
        QTest::newRow("start, mould found open, not yet decided") << true << 0x1 << 0 << "r1" << qint64(0) << qint64(1)
                                                                  << true << true << 0;
        // decided 1 means the cycle took up the start's opening from read inputs, so its word
        // passes.
        QTest::newRow("start decided on read inputs") << true << 0x1 << 0 << "r0" << qint64(1) << qint64(1) << true
                                                      << false << 0;
        // Input 0 rising makes opening 2, so a word decided for opening 1 is held.
        QTest::newRow("mould opens: older release refused") << true << 0x1 << 0 << "r0 r1" << qint64(1) << qint64(2)
                                                             << true << true << 0;
        QTest::newRow("opening taken up by the cycle") << true << 0x1 << 0 << "r0 r1" << qint64(2) << qint64(2) << true
                                                       << false << 0;
        QTest::newRow("input active all along: one opening") << true << 0x1 << 0 << "r1 r1 r1" << qint64(1)
                                                              << qint64(1) << true << false << 0;
        // Even without confirmation, a closing needs the input low in two replies in a row: r1 r0
        // r0 r1 counts a second opening, but r1 r0 r1 below does not.
        QTest::newRow("closed and opened again") << true << 0x1 << 0 << "r1 r0 r0 r1" << qint64(1) << qint64(2)
                                                 << true << true << 0;
        QTest::newRow("a fall seen in one reply is no closing") << true << 0x1 << 0 << "r1 r0 r1" << qint64(1)
                                                                << qint64(1) << true << false << 0;
        // Bits 1 and 2 lie outside startInputs 0x1 and open nothing.
        QTest::newRow("other inputs start nothing") << true << 0x1 << 0 << "r0 r2 r6 r0" << qint64(1) << qint64(1)
                                                    << true << false << 0;
        // startInputs 0x9 covers inputs 0 and 3; input 3 rising while input 0 stays active is a
        // new opening.
        QTest::newRow("second station of the turntable") << true << 0x9 << 0 << "r1 r9" << qint64(1) << qint64(2)
                                                         << true << true << 0;
        // With in3Source 2, input 3 follows bit 0x2 of the word, so r2 opens; in the next row its
        // own bit 0x8 opens nothing.
        QTest::newRow("input 3 copied from input 1") << true << 0x8 << 2 << "r0 r2" << qint64(1) << qint64(2) << true
                                                     << true << 0;
        QTest::newRow("input 3 copied, own bit ignored") << true << 0x8 << 2 << "r0 r8" << qint64(1) << qint64(1)
                                                          << true << false << 0;
        // An interruption after a read counts as an opening and clears fresh, so the word decided
        // for 1 is held.
        QTest::newRow("interruption refuses the word before") << true << 0x1 << 0 << "r0 i" << qint64(1) << qint64(2)
                                                              << false << true << 0;
        QTest::newRow("inputs back, not yet decided") << true << 0x1 << 0 << "r0 i r0" << qint64(1) << qint64(2)
                                                      << true << true << 0;
        QTest::newRow("decided after the interruption") << true << 0x1 << 0 << "r1 i r1" << qint64(2) << qint64(2)
                                                        << true << false << 0;
        // Interruptions with no read between them add a single opening: r0 i i i ends at 2.
        QTest::newRow("a long interruption counts once") << true << 0x1 << 0 << "r0 i i i" << qint64(1) << qint64(2)
                                                         << false << true << 0;
        // The interruption makes opening 2, and the rise of input 0 afterwards makes 3.
        QTest::newRow("mould opened meanwhile") << true << 0x1 << 0 << "r0 i r1" << qint64(2) << qint64(3) << true
                                                << true << 0;
        // An interruption before any reply adds no opening, so opening stays 1.
        QTest::newRow("interruption before any reply") << true << 0x1 << 0 << "i" << qint64(0) << qint64(1) << false
                                                       << true << 0;
        // Unarmed, openings are still numbered, a rise to 2 and the interruption to 3, but no word
        // is held.
        QTest::newRow("mode without start holds: counted, passed") << false << 0x1 << 0 << "r0 r1 i" << qint64(1)
                                                                   << qint64(3) << false << false << 0;
        // Input confirmation (the cycle's, 100 ms here; 500 ms below): an
        // edge counts once the input has held for it. A pulse shorter than
        // that holds nothing; a dip of an input that stays active is no
        // closing of the mould, however often it comes.
        QTest::newRow("rise not yet confirmed: nothing held") << true << 0x1 << 0 << "r0@0 r1@10 r1@100" << qint64(1)
                                                              << qint64(1) << true << false << 100;
        // Low at 0 and high from 10: at 100 the rise has held 90 ms, short of 100, so opening
        // stays 1. At 110 it has held 100 ms, and opening becomes 2.
        QTest::newRow("rise confirmed: held") << true << 0x1 << 0 << "r0@0 r1@10 r1@60 r1@110" << qint64(1)
                                              << qint64(2) << true << true << 100;
        // High from 10 to 155 is 145 ms, under 500, and the later low replies add nothing.
        QTest::newRow("150 ms pulse under 500 ms: nothing") << true << 0x1 << 0
                                                            << "r0@0 r1@10 r1@155 r0@160 r0@520 r0@900" << qint64(1)
                                                            << qint64(1) << true << false << 500;
        // High from 10 to 505 is 495 ms, 5 short of 500.
        QTest::newRow("pulse just short of the confirmation") << true << 0x1 << 0 << "r0@0 r1@10 r1@505 r0@510"
                                                              << qint64(1) << qint64(1) << true << false << 500;
        // Timing runs from the last change to high, at 20: by 120 that is 100 ms and confirmed,
        // while 115 in the next row gives only 95 ms.
        QTest::newRow("bouncing rise timed from its last flicker")
            << true << 0x1 << 0 << "r0@0 r1@10 r0@15 r1@20 r1@110 r1@120" << qint64(1) << qint64(2) << true << true
            << 100;
        QTest::newRow("bouncing rise, not yet confirmed")
            << true << 0x1 << 0 << "r0@0 r1@10 r0@15 r1@20 r1@115" << qint64(1) << qint64(1) << true << false << 100;
        // Low from 1000 to 1040 is 40 ms, under 100, so the mould never counts as closed and the
        // later high adds no opening.
        QTest::newRow("40 ms dip during a delay: one opening") << true << 0x1 << 0
                                                                << "r1@0 r0@1000 r0@1035 r1@1040 r1@2000" << qint64(1)
                                                                << qint64(1) << true << false << 100;
        // Each low stretch stays under 100 ms: 100 to 140, 300 to 395 at 95 ms, and 600 to 640.
        QTest::newRow("dips again and again: one opening")
            << true << 0x1 << 0 << "r1@0 r0@100 r1@140 r0@300 r0@390 r1@395 r0@600 r1@640 r1@800" << qint64(1)
            << qint64(1) << true << false << 100;
        // With confirmMs 0, a single low reply between highs is still no closing.
        QTest::newRow("dip shorter than a pass, no confirmation") << true << 0x1 << 0 << "r1@0 r0@5 r1@9" << qint64(1)
                                                                  << qint64(1) << true << false << 0;
        // Low from 1000 to 1200 confirms the closing. High from 2000 confirms at 2100 and makes
        // opening 2, while 2050 in the next row gives only 50 ms.
        QTest::newRow("real close and reopen during a delay: held")
            << true << 0x1 << 0 << "r1@0 r0@1000 r0@1200 r1@2000 r1@2100" << qint64(1) << qint64(2) << true << true
            << 100;
        QTest::newRow("close and reopen, reopening not yet confirmed")
            << true << 0x1 << 0 << "r1@0 r0@1000 r0@1200 r1@2000 r1@2050" << qint64(1) << qint64(1) << true << false
            << 100;
        // Low from 1000 to 1095 is 95 ms, so the closing never confirms and the mould counts as
        // open throughout.
        QTest::newRow("closing not yet confirmed, then reopened")
            << true << 0x1 << 0 << "r1@0 r0@1000 r0@1090 r1@1095 r1@1300" << qint64(1) << qint64(1) << true << false
            << 100;
        // Input 1 is outside startInputs, so its 2 ms pulse opens nothing.
        QTest::newRow("other inputs are not confirmed") << true << 0x1 << 0 << "r0@0 r2@10 r0@12" << qint64(1)
                                                        << qint64(1) << true << false << 500;
        // The interruption makes opening 2, and the rise is timed again from the next reply at
        // 100. At 150 only 50 ms count; at 200 in the next row 100 ms count, and opening becomes
        // 3.
        QTest::newRow("interruption: the rise is timed again") << true << 0x1 << 0 << "r0@0 r1@10 i r1@100 r1@150"
                                                              << qint64(2) << qint64(2) << true << false << 100;
        QTest::newRow("interruption, then the rise confirmed") << true << 0x1 << 0 << "r0@0 r1@10 i r1@100 r1@200"
                                                              << qint64(2) << qint64(3) << true << true << 100;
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
        QFETCH(int, confirmMs);

        OpeningInterlock lock;
        OpeningInterlock::Config c;
        c.armed = armed;
        c.startInputs = startInputs;
        c.in3Source = in3Source;
        c.holdSet = 0x001;
        c.confirmMs = confirmMs;
        lock.configure(c);
        // Replies without @T come 5 ms after the time before, counting from 1000, so "r0 r1" lands
        // at 1005 and 1010.
        qint64 at = 1000;
        for (const QString& e : events.split(' ', Qt::SkipEmptyParts)) {
            if (e == "i") {
                lock.interrupt();
                continue;
            }
            const QStringList word = e.mid(1).split('@');
            at = word.size() > 1 ? word[1].toLongLong() : at + 5;
            lock.read(word[0].toInt(nullptr, 16), at);
        }
        QCOMPARE(lock.opening(), opening);
        QCOMPARE(lock.fresh(), fresh);
        QCOMPARE(lock.holds(decided), held);
        // With holdSet 0x001, a held word gains bit 0 (0x0F0 becomes 0x0F1); a word that is not
        // held passes unchanged.
        QCOMPARE(lock.apply(0x0F0, decided), held ? 0x0F1 : 0x0F0);
    }

    // A rise still confirmed is told as rising, and once confirmed with the
    // opening it began: the cycle starts one cycle for each such opening,
    // whatever the input's level by then.
    void risingInputsBeforeTheirOpening()
    {
        OpeningInterlock lock;
        OpeningInterlock::Config c;
        c.armed = true;
        c.startInputs = 0x9;
        c.confirmMs = 100;
        lock.configure(c);
        lock.read(0x0, 0);
        QCOMPARE(lock.risingInputs(), 0);
        // At 10, input 3 is high but not yet confirmed: it counts as rising but not active, read
        // returns false, and its riseOpening stays 0.
        QVERIFY(!lock.read(0x8, 10));
        QCOMPARE(lock.risingInputs(), 0x8);
        QCOMPARE(lock.activeInputs(), 0);
        QCOMPARE(lock.opening(), qint64(1));
        QCOMPARE(lock.riseOpening(3), qint64(0));
        // At 110 the rise has held 100 ms: read returns true, opening becomes 2 and input 3's rise
        // is tied to it. Input 0 never rose, so its riseOpening is 0.
        QVERIFY(lock.read(0x8, 110));
        QCOMPARE(lock.risingInputs(), 0);
        QCOMPARE(lock.activeInputs(), 0x8);
        QCOMPARE(lock.opening(), qint64(2));
        QCOMPARE(lock.riseOpening(3), qint64(2));
        QCOMPARE(lock.riseOpening(0), qint64(0));
        // A fall still confirmed leaves the input active.
        QVERIFY(!lock.read(0x0, 120));
        QCOMPARE(lock.activeInputs(), 0x8);
        QCOMPARE(lock.risingInputs(), 0);
        // An interruption is an opening of no input; a rise of both inputs
        // in one reply is one opening of each.
        QVERIFY(!lock.read(0x0, 230));
        // The low from 120 has held 110 ms by 230, so input 3 is no longer active.
        QCOMPARE(lock.activeInputs(), 0);
        // interrupt returns true and makes opening 3, leaving input 3's riseOpening at 2.
        QVERIFY(lock.interrupt());
        QCOMPARE(lock.opening(), qint64(3));
        QCOMPARE(lock.riseOpening(3), qint64(2));
        QVERIFY(!lock.read(0x9, 300));
        // Both inputs rise at 300 and confirm at 400: read returns true, opening goes from 3 to 4,
        // and both inputs' riseOpening is 4.
        QVERIFY(lock.read(0x9, 400));
        QCOMPARE(lock.opening(), qint64(4));
        QCOMPARE(lock.riseOpening(0), qint64(4));
        QCOMPARE(lock.riseOpening(3), qint64(4));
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
        lock.read(0, 0);
        // The rise at 5 returns true and makes opening 2; the high at 10 adds none.
        QVERIFY(lock.read(1, 5));
        QVERIFY(!lock.read(1, 10));
        // A held word loses the holdClear bits and gains holdSet: 0x0F6 & ~0x0F2 = 0x004, then |
        // 0x001 = 0x005.
        QCOMPARE(lock.apply(0x0F6, 1), 0x005);
        // A word decided for the current opening 2 passes unchanged, even with bits holdClear
        // would clear.
        QCOMPARE(lock.apply(0x0F6, 2), 0x0F6);
        // The first interrupt makes opening 3 and returns true; a second one with no read between
        // returns false.
        QVERIFY(lock.interrupt());
        QVERIFY(!lock.interrupt());
        // The word decided for 2 is now behind, so it gets the same hold.
        QCOMPARE(lock.apply(0x0F6, 2), 0x005);
    }
};

QTEST_APPLESS_MAIN(TstOpeningInterlock)
#include "tst_openinginterlock.moc"
