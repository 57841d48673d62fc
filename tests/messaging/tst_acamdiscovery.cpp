// Discovery, readdressing and the clock between the panel and a fake camera in
// two network namespaces that this test makes and joins by a veth pair.
#include "acamclient.h"
#include "acamserver.h"
#include "netnslab.h"
#include "process.h"

#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>

namespace {

// The fake camera's responder. Its network commands really run, inside the
// camera's namespace (the test's own); every other command goes through the
// process facility, which off the panel only records it.
class FakeCameraResponder : public UDP_ACam_Server {
public:
    explicit FakeCameraResponder(QString ns) : m_ns(std::move(ns)) {}
    QStringList commands()
    {
        QMutexLocker lock(&m_mutex);
        return m_commands;
    }
    std::atomic<int> clockSignals{0};
    std::atomic<int> restartSignals{0};

protected:
    void runCommand(const QString& line) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_commands << line;
        }
        const QString program = line.section(' ', 0, 0);
        if (program == "ip" || program == "ifconfig" || program == "route") {
            QProcess p;
            p.start("ip", {"netns", "exec", m_ns, "bash", "-c", line});
            p.waitForFinished(20000);
        } else {
            UDP_ACam_Server::runCommand(line);
        }
    }

private:
    QString m_ns;
    QMutex m_mutex;
    QStringList m_commands;
};

// Runs a responder on a thread of its own inside the camera's namespace, so
// that its interface table, sockets and sends all belong there.
class CameraThread : public QThread {
public:
    CameraThread(QString ns, QString id) : m_ns(std::move(ns)), m_id(std::move(id)) {}
    ~CameraThread() override
    {
        quit();
        wait();
    }
    FakeCameraResponder* responder() { return m_ready.load(); }
    bool startAndWait()
    {
        start();
        QDeadlineTimer deadline(10000);
        while (!m_ready.load() && !m_failed && !deadline.hasExpired())
            QThread::msleep(5);
        return m_ready.load() != nullptr;
    }

protected:
    void run() override
    {
        NetnsScope scope(m_ns);
        if (!scope.ok()) {
            m_failed = true;
            return;
        }
        FakeCameraResponder responder(m_ns);
        responder.systemId = m_id;
        QObject::connect(&responder, &UDP_ACam_Server::sig_updatetime, [&responder] { ++responder.clockSignals; });
        QObject::connect(&responder, &UDP_ACam_Server::sig_rebootdaemon, [&responder] { ++responder.restartSignals; });
        m_ready = &responder;
        exec();
        m_ready = nullptr;
    }

private:
    QString m_ns;
    QString m_id;
    std::atomic<FakeCameraResponder*> m_ready{nullptr};
    std::atomic<bool> m_failed{false};
};

// The panel end, with the ARP probes it made recorded.
class PanelClient : public UDP_ACam_Client {
public:
    QStringList probed;

protected:
    bool addressInUse(const NetBase& itf, const QString& ip) override
    {
        probed << ip;
        return UDP_ACam_Client::addressInUse(itf, ip);
    }
};

QString camAddresses(const NetnsLab& lab)
{
    QProcess p;
    p.start("ip", {"-n", lab.camNs(), "-4", "-br", "addr", "show", NetnsLab::kCamIf});
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).simplified();
}

} // namespace

class TestAcamDiscovery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void discoversAndSetsTheClock();
    void readdressesForeignCameraToAFreeAddress();
    void forceIpForAnotherIdChangesNothing();
    void restartGoesIntoTheCamerasSubnet();
    void twoCamerasClaimingOneAddress();

private:
    NetnsLab lab;
    bool ready = false;
    QString why;
};

void TestAcamDiscovery::initTestCase()
{
    ready = lab.setUp(&why);
    if (!ready)
        qWarning().noquote() << "no network namespaces here, discovery checks skipped:" << why;
}

void TestAcamDiscovery::init()
{
    if (!ready)
        QSKIP(qPrintable("network namespaces cannot be made here: " + why));
    QVERIFY(lab.setPanelAddresses({"10.200.0.1/24"}));
    QVERIFY(NetnsLab::ip({"-n", lab.camNs(), "addr", "flush", "dev", NetnsLab::kCamIf}));
    QFile::remove(PanelProcess::commandLogPath());
}

void TestAcamDiscovery::cleanup() {}

void TestAcamDiscovery::cleanupTestCase()
{
    lab.tearDown();
}

