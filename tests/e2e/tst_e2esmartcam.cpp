// The panel guarding the synthetic mould through one smart camera (the fake
// smart camera program on a loopback address), judged by the bytes it puts
// on the serial line: OK cycles release the holds, a part left behind raises
// the alarm, and a camera that drops off holds the clamp. A camera found by
// discovery (in network namespaces of the test's own) that hangs is brought
// back only by the restart the panel asks for; a mono camera asked for
// colour is named once and the machine stays held. A camera reporting a
// picture larger than its link carries is refused as one that failed to open.
#include "childprocess.h"
#include "netnslab.h"
#include "panelrun.h"

#include <QtTest>

namespace {

using namespace PanelWordNames;

// The fake smart camera program, driven through its standard input.
class SmartCamProcess {
public:
    ~SmartCamProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }
    // In a network namespace when ns is given.
    bool start(const QStringList& args, const QString& ns = QString())
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (ns.isEmpty())
            process.start(SMARTCAM_SIM_PROGRAM, args);
        else
            process.start("ip", QStringList{"netns", "exec", ns, SMARTCAM_SIM_PROGRAM} + args);
        if (!process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(10000);
        while (!output.contains("ready")) {
            if (deadline.hasExpired() || process.state() != QProcess::Running)
                return false;
            process.waitForReadyRead(100);
            output += process.readAll();
        }
        return true;
    }
    bool command(const QByteArray& line)
    {
        process.write(line + "\n");
        const QByteArray answer = "ok " + line;
        QDeadlineTimer deadline(5000);
        while (!output.contains(answer)) {
            if (deadline.hasExpired())
                return false;
            process.waitForReadyRead(50);
            output += process.readAll();
        }
        return true;
    }
    bool waitFor(const QByteArray& text, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            output += process.readAll();
            if (output.contains(text))
                return true;
            if (deadline.hasExpired() || process.state() != QProcess::Running)
                return false;
            process.waitForReadyRead(50);
        }
    }
    ChildProcess process;
    QByteArray output;
};

const QString kAddress = "127.0.0.41";

QStringList cameraArgs()
{
    return {"--id", "ZE2E-1", "--address", kAddress, "--size", "640x480"};
}

} // namespace

class TstE2ESmartCam : public QObject {
    Q_OBJECT
    NetnsLab lab;
    bool labReady = false;
    QString labWhy;

