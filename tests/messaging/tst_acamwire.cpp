/*
 * Builds camera discovery, force-IP, clock and restart datagrams with UDP_ACam_Client,
 * UDP_ACam_Server and AcamWire, compares them byte for byte with fixed hex, and parses them back
 * into records. Later cases pass valid, malformed, out-of-range and random datagrams to
 * UDP_ACam_Client::AnalysisRecvMessage. They check that its deviceMap holds at most kMaxDevices
 * entries and changes only on valid acks. UDP_ACam_Server::addressingFault is checked against a
 * table of addresses that should be accepted or refused. The anonymous-namespace helpers build the
 * expected fixed-width fields and the sender addresses those calls take.
 */
#include "acamclient.h"
#include "acamserver.h"
#include "acamwire.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>

namespace {

// Copies with an explicit length, so zero bytes inside a datagram are kept rather than ending the
// copy.
QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<int>(s.size()));
}

// Builds a zero-padded text field of exactly width bytes. For example, text("GEV", 32) gives the
// three letters followed by 29 zero bytes. A longer t is cut to width by the resize, and the loop
// then does not run.
QByteArray text(const char* t, int width)
{
    QByteArray b(t);
    b.resize(width);
    // Bytes added by resize are not guaranteed to be zero, so the padding is written explicitly.
    for (int i = static_cast<int>(std::strlen(t)); i < width; ++i)
        b[i] = '\0';
    return b;
}

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// Builds the sender address that AnalysisRecvMessage receives. The port and the remaining fields
// stay zero from the value-initialisation.
sockaddr_in from(const char* ip)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, ip, &sa.sin_addr);
    return sa;
}

// The same six bytes as the "0a:1b:2c:3d:4e:5f" text passed to the ack builders, so stored MAC
// fields can be compared with it directly.
const QByteArray kMac = QByteArray::fromHex("0a1b2c3d4e5f");

} // namespace

class TestAcamWire : public QObject {
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
    void parsesBack();
    void idField_data();
    void idField();
    void quotedIdForLogs_data();
    void quotedIdForLogs();
    void hostileAcksChangeNothing_data();
    void hostileAcksChangeNothing();
    void thirteenthCameraRefused();
    void forceIpAckUpdatesKnownCamera();
    void lateDiscoveryAckKeepsNewAddress();
    void addressingFaults_data();
    void addressingFaults();
    void fuzzParsers();
};

