/*
 * Tests the UDP messaging core and its helpers: parsing address text (subnet, last part, MAC),
 * random source ports, default-gateway lookup from a kernel route table, listening and send_core's
 * return codes, and the interface table read inside a network namespace. RecordingCore subclasses
 * UDP_Core to record each delivered datagram and the thread it arrived on, under a mutex, so tests
 * can poll got() with QTRY_COMPARE while the listener delivers. freePort borrows an unused
 * loopback port for each listener. The send tests use a QUdpSocket peer on loopback as the far
 * end. interfaceTableInNamespace needs a lab namespace and skips when one cannot be made.
 */
#include "ifaddr.h"
#include "kelbroadcastsocket.h"
#include "netnslab.h"
#include "udpaddress.h"
#include "udpcore.h"

#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <cstring>

namespace {

// Keeps every datagram the core hands over, with the thread it arrived on.
class RecordingCore : public UDP_Core {
public:
    using UDP_Core::UDP_Core;
    // Stops the listener before this class's mutex and lists are destroyed, so no late datagram
    // reaches AnalysisRecvMessage on freed members; the base destructor runs too late for that.
    ~RecordingCore() override { stopListen(); }
    // May run on the listener's thread rather than the test's, depending on directDispatch, hence
    // the lock around every list.
    void AnalysisRecvMessage(sockaddr_in from, std::string recvbuf) override
    {
        QMutexLocker lock(&m_mutex);
        // Built from data and size rather than as a C string, so embedded NUL bytes survive; the
        // "ab\0cd" check relies on this.
        m_got.append(QByteArray(recvbuf.data(), static_cast<int>(recvbuf.size())));
        m_threads.append(QThread::currentThread());
        m_from.append(from);
    }
    // Returns a copy taken under the lock, so the caller can read it while new datagrams keep
    // arriving.
    QList<QByteArray> got()
    {
        QMutexLocker lock(&m_mutex);
        return m_got;
    }
    QList<QThread*> threads()
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    QMutex m_mutex;
    QList<QByteArray> m_got;
    QList<QThread*> m_threads;
    QList<sockaddr_in> m_from;
};

// Binding to port 0 lets the system choose a free loopback port; the socket closes when s goes out
// of scope, leaving the port open for the core to bind.
quint16 freePort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

} // namespace

class TestUdpCore : public QObject {
    Q_OBJECT
private slots:
    void subNet_data();
    void subNet();
    void ipLast_data();
    void ipLast();
    void ethAddr_data();
    void ethAddr();
    void randPortAvoidsReservedPorts();
    void gatewayOfThisInterfaceOnly_data();
    void gatewayOfThisInterfaceOnly();
    void exactBytesAndOverlongDropped_data();
    void exactBytesAndOverlongDropped();
    void addListenCodes();
    void sendCoreRefusesBadParameters_data();
    void sendCoreRefusesBadParameters();
    void sendCoreRepeatsUntilTimeout();
    void sendCoreTakesReply();
    void interfaceTableInNamespace();
};

void TestUdpCore::subNet_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("subnet");
    QTest::newRow("/16") << "10.1.2.3" << "255.255.0.0" << "10.1.0.0";
    QTest::newRow("/24") << "192.168.1.20" << "255.255.255.0" << "192.168.1.0";
    // A malformed address, whether too few parts, a non-number or empty, yields an empty subnet
    // rather than a partial one.
    QTest::newRow("three parts") << "10.1.2" << "255.255.0.0" << "";
    QTest::newRow("not a number") << "10.1.x.3" << "255.255.0.0" << "";
    QTest::newRow("empty") << "" << "255.255.255.0" << "";
}

void TestUdpCore::subNet()
{
    QFETCH(QString, ip);
    QFETCH(QString, mask);
    QFETCH(QString, subnet);
    QCOMPARE(getSubNet(ip, mask), subnet);
}

void TestUdpCore::ipLast_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("result");
    QTest::newRow("four parts") << "192.168.1.7" << 250 << true << "192.168.1.250";
    // With only three parts, setIPLast reports false and leaves the text unchanged.
    QTest::newRow("three parts") << "192.168.1" << 250 << false << "192.168.1";
}

