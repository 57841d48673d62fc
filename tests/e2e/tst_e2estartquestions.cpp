// The real panel started on a display of its own while a start-up question
// waits for the operator and an input is active (the safety door shut): the
// only camera away, or one of two cameras unplugged at power-on. The IO
// thread polls and holds the clamp while the question waits; the input
// changes it reports reach no cycle before the window is built; answered
// after 5 s, the panel comes up and works.
#include "panelrun.h"
#include "xdisplay.h"

#include <QtTest>

namespace {

using namespace PanelWordNames;

const QSize kScreen(1920, 1080);
const QSize kChooseBox(750, 370);

QString stageCamera(const QString& serial)
{
    return serial + ",size=640x480,sensor=mono";
}

// The serial numbers the panel keeps for its camera positions.
bool storeSerials(const QString& work, const QStringList& serials)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-serials");
        db.setDatabaseName(work + "/SN.db");
        ok = db.open();
        for (int i = 0; ok && i < serials.size(); ++i) {
            QSqlQuery q(db);
            q.prepare("UPDATE sysparam SET value=? WHERE name=?");
            q.addBindValue(serials[i]);
            q.addBindValue(QString("serialNB%1").arg(i));
            ok = q.exec() && q.numRowsAffected() == 1;
        }
    }
    QSqlDatabase::removeDatabase("e2e-serials");
    return ok;
}

} // namespace

class TstE2EStartQuestions : public QObject {
    Q_OBJECT

private slots:
    void questionWithTheDoorShut_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("cycles");
        // The simulated camera stands in for the missing one: it never
        // gives a frame, so an opening after the answer is held and NG.
        QTest::newRow("the only camera away") << 1 << QString() << QStringList() << kScreen << false;
        QTest::newRow("one of two cameras away")
            << 2 << stageCamera("E2ESTART1") << QStringList{"E2ESTART1", "E2ESTART2"} << kChooseBox << true;
    }

    void questionWithTheDoorShut()
    {
        QFETCH(int, cameras);
        QFETCH(QString, present);
        QFETCH(QStringList, serials);
        QFETCH(QSize, box);
        QFETCH(bool, cycles);

        XDisplay x;
        QVERIFY(x.start(kScreen));
        PanelRun run;
        run.screenSize = kScreen;
        QVERIFY2(run.prepare(PanelRun::setupArgs(cameras, {"isProductDetect=0", "D1=10", "reCheckNum=0"})),
                 qPrintable(run.error));
        if (!serials.isEmpty())
            QVERIFY(storeSerials(run.work, serials));
        // The safety door is shut (input 1 active) from the start.
        QVERIFY2(run.board.start({"--inputs", "2"}), qPrintable(run.board.error()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x.name);
        env.remove("MOULDPANEL_ON_PANEL");
        env.insert("MOULDPANEL_ROOT", run.work + "/../root");
        env.insert("MOULDPANEL_SERIAL", run.board.devicePath());
        env.insert("MOULDPANEL_MVSIM_CAMERAS", present);
        run.panel.setProcessEnvironment(env);
        run.panel.setWorkingDirectory(run.work);
        run.panel.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&run.panel, &QProcess::readyRead, [&run] { run.output += run.panel.readAll(); });
        run.panel.start(run.program, QStringList());
        QVERIFY(run.panel.waitForStarted(10000));

        QTRY_VERIFY2_WITH_TIMEOUT(x.indexOf(box) >= 0 || run.panel.state() != QProcess::Running,
                                  qPrintable(run.log().right(3000)), 60000);
        QCOMPARE(run.panel.state(), QProcess::Running);
        // The operator reads the question for 5 s; the door's input reached
        // the IO thread meanwhile.
        run.watch(5000);
        QCOMPARE(run.panel.state(), QProcess::Running);
        QVERIFY(!run.output.contains("event loop running"));
        QVERIFY(run.log().contains("IO thread started before the start-up's questions"));
        QVERIFY(!run.board.commands(2).isEmpty());
        for (int word : run.words(0))
            QVERIFY2(word & kClamp, qPrintable(run.timeline(0)));

        // "No": nothing is changed, the panel goes on with the cameras it has.
        const XDisplay::Window question = x.window(box);
        QVERIFY(x.click(question.geometry.x() + box.width() / 2 + 160, question.geometry.y() + box.height() / 2 + 100));
        QTRY_VERIFY2_WITH_TIMEOUT(run.output.contains("event loop running") || run.panel.state() != QProcess::Running,
                                  qPrintable(run.log().right(3000)), 30000);
        run.watch(2000);
        QVERIFY2(run.panel.state() == QProcess::Running, qPrintable(run.log().right(3000)));
        if (cycles) {
            QVERIFY2(run.cleanCycle(), qPrintable(run.story(0)));
            QVERIFY2(run.cleanCycle(), qPrintable(run.story(0)));
        } else {
            const double opened = run.input("set 0");
            QVERIFY(opened >= 0);
            QVERIFY2(run.waitWord(kRest | kClamp | kAlarm, opened, 15000) >= 0, qPrintable(run.story(opened)));
            QVERIFY2(run.clampHeld(opened, -1), qPrintable(run.story(opened)));
        }
    }
};

QTEST_MAIN(TstE2EStartQuestions)
#include "tst_e2estartquestions.moc"
