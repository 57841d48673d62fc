// A smart camera found by discovery, as on the panel: the fake smart camera
// program (protocol and discovery halves) in a camera namespace, the panel's
// side of the family in a panel namespace, joined by a veth pair this test
// makes. The family finds the camera (its id holds a dot), opens it at the
// discovered address, takes its pictures, and asks its program to restart
// when it is checked for a connection.
#include "childprocess.h"
#include "handlemanager.h"
#include "myzorcamera.h"
#include "netnslab.h"
#include "zorcamerasdk.h"

#include <QtTest>
#include <memory>
#include <vector>

namespace {

// The fake smart camera program in the camera namespace.
class CameraProgram {
public:
    CameraProgram(const NetnsLab& lab, const QStringList& args)
    {
        proc.setProcessChannelMode(QProcess::MergedChannels);
        proc.start("ip", QStringList{"netns", "exec", lab.camNs(), SMARTCAM_SIM_PROGRAM, "--discovery"} + args);
    }
    ~CameraProgram()
    {
        proc.closeWriteChannel();
        if (!proc.waitForFinished(5000)) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }
    bool waitFor(const QByteArray& text, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!output.contains(text)) {
            if (deadline.hasExpired() || proc.state() == QProcess::NotRunning)
                return false;
            proc.waitForReadyRead(50);
            output += proc.readAll();
        }
        return true;
    }
    ChildProcess proc;
    QByteArray output;
};

} // namespace

class TstSmartCamDiscovery : public QObject {
    Q_OBJECT
    NetnsLab lab;
    bool ready = false;
    QString why;

private slots:
    void initTestCase()
    {
        ready = lab.setUp(&why);
        if (ready)
            ready = lab.setPanelAddresses({"10.210.0.1/24"}) &&
                    NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "10.210.0.100/24", "dev", NetnsLab::kCamIf});
        qputenv("MOULDPANEL_SMARTCAM_DISCOVERY", "1");
    }
    void cleanupTestCase() { lab.tearDown(); }

    void foundOpenedAndStreaming()
    {
        if (!ready)
            QSKIP(qPrintable("network namespaces cannot be made here: " + why));
        CameraProgram zc(lab, {"--id", "CAM.A", "--address", "10.210.0.100", "--size", "64x48"});
        QVERIFY2(zc.waitFor("ready"), zc.output.constData());

        NetnsScope inPanel(lab.panelNs());
        QVERIFY(inPanel.ok());
        MyZorCamera prototype;
        QList<cameraInfo> found = prototype.FindCameras();
        QVERIFY(ACam_Client);
        // The discovery waits 200 ms; on a loaded machine the answer may come
        // later and is taken by the next enumeration.
        for (int i = 0; i < 5 && found.isEmpty(); ++i)
            found = prototype.FindCameras();
        QCOMPARE(found.size(), 1);
        QCOMPARE(QByteArray(found[0].serialNB), QByteArray("CAM.A"));
        QCOMPARE(QByteArray(gZorCList[0].ip), QByteArray("10.210.0.100"));
        // The time went out with the first initialisation; a second one
        // keeps the client that listens.
        QVERIFY(zc.waitFor("clock set requested"));
        UDP_ACam_Client* first = ACam_Client;
        ZorCameraSdkInit(0);
        QCOMPARE(ACam_Client, first);

        std::unique_ptr<CameraInterface> cam(prototype.CreateNewCamera(found[0]));
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        std::vector<unsigned char> frame(64 * 48);
        QVERIFY(QTest::qWaitFor([&] { return cam->getImage(frame.data()); }, 10000));
        // The connection check reports the camera lost and asks its program
        // to restart, with the 16-byte vendor command that names no camera.
        QVERIFY(!cam->isCameraConnect());
        QVERIFY(zc.waitFor("restart requested"));
        QVERIFY(zc.output.contains("vendor command 421100820010000102000000000000000000000000000000\n"));
        cam->CameraLost();
    }
};

QTEST_MAIN(TstSmartCamDiscovery)
#include "tst_smartcamdiscovery.moc"
