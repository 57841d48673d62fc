/*
 * Unit tests for the GVCP helpers in EnsureDeviceReach.h, built as a Qt test that needs no GUI.
 * They cover header and discovery command bytes, acknowledge header parsing, the discovery device
 * list (maker filter, capacity, expiry), the subnet reachability rule, random choice of a
 * replacement address, and dotted-quad parsing. Helpers in the anonymous namespace turn dotted
 * text into host-order integers and build fake discovery acknowledges, so the list can be fed
 * directly. Each data-driven case pairs an _data slot that fills rows with a slot that fetches
 * them. Slots share no state except the request id counter that MakeGvcpHead advances.
 */
#include "EnsureDeviceReach.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>

// The GVCP datagrams and the decisions of the address repair that need no
// network: command bytes, the discovery list, reachability and the choice of
// a new address.
namespace {

unsigned int ip4(const char* text)
{
    unsigned char b[4];
    if (!GetIpFromString(text, b))
        return 0;
    return unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3];
}

gvcp_discovery_ack_s makeAck(int macLast, const char* ip, const char* maker = "F622")
{
    gvcp_discovery_ack_s a;
    // Zeroing first means maker text shorter than the field ends at a NUL, and every field not set
    // here reads as zero.
    std::memset(&a, 0, sizeof a);
    GvcpPut16(reinterpret_cast<unsigned char*>(&a), 2, kGvcpDiscoveryAck);
    const unsigned char mac[6] = {0x02, 0, 0, 0, static_cast<unsigned char>(macLast >> 8),
                                  static_cast<unsigned char>(macLast)};
    std::memcpy(a.mac, mac, 6);
    // htonl puts the host-order value into network byte order, so a.ip[0] holds the first dotted
    // number and a.ip[3] the last.
    const unsigned int n = htonl(ip4(ip));
    std::memcpy(a.ip, &n, 4);
    std::memcpy(a.manufacturerInfo, maker, qMin(std::strlen(maker), sizeof a.manufacturerInfo));
    return a;
}

// Wraps raw bytes in a QByteArray so that toHex can compare wire bytes as text.
QByteArray bytes(const void* p, int n)
{
    return QByteArray(static_cast<const char*>(p), n);
}

} // namespace

class TstGvcp : public QObject {
    Q_OBJECT

private slots:
    // The expected header is 0x42, flags 0x11, command 0x0002, length 0, then a request id that
    // starts at 1 and rises by one on each call to the same object.
    void discoveryCommand()
    {
        CGevDiscovery d(CIpConfig::kManufacturerFilter, INADDR_LOOPBACK, false);
        gvcp_cmd_head_s cmd;
        d.MakeDiscoveryCmd(&cmd);
        QCOMPARE(bytes(&cmd, 8).toHex(), QByteArray("4211000200000001"));
        d.MakeDiscoveryCmd(&cmd);
        QCOMPARE(bytes(&cmd, 8).toHex(), QByteArray("4211000200000002"));
        // Every discovery object counts on its own.
        CGevDiscovery other(nullptr, INADDR_LOOPBACK, false);
        other.MakeDiscoveryCmd(&cmd);
        QCOMPARE(bytes(&cmd, 8).toHex(), QByteArray("4211000200000001"));
    }

    // In these rows broadcastAck sets bit 0x10 of the flag byte and needAck sets bit 0x01.
    void commandHeader_data()
    {
        QTest::addColumn<int>("broadcastAck");
        QTest::addColumn<int>("needAck");
        QTest::addColumn<int>("flags");
        QTest::newRow("broadcast ack, ack wanted") << 1 << 1 << 0x11;
        QTest::newRow("broadcast ack only") << 1 << 0 << 0x10;
        QTest::newRow("ack wanted only") << 0 << 1 << 0x01;
        QTest::newRow("neither") << 0 << 0 << 0x00;
    }
    void commandHeader()
    {
        QFETCH(int, broadcastAck);
        QFETCH(int, needAck);
        QFETCH(int, flags);
        unsigned char h[8];
        // The command and length are expected big-endian in bytes 2..5, and the returned id must
        // equal the one stored in bytes 6..7.
        const unsigned short id = MakeGvcpHead(h, 0xF008, 0x38, broadcastAck, needAck);
        QCOMPARE(int(h[0]), 0x42);
        QCOMPARE(int(h[1]), flags);
        QCOMPARE(bytes(h + 2, 4).toHex(), QByteArray("f0080038"));
        QCOMPARE(GvcpGet16(h, 6), id);
        QVERIFY(id != 0);
        unsigned char next[8];
        // The next header takes the following id, and after 0xFFFF it must be 1, never 0, whatever
        // value earlier slots left the counter at.
        QCOMPARE(int(MakeGvcpHead(next, 0x0004, 0x38, 1, 1)), id == 0xFFFF ? 1 : id + 1);
    }