// Each row pairs a built datagram with its expected bytes. Bytes 4 and 5 of every header hold the
// payload length. Examples: 0x0038 = 56 for force-IP (12 zero bytes + 12 address bytes + a 32-byte
// id), 0x0010 = 16 for vendor messages, and 0x00d8 = 216 for the discovery ack.
void TestAcamWire::golden_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    // Every byte of t differs, so the expected 0807060504030201 shows that the time goes on the
    // wire least-significant byte first.
    const qint64 t = 0x0102030405060708LL;
    QTest::newRow("discovery command") << bytes(UDP_ACam_Client::gvcp_cmd_discover()) << QByteArray::fromHex("4211000200000001");
    // Each address is written as four bytes in network order. For example, 0a c8 00 02 is
    // 10.200.0.2. The id follows as a 32-byte zero-padded field.
    QTest::newRow("force-IP command")
        << bytes(UDP_ACam_Client::gvcp_cmd_forceip("10.200.0.2", "255.255.255.0", "10.200.0.2", "cam01"))
        << QByteArray::fromHex("4211000400380001") + zeros(12) + QByteArray::fromHex("0ac80002ffffff000ac80002")
               + text("cam01", 32);
    // The payload is the action as a little-endian 32-bit value (01000000), four zero bytes, then
    // the 64-bit time. The restart row below has the same layout with action 2 and time zero.
    QTest::newRow("set-clock command") << bytes(AcamWire::vendorCommand(1, t))
                                       << QByteArray::fromHex("421100820010000101000000000000000807060504030201");
    QTest::newRow("restart command") << bytes(UDP_ACam_Client::gvcp_cmd_rebootdaemon())
                                     << QByteArray::fromHex("421100820010000102000000000000000000000000000000");
    // Of these texts, only the id comes from the arguments; the other texts are filled in by the
    // server itself. The layout adds up to 216 bytes: MAC 6 + 2 zeros + 16 address bytes + 32 + 32
    // + 32 + 48 + 32 + 16 zeros.
    QTest::newRow("discovery ack")
        << bytes(UDP_ACam_Server::gvcp_ack_discover("cam01", "10.200.0.1", "10.200.0.100", "255.255.255.0", "10.200.0.254",
                                                    "0a:1b:2c:3d:4e:5f"))
        << QByteArray::fromHex("0000000300d80001") + kMac + zeros(2)
               + QByteArray::fromHex("0ac800010ac80064ffffff000ac800fe") + text("GEV", 32) + text("QAM-XB210-40KM", 32)
               + text("V2.8.6 180210 143913", 32) + text("QAM MONITOR", 48) + text("cam01", 32) + zeros(16);
    QTest::newRow("force-IP ack")
        << bytes(UDP_ACam_Server::gvcp_ack_forceip("cam01", "10.200.0.1", "10.200.0.2", "255.255.255.0", "10.200.0.2",
                                                   "0a:1b:2c:3d:4e:5f"))
        << QByteArray::fromHex("0000000500380001") + kMac + zeros(2)
               + QByteArray::fromHex("0ac800010ac80002ffffff000ac80002") + text("cam01", 32);
    QTest::newRow("vendor ack") << bytes(AcamWire::vendorAck(2, t))
                                << QByteArray::fromHex("000000830010000102000000000000000807060504030201");
    // mid(32) skips the 8-byte header, 12 zero bytes and 12 address bytes, leaving the id field.
    // Forty characters are cut to 31 so that a terminating zero always fits.
    QTest::newRow("id of 40 characters cut to 31")
        << bytes(UDP_ACam_Client::gvcp_cmd_forceip("1.2.3.4", "255.0.0.0", "0.0.0.0", QString(40, 'a'))).mid(32)
        << QByteArray(31, 'a') + zeros(1);
}

void TestAcamWire::golden()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    // Comparing hex with spaces makes a failure report show which bytes differ.
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

void TestAcamWire::parsesBack()
{
    const std::string ack = UDP_ACam_Server::gvcp_ack_discover("cam01", "10.200.0.1", "10.200.0.100", "255.255.255.0",
                                                               "10.200.0.254", "0a:1b:2c:3d:4e:5f");
    std::string payload;
    // payloadOf is given the expected payload size and yields only the bytes after the 8-byte
    // header.
    QVERIFY(AcamWire::payloadOf(ack, AcamWire::kDiscoverPayloadSize, &payload));
    gvcp_discover_ack_payload rec;
    QVERIFY(AcamWire::readDiscoverPayload(payload, &rec));
    QCOMPARE(AcamWire::readId(rec.deviceId), QString("cam01"));
    QCOMPARE(AcamWire::addressText(rec.requester), QString("10.200.0.1"));
    QCOMPARE(AcamWire::addressText(rec.ip), QString("10.200.0.100"));
    QCOMPARE(AcamWire::addressText(rec.mask), QString("255.255.255.0"));
    QCOMPARE(AcamWire::addressText(rec.gateway), QString("10.200.0.254"));
    QCOMPARE(QString(rec.model), QString("QAM-XB210-40KM"));
    // The MAC is stored as six raw bytes, not as the colon-separated text it was built from.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(rec.mac), 6), kMac);

    const std::string cmd = UDP_ACam_Client::gvcp_cmd_forceip("10.200.0.2", "255.255.255.0", "10.200.0.3", "cam01");
    QVERIFY(AcamWire::payloadOf(cmd, AcamWire::kForceIpPayloadSize, &payload));
    AcamWire::Addressing a;
    QVERIFY(AcamWire::readForceIpPayload(payload, &a));
    QCOMPARE(a.deviceId, QString("cam01"));
    QCOMPARE(a.ip, QString("10.200.0.2"));
    QCOMPARE(a.mask, QString("255.255.255.0"));
    QCOMPARE(a.gateway, QString("10.200.0.3"));

    const std::string clock = AcamWire::vendorCommand(1, 1700000000123LL);
    QVERIFY(AcamWire::payloadOf(clock, AcamWire::kVendorPayloadSize, &payload));
    quint32 action = 0;
    qint64 time = 0;
    QVERIFY(AcamWire::readVendorPayload(payload, &action, &time));
    QCOMPARE(action, 1u);
    QCOMPARE(time, 1700000000123LL);
    // A vendor payload needs all 16 bytes; 15 must be refused.
    QVERIFY(!AcamWire::readVendorPayload(payload.substr(0, 15), &action, &time));
}

