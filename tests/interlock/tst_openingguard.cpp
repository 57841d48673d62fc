// The openings the cycle could not see begin, the IO link as the passes see
// it, and the openings taken up: pass by pass, without a window.
#include "openingguard.h"

#include <QtTest>

class TstOpeningGuard : public QObject {
    Q_OBJECT

private slots:
    // Steps:
    // read / silent       a pass with / without the board's inputs read
    // back / still        what the last pass said: the link is back / not
    // lost                the link is told lost (board silent, line closed)
    // down=0|1            whether the link counts as down
    // new=M               inputs M (hex) to be taken as new
    // busy=M / take=M     a busy pass / a pass taking edges hands over M (hex)
    // open=N / stale=N    opening N is taken up / is not newer than the one taken
    // edge=J:N            input J's edge belongs to opening N
    // taken=J / fresh=J   input J's edge belongs to an opening taken up / not yet
    // start / unread=0|1 / startread   the start's inputs
    void passes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("the start's inputs stay unread until read")
            << "unread=0 start unread=1 silent still unread=1 startread unread=0";
        QTest::newRow("inputs read from the first pass: no loss")
            << "silent still read still read still down=0";
        QTest::newRow("a pass without inputs after one with them is a lost link")
            << "read still silent still down=1 silent still read back down=0 read still";
        QTest::newRow("a told loss comes back with the next inputs")
            << "read still lost down=1 read back down=0";
        QTest::newRow("a told loss while the board stays silent")
            << "read still lost silent still silent still read back";
        QTest::newRow("new inputs wait for a pass that takes edges")
            << "new=09 busy=0 busy=0 take=09 take=0";
        QTest::newRow("nothing new, nothing handed over") << "take=0 busy=0";
        QTest::newRow("openings are taken up in order")
            << "open=1 stale=1 open=3 stale=2 open=4";
        QTest::newRow("an edge of an opening taken up is its cycle already")
            << "open=2 edge=0:2 taken=0 edge=0:3 fresh=0 open=3 taken=0";
        QTest::newRow("an edge of the start's opening, none taken")
            << "edge=3:1 fresh=3 open=1 taken=3";
        QTest::newRow("inputs outside 0..7 have no edge")
            << "edge=8:5 edge=-1:5 taken=8 taken=-1";
    }
    void passes()
    {
        QFETCH(QString, script);
        OpeningGuard g;
        bool back = false;
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            const QByteArray where = ("at " + step).toUtf8();
            const QString arg = step.section('=', 1);
            if (step == "read" || step == "silent")
                back = g.pass(step == "read");
            else if (step == "back" || step == "still")
                QVERIFY2(back == (step == "back"), where);
            else if (step == "lost")
                g.linkLost();
            else if (step.startsWith("down="))
                QVERIFY2(g.linkIsDown() == (arg == "1"), where);
            else if (step.startsWith("new="))
                g.takeAsNew(arg.toInt(nullptr, 16));
            else if (step.startsWith("busy="))
                QVERIFY2(g.takeUnseen(true) == arg.toInt(nullptr, 16), where);
            else if (step.startsWith("take="))
                QVERIFY2(g.takeUnseen(false) == arg.toInt(nullptr, 16), where);
            else if (step.startsWith("open="))
                QVERIFY2(g.takeOpening(arg.toLongLong()) && g.takenOpening() == arg.toLongLong(), where);
            else if (step.startsWith("stale=")) {
                const qint64 before = g.takenOpening();
                QVERIFY2(!g.takeOpening(arg.toLongLong()) && g.takenOpening() == before, where);
            } else if (step.startsWith("edge="))
                g.edge(arg.section(':', 0, 0).toInt(), arg.section(':', 1).toLongLong());
            else if (step.startsWith("taken="))
                QVERIFY2(g.edgeTaken(arg.toInt()), where);
            else if (step.startsWith("fresh="))
                QVERIFY2(!g.edgeTaken(arg.toInt()), where);
            else if (step == "start")
                g.start();
            else if (step.startsWith("unread="))
                QVERIFY2(g.startInputsUnread() == (arg == "1"), where);
            else if (step == "startread")
                g.startInputsTaken();
            else
                QFAIL(where);
        }
    }
};

QTEST_GUILESS_MAIN(TstOpeningGuard)
#include "tst_openingguard.moc"
