// The real panel on a board that falls silent or stops taking the output
// command: an error line and the warning box within two seconds, one line
// per change, polling throughout, and a line when the board is sound again.
#include "panelrun.h"

#include <QtTest>

namespace {

using namespace PanelWordNames;

const QString kCamera = PanelRun::camera();

// Long delays: the holds raised by the cycle start stay wanted while the
// test looks, so a board that ignores them keeps disagreeing.
const QStringList kSettings{"D0=100", "D1=100"};

} // namespace

class TstE2EIOBoard : public QObject {
    Q_OBJECT

private slots:
    void boardFault_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("line");
        QTest::newRow("silent board") << "mute" << "IO board silent";
        // The cycle start makes the panel want the holds, which the board
        // then never echoes.
        QTest::newRow("board ignoring command 1") << "stuck" << "IO board ignores the output command";
    }
    void boardFault()
    {
        QFETCH(QString, fault);
        QFETCH(QString, line);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, kSettings)), qPrintable(run.error));
        QVERIFY2(run.start(kCamera, kRest), qPrintable(run.error));
        QVERIFY(run.board.command(fault + " on"));
        const QDateTime faultAt = QDateTime::currentDateTime();
        const double recordAt = run.input("set 0");
        QVERIFY(recordAt >= 0);

        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("IO board fault shown to the operator"), 10000);
        const QDateTime logged = run.logTime(line);
        const QDateTime shown = run.logTime("IO board fault shown to the operator");
        QVERIFY2(logged.isValid(), qPrintable(run.log().right(3000)));
        QVERIFY2(faultAt.msecsTo(logged) <= 2000, qPrintable(QString::number(faultAt.msecsTo(logged))));
        QVERIFY2(faultAt.msecsTo(shown) <= 2000, qPrintable(QString::number(faultAt.msecsTo(shown))));
        QVERIFY(faultAt.msecsTo(logged) >= 900);

        // Polls go on through the fault, without a second line.
        const int polls = run.board.commands(2).size();
        QVERIFY(run.board.waitFor([&](const PanelRun::Events&) { return run.board.commands(2).size() > polls + 200; },
                                  {}, 10000));
        QCOMPARE(run.log().count(line), 1);
        QVERIFY(!run.log().contains("IO board answers again"));

        QVERIFY(run.board.command(fault + " off"));
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("IO board answers again"), 10000);
        QCOMPARE(run.log().count(line), 1);
        QCOMPARE(run.log().count("IO board answers again"), 1);
    }
};

QTEST_MAIN(TstE2EIOBoard)
#include "tst_e2eioboard.moc"