// Rows expect readId to accept only ids that have a zero within the 32 bytes and contain printable
// ASCII. A full 32-byte id, a control character or a byte above 0x7f yields an empty string.
// Punctuation, spaces, quotes and shell characters are kept as they are.
void TestAcamWire::idField_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("id");
    QTest::newRow("plain") << text("cam_01-A", 32) << "cam_01-A";
    QTest::newRow("31 characters") << QByteArray(31, 'x') + zeros(1) << QString(31, 'x');
    QTest::newRow("32 characters, no zero") << QByteArray(32, 'x') << "";
    QTest::newRow("empty") << zeros(32) << "";
    QTest::newRow("dot") << text("CAM.A", 32) << "CAM.A";
    QTest::newRow("space and punctuation") << text("cam 01;\"x\"/$(y)", 32) << "cam 01;\"x\"/$(y)";
    QTest::newRow("control character") << text("cam\n01", 32) << "";
    QTest::newRow("high byte") << text("cam\xe9", 32) << "";
}

void TestAcamWire::idField()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, id);
    QCOMPARE(AcamWire::readId(field.constData()), id);
}

// quotedId wraps the id in double quotes and escapes quote and backslash with a backslash. A
// control character becomes \x with two hex digits, so a newline becomes \x0a.
void TestAcamWire::quotedIdForLogs_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("logged");
    QTest::newRow("dot") << "CAM.A" << "\"CAM.A\"";
    QTest::newRow("quote and backslash") << "a\"b\\c" << "\"a\\\"b\\\\c\"";
    QTest::newRow("line break from a model text") << "x\ny" << "\"x\\x0ay\"";
}

void TestAcamWire::quotedIdForLogs()
{
    QFETCH(QString, id);
    QFETCH(QString, logged);
    QCOMPARE(AcamWire::quotedId(id), logged);
}