void TestAcamDiscovery::discoversAndSetsTheClock()
{
    QVERIFY(NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "10.200.0.100/24", "dev", NetnsLab::kCamIf}));
    CameraThread cam(lab.camNs(), "camA");
    QVERIFY(cam.startAndWait());
    NetnsScope inPanel(lab.panelNs());
    QVERIFY(inPanel.ok());

    PanelClient client; // its construction sends the time
    QTRY_COMPARE(cam.responder()->clockSignals.load(), 1);
    const QStringList cmds = cam.responder()->commands();
    QCOMPARE(cmds.size(), 1);
    QVERIFY2(cmds[0].startsWith("date -u -s @") && cmds[0].endsWith(" && hwclock --systohc"), qPrintable(cmds[0]));
    const qint64 sent = cmds[0].section('@', 1).section(' ', 0, 0).toLongLong();
    QVERIFY(qAbs(sent - QDateTime::currentSecsSinceEpoch()) < 60);
    // Off the panel the clock command is recorded, never run.
    QFile log(PanelProcess::commandLogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("date -u -s @"));

    client.findCamera();
    // Its 200 ms may be short on a loaded machine; a late answer still enters the table.
    QTRY_COMPARE(client.deviceMap.keys(), QStringList{"camA"});
    const QMap<QString, gvcp_discover_ack_payload> found = client.deviceMap;
    QCOMPARE(AcamWire::addressText(found["camA"].ip), QString("10.200.0.100"));
    QCOMPARE(AcamWire::addressText(found["camA"].requester), QString("10.200.0.1"));
    QCOMPARE(AcamWire::addressText(found["camA"].mask), QString("255.255.255.0"));

    // In its subnet and unique: no command, no probe.
    client.ActForceIP();
    QVERIFY(client.probed.isEmpty());
    QCOMPARE(cam.responder()->commands().size(), 1);
}

void TestAcamDiscovery::readdressesForeignCameraToAFreeAddress()
{
    // The camera sits at 10.0.0.5/8; another host already answers for 10.200.0.2.
    QVERIFY(NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "10.0.0.5/8", "dev", NetnsLab::kCamIf}));
    QVERIFY(NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "10.200.0.2/24", "dev", NetnsLab::kCamIf}));
    CameraThread cam(lab.camNs(), "camB");
    QVERIFY(cam.startAndWait());
    NetnsScope inPanel(lab.panelNs());
    QVERIFY(inPanel.ok());
    PanelClient client;
    QTRY_COMPARE(cam.responder()->clockSignals.load(), 1);

    client.findCamera();
    QTRY_COMPARE(client.deviceMap.keys(), QStringList{"camB"});
    const auto found = client.deviceMap;
    QCOMPARE(AcamWire::addressText(found["camB"].ip), QString("10.0.0.5"));

    client.ActForceIP();
    QCOMPARE(client.probed, (QStringList{"10.200.0.2", "10.200.0.3"}));
    const QStringList cmds = cam.responder()->commands().mid(1);
    QCOMPARE(cmds, (QStringList{QString("ip addr flush dev %1").arg(NetnsLab::kCamIf),
                                QString("ip route flush dev %1").arg(NetnsLab::kCamIf),
                                QString("ifconfig %1 10.200.0.3 netmask 255.255.255.0").arg(NetnsLab::kCamIf),
                                QString("ip route replace default via 10.200.0.3 dev %1").arg(NetnsLab::kCamIf)}));
    QTRY_COMPARE(AcamWire::addressText(client.deviceMap["camB"].ip), QString("10.200.0.3"));
    QCOMPARE(AcamWire::addressText(client.deviceMap["camB"].mask), QString("255.255.255.0"));
    QVERIFY2(camAddresses(lab).contains("10.200.0.3/24"), qPrintable(camAddresses(lab)));
    QVERIFY(cam.responder()->errorText.isEmpty());
}

