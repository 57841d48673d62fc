#include "EnsureDeviceReach.h"
#include "netnslab.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The camera address repair on a wire of its own: a panel namespace whose
// interface the repair works on, and a camera namespace where stand-in
// cameras answer. The repair itself runs as a child process inside the panel
// namespace, the only place where it is told that it is on the panel.
namespace {

const QString kCamMac = "02:00:00:00:00:01";

// Takes CAP_NET_RAW away from this process: no packet sockets, so no ARP probe.
bool dropRawSockets()
{
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &head, data) != 0)
        return false;
    data[0].effective &= ~(1u << CAP_NET_RAW);
    data[0].permitted &= ~(1u << CAP_NET_RAW);
    data[0].inheritable &= ~(1u << CAP_NET_RAW);
    return syscall(SYS_capset, &head, data) == 0;
}

struct RepairRun {
    int result = -99;
    QString log;
};

unsigned int ip4(const QString& text)
{
    return QHostAddress(text).toIPv4Address();
}

// "key=value" out of a stand-in's report line.
QString field(const QString& line, const QString& key)
{
    const QRegularExpression re("(?:^| )" + QRegularExpression::escape(key) + "=(\\S*)");
    return re.match(line).captured(1);
}

QByteArray panelMac(const QString& ifName)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq req{};
    std::strncpy(req.ifr_name, ifName.toLatin1().constData(), IFNAMSIZ - 1);
    QByteArray mac;
    if (fd >= 0 && ::ioctl(fd, SIOCGIFHWADDR, &req) == 0)
        mac = QByteArray(req.ifr_hwaddr.sa_data, 6);
    if (fd >= 0)
        ::close(fd);
    return mac;
}

} // namespace

class TstGige : public QObject {
    Q_OBJECT
    NetnsLab lab;
    bool ready = false;
    QString why;
    unsigned short markerId = 0;
    QString panelIp; // the panel end's first address

    bool setPanel(const QStringList& cidrs)
    {
        panelIp = cidrs.value(0).section('/', 0, 0);
        return lab.setPanelAddresses(cidrs);
    }

    // Runs RepairAllCameraIP() in a child process inside the namespace.
    RepairRun runRepair(const QString& ns, bool onPanel, const QString& mode = "--repair", const QStringList& extra = {})
    {
        RepairRun r;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("MOULDPANEL_ON_PANEL");
        if (onPanel)
            env.insert("MOULDPANEL_ON_PANEL", "1");
        p.setProcessEnvironment(env);
        p.start("ip", QStringList{"netns", "exec", ns, QCoreApplication::applicationFilePath(), mode} + extra);
        if (!p.waitForFinished(120000))
            p.kill();
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.log = QString::fromLocal8Bit(p.readAllStandardError());
        const QRegularExpressionMatch m = QRegularExpression("repair-result (-?\\d+)").match(out);
        if (m.hasMatch())
            r.result = m.captured(1).toInt();
        return r;
    }

    // Makes sure the stand-in has reported everything the panel sent before:
    // it handles frames in order, so once it reports this marker it has
    // reported every earlier datagram.
    void syncWith(SimCamera& cam)
    {
        NetnsScope in(lab.panelNs());
        QVERIFY(in.ok());
        QUdpSocket s;
        // Bound to the panel's address so that the broadcast leaves through its card.
        QVERIFY(s.bind(QHostAddress(panelIp), 0));
        unsigned char marker[8];
        ++markerId;
        marker[0] = 0x42;
        marker[1] = 0;
        GvcpPut16(marker, 2, 0x7FFE);
        GvcpPut16(marker, 4, 0);
        GvcpPut16(marker, 6, markerId);
        QCOMPARE(s.writeDatagram(reinterpret_cast<const char*>(marker), 8, QHostAddress::Broadcast, kGvcpPort), 8);
        QVERIFY(!cam.waitLine("other", {"code=0x7ffe", QString("id=%1 ").arg(markerId)}).isEmpty());
    }