    // Request id 0 is not valid on the wire: the process-wide counter skips it.
    void requestIdSkipsZero()
    {
        unsigned char h[8];
        // 0x10000 + 2 calls wrap the 16-bit counter at least once from any starting value.
        for (int i = 0; i < 0x10000 + 2; ++i)
            QVERIFY(MakeGvcpHead(h, 0xF008, 0x38, 1, 1) != 0);
    }

    // ParseGvcpAckHead must refuse a null pointer or fewer than 8 bytes. It reads status, ack code
    // and ack id as big-endian 16-bit fields, so 0x80 0x06 gives status 0x8006.
    void ackHeaderNeedsEightBytes()
    {
        const unsigned char d[8] = {0x80, 0x06, 0xF0, 0x09, 0, 0, 0x12, 0x34};
        gvcp_ack_head_s h;
        QVERIFY(!ParseGvcpAckHead(d, 7, &h));
        QVERIFY(!ParseGvcpAckHead(nullptr, 8, &h));
        QVERIFY(ParseGvcpAckHead(d, 8, &h));
        QCOMPARE(int(h.status), 0x8006);
        QCOMPARE(int(h.ackCode), 0xF009);
        QCOMPARE(int(h.ackId), 0x1234);
    }

    // An entry is identified by MAC and IP together: the same pair twice stays one entry, while a
    // new IP for a known MAC adds a second. Entries come back in the order they were added. With
    // the filter, maker text that starts with F622 is kept, while "XF622", "F623" and empty text
    // are dropped.
    void deviceList()
    {
        CGevDiscovery d(CIpConfig::kManufacturerFilter, INADDR_LOOPBACK, false);
        std::vector<gvcp_discovery_ack_s> out(CGevDiscovery::kMaxDevices);
        d.DeviceListAdd(makeAck(1, "10.0.0.5"));
        d.DeviceListAdd(makeAck(1, "10.0.0.5"));
        QCOMPARE(d.GetDiscoveryList(out.data()), 1);
        d.DeviceListAdd(makeAck(1, "10.0.0.6")); // the same camera, moved
        QCOMPARE(d.GetDiscoveryList(out.data()), 2);
        // Other makers' cameras, and texts that only resemble the filter.
        d.DeviceListAdd(makeAck(2, "10.0.0.7", "F623"));
        d.DeviceListAdd(makeAck(3, "10.0.0.8", "XF622"));
        d.DeviceListAdd(makeAck(4, "10.0.0.9", ""));
        QCOMPARE(d.GetDiscoveryList(out.data()), 2);
        d.DeviceListAdd(makeAck(5, "10.0.0.10", "F622 anything after"));
        QCOMPARE(d.GetDiscoveryList(out.data()), 3);
        QCOMPARE(int(out[0].ip[3]), 5);
        QCOMPARE(int(out[1].ip[3]), 6);
        QCOMPARE(int(out[2].mac[5]), 5);
        // A new discovery forgets the old answers.
        d.SendDiscovery();
        QCOMPARE(d.GetDiscoveryList(out.data()), 0);
    }

    // With a null filter every maker text is accepted, including an empty one.
    void deviceListWithoutFilter()
    {
        CGevDiscovery d(nullptr, INADDR_LOOPBACK, false);
        std::vector<gvcp_discovery_ack_s> out(CGevDiscovery::kMaxDevices);
        d.DeviceListAdd(makeAck(1, "10.0.0.5", "ABCD"));
        d.DeviceListAdd(makeAck(2, "10.0.0.6", ""));
        QCOMPARE(d.GetDiscoveryList(out.data()), 2);
    }

    // kMaxDevices distinct MACs fill the list. The extra one is dropped, and the first ones keep
    // their order, so out[249] holds mac[5] 249.
    void deviceListHolds250()
    {
        CGevDiscovery d(CIpConfig::kManufacturerFilter, INADDR_LOOPBACK, false);
        std::vector<gvcp_discovery_ack_s> out(CGevDiscovery::kMaxDevices + 1);
        for (int i = 0; i < CGevDiscovery::kMaxDevices + 1; ++i)
            d.DeviceListAdd(makeAck(i, "10.0.0.5"));
        QCOMPARE(d.GetDiscoveryList(out.data()), CGevDiscovery::kMaxDevices);
        QCOMPARE(int(out[249].mac[5]), 249);
        // A known device is still stamped when the list is full.
        d.DeviceListAdd(makeAck(0, "10.0.0.5"));
        QCOMPARE(d.GetDiscoveryList(out.data()), CGevDiscovery::kMaxDevices);
    }

