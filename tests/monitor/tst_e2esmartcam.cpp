// The panel guarding the synthetic mould through one smart camera (the fake
// smart camera program on a loopback address), judged by the bytes it puts
// on the serial line: OK cycles release the holds, a part left behind raises
// the alarm, and a camera that drops off holds the clamp.
#include "panelrun.h"

#include <QtTest>

namespace {

constexpr int kRest = PanelWords::rest;
constexpr int kClamp = PanelWords::clamp;
constexpr int kEjector = PanelWords::ejector;
constexpr int kAlarm = PanelWords::alarm;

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
    bool start(const QStringList& args)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(SMARTCAM_SIM_PROGRAM, args);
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
    QProcess process;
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

    // The panel with the smart camera as its only camera.
    static bool startPanel(PanelRun& run, const QStringList& settings)
    {
        if (!run.prepare(PanelRun::setupArgs(1, settings)))
            return false;
        run.extraEnv.insert("MOULDPANEL_SMARTCAM_CAMERAS", "ZE2E-1@" + kAddress);
        return run.start(QString(), kRest);
    }

private slots:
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
        QTRY_VERIFY_WITH_TIMEOUT(run.records().contains("Camera 1Alarm"), 10000);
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
};

QTEST_MAIN(TstE2ESmartCam)
#include "tst_e2esmartcam.moc"