void TestUdpCore::ipLast()
{
    QFETCH(QString, ip);
    QFETCH(int, last);
    QFETCH(bool, ok);
    QFETCH(QString, result);
    QCOMPARE(setIPLast(ip, last), ok);
    QCOMPARE(ip, result);
}

void TestUdpCore::ethAddr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("six parts") << "0a:1b:2c:3d:4e:5f" << QByteArray::fromHex("0a1b2c3d4e5f");
    // string2ethaddr still returns 0 here but writes no byte, so the 0xaa fill shows through.
    QTest::newRow("three parts leave it") << "0a:1b:2c" << QByteArray::fromHex("aaaaaaaaaaaa");
    // An unparsable part becomes 0 while the other five parts are still written.
    QTest::newRow("bad part reads 0") << "0a:zz:2c:3d:4e:5f" << QByteArray::fromHex("0a002c3d4e5f");
}

void TestUdpCore::ethAddr()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    unsigned char mac[6];
    // Pre-filled with 0xaa so that bytes the parser leaves alone can be told apart from bytes it
    // writes.
    std::memset(mac, 0xaa, sizeof mac);
    QCOMPARE(string2ethaddr(text, mac), 0);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(mac), 6), bytes);
    // The round trip back to text is checked only for the fully valid address.
    if (text == "0a:1b:2c:3d:4e:5f")
        QCOMPARE(ethaddr2string(mac), text);
}

void TestUdpCore::randPortAvoidsReservedPorts()
{
    // Many draws, so a rarely produced value inside the excluded ranges would almost surely
    // appear.
    for (int i = 0; i < 200000; ++i) {
        const unsigned short p = RandPort();
        QVERIFY2(p > 10000 && (p < 10410 || p > 10419), qPrintable(QString::number(p)));
    }
}

void TestUdpCore::gatewayOfThisInterfaceOnly_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("ifname");
    QTest::addColumn<QString>("gateway");
    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // 0100000A is 10.0.0.1 and 01C8000A is 10.0.200.1, as the kernel prints them.
    const QByteArray table = header + "eth1\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                             + "eth0\t0000000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                             + "eth0\t00000000\t01C8000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    QTest::newRow("own default route") << table << "eth0" << "10.0.200.1";
    // eth1's own default route is found even though another interface's routes follow it in the
    // table.
    QTest::newRow("other interface's first") << table << "eth1" << "10.0.0.1";
    QTest::newRow("no default route") << table << "eth2" << "0.0.0.0";
    QTest::newRow("header only") << header << "eth0" << "0.0.0.0";
}

void TestUdpCore::gatewayOfThisInterfaceOnly()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, ifname);
    QFETCH(QString, gateway);
    QCOMPARE(IfAddr::defaultGatewayOf(table, ifname), gateway);
}

void TestUdpCore::exactBytesAndOverlongDropped_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("queued to the object's thread") << false;
    QTest::newRow("direct on the listener") << true;
}

void TestUdpCore::exactBytesAndOverlongDropped()
{
    QFETCH(bool, direct);
    RecordingCore core;
    // false means each datagram is queued to the core object's thread, here the test's; true means
    // it is handled on the listener.
    core.directDispatch = direct;
    const quint16 port = freePort();
    QCOMPARE(core.addListen("127.0.0.1", port), 0);
    QUdpSocket peer;
    // The 3000-byte datagram goes first; seeing exactly one delivery, the 5-byte one, shows the
    // overlong one was dropped rather than cut short and delivered.
    peer.writeDatagram(QByteArray(3000, 'x'), QHostAddress::LocalHost, port);
    peer.writeDatagram(QByteArray("ab\0cd", 5), QHostAddress::LocalHost, port);
    QTRY_COMPARE(core.got().size(), 1);
    QCOMPARE(core.got().first(), QByteArray("ab\0cd", 5));
    QThread* on = core.threads().first();
    // Queued delivery (direct false) must land on this thread; direct delivery must land on
    // another.
    QCOMPARE(on == QThread::currentThread(), !direct);
    // The listener holds no thread of the global pool that the busy boxes use.
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    // A datagram of exactly 2048 bytes is still whole.
    peer.writeDatagram(QByteArray(2048, 'y'), QHostAddress::LocalHost, port);
    QTRY_COMPARE(core.got().size(), 2);
    QCOMPARE(core.got().last().size(), 2048);
}