    // The entry's timestamp is taken inside DeviceListAdd, so before and after bracket it.
    // DeviceListChk takes the current time as its argument. The entry must survive at an age of at
    // most kExpiryMs and be removed once its age exceeds kExpiryMs.
    void deviceListExpiry()
    {
        CGevDiscovery d(CIpConfig::kManufacturerFilter, INADDR_LOOPBACK, false);
        std::vector<gvcp_discovery_ack_s> out(CGevDiscovery::kMaxDevices);
        const long long before = CGevDiscovery::monotonicMs();
        d.DeviceListAdd(makeAck(1, "10.0.0.5"));
        const long long after = CGevDiscovery::monotonicMs();
        d.DeviceListChk(before + CGevDiscovery::kExpiryMs);
        QCOMPARE(d.GetDiscoveryList(out.data()), 1);
        d.DeviceListChk(after + CGevDiscovery::kExpiryMs + 1);
        QCOMPARE(d.GetDiscoveryList(out.data()), 0);
        // An expired entry is not revived by a new answer: it is filed anew.
        d.DeviceListAdd(makeAck(1, "10.0.0.5"));
        QCOMPARE(d.GetDiscoveryList(out.data()), 1);
    }

    void reachability_data()
    {
        QTest::addColumn<QString>("ifIp");
        QTest::addColumn<QString>("ifMask");
        QTest::addColumn<QString>("devIp");
        QTest::addColumn<QString>("devMask");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("same /24") << "10.99.1.10" << "255.255.255.0" << "10.99.1.50" << "255.255.255.0" << true;
        QTest::newRow("other /24") << "10.99.1.10" << "255.255.255.0" << "10.99.2.50" << "255.255.255.0" << false;
        QTest::newRow("interface's own address")
            << "10.99.1.10" << "255.255.255.0" << "10.99.1.10" << "255.255.255.0" << false;
        QTest::newRow("camera with /16 mask") << "10.99.1.10" << "255.255.255.0" << "10.99.1.50" << "255.255.0.0" << false;
        QTest::newRow("/16 mask, third byte 0")
            << "10.99.0.10" << "255.255.255.0" << "10.99.0.50" << "255.255.0.0" << true;
        QTest::newRow("camera with /30 mask") << "10.99.1.10" << "255.255.255.0" << "10.99.1.50" << "255.255.255.252"
                                              << false;
        QTest::newRow("camera without mask") << "10.99.1.10" << "255.255.255.0" << "10.99.1.50" << "0.0.0.0" << false;
        QTest::newRow("network's broadcast address")
            << "10.99.1.10" << "255.255.255.0" << "10.99.1.255" << "255.255.255.0" << false;
        QTest::newRow("network's own address")
            << "10.99.1.10" << "255.255.255.0" << "10.99.1.0" << "255.255.255.0" << false;
        QTest::newRow("point-to-point /31") << "10.99.1.10" << "255.255.255.254" << "10.99.1.11" << "255.255.255.254"
                                            << true;
    }
    void reachability()
    {
        QFETCH(QString, ifIp);
        QFETCH(QString, ifMask);
        QFETCH(QString, devIp);
        QFETCH(QString, devMask);
        QFETCH(bool, reachable);
        // All four texts go through ip4, so the check works on host-order integers.
        QCOMPARE(IsDeviceReachable(ip4(qPrintable(ifIp)), ip4(qPrintable(ifMask)), ip4(qPrintable(devIp)),
                                   ip4(qPrintable(devMask))),
                 reachable);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("ifIp");
        QTest::addColumn<QString>("ifMask");
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QString>("highest");
        QTest::newRow("/24") << "10.99.1.10" << "255.255.255.0" << "10.99.1.10" << "10.99.1.254";
        QTest::newRow("/16") << "172.20.7.1" << "255.255.0.0" << "172.20.10.10" << "172.20.254.254";
        // Host bits of a /25 come out of 10..254 as 0..127: the network's own
        // and broadcast addresses must be drawn again.
        QTest::newRow("/25") << "10.99.1.129" << "255.255.255.128" << "10.99.1.129" << "10.99.1.254";
        QTest::newRow("/30") << "10.99.1.9" << "255.255.255.252" << "10.99.1.9" << "10.99.1.10";
    }
    void candidates()
    {
        QFETCH(QString, ifIp);
        QFETCH(QString, ifMask);
        QFETCH(QString, lowest);
        QFETCH(QString, highest);
        const unsigned int iface = ip4(qPrintable(ifIp));
        const unsigned int mask = ip4(qPrintable(ifMask));
        // A fixed seed makes the 2000 draws the same on every run.
        QRandomGenerator random(4711);
        for (int i = 0; i < 2000; ++i) {
            const unsigned int c = DrawCandidateIp(iface, mask, random);
            QVERIFY(c != iface);
            QCOMPARE(c & mask, iface & mask);
            QVERIFY2(c >= ip4(qPrintable(lowest)) && c <= ip4(qPrintable(highest)),
                     qPrintable(QHostAddress(c).toString()));
            const unsigned int host = c & ~mask;
            QVERIFY(host != 0 && host != ~mask);
            // The low-byte bound is checked only for masks shorter than /24; for /24 and longer,
            // the lowest/highest bounds of each row cover the low byte.
            QVERIFY((host & 0xff) >= 10 || mask >= 0xffffff00u); // whole host bytes come from 10..254
        }
    }

