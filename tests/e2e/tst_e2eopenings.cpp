// Openings of the mould that the panel could not see begin, judged by the
// bytes on the serial line: a camera that comes back with frames of another
// size, a mould closed and opened again while the IO link was lost, and a
// start with the mould already open. None may end with the clamp released on
// a mould that was not judged on a fresh frame of the size it was trained for.
#include "panelrun.h"

#include <QtTest>

namespace {

using namespace PanelWordNames;

const QString kCamera = PanelRun::camera();

// The mould stage of camera 1 judges only the lower row of cavities (the
// regions 3..5 that mouldsetup lays out become 0..2): a frame copied over
// the top quarter of the previous one would still look clean there.
bool lowerRegionsOnly(const QString& work)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-regions");
        db.setDatabaseName(work + "/PARAM.db");
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec("DELETE FROM cammer0 WHERE name IN ('ROI1-0','ROI1-1','ROI1-2')");
            for (int j = 0; j < 3; ++j)
                ok = ok && q.exec(QString("UPDATE cammer0 SET name='ROI1-%1' WHERE name='ROI1-%2'").arg(j).arg(j + 3));
            ok = ok && q.exec("UPDATE cammer0 SET value='3 0 0 0 0 0 0 0 0' WHERE name='detect1'")
                && q.numRowsAffected() == 1;
        }
    }
    QSqlDatabase::removeDatabase("e2e-regions");
    return ok;
}

} // namespace

class TstE2EOpenings : public QObject {
    Q_OBJECT

private slots:
    // A camera unplugged for 3 s that comes back with 320x240 frames into
    // the view opened and trained at 640x480: the next opening is NG (clamp
    // hold and alarm), never released; the operator is told the camera and
    // both sizes once, however many frames come.
    void cameraBackWithAnotherSize()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0"})),
                 qPrintable(run.error));
        QVERIFY(lowerRegionsOnly(run.work));
        run.deferSchedules();
        QVERIFY2(run.start(kCamera + ",drop=0+3,resize=320x240@0", kRest), qPrintable(run.error));
        QVERIFY2(run.cleanCycle(), qPrintable(run.story(0)));

        const int returns = run.log().count("all cameras deliver again");
        QVERIFY(run.anchorSchedules().isValid());
        QTRY_VERIFY_WITH_TIMEOUT(run.log().count("all cameras deliver again") > returns, 20000);

        const double t1 = run.input("set 0");
        QVERIFY(t1 >= 0);
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, t1, 15000);
        QVERIFY2(alarm >= 0, qPrintable(run.story(t1)));
        QVERIFY2(run.clampHeld(t1, -1), qPrintable(run.story(t1)));
        // Frames keep coming at 320x240 (about 20 a second) for a while more.
        run.watch(1000);
        const QString told = "camera 1 delivers frames of 320x240, not the 640x480 it was opened and trained for";
        QCOMPARE(run.log().count(told), 1);
        QVERIFY(run.log().contains("camera 1 stage 2: no frame of 640x480 (the camera delivers 320x240)"));
    }

    // The link to the board is lost while the mould closes and opens again
    // with a part left behind; the mould-open input reads 1 before and after.
    // The clamp is held from the loss; once the board answers again that
    // opening is judged: NG.
    void openingWhileTheLinkWasLost()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0"})),
                 qPrintable(run.error));
        run.deferSchedules();
        QVERIFY2(run.start(kCamera + ",defect=0+100000", kRest), qPrintable(run.error));
        // A clean opening, judged and released; the mould stays open.
        const double opened = run.input("set 0");
        QVERIFY(opened >= 0);
        const double hold = run.waitWord(kRest | kClamp, opened, 5000);
        QVERIFY2(hold >= 0 && run.waitWord(kRest, hold, 10000) >= 0, qPrintable(run.story(opened)));

        // From now on a part is left in the mould.
        QVERIFY(run.anchorSchedules().isValid());
        QVERIFY(run.board.command("mute on"));
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("IO board silent"), 10000);
        QVERIFY(run.input("clear 0") >= 0);
        const double reopened = run.input("set 0");
        QVERIFY(reopened >= 0);
        run.watch(500);
        QVERIFY(run.board.command("mute off"));

        // The IO thread holds from the loss on and never puts back the
        // release from before it: the clamp stays held from the reopening
        // through the verdict, which is this opening's own.
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, reopened, 15000);
        QVERIFY2(alarm >= 0, qPrintable(run.story(opened)));
        QVERIFY2(run.clampHeld(reopened, -1), qPrintable(run.story(opened)));
        QVERIFY2(run.waitWord(kRest | kClamp, reopened, 0) >= 0, qPrintable(run.story(opened)));
    }

    // The panel starts on a board that holds the safe word a killed panel
    // left (clamp hold and alarm). With the mould closed the hold is released
    // at the start; with the mould open it stays until the opening is judged:
    // released on a clean mould after the 1 s delay, alarm on a part.
    void startWithTheMouldOpen_data()
    {
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("camera");
        QTest::addColumn<int>("verdictWord");
        QTest::addColumn<bool>("judged");
        QTest::newRow("mould closed") << "0" << kCamera << kRest << false;
        QTest::newRow("mould open, clean") << "1" << kCamera << kRest << true;
        QTest::newRow("mould open, part left") << "1" << kCamera + ",defect=0+100000" << (kRest | kClamp | kAlarm)
                                               << true;
    }

    void startWithTheMouldOpen()
    {
        QFETCH(QString, inputs);
        QFETCH(QString, camera);
        QFETCH(int, verdictWord);
        QFETCH(bool, judged);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0"})),
                 qPrintable(run.error));
        run.boardOptions = QStringList{"--inputs", inputs, "--outputs", QString::number(kRest | kClamp | kAlarm)};
        QVERIFY2(run.start(camera, verdictWord), qPrintable(run.error + "\n" + run.story(0)));
        const double verdict = run.waitWord(verdictWord, 0, 0);
        QVERIFY2(run.clampHeld(0, verdict), qPrintable(run.story(0)));
        const QList<int> before = run.words(0, verdict);
        QCOMPARE(run.log().contains("RunAlgorithm start"), judged);
        if (judged) {
            // Held from the first word on, for at least the stage delay.
            QVERIFY(!before.isEmpty());
            const double first = run.board.commands(1).first().ms;
            QVERIFY2(verdict - first >= 900, qPrintable(run.story(0)));
        }
        if (verdictWord & kAlarm) {
            run.watch(1000);
            QVERIFY2(run.clampHeld(0, -1), qPrintable(run.story(0)));
        }
    }
};

QTEST_MAIN(TstE2EOpenings)
#include "tst_e2eopenings.moc"