// Every row starts from a valid ack for cam02. A row is accepted as passing only if it neither
// adds cam02 nor alters cam01.
void TestAcamWire::hostileAcksChangeNothing_data()
{
    QTest::addColumn<QByteArray>("datagram");
    const QByteArray good = bytes(UDP_ACam_Server::gvcp_ack_discover("cam02", "10.200.0.1", "10.200.0.100",
                                                                      "255.255.255.0", "0.0.0.0", "0a:1b:2c:3d:4e:5f"));
    QTest::newRow("10 bytes with code 3") << good.left(10);
    // The declared length 65535 is larger than the 216-byte payload plus the 3000 trailing bytes
    // that actually arrive.
    QTest::newRow("length field 0xFFFF") << good.left(4) + QByteArray::fromHex("ffff") + good.mid(6) + QByteArray(3000, 'z');
    // 215 is one less than the fixed discovery payload size of 216.
    QTest::newRow("length field 215") << good.left(4) + QByteArray::fromHex("00d7") + good.mid(6);
    // 223 = 8 header bytes + 216 payload bytes − 1.
    QTest::newRow("one byte short") << good.left(223);
    QByteArray noZero = good;
    // Offset 8 + 168 is the id field: 8 header bytes, then MAC 6 + 2 + 16 address bytes + 32 + 32
    // + 32 + 48 bytes of text.
    noZero.replace(8 + 168, 32, QByteArray(32, 'q'));
    QTest::newRow("32-byte id without zero") << noZero;
    QByteArray unprintable = good;
    // Six bytes with a tab in them, ending in zero, so only the control character makes this id
    // invalid.
    unprintable.replace(8 + 168, 6, QByteArray("c\tm/2\0", 6));
    QTest::newRow("id with a control character") << unprintable;
    QTest::newRow("multicast camera address")
        << bytes(UDP_ACam_Server::gvcp_ack_discover("cam02", "10.200.0.1", "239.1.1.1", "255.255.255.0", "0.0.0.0",
                                                    "0a:1b:2c:3d:4e:5f"));
    QTest::newRow("broadcast camera address")
        << bytes(UDP_ACam_Server::gvcp_ack_discover("cam02", "10.200.0.1", "255.255.255.255", "255.255.255.0", "0.0.0.0",
                                                    "0a:1b:2c:3d:4e:5f"));
    // The ack is for the known cam01, so a wrong address here would overwrite an existing entry if
    // it were accepted.
    QTest::newRow("force-IP ack, foreign subnet")
        << bytes(UDP_ACam_Server::gvcp_ack_forceip("cam01", "10.200.0.1", "172.16.0.9", "255.255.255.0", "0.0.0.0",
                                                   "0a:1b:2c:3d:4e:5f"));
    QTest::newRow("force-IP ack, short")
        << bytes(UDP_ACam_Server::gvcp_ack_forceip("cam01", "10.200.0.1", "10.200.0.9", "255.255.255.0", "0.0.0.0",
                                                   "0a:1b:2c:3d:4e:5f"))
               .left(40);
}

// Stores cam01 from one valid ack, takes a raw snapshot, feeds the row's datagram, and expects
// both the key list and every snapshot byte to be unchanged.
void TestAcamWire::hostileAcksChangeNothing()
{
    QFETCH(QByteArray, datagram);
    UDP_ACam_Client client;
    client.AnalysisRecvMessage(from("10.200.0.100"),
                               UDP_ACam_Server::gvcp_ack_discover("cam01", "10.200.0.1", "10.200.0.50", "255.255.255.0",
                                                                  "0.0.0.0", "0a:1b:2c:3d:4e:50"));
    QCOMPARE(client.deviceMap.size(), 1);
    // Takes the first 216 bytes of the stored record, the size of the discovery payload, so a
    // change in any field is caught.
    const QByteArray before(reinterpret_cast<const char*>(&client.deviceMap.first()), 216);
    client.AnalysisRecvMessage(from("10.200.0.100"), std::string(datagram.constData(), static_cast<size_t>(datagram.size())));
    QCOMPARE(client.deviceMap.keys(), QStringList{"cam01"});
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&client.deviceMap.first()), 216), before);
}

// Sends 13 acks with distinct ids and addresses. The last one, cam12, arrives when the map is full
// and must be refused.
void TestAcamWire::thirteenthCameraRefused()
{
    UDP_ACam_Client client;
    for (int i = 0; i < 13; ++i)
        client.AnalysisRecvMessage(from("10.200.0.100"),
                                   UDP_ACam_Server::gvcp_ack_discover(QString("cam%1").arg(i, 2, 10, QChar('0')), "10.200.0.1",
                                                                      QString("10.200.0.%1").arg(100 + i), "255.255.255.0",
                                                                      "0.0.0.0", "0a:1b:2c:3d:4e:5f"));
    QCOMPARE(client.deviceMap.size(), UDP_ACam_Client::kMaxDevices);
    QVERIFY(!client.deviceMap.contains("cam12"));
    // A known camera still updates its entry.
    client.AnalysisRecvMessage(from("10.200.0.100"),
                               UDP_ACam_Server::gvcp_ack_discover("cam00", "10.200.0.1", "10.200.0.99", "255.255.255.0",
                                                                  "0.0.0.0", "0a:1b:2c:3d:4e:5f"));
    QCOMPARE(AcamWire::addressText(client.deviceMap.value("cam00").ip), QString("10.200.0.99"));
}