    // DrawCandidateIp returns 0 when nothing is left to draw. An optional set names further
    // addresses to exclude.
    void candidatesRunOut()
    {
        QRandomGenerator random(1);
        // A /30 has one address besides the interface's; once that is
        // excluded, and on a /32, nothing is left to draw.
        QCOMPARE(DrawCandidateIp(ip4("10.99.1.9"), ip4("255.255.255.252"), random, {ip4("10.99.1.10")}), 0u);
        QCOMPARE(DrawCandidateIp(ip4("10.99.1.9"), ip4("255.255.255.255"), random), 0u);
        // Excluded addresses are never drawn.
        std::set<unsigned int> excluded;
        for (int h = 9; h <= 13; ++h)
            excluded.insert(ip4("10.99.1.0") + unsigned(h));
        for (int i = 0; i < 50; ++i)
            QCOMPARE(DrawCandidateIp(ip4("10.99.1.9"), ip4("255.255.255.248"), random, excluded), ip4("10.99.1.14"));
    }

    void ipFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << "10.99.1.10" << 1 << QByteArray("0a63010a");
        QTest::newRow("all zero") << "0.0.0.0" << 1 << QByteArray("00000000");
        QTest::newRow("broadcast") << "255.255.255.255" << 1 << QByteArray("ffffffff");
        QTest::newRow("byte too big") << "10.99.1.256" << 0 << QByteArray();
        QTest::newRow("negative") << "10.-1.1.1" << 0 << QByteArray();
        QTest::newRow("three numbers") << "10.99.1" << 0 << QByteArray();
        QTest::newRow("words") << "camera" << 0 << QByteArray();
        QTest::newRow("empty") << "" << 0 << QByteArray();
    }
    void ipFromString()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QByteArray, expected);
        // The buffer is prefilled so that a failed parse can be shown to leave it unchanged.
        unsigned char b[4] = {1, 2, 3, 4};
        // The temporary Latin-1 array lives until the end of this full expression, so its
        // constData pointer stays valid during the call.
        QCOMPARE(GetIpFromString(text.toLatin1().constData(), b), result);
        if (result)
            QCOMPARE(bytes(b, 4).toHex(), expected);
        else
            QCOMPARE(bytes(b, 4).toHex(), QByteArray("01020304")); // untouched
        QCOMPARE(GetIpFromString(nullptr, b), 0);
    }

    // Off the panel the repair must not broadcast or re-address anything.
    void repairOnlyOnPanel()
    {
        // Without MOULDPANEL_ON_PANEL the process counts as off the panel. ignoreMessage makes the
        // test fail unless exactly this info message is logged, and RepairAllCameraIP must return
        // -1.
        qunsetenv("MOULDPANEL_ON_PANEL");
        QTest::ignoreMessage(QtInfoMsg, "off the panel: GigE camera address repair skipped");
        QCOMPARE(RepairAllCameraIP(), -1);
    }

    // A freshly built CIpConfig must treat index 0 and -1 as outside its table, and each call here
    // must return false for them.
    void indexOutsideTable()
    {
        CIpConfig c;
        QVERIFY(!c.IsDevIPValid(0));
        QVERIFY(!c.IsDevIPValid(-1));
        QVERIFY(!c.AutoSetIpAddr(-1));
        QVERIFY(!c.AutoSetIpAddr(0));
        QVERIFY(!c.SetIpAddr(0, "10.0.0.1", "255.0.0.0", "0.0.0.0"));
        MV_GE_DEV_INF_ info;
        QVERIFY(!c.GetDevInfo(0, &info));
    }
};

// QTEST_GUILESS_MAIN supplies a main that runs the slots under a QCoreApplication. The moc include
// provides the Q_OBJECT metadata for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TstGvcp)
#include "tst_gvcp.moc"