void TestUdpCore::addListenCodes()
{
    RecordingCore core;
    const quint16 port = freePort();
    QCOMPARE(core.addListen("127.0.0.1", port), 0);
    // A second bind to the same port fails with 4, the same code as an address that does not
    // parse.
    QCOMPARE(core.addListen("127.0.0.1", port), 4); // in use
    QCOMPARE(core.addListen("not-an-address", freePort()), 4);
    // Failed calls add no socket, so only the first listener is kept.
    QCOMPARE(core.sockets.size(), 1);
    core.stopListen();
    // stopListen waits for the listening task to end, so a later addListen starts a new one
    // instead of reusing it.
    QVERIFY(!core.listenFuture.isRunning());
    // A new addListen after the stop starts a new listener.
    const quint16 again = freePort();
    QCOMPARE(core.addListen("127.0.0.1", again), 0);
    QUdpSocket peer;
    peer.writeDatagram("hi", QHostAddress::LocalHost, again);
    QTRY_COMPARE(core.got().size(), 1);
}

void TestUdpCore::sendCoreRefusesBadParameters_data()
{
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<QByteArray>("localIp");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("repeatMs");
    // Each row breaks one rule: a negative time-out or repeat, or a destination or local address
    // that does not parse.
    QTest::newRow("negative time-out") << QByteArray("127.0.0.1") << QByteArray("127.0.0.1") << -1 << 0;
    QTest::newRow("negative repeat") << QByteArray("127.0.0.1") << QByteArray("127.0.0.1") << 10 << -1;
    QTest::newRow("empty destination") << QByteArray("") << QByteArray("127.0.0.1") << 10 << 0;
    QTest::newRow("destination not an address") << QByteArray("camera") << QByteArray("127.0.0.1") << 10 << 0;
    QTest::newRow("local not an address") << QByteArray("127.0.0.1") << QByteArray("1.2.3") << 10 << 0;
}

void TestUdpCore::sendCoreRefusesBadParameters()
{
    QFETCH(QByteArray, ip);
    QFETCH(QByteArray, localIp);
    QFETCH(int, timeoutMs);
    QFETCH(int, repeatMs);
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    UDP_Core core;
    Udpsend_Cond c;
    c.ip = ip.toStdString();
    c.port = peer.localPort();
    c.localIp = localIp.toStdString();
    c.timeoutMs = timeoutMs;
    c.repeatMs = repeatMs;
    std::string reply = "untouched";
    // 32 marks refused parameters; the reply stays untouched and the peer receives nothing within
    // 50 ms.
    QCOMPARE(core.send_core(c, "x", reply), 32);
    QCOMPARE(reply, std::string("untouched"));
    QVERIFY(!peer.waitForReadyRead(50));
}

void TestUdpCore::sendCoreRepeatsUntilTimeout()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    UDP_Core core;
    Udpsend_Cond c;
    c.ip = "127.0.0.1";
    c.port = peer.localPort();
    // An empty local address is accepted here, unlike one that does not parse.
    c.localIp = "";
    c.timeoutMs = 200;
    c.repeatMs = 50;
    std::string reply;
    // 16 means no reply came before the time-out; the reply stays empty.
    QCOMPARE(core.send_core(c, "ping", reply), 16);
    QVERIFY(reply.empty());
    int count = 0;
    while (peer.hasPendingDatagrams()) {
        QHostAddress from;
        quint16 fromPort = 0;
        QByteArray d(peer.pendingDatagramSize(), '\0');
        peer.readDatagram(d.data(), d.size(), &from, &fromPort);
        QCOMPARE(d, QByteArray("ping"));
        // The source port follows RandPort's rule, above 10000 and outside 10410 to 10419.
        QVERIFY(fromPort > 10000 && (fromPort < 10410 || fromPort > 10419));
        ++count;
    }
    // Every 50 ms within 200 ms: at most four sends (fewer on a loaded machine).
    QVERIFY2(count >= 1 && count <= 4, qPrintable(QString::number(count)));
}