// The discovery ack fills the entry, including the model text. The force-IP ack must then replace
// only the address, mask and gateway, and the model must survive.
void TestAcamWire::forceIpAckUpdatesKnownCamera()
{
    UDP_ACam_Client client;
    client.AnalysisRecvMessage(from("10.0.0.5"), UDP_ACam_Server::gvcp_ack_discover("cam01", "10.200.0.1", "10.0.0.5",
                                                                                   "255.0.0.0", "0.0.0.0", "0a:1b:2c:3d:4e:5f"));
    client.AnalysisRecvMessage(from("10.200.0.2"),
                               UDP_ACam_Server::gvcp_ack_forceip("cam01", "10.200.0.1", "10.200.0.2", "255.255.255.0",
                                                                 "10.200.0.2", "0a:1b:2c:3d:4e:5f"));
    const gvcp_discover_ack_payload rec = client.deviceMap.value("cam01");
    QCOMPARE(AcamWire::addressText(rec.ip), QString("10.200.0.2"));
    QCOMPARE(AcamWire::addressText(rec.mask), QString("255.255.255.0"));
    QCOMPARE(AcamWire::addressText(rec.gateway), QString("10.200.0.2"));
    QCOMPARE(QString(rec.model), QString("QAM-XB210-40KM"));
    // An ack for a camera never found changes nothing.
    client.AnalysisRecvMessage(from("10.200.0.3"),
                               UDP_ACam_Server::gvcp_ack_forceip("cam09", "10.200.0.1", "10.200.0.3", "255.255.255.0",
                                                                 "10.200.0.3", "0a:1b:2c:3d:4e:5f"));
    QCOMPARE(client.deviceMap.keys(), QStringList{"cam01"});
}

// An older discovery ack that arrives after a force-IP ack must not move the camera back to
// 10.0.0.5.
void TestAcamWire::lateDiscoveryAckKeepsNewAddress()
{
    UDP_ACam_Client client;
    const std::string oldAck = UDP_ACam_Server::gvcp_ack_discover("cam01", "10.200.0.1", "10.0.0.5", "255.0.0.0",
                                                                  "0.0.0.0", "0a:1b:2c:3d:4e:5f");
    client.AnalysisRecvMessage(from("10.0.0.5"), oldAck);
    client.AnalysisRecvMessage(from("10.200.0.2"),
                               UDP_ACam_Server::gvcp_ack_forceip("cam01", "10.200.0.1", "10.200.0.2", "255.255.255.0",
                                                                 "10.200.0.2", "0a:1b:2c:3d:4e:5f"));
    client.AnalysisRecvMessage(from("10.0.0.5"), oldAck); // late, from the other panel interface
    QCOMPARE(AcamWire::addressText(client.deviceMap.value("cam01").ip), QString("10.200.0.2"));
}

void TestAcamWire::addressingFaults_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("what the panel sends") << "10.200.0.2" << "255.255.255.0" << "10.200.0.2" << true;
    QTest::newRow("no gateway") << "10.200.0.2" << "255.255.255.0" << "0.0.0.0" << true;
    QTest::newRow("0.0.0.0") << "0.0.0.0" << "255.255.255.0" << "0.0.0.0" << false;
    QTest::newRow("broadcast") << "255.255.255.255" << "255.255.255.0" << "0.0.0.0" << false;
    QTest::newRow("subnet broadcast") << "10.200.0.255" << "255.255.255.0" << "0.0.0.0" << false;
    QTest::newRow("network address") << "10.200.0.0" << "255.255.255.0" << "0.0.0.0" << false;
    QTest::newRow("multicast") << "224.0.0.5" << "255.255.255.0" << "0.0.0.0" << false;
    QTest::newRow("loopback") << "127.0.0.5" << "255.0.0.0" << "0.0.0.0" << false;
    // Rejected because its one bits are not contiguous from the top.
    QTest::newRow("non-contiguous mask") << "10.200.0.2" << "255.0.255.0" << "0.0.0.0" << false;
    QTest::newRow("gateway elsewhere") << "10.200.0.2" << "255.255.255.0" << "192.0.2.1" << false;
    QTest::newRow("requester elsewhere") << "10.201.0.2" << "255.255.255.0" << "0.0.0.0" << false;
}