    // Asks the camera at ip for its discovery acknowledge, unicast, the way
    // a camera SDK would reach it; returns the address it reports, or empty.
    QString askUnicast(const QString& ip)
    {
        NetnsScope in(lab.panelNs());
        if (!in.ok())
            return {};
        QUdpSocket s;
        if (!s.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
            return {};
        const char cmd[8] = {0x42, 0x01, 0x00, 0x02, 0x00, 0x00, 0x12, 0x34};
        s.writeDatagram(cmd, 8, QHostAddress(ip), kGvcpPort);
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (!s.hasPendingDatagrams() && !s.waitForReadyRead(200))
                continue;
            QByteArray d(int(s.pendingDatagramSize()), 0);
            QHostAddress from;
            s.readDatagram(d.data(), d.size(), &from);
            if (d.size() < int(sizeof(gvcp_discovery_ack_s)))
                continue;
            const auto* ack = reinterpret_cast<const gvcp_discovery_ack_s*>(d.constData());
            if (GvcpGet16(reinterpret_cast<const unsigned char*>(d.constData()), 2) != kGvcpDiscoveryAck)
                continue;
            unsigned int n;
            std::memcpy(&n, ack->ip, 4);
            return QHostAddress(ntohl(n)).toString() + " from " + from.toString();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        ready = lab.setUp(&why);
        if (!ready)
            qWarning().noquote() << "no network namespaces here, GigE repair checks skipped:" << why;
    }
    void init()
    {
        if (!ready)
            QSKIP(qPrintable("network namespaces cannot be made here: " + why));
    }
    void cleanupTestCase()
    {
        lab.tearDown();
    }

    void repairMovesUnreachableCamera_data()
    {
        QTest::addColumn<QString>("camIp");
        QTest::addColumn<QString>("camMask");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QStringList>("camExtra");
        QTest::newRow("foreign subnet") << "172.20.2.50" << "255.255.255.0" << true << QStringList();
        QTest::newRow("same subnet") << "10.99.1.50" << "255.255.255.0" << false << QStringList();
        QTest::newRow("same subnet, wider mask") << "10.99.1.50" << "255.255.0.0" << true << QStringList();
        QTest::newRow("subnet's broadcast address") << "10.99.1.255" << "255.255.255.0" << true << QStringList();
        // A camera busy with its own start answers late; it is still found.
        QTest::newRow("foreign subnet, answer after 300 ms")
            << "172.20.2.50" << "255.255.255.0" << true << QStringList{"--discovery-delay", "300"};
    }
    void repairMovesUnreachableCamera()
    {
        QFETCH(QString, camIp);
        QFETCH(QString, camMask);
        QFETCH(bool, moved);
        QFETCH(QStringList, camExtra);
        QVERIFY(setPanel({"10.99.1.10/24"}));
        SimCamera cam(lab, QStringList{"--mac", kCamMac, "--ip", camIp, "--mask", camMask} + camExtra);
        QVERIFY2(cam.waitReady(), qPrintable(cam.errors()));

        const RepairRun run = runRepair(lab.panelNs(), true);
        QVERIFY2(run.result == (moved ? 1 : 0), qPrintable(QString::number(run.result) + "\n" + run.log));
        syncWith(cam);

        // The first discovery of a fresh repair, byte for byte.
        const QStringList discoveries = cam.linesStarting("discovery");
        QCOMPARE(discoveries.size(), 1);
        QCOMPARE(field(discoveries[0], "bytes"), QString("4211000200000001"));
        QCOMPARE(field(discoveries[0], "from").section(':', 0, 0), QString("10.99.1.10"));

        const QStringList forceIps = cam.linesStarting("forceip");
        if (!moved) {
            QVERIFY2(forceIps.isEmpty(), qPrintable(forceIps.join('\n')));
            QVERIFY(cam.linesStarting("arp who-has=10.99.1.").isEmpty());
            QVERIFY(askUnicast(camIp).startsWith(camIp + " "));
            return;
        }
        QCOMPARE(forceIps.size(), 1);
        const QString f = forceIps[0];
        QCOMPARE(field(f, "code"), QString("0xf008"));
        QCOMPARE(field(f, "len"), QString("64"));
        QCOMPARE(field(f, "flags"), QString("0x11"));
        QCOMPARE(field(f, "mine"), QString("1"));
        QCOMPARE(field(f, "mask"), QString("255.255.255.0"));
        QCOMPARE(field(f, "gw"), QString("0.0.0.0"));
        QCOMPARE(field(f, "options"), QString("0,1"));
        QVERIFY(field(f, "bytes").endsWith(QString(72, '0'))); // bytes 28..63 are zero
        const QString newIp = field(f, "ip");
        const unsigned int n = ip4(newIp);
        QCOMPARE(n & 0xffffff00u, ip4("10.99.1.0"));
        QVERIFY2((n & 0xff) >= 11 && (n & 0xff) <= 254, qPrintable(newIp));
        // The address was probed before it was given out, and nobody held it.
        QVERIFY(!cam.linesStarting("arp who-has=" + newIp + " tell=10.99.1.10 answered=0").isEmpty());
        QVERIFY(!cam.linesStarting("moved ip=" + newIp).isEmpty());

        // The camera now answers at its new address, unicast, like an SDK would reach it.
        QCOMPARE(askUnicast(newIp), newIp + " from " + newIp);
        {
            NetnsScope in(lab.panelNs());
            QVERIFY(in.ok());
            const QByteArray mac = panelMac(NetnsLab::kPanelIf);
            QCOMPARE(mac.size(), 6);
            QCOMPARE(arpping(htonl(n), htonl(ip4("10.99.1.10")), reinterpret_cast<const unsigned char*>(mac.constData()),
                             NetnsLab::kPanelIf),
                     0);
        }
        // A second repair finds it reachable and leaves it alone.
        const RepairRun again = runRepair(lab.panelNs(), true);
        QVERIFY2(again.result == 0, qPrintable(again.log));
        syncWith(cam);
        QCOMPARE(cam.linesStarting("forceip").size(), 1);
    }

    void discoveryWaitsForExpectedCameras_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("the expected camera answers late")
            << "SIM0001" << "GigE discovery: every expected camera answered within \\d+ ms$";
        QTest::newRow("an expected camera never answers")
            << "SIM0001,SN-ABSENT" << "GigE discovery: no answer within \\d+ ms from SN-ABSENT$";
    }
    // The discovery ends once every expected camera has answered, and waits
    // its whole window for one that does not: a late answer is found either way.
    void discoveryWaitsForExpectedCameras()
    {
        QFETCH(QString, expected);
        QFETCH(QString, logLine);
        QVERIFY(setPanel({"10.99.1.10/24"}));
        SimCamera cam(lab, {"--mac", kCamMac, "--ip", "172.20.2.50", "--discovery-delay", "300"});
        QVERIFY2(cam.waitReady(), qPrintable(cam.errors()));
        const RepairRun run = runRepair(lab.panelNs(), true, "--repair-expecting", {expected});
        QVERIFY2(run.result == 1, qPrintable(QString::number(run.result) + "\n" + run.log));
        QVERIFY2(run.log.contains(QRegularExpression(logLine, QRegularExpression::MultilineOption)),
                 qPrintable(run.log));
        syncWith(cam);
        QCOMPARE(cam.linesStarting("moved ip=10.99.1.").size(), 1);
    }