    // The panel with the smart camera as its only camera.
    static bool startPanel(PanelRun& run, const QStringList& settings)
    {
        if (!run.prepare(PanelRun::setupArgs(1, settings)))
            return false;
        run.extraEnv.insert("MOULDPANEL_SMARTCAM_CAMERAS", "ZE2E-1@" + kAddress);
        return run.start(QString(), kRest);
    }

private slots:
    void initTestCase()
    {
        labReady = lab.setUp(&labWhy) && lab.setPanelAddresses({"10.211.0.1/24"})
                   && NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "10.211.0.100/24", "dev", NetnsLab::kCamIf}, &labWhy);
    }
    void cleanupTestCase() { lab.tearDown(); }

    void okCycleReleasesTheHolds()
    {
        SmartCamProcess cam;
        QVERIFY(cam.start(cameraArgs()));
        PanelRun run;
        QVERIFY2(startPanel(run, {"D0=10", "D1=20"}), qPrintable(run.error));
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("ZorCamera startReactor: " + kAddress), 10000);
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        const double hold = run.waitWord(kRest | kClamp | kEjector, t0, 5000);
        QVERIFY2(hold >= 0, qPrintable(run.log().right(3000)));
        const double ejector = run.waitWord(kRest | kClamp, hold, 10000);
        QVERIFY2(ejector >= 0, qPrintable(run.log().right(3000)));
        const double clamp = run.waitWord(kRest, ejector, 10000);
        QVERIFY(clamp >= 0);
        QVERIFY2(clamp - t0 >= 2950, qPrintable(QString::number(clamp - t0)));
        for (int word : run.words(t0))
            QCOMPARE(word & kAlarm, 0);
    }

    // The safety door is shut at power-on (an input active): its change
    // reaches the panel while the smart camera is opened, in that open's own
    // event loop, before the window is built. The panel comes up and works.
    void startWithAnInputActive()
    {
        SmartCamProcess cam;
        QVERIFY(cam.start(cameraArgs()));
        PanelRun run;
        run.boardOptions = QStringList{"--inputs", "2"};
        QVERIFY2(startPanel(run, {"isProductDetect=0", "D1=10"}), qPrintable(run.error));
        run.watch(1000);
        QVERIFY2(run.panel.state() == QProcess::Running, qPrintable(run.log().right(3000)));
        QVERIFY2(run.cleanCycle(), qPrintable(run.story(0)));
    }

    // A part left behind (the same camera that judged OK above, now showing
    // the part): clamp hold and alarm at the mould inspection, recorded
    // against the smart camera.
    void partLeftBehindRaisesTheAlarm()
    {
        SmartCamProcess cam;
        QVERIFY(cam.start(cameraArgs()));
        PanelRun run;
        QVERIFY2(startPanel(run, {"isProductDetect=0", "D1=15"}), qPrintable(run.error));
        QVERIFY(cam.command("defect on"));
        const double t0 = run.input("set 0");
        QVERIFY(run.waitWord(kRest | kClamp, t0, 5000) >= 0);
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, t0, 10000);
        QVERIFY2(alarm >= 0, qPrintable(run.log().right(3000)));
        QVERIFY(alarm - t0 >= 1450);
        QTRY_VERIFY_WITH_TIMEOUT(run.records().contains("Camera 1 Alarm"), 10000);
    }

    // A smart camera that works and has nothing to tell writes no line a
    // poll into the log at the default level: its pictures are asked for
    // many times a second, the log holds a few lines in seconds.
    void quietCameraWritesNoLineAPoll()
    {
        SmartCamProcess cam;
        QVERIFY(cam.start(cameraArgs()));
        PanelRun run;
        QVERIFY2(startPanel(run, {"D0=10", "D1=20"}), qPrintable(run.error));
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("ZorCamera startReactor: " + kAddress), 10000);
        // A hundred pictures taken (the image thread's count of them).
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("(" + kAddress + ") fps:"), 20000);
        const int before = run.log().count('\n');
        run.watch(3000);
        const QString log = run.log();
        const int lines = log.count('\n') - before;
        QVERIFY2(lines < 10, qPrintable(log.right(4000)));
        QVERIFY(!log.contains("post_sync"));
    }

    // The camera drops off the network: within a few seconds the clamp is
    // held and stays held, also through a cycle start; the operator is told.
    void droppedCameraHoldsTheClamp()
    {
        SmartCamProcess cam;
        QVERIFY(cam.start(cameraArgs()));
        PanelRun run;
        QVERIFY2(startPanel(run, {"D0=10", "D1=20"}), qPrintable(run.error));
        const double t0 = run.input("set 0");
        const double hold = run.waitWord(kRest | kClamp | kEjector, t0, 5000);
        QVERIFY(hold >= 0);
        const double released = run.waitWord(kRest, hold, 10000); // the mould is guarded
        QVERIFY(released >= 0);
        QVERIFY(cam.command("drop"));
        const double held = run.waitWord(kRest | kClamp, released + 1, 10000);
        QVERIFY2(held >= 0, qPrintable(run.log().right(3000)));
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("a camera is unavailable"), 10000);
        QVERIFY(run.input("clear 0") >= 0);
        QVERIFY(run.input("set 0") >= 0);
        run.watch(4000);
        for (int word : run.words(held))
            QCOMPARE(word & kClamp, kClamp);
        // The restart attempts are bounded in the log.
        QVERIFY(run.log().count("not back yet") <= 2);
    }

    // The camera (found by discovery under an id with a dot) hangs: nothing
    // but a restart of its program ends that. The panel holds the clamp,
    // sends the restart command (its 24 bytes as the protocol lays them
    // out), takes the camera back, and releases the machine only with the
    // verdict of a fresh cycle.
    void stalledCameraEndsOnlyWithARestart()
    {
        if (!labReady)
            QSKIP(qPrintable("network namespaces cannot be made here: " + labWhy));
        SmartCamProcess cam;
        QVERIFY2(cam.start({"--discovery", "--id", "CAM.A", "--address", "10.211.0.100", "--size", "640x480"}, lab.camNs()),
                 cam.output.constData());
        NetnsScope inPanel(lab.panelNs());
        QVERIFY(inPanel.ok());
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"D0=10", "D1=20"})), qPrintable(run.error));
        run.extraEnv.insert("MOULDPANEL_SMARTCAM_DISCOVERY", "1");
        QVERIFY2(run.start(QString(), kRest), qPrintable(run.error));
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("ZorCamera startReactor: 10.211.0.100"), 10000);
        QVERIFY(run.log().contains("\"CAM.A\""));
        const double t0 = run.input("set 0");
        const double hold = run.waitWord(kRest | kClamp | kEjector, t0, 5000);
        QVERIFY(hold >= 0);
        const double released = run.waitWord(kRest, hold, 10000);
        QVERIFY2(released >= 0, qPrintable(run.log().right(3000)));
        QVERIFY(run.input("clear 0") >= 0);

        QVERIFY(cam.command("stall"));
        const double held = run.waitWord(kRest | kClamp, released + 1, 10000);
        QVERIFY2(held >= 0, qPrintable(run.log().right(3000)));
        QVERIFY2(cam.waitFor("restarted", 15000), cam.output.right(2000).constData());
        QVERIFY(cam.output.contains("vendor command 421100820010000102000000000000000000000000000000\n"));
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("all cameras deliver again"), 20000);
        // Back, and still held: no verdict has seen the mould since.
        run.watch(1500);
        const double t1 = run.input("set 0");
        QVERIFY(t1 >= 0);
        for (int word : run.words(held, t1))
            QCOMPARE(word & kClamp, kClamp);
        const double hold1 = run.waitWord(kRest | kClamp | kEjector, t1, 5000);
        QVERIFY(hold1 >= 0);
        QVERIFY2(run.waitWord(kRest, hold1, 10000) >= 0, qPrintable(run.timeline(t1)));
    }

    // A mono camera asked for colour refuses NV21 with code -3: the panel
    // names the camera, the format and the code once, keeps it as a lost
    // camera without reopening it in a loop, and never releases the machine.
    void monoCameraAskedForColourIsNamedAndHeld()
    {
        SmartCamProcess cam;
        QVERIFY(cam.start({"--id", "CAM.M", "--address", "127.0.0.43", "--size", "640x480", "--mono"}));
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"D0=10", "D1=20", "isColorMode=1"})), qPrintable(run.error));
        run.extraEnv.insert("MOULDPANEL_SMARTCAM_CAMERAS", "CAM.M@127.0.0.43");
        // A camera that never delivers holds the mould from the start on.
        QVERIFY2(run.start(QString(), kRest | kClamp), qPrintable(run.error));
        const QString refused = "smart camera \"CAM.M\" refuses the picture format NV21 (0x020c0066) with code -3";
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains(refused), 10000);
        // Once the camera is known to be lost: until then the start may still
        // release the hold it kept while the mould was closed.
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("a camera is unavailable"), 20000);
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        run.watch(5000);
        for (int word : run.words(t0))
            QVERIFY2(word & kClamp, qPrintable(run.timeline(0) + run.log().right(6000)));
        const QList<int> words = run.words(0);
        QVERIFY(!words.isEmpty() && (words.last() & kClamp));
        const QString log = run.log();
        QCOMPARE(log.count(refused), 1);
        QCOMPARE(log.count("ZorCamera startReactor: 127.0.0.43"), 1);
    }

    // A second camera whose parameters report a picture larger than a
    // message body may be (over the link's limit, at the edge of an int's
    // range, beyond it): the panel refuses it with a log line and starts as
    // with a camera that failed to open, polling the board and guarding the
    // mould with the camera it has.
    void hugePictureSizeIsRefused_data()
    {
        QTest::addColumn<QString>("claim");
        QTest::newRow("over the link") << "9000x9000";
        QTest::newRow("largest square in an int") << "46340x46340";
        QTest::newRow("square beyond an int") << "46342x46342";
    }
    void hugePictureSizeIsRefused()
    {
        QFETCH(QString, claim);
        SmartCamProcess good;
        QVERIFY(good.start(cameraArgs()));
        SmartCamProcess huge;
        QVERIFY(huge.start({"--id", "CAM.H", "--address", "127.0.0.44", "--size", "640x480", "--claim", claim}));
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"D0=10", "D1=20"})), qPrintable(run.error));
        run.extraEnv.insert("MOULDPANEL_SMARTCAM_CAMERAS", "ZE2E-1@" + kAddress + ";CAM.H@127.0.0.44");
        QVERIFY2(run.start(QString(), kRest), qPrintable(run.error));
        const QString refused = "smart camera \"CAM.H\" reports a picture of " + QString(claim).replace("x", " x ");
        QTRY_VERIFY2_WITH_TIMEOUT(run.log().contains(refused), qPrintable(run.log().right(3000)), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(run.log().contains(QRegularExpression("camera [12] of \\S+ did not open")),
                                  qPrintable(run.log().right(3000)), 10000);
        const int polls = run.board.commands(2).size();
        QVERIFY(run.board.waitFor([&](const PanelRun::Events&) { return run.board.commands(2).size() > polls + 50; },
                                  [&] { run.panel.waitForReadyRead(2); }, 20000));
        // A cycle judged by the camera that opened.
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        const double hold = run.waitWord(kRest | kClamp | kEjector, t0, 5000);
        QVERIFY2(hold >= 0, qPrintable(run.log().right(3000)));
        QVERIFY2(run.waitWord(kRest, hold, 10000) >= 0, qPrintable(run.timeline(t0)));
        QCOMPARE(run.panel.state(), QProcess::Running);
    }
};

QTEST_MAIN(TstE2ESmartCam)
#include "tst_e2esmartcam.moc"