void TestUdpCore::sendCoreTakesReply()
{
    // The peer echoes to the core's listening port; the base parser emits the
    // text as the reply of the waiting call.
    UDP_Core core;
    // The core listens on its own port; the peer sends its echo there, not to the sending port.
    const quint16 listenPort = freePort();
    QCOMPARE(core.addListen("127.0.0.1", listenPort), 0);
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // The peer lives on the test's thread, so this handler runs only when that thread's events are
    // processed while send_core waits.
    connect(&peer, &QUdpSocket::readyRead, &peer, [&] {
        while (peer.hasPendingDatagrams()) {
            QByteArray d(peer.pendingDatagramSize(), '\0');
            peer.readDatagram(d.data(), d.size());
            peer.writeDatagram("echo:" + d, QHostAddress::LocalHost, listenPort);
        }
    });
    Udpsend_Cond c;
    c.ip = "127.0.0.1";
    c.port = peer.localPort();
    c.localIp = "127.0.0.1";
    c.timeoutMs = 5000;
    std::string reply;
    // 0 marks a reply received; the peer prefixes "echo:" to the 5-byte "hello".
    QCOMPARE(core.send_core(c, "hello", reply), 0);
    QCOMPARE(reply, std::string("echo:hello"));
}

void TestUdpCore::interfaceTableInNamespace()
{
    NetnsLab lab;
    QString why;
    if (!lab.setUp(&why))
        QSKIP(qPrintable("network namespaces cannot be made here: " + why));
    QVERIFY(lab.setPanelAddresses({"10.200.0.1/24"}));
    // Gives the panel namespace a default route, so the core has a gateway to find.
    QVERIFY(NetnsLab::ip({"-n", lab.panelNs(), "route", "add", "default", "via", "10.200.0.254"}));
    QProcess routes;
    const auto routeTable = [&] {
        routes.start("ip", {"-n", lab.panelNs(), "route", "show", "table", "all"});
        routes.waitForFinished(10000);
        return routes.readAllStandardOutput();
    };
    // Taken before the core is built, so the later comparison shows that building it left the
    // route table unchanged.
    const QByteArray before = routeTable();
    QProcess link;
    link.start("ip", {"-n", lab.panelNs(), "-br", "link", "show", NetnsLab::kPanelIf});
    link.waitForFinished(10000);
    // In brief link output the third field is the MAC address.
    const QString mac = QString::fromLatin1(link.readAllStandardOutput()).simplified().section(' ', 2, 2);

    NetnsScope inPanel(lab.panelNs());
    QVERIFY(inPanel.ok());
    UDP_Core core;
    // The namespace holds exactly one interface besides loopback, and netMap is keyed by MAC.
    QCOMPARE(core.netMap.size(), 1);
    const NetBase rec = core.netMap.first();
    QCOMPARE(core.netMap.firstKey(), mac);
    QCOMPARE(rec.mac, mac);
    QCOMPARE(rec.name, QString(NetnsLab::kPanelIf));
    QCOMPARE(rec.ip, QString("10.200.0.1"));
    QCOMPARE(rec.mask, QString("255.255.255.0"));
    QCOMPARE(rec.gateway, QString("10.200.0.254"));
    QCOMPARE(routeTable(), before);
    // An address on the panel's /24 maps to the local address; one outside it, or empty, gives an
    // empty string.
    QCOMPARE(core.getSameUseNet("10.200.0.77"), QString("10.200.0.1"));
    QCOMPARE(core.getSameUseNet("10.201.0.77"), QString());
    QCOMPARE(core.getSameUseNet(""), QString());
    QCOMPARE(core.foundNetBaseByIP("10.200.0.1").mac, mac);
    // An address no interface has yields a record with an empty MAC.
    QVERIFY(core.foundNetBaseByIP("10.200.0.2").mac.isEmpty());
}

QTEST_GUILESS_MAIN(TestUdpCore)
#include "tst_udpcore.moc"