void TestAcamWire::addressingFaults()
{
    QFETCH(QString, ip);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    QFETCH(bool, accepted);
    // The fourth argument is the requester address that the IP, and any gateway, must share a
    // subnet with.
    QCOMPARE(UDP_ACam_Server::addressingFault(ip, mask, gateway, "10.200.0.1").isEmpty(), accepted);
}

// The fixed seed 2112 makes every run send the same datagrams, so a failure can be repeated.
void TestAcamWire::fuzzParsers()
{
    // Bounded random datagrams around the valid ones: no crash (the ASan build
    // checks memory), and every entry that is kept is a valid one.
    QRandomGenerator rng(2112);
    UDP_ACam_Client client;
    UDP_ACam_Server server; // only the loopback interface here: it answers nobody
    const QList<std::string> seeds = {
        UDP_ACam_Server::gvcp_ack_discover("cam01", "10.200.0.1", "10.200.0.100", "255.255.255.0", "0.0.0.0", "0a:1b:2c:3d:4e:5f"),
        UDP_ACam_Server::gvcp_ack_forceip("cam01", "10.200.0.1", "10.200.0.2", "255.255.255.0", "0.0.0.0", "0a:1b:2c:3d:4e:5f"),
        UDP_ACam_Client::gvcp_cmd_forceip("10.200.0.2", "255.255.255.0", "0.0.0.0", server.systemId.left(31)),
        UDP_ACam_Client::gvcp_cmd_rebootdaemon(), AcamWire::vendorAck(1, 5), UDP_ACam_Client::gvcp_cmd_discover()};
    for (int i = 0; i < 20000; ++i) {
        std::string d = seeds[static_cast<int>(rng.bounded(seeds.size()))];
        // Four mutations: truncate to under 300 bytes, overwrite one of the length bytes 4 and 5,
        // overwrite 8 random bytes, or append up to 99 copies of one byte.
        switch (rng.bounded(4)) {
        case 0:
            d.resize(rng.bounded(300));
            break;
        case 1:
            // Every seed has at least the 8-byte header, so index 4 or 5 always exists.
            d[4 + rng.bounded(2)] = static_cast<char>(rng.bounded(256));
            break;
        case 2:
            for (int k = 0; k < 8; ++k)
                d[rng.bounded(static_cast<quint32>(d.size()))] = static_cast<char>(rng.bounded(256));
            break;
        default:
            d.append(std::string(rng.bounded(100), static_cast<char>(rng.bounded(256))));
            break;
        }
        // Both parsers receive each datagram, so both the client and the server parsing paths are
        // exercised.
        client.AnalysisRecvMessage(from("10.200.0.100"), d);
        server.AnalysisRecvMessage(from("10.200.0.1"), d);
    }
    QVERIFY(client.deviceMap.size() <= UDP_ACam_Client::kMaxDevices);
    // Each key must equal readId of the stored id field, so an entry never exists under an id that
    // readId would refuse.
    for (auto it = client.deviceMap.cbegin(); it != client.deviceMap.cend(); ++it)
        QCOMPARE(AcamWire::readId(it->deviceId), it.key());
}

QTEST_GUILESS_MAIN(TestAcamWire)
#include "tst_acamwire.moc"