void TestAcamDiscovery::forceIpForAnotherIdChangesNothing()
{
    QVERIFY(NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "10.200.0.100/24", "dev", NetnsLab::kCamIf}));
    CameraThread cam(lab.camNs(), "camC");
    QVERIFY(cam.startAndWait());
    NetnsScope inPanel(lab.panelNs());
    QVERIFY(inPanel.ok());
    QUdpSocket acks;
    QVERIFY(acks.bind(QHostAddress(QHostAddress::AnyIPv4), AcamWire::kAckPort, QUdpSocket::ShareAddress));
    QUdpSocket panel;
    QVERIFY(panel.bind(QHostAddress("10.200.0.1"), 0));
    const QList<std::string> refused = {
        UDP_ACam_Client::gvcp_cmd_forceip("10.200.0.7", "255.255.255.0", "10.200.0.7", "camc"), // case differs
        UDP_ACam_Client::gvcp_cmd_forceip("10.201.0.7", "255.255.255.0", "0.0.0.0", "camC"),   // not our subnet
        UDP_ACam_Client::gvcp_cmd_forceip("10.200.0.255", "255.255.255.0", "0.0.0.0", "camC"), // subnet broadcast
        UDP_ACam_Client::gvcp_cmd_forceip("10.200.0.7", "255.0.255.0", "0.0.0.0", "camC"),     // mask
        AcamWire::vendorCommand(1, 0),                                                          // clock at 1970
        AcamWire::vendorCommand(3, QDateTime::currentMSecsSinceEpoch()),                        // no such action
        std::string("\x43\x11\x00\x02\x00\x00\x00\x01", 8)};                                    // wrong key
    for (const std::string& d : refused)
        panel.writeDatagram(d.data(), static_cast<qint64>(d.size()), QHostAddress::Broadcast, AcamWire::kCommandPort);
    // A discovery after them: its answer shows that the others were handled.
    const std::string discover = UDP_ACam_Client::gvcp_cmd_discover();
    panel.writeDatagram(discover.data(), 8, QHostAddress::Broadcast, AcamWire::kCommandPort);
    QTRY_VERIFY(acks.hasPendingDatagrams());
    QByteArray ack(static_cast<int>(acks.pendingDatagramSize()), '\0');
    acks.readDatagram(ack.data(), ack.size());
    QCOMPARE(ack.size(), 224);
    QCOMPARE(ack.mid(2, 2), QByteArray::fromHex("0003"));
    QVERIFY(cam.responder()->commands().isEmpty());
    QCOMPARE(cam.responder()->clockSignals.load(), 0);
    QVERIFY(!acks.hasPendingDatagrams());
    QVERIFY(camAddresses(lab).contains("10.200.0.100/24"));
}

void TestAcamDiscovery::restartGoesIntoTheCamerasSubnet()
{
    QVERIFY(NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "10.200.0.100/24", "dev", NetnsLab::kCamIf}));
    CameraThread cam(lab.camNs(), "camD");
    QVERIFY(cam.startAndWait());
    NetnsScope inPanel(lab.panelNs());
    QVERIFY(inPanel.ok());
    PanelClient client;
    client.findCamera();
    QTRY_COMPARE(client.deviceMap.keys(), QStringList{"camD"});
    client.ActRebootDaemon("camX"); // unknown: nothing is sent
    client.ActRebootDaemon("camD");
    QTRY_COMPARE(cam.responder()->restartSignals.load(), 1);
    // The command names no camera: a restart sent for the other camera of
    // this subnet restarts this one too. The discovery sent after it is
    // answered only once it has been handled.
    QUdpSocket panel;
    QVERIFY(panel.bind(QHostAddress("10.200.0.1"), 0));
    const std::string other = UDP_ACam_Client::gvcp_cmd_rebootdaemon();
    QCOMPARE(other.size(), size_t(24));
    panel.writeDatagram(other.data(), static_cast<qint64>(other.size()), QHostAddress::Broadcast, AcamWire::kCommandPort);
    client.findCamera();
    QTRY_COMPARE(client.deviceMap.keys(), QStringList{"camD"});
    QTRY_COMPARE(cam.responder()->restartSignals.load(), 2);
}

void TestAcamDiscovery::twoCamerasClaimingOneAddress()
{
    // Two answers for 10.200.0.100 reach the panel: the id that sorts first
    // keeps it, the other is sent the next free address.
    NetnsScope inPanel(lab.panelNs());
    QVERIFY(inPanel.ok());
    PanelClient client;
    QUdpSocket capture;
    {
        NetnsScope inCam(lab.camNs());
        QVERIFY(NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "10.200.0.50/24", "dev", NetnsLab::kCamIf}));
        QVERIFY(capture.bind(QHostAddress(QHostAddress::AnyIPv4), AcamWire::kCommandPort, QUdpSocket::ShareAddress));
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, "10.200.0.100", &sa.sin_addr);
    for (const char* id : {"camZ", "camA"})
        client.AnalysisRecvMessage(sa, UDP_ACam_Server::gvcp_ack_discover(id, "10.200.0.1", "10.200.0.100", "255.255.255.0",
                                                                          "0.0.0.0", "0a:1b:2c:3d:4e:5f"));
    client.ActForceIP();
    QCOMPARE(client.probed, QStringList{"10.200.0.101"});
    QTRY_VERIFY(capture.hasPendingDatagrams());
    QByteArray cmd(static_cast<int>(capture.pendingDatagramSize()), '\0');
    capture.readDatagram(cmd.data(), cmd.size());
    QCOMPARE(cmd.toHex(), QByteArray(UDP_ACam_Client::gvcp_cmd_forceip("10.200.0.101", "255.255.255.0", "10.200.0.101",
                                                                       "camZ").c_str(), 64).toHex());
    QVERIFY(!capture.hasPendingDatagrams());
}

QTEST_GUILESS_MAIN(TestAcamDiscovery)
#include "tst_acamdiscovery.moc"