    // Addresses in use are skipped: in a /29 only one of five candidates is free.
    void repairSkipsAddressesInUse_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one left") << QStringList{"10.99.3.10", "10.99.3.11", "10.99.3.12", "10.99.3.13"} << "10.99.3.14";
        QTest::newRow("all taken") << QStringList{"10.99.3.10", "10.99.3.11", "10.99.3.12", "10.99.3.13", "10.99.3.14"}
                                   << QString();
    }
    void repairSkipsAddressesInUse()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, expected);
        QVERIFY(setPanel({"10.99.3.9/29"}));
        QStringList args{"--mac", kCamMac, "--ip", "172.20.4.50", "--mask", "255.255.255.0"};
        for (const QString& h : held)
            args << "--hold" << h;
        SimCamera cam(lab, args);
        QVERIFY2(cam.waitReady(), qPrintable(cam.errors()));

        const RepairRun run = runRepair(lab.panelNs(), true);
        QVERIFY2(run.result == (expected.isEmpty() ? 0 : 1), qPrintable(run.log));
        syncWith(cam);
        const QStringList forceIps = cam.linesStarting("forceip");
        if (expected.isEmpty()) {
            // Every candidate answered: nothing is sent, nothing counted.
            QVERIFY2(forceIps.isEmpty(), qPrintable(forceIps.join('\n')));
            QCOMPARE(cam.linesStarting("arp who-has=10.99.3.").size(), held.size());
        } else {
            QCOMPARE(forceIps.size(), 1);
            QCOMPARE(field(forceIps[0], "ip"), expected);
            QCOMPARE(field(forceIps[0], "mask"), QString("255.255.255.248"));
        }
        // No candidate was probed twice, and none answered was given out.
        QStringList probed;
        for (const QString& l : cam.linesStarting("arp who-has=10.99.3."))
            probed << field(l, "who-has");
        QCOMPARE(probed.size(), int(QSet<QString>(probed.begin(), probed.end()).size()));
        QVERIFY(!probed.contains("10.99.3.9"));
    }

    // One card with two addresses: the camera is found through both; it is
    // left alone when one of them reaches it and moved only once otherwise.
    void repairCardWithTwoAddresses_data()
    {
        QTest::addColumn<QString>("camIp");
        QTest::addColumn<int>("result");
        QTest::newRow("reachable through the second") << "10.99.5.50" << 0;
        QTest::newRow("reachable through neither") << "172.20.7.50" << 1;
    }
    void repairCardWithTwoAddresses()
    {
        QFETCH(QString, camIp);
        QFETCH(int, result);
        QVERIFY(setPanel({"10.99.1.10/24", "10.99.5.10/24"}));
        SimCamera cam(lab, {"--mac", kCamMac, "--ip", camIp, "--mask", "255.255.255.0"});
        QVERIFY2(cam.waitReady(), qPrintable(cam.errors()));
        const RepairRun run = runRepair(lab.panelNs(), true);
        QVERIFY2(run.result == result, qPrintable(QString::number(run.result) + "\n" + run.log));
        syncWith(cam);
        QCOMPARE(cam.linesStarting("discovery").size(), 2);
        QCOMPARE(cam.linesStarting("forceip").size(), result);
    }

    // Devices that answer discovery but not the move cost seconds each: the
    // repair stops after its time or its number of moves and names the
    // cameras it left untried.
    void repairIsLimited_data()
    {
        QTest::addColumn<QString>("forceIp");  // how the cameras answer a move
        QTest::addColumn<int>("cameras");
        QTest::addColumn<int>("budgetMs");
        QTest::addColumn<int>("maxMoves");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("mostTried");
        QTest::newRow("moves") << "ok" << 3 << 60000 << 2 << 2 << 2;
        // The discovery takes its window of a second (no camera is
        // expected), the first camera is tried (about 3 s without an
        // answer); the time is up before any other.
        QTest::newRow("time") << "silent" << 4 << 2500 << 8 << 0 << 1;
    }
    void repairIsLimited()
    {
        QFETCH(QString, forceIp);
        QFETCH(int, cameras);
        QFETCH(int, budgetMs);
        QFETCH(int, maxMoves);
        QFETCH(int, result);
        QFETCH(int, mostTried);
        QVERIFY(setPanel({"10.99.1.10/24"}));
        std::vector<std::unique_ptr<SimCamera>> cams;
        QStringList macs;
        for (int k = 0; k < cameras; ++k) {
            macs << QString("02:00:00:00:00:%1").arg(0x21 + k, 2, 16, QChar('0'));
            cams.push_back(std::make_unique<SimCamera>(
                lab, QStringList{"--mac", macs.last(), "--ip", QString("172.20.9.%1").arg(51 + k), "--forceip", forceIp}));
            QVERIFY2(cams.back()->waitReady(), qPrintable(cams.back()->errors()));
        }
        const RepairRun run = runRepair(lab.panelNs(), true, "--repair-limited",
                                        {QString::number(budgetMs), QString::number(maxMoves)});
        QVERIFY2(run.result == result, qPrintable(QString::number(run.result) + "\n" + run.log));
        const QRegularExpressionMatch skipped
            = QRegularExpression(QString("GigE repair: limited to %1 ms and %2 moves; (\\d+) not tried: (.*)")
                                     .arg(budgetMs)
                                     .arg(maxMoves))
                  .match(run.log);
        QVERIFY2(skipped.hasMatch(), qPrintable(run.log));
        int tried = 0;
        for (int k = 0; k < cameras; ++k) {
            syncWith(*cams[size_t(k)]);
            bool moveSent = false;
            for (const QString& l : cams[size_t(k)]->linesStarting("forceip"))
                moveSent = moveSent || field(l, "mine") == "1";
            tried += moveSent ? 1 : 0;
            // Each camera is either tried or named as left untried, never both.
            const QString named = macs[k].toUpper().replace(':', '-');
            QVERIFY2(moveSent != skipped.captured(2).contains(named), qPrintable(named + "\n" + run.log));
        }
        QVERIFY2(tried >= 1 && tried <= mostTried, qPrintable(QString::number(tried)));
        QCOMPARE(skipped.captured(1).toInt(), cameras - tried);
    }

    void repairWithoutUsableInterface()
    {
        // The camera namespace has loopback and a link without an address;
        // give it only addresses the repair must not use.
        QVERIFY(NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "0.1.2.3/8", "dev", NetnsLab::kCamIf}));
        QVERIFY(NetnsLab::ip({"-n", lab.camNs(), "addr", "add", "255.1.2.3/8", "dev", NetnsLab::kCamIf}));
        const RepairRun run = runRepair(lab.camNs(), true);
        NetnsLab::ip({"-n", lab.camNs(), "addr", "flush", "dev", NetnsLab::kCamIf});
        QVERIFY2(run.result == -1, qPrintable(run.log));
    }

    // Without a way to probe the address (no packet sockets), nobody can tell
    // whether it is taken on the shop network: the camera stays where it is.
    void repairWithoutProbeMovesNothing()
    {
        QVERIFY(setPanel({"10.99.1.10/24"}));
        SimCamera cam(lab, {"--mac", kCamMac, "--ip", "172.20.2.50"});
        QVERIFY2(cam.waitReady(), qPrintable(cam.errors()));
        const RepairRun run = runRepair(lab.panelNs(), true, "--repair-without-probe");
        QVERIFY2(run.result == 0, qPrintable(QString::number(run.result) + "\n" + run.log));
        QVERIFY2(run.log.contains("could not be probed"), qPrintable(run.log));
        syncWith(cam);
        QCOMPARE(cam.linesStarting("discovery").size(), 1);
        QVERIFY(cam.linesStarting("forceip").isEmpty());
        QVERIFY(!cam.linesStarting("moved").size());
    }

    // Without MOULDPANEL_ON_PANEL=1 the repair sends nothing at all.
    void repairOffPanelSendsNothing()
    {
        QVERIFY(setPanel({"10.99.1.10/24"}));
        SimCamera cam(lab, {"--mac", kCamMac, "--ip", "172.20.2.50"});
        QVERIFY2(cam.waitReady(), qPrintable(cam.errors()));
        const RepairRun run = runRepair(lab.panelNs(), false);
        QCOMPARE(run.result, -1);
        syncWith(cam);
        QVERIFY(cam.linesStarting("discovery").isEmpty());
        QVERIFY(cam.linesStarting("forceip").isEmpty());
    }

    // The force-IP exchange: an answer must match code and id; a refusal ends
    // at once; silence gives up after four sendings of the same command.
    void forceIpAcknowledge_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("sends");
        QTest::addColumn<bool>("needAck");
        QTest::newRow("acknowledged") << "ok" << false << 1 << 1 << true;
        QTest::newRow("standard command acknowledged") << "ok" << true << 1 << 1 << true;
        QTest::newRow("refused") << "status=0x8006" << false << 0 << 1 << true;
        QTest::newRow("answer with another id") << "wrongid" << false << 0 << CGevForceIp::kMaxSends << true;
        QTest::newRow("no answer") << "silent" << false << 0 << CGevForceIp::kMaxSends << true;
        QTest::newRow("no answer asked for") << "silent" << false << 1 << 1 << false;
    }
    void forceIpAcknowledge()
    {
        QFETCH(QString, mode);
        QFETCH(bool, standard);
        QFETCH(int, result);
        QFETCH(int, sends);
        QFETCH(bool, needAck);
        QVERIFY(setPanel({"10.99.1.10/24"}));
        SimCamera cam(lab, {"--mac", kCamMac, "--ip", "172.20.2.50", "--forceip", mode});
        QVERIFY2(cam.waitReady(), qPrintable(cam.errors()));
        int got = -1;
        int sent = -1;
        {
            NetnsScope in(lab.panelNs());
            QVERIFY(in.ok());
            CGevForceIp f(ip4("10.99.1.10"));
            QVERIFY(f.hasSockets());
            const unsigned char mac[6] = {0x02, 0, 0, 0, 0, 0x01};
            const unsigned int ip = htonl(ip4("10.99.1.77")), mask = htonl(ip4("255.255.255.0")),
                               gw = htonl(ip4("10.99.1.1"));
            auto b = [](const unsigned int& v) { return reinterpret_cast<const unsigned char*>(&v); };
            if (result == 0)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("GigE force-IP"));
            got = standard ? f.GevSetForceIp(mac, b(ip), b(mask), b(gw), needAck)
                           : f.GevSetForceIpCustom(mac, b(ip), b(mask), b(gw), 0, 1, needAck);
            sent = f.lastSendCount();
        }
        QCOMPARE(got, result);
        QCOMPARE(sent, sends);
        syncWith(cam);
        const QStringList lines = cam.linesStarting("forceip");
        QCOMPARE(lines.size(), sends);
        for (const QString& l : lines) {
            QCOMPARE(field(l, "id"), field(lines[0], "id")); // resent unchanged
            QCOMPARE(field(l, "code"), QString(standard ? "0x0004" : "0xf008"));
            QCOMPARE(field(l, "len"), QString("64"));
            QCOMPARE(field(l, "flags"), QString(needAck ? "0x11" : "0x10"));
            QCOMPARE(field(l, "ip"), QString("10.99.1.77"));
            QCOMPARE(field(l, "mask"), QString("255.255.255.0"));
            QCOMPARE(field(l, "gw"), QString("10.99.1.1"));
            QCOMPARE(field(l, "mine"), QString("1"));
        }
        QCOMPARE(cam.linesStarting("moved").size(), mode == "ok" ? 1 : 0);
    }

    void addressProbe()
    {
        QVERIFY(setPanel({"10.99.1.10/24"}));
        SimCamera cam(lab, {"--mac", kCamMac, "--ip", "10.99.1.50", "--hold", "10.99.1.60"});
        QVERIFY2(cam.waitReady(), qPrintable(cam.errors()));
        NetnsScope in(lab.panelNs());
        QVERIFY(in.ok());
        const QByteArray macBytes = panelMac(NetnsLab::kPanelIf);
        QCOMPARE(macBytes.size(), 6);
        const auto* mac = reinterpret_cast<const unsigned char*>(macBytes.constData());
        const unsigned int self = htonl(ip4("10.99.1.10"));
        // The panel end's name has the full 15 characters.
        QCOMPARE(int(std::strlen(NetnsLab::kPanelIf)), IFNAMSIZ - 1);
        QCOMPARE(arpping(htonl(ip4("10.99.1.50")), self, mac, NetnsLab::kPanelIf), 0);
        QCOMPARE(arpping(htonl(ip4("10.99.1.60")), self, mac, NetnsLab::kPanelIf), 0);
        QCOMPARE(arpping(htonl(ip4("10.99.1.70")), self, mac, NetnsLab::kPanelIf), 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ARP probe: no interface"));
        QCOMPARE(arpping(htonl(ip4("10.99.1.70")), self, mac, "no-such-if"), -1);
    }

    // Only whole discovery acknowledges are listed: a datagram is checked for
    // its length before any field of it is read.
    void discoveryChecksLength_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("listed");
        QTest::newRow("whole acknowledge") << 256 << int(kGvcpDiscoveryAck) << true;
        QTest::newRow("longer datagram") << 300 << int(kGvcpDiscoveryAck) << true;
        QTest::newRow("cut short") << 255 << int(kGvcpDiscoveryAck) << false;
        QTest::newRow("header only") << 8 << int(kGvcpDiscoveryAck) << false;
        QTest::newRow("shorter than a header") << 3 << int(kGvcpDiscoveryAck) << false;
        QTest::newRow("other acknowledge") << 256 << int(kGvcpVendorForceIpAck) << false;
    }
    void discoveryChecksLength()
    {
        QFETCH(int, size);
        QFETCH(int, code);
        QFETCH(bool, listed);
        QVERIFY(setPanel({"10.99.1.10/24"}));
        NetnsScope in(lab.panelNs());
        QVERIFY(in.ok());
        CGevDiscovery d(CIpConfig::kManufacturerFilter, ip4("10.99.1.10"), false);
        QVERIFY(d.hasSockets());
        // The answer of a camera that sends a full acknowledge after the
        // datagram under test; once it is listed, the first has been judged.
        QByteArray good(256, 0);
        GvcpPut16(reinterpret_cast<unsigned char*>(good.data()), 2, kGvcpDiscoveryAck);
        good[23] = 9;
        std::memcpy(good.data() + 176, "F622", 4);
        QByteArray probe(size, 0);
        if (size >= 4)
            GvcpPut16(reinterpret_cast<unsigned char*>(probe.data()), 2, static_cast<unsigned short>(code));
        if (size >= 180)
            std::memcpy(probe.data() + 176, "F622", 4);
        if (size >= 24)
            probe[23] = 1;
        QUdpSocket s;
        QVERIFY(s.bind(QHostAddress("10.99.1.10"), 0));
        QCOMPARE(s.writeDatagram(probe, QHostAddress::Broadcast, d.localPort()), qint64(size));
        QCOMPARE(s.writeDatagram(good, QHostAddress::Broadcast, d.localPort()), qint64(256));
        std::vector<gvcp_discovery_ack_s> out(CGevDiscovery::kMaxDevices);
        QTRY_VERIFY_WITH_TIMEOUT(d.GetDiscoveryList(out.data()) >= 1 && out[d.GetDiscoveryList(out.data()) - 1].mac[5] == 9,
                                 5000);
        const int n = d.GetDiscoveryList(out.data());
        QCOMPARE(n, listed ? 2 : 1);
        if (listed)
            QCOMPARE(int(out[0].mac[5]), 1);
    }

    // The interface table: usable IPv4 addresses only, at most 32, each with
    // its card's MAC; the devices found on it described as texts.
    void interfaceTable()
    {
        QStringList addrs{"0.1.2.3/8", "255.1.2.3/8", "10.99.1.10/24"};
        for (int i = 1; i <= 40; ++i)
            addrs << QString("10.98.%1.1/24").arg(i);
        QVERIFY(setPanel(addrs));
        SimCamera cam(lab, {"--mac", kCamMac, "--ip", "172.20.2.50", "--serial", "SN-4711", "--model", "GC-1"});
        QVERIFY2(cam.waitReady(), qPrintable(cam.errors()));
        NetnsScope in(lab.panelNs());
        QVERIFY(in.ok());
        const QByteArray mac = panelMac(NetnsLab::kPanelIf);
        CIpConfig c;
        QCOMPARE(c.DeviceEnumeInit(), CIpConfig::kMaxInterfaces);
        QStringList seen;
        for (int i = 0; i < c.interfaceCount(); ++i) {
            const CIpConfig::Interface& f = c.interfaceAt(i);
            seen << QHostAddress(ntohl(f.ip)).toString();
            QCOMPARE(f.name, std::string(NetnsLab::kPanelIf));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.mac), 6), mac);
        }
        QCOMPARE(seen.first(), QString("10.99.1.10"));
        QVERIFY(!seen.contains("127.0.0.1") && !seen.contains("0.1.2.3") && !seen.contains("255.1.2.3"));
        QCOMPARE(seen.last(), QString("10.98.31.1"));

        // The camera answers every one of those discoveries.
        QTRY_COMPARE_WITH_TIMEOUT(c.RefreshDevList(), CIpConfig::kMaxInterfaces, 10000);
        QCOMPARE(c.deviceInterface(5), 5);
        MV_GE_DEV_INF_ info;
        QVERIFY(c.GetDevInfo(0, &info));
        QCOMPARE(QString(info.ipAddress), QString("172.20.2.50"));
        QCOMPARE(QString(info.subnetMask), QString("255.255.255.0"));
        QCOMPARE(QString(info.macAddress), QString("02-00-00-00-00-01"));
        QCOMPARE(QString(info.serialNumber), QString("SN-4711"));
        QCOMPARE(QString(info.modelName), QString("GC-1"));
        QCOMPARE(QString(info.linkSpeed), QString("1000M"));
        QCOMPARE(QString(info.state), QString("IDLE"));
        QVERIFY(!c.IsDevIPValid(0));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool unprivileged = argc > 1 && std::strcmp(argv[1], "--repair-without-probe") == 0;
    if (argc > 2 && std::strcmp(argv[1], "--repair-expecting") == 0) {
        const QStringList expected = QString::fromLocal8Bit(argv[2]).split(',');
        std::printf("repair-result %d\n", RepairAllCameraIP(GigeRepairLimits(), expected));
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[1], "--repair-limited") == 0) {
        GigeRepairLimits limits;
        limits.budgetMs = std::atoi(argv[2]);
        limits.maxMoves = std::atoi(argv[3]);
        std::printf("repair-result %d\n", RepairAllCameraIP(limits));
        return 0;
    }
    if (unprivileged && !dropRawSockets()) {
        std::printf("cannot drop CAP_NET_RAW\n");
        return 1;
    }
    if (unprivileged || (argc > 1 && std::strcmp(argv[1], "--repair") == 0)) {
        // The child inside the panel namespace: one repair, its result on stdout.
        const int r = RepairAllCameraIP();
        std::printf("repair-result %d\n", r);
        return 0;
    }
    TstGige t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_gige.moc"
