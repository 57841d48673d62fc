// The text device protocol against a peer device on loopback: the manager
// listens on 127.0.0.1, the peer on 127.0.0.2 at its role's port.
#include "kelinteractionmanager.h"

#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>

namespace {

// The manager side and the peer side use different loopback addresses, so the peer socket receives
// only what is sent to 127.0.0.2.
const QHostAddress kManagerAddr("127.0.0.1");
const QHostAddress kPeerAddr("127.0.0.2");

// Builds the sender address handed to AnalysisRecvMessage. Answers go to this address, at the port
// the test binds for the expected role.
sockaddr_in peer(quint16 port = 10411)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.2", &sa.sin_addr);
    return sa;
}

std::string msg(const QString& text)
{
    // toStdString encodes the text as UTF-8.
    return text.toStdString();
}

// The next datagram the peer socket receives, or empty after the time-out.
QByteArray nextDatagram(QUdpSocket& s, int timeoutMs = 5000)
{
    // qWait runs the event loop every 10 ms while polling, so the manager's sockets can deliver
    // meanwhile.
    QDeadlineTimer deadline(timeoutMs);
    while (!s.hasPendingDatagrams() && !deadline.hasExpired())
        QTest::qWait(10);
    if (!s.hasPendingDatagrams())
        return {};
    // Reads exactly one datagram, sized by pendingDatagramSize.
    QByteArray d(static_cast<int>(s.pendingDatagramSize()), '\0');
    s.readDatagram(d.data(), d.size());
    return d;
}

// The peer answers every datagram with reply, sent to the A port of the
// asking address; *asked keeps the last question.
QMetaObject::Connection answerEveryQuery(QUdpSocket& s, QByteArray* asked, const QByteArray& reply)
{
    // The socket is the connection's context, so the handler ends with the socket. Each reply goes
    // to the asker's address at kPortA, whatever port the question came from.
    return QObject::connect(&s, &QUdpSocket::readyRead, &s, [&s, asked, reply] {
        while (s.hasPendingDatagrams()) {
            QByteArray d(static_cast<int>(s.pendingDatagramSize()), '\0');
            QHostAddress from;
            s.readDatagram(d.data(), d.size(), &from);
            *asked = d;
            s.writeDatagram(reply, from, KEL_Interaction_Manager::kPortA);
        }
    });
}

} // namespace

// Each test builds its own manager. Most feed text straight to AnalysisRecvMessage with a made-up
// sender and read the answer on a UDP socket bound at 127.0.0.2.
class TestTextProtocol : public QObject {
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void heartbeatAnsweredForThisDevice();
    void heartbeatForAnotherIdIsRefused();
    void inputStates_data();
    void inputStates();
    void outputCommandsNeedThePermit();
    void groupMessage_data();
    void groupMessage();
    void allStateQueryTakesTheAnswer();
    void modifyConfirmationIsRecognised();
    void directedBroadcast_data();
    void directedBroadcast();
    void oneIdentityPerProcess();
};

void TestTextProtocol::framing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("discoveries");
    // A CR after '>' is tolerated. Rows with a warning are rejected before fields are read, and a
    // non-numeric message number is dropped without a warning.
    QTest::newRow("A;1 and CR") << QByteArray("<A;1>\r") << "" << 1;
    QTest::newRow("one field") << QByteArray("<A123>") << QString::fromUtf8("AnalysisRecvMessage: 未找到定义的数据包序号") << 0;
    QTest::newRow("no brackets") << QByteArray("A;1") << "AnalysisRecvMessage: recv error, out of protocol" << 0;
    QTest::newRow("opening bracket only") << QByteArray("<A;1") << "AnalysisRecvMessage: recv error, out of protocol" << 0;
    QTest::newRow("four characters") << QByteArray("<A;>") << "AnalysisRecvMessage: recv error, out of protocol" << 0;
    QTest::newRow("number not a number") << QByteArray("<A;x>") << "" << 0;
    // The explicit length of 10 keeps the zero byte and the junk after it in the input; one
    // discovery still follows.
    QTest::newRow("text after a zero byte") << QByteArray("<A;1>\0junk", 10) << "" << 1;
}

void TestTextProtocol::framing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, warning);
    QFETCH(int, discoveries);
    KEL_Interaction_Manager m;
    QSignalSpy spy(&m, &KEL_Interaction_Manager::sig_do_req_a2s01_discover);
    // ignoreMessage fails the test if the expected warning is not logged, and keeps it out of the
    // output.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // The explicit size passes embedded zero bytes through unchanged.
    m.AnalysisRecvMessage(peer(), std::string(text.constData(), static_cast<size_t>(text.size())));
    QCOMPARE(spy.count(), discoveries);
}

void TestTextProtocol::heartbeatAnsweredForThisDevice()
{
    KEL_Interaction_Manager m;
    QUdpSocket s;
    QVERIFY(s.bind(kPeerAddr, KEL_Interaction_Manager::kPortS));
    // The test expects 0 from addListen when the manager listens on the C port.
    QCOMPARE(m.addListen("127.0.0.1", KEL_Interaction_Manager::kPortC), 0);
    // The heartbeat goes over the network this time, and the answer arrives at the peer's S port.
    s.writeDatagram("<S;3;" + m.systemId.toLatin1() + ">", kManagerAddr, KEL_Interaction_Manager::kPortC);
    QCOMPARE(nextDatagram(s), "<C;3;" + m.systemId.toLatin1() + ">");
}

void TestTextProtocol::heartbeatForAnotherIdIsRefused()
{
    KEL_Interaction_Manager m;
    QUdpSocket s;
    QVERIFY(s.bind(kPeerAddr, KEL_Interaction_Manager::kPortS));
    QTest::ignoreMessage(QtInfoMsg, "do_req_s2c03_heartbeat: no found procotols group id");
    // Only the log line follows; no datagram is sent for a foreign id.
    m.AnalysisRecvMessage(peer(), "<S;3;someoneelse>");
    // The heartbeat of this device that follows is the first thing answered.
    m.AnalysisRecvMessage(peer(), msg("<S;3;" + m.systemId + ">"));
    QCOMPARE(nextDatagram(s), "<C;3;" + m.systemId.toLatin1() + ">");
    QVERIFY(!s.hasPendingDatagrams());
}

void TestTextProtocol::inputStates_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("inputs");
    // Exactly eight numeric states are accepted, and a 2 is stored as 0. Seven, nine or a
    // non-number get no signal and no answer.
    QTest::newRow("eight") << "1,0,1,0,0,0,0,1" << true << QList<int>{1, 0, 1, 0, 0, 0, 0, 1};
    QTest::newRow("2 counts as off") << "1,1,1,1,1,1,1,2" << true << QList<int>{1, 1, 1, 1, 1, 1, 1, 0};
    QTest::newRow("seven") << "1,0,1,0,0,0,0" << false << QList<int>{};
    QTest::newRow("not a number") << "1,0,1,x,0,0,0,1" << false << QList<int>{};
    QTest::newRow("nine") << "1,0,1,0,0,0,0,1,1" << false << QList<int>{};
}

void TestTextProtocol::inputStates()
{
    QFETCH(QString, states);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, inputs);
    KEL_Interaction_Manager m;
    QUdpSocket s;
    QVERIFY(s.bind(kPeerAddr, KEL_Interaction_Manager::kPortS));
    QSignalSpy spy(&m, &KEL_Interaction_Manager::sig_do_req_s2c05_inputstate);
    m.AnalysisRecvMessage(peer(), msg("<S;5;" + m.systemId + ";" + states + ">"));
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    if (!accepted) {
        // Nothing answered: the next heartbeat's answer comes first.
        m.AnalysisRecvMessage(peer(), msg("<S;3;" + m.systemId + ">"));
        QCOMPARE(nextDatagram(s), "<C;3;" + m.systemId.toLatin1() + ">");
        return;
    }
    QCOMPARE(spy.first().first().value<KEL_Procotol_Struct>().inputs, inputs);
    // ip is taken from the sockaddr passed in, not from the message text.
    QCOMPARE(spy.first().first().value<KEL_Procotol_Struct>().ip, QString("127.0.0.2"));
    QCOMPARE(nextDatagram(s), "<C;5;" + m.systemId.toLatin1() + ";OK>");
}

void TestTextProtocol::outputCommandsNeedThePermit()
{
    KEL_Interaction_Manager m;
    QUdpSocket s;
    QVERIFY(s.bind(kPeerAddr, KEL_Interaction_Manager::kPortC));
    QSignalSpy spy(&m, &KEL_Interaction_Manager::sig_do_req_c2s06_outputstate);
    QTest::ignoreMessage(QtInfoMsg, "do_req_c2s06_outputstate: no found procotols group id");
    // An id other than this manager's systemId gets no signal and is logged.
    m.AnalysisRecvMessage(peer(10412), "<C;6;ANY;1,1,1,1,1,1,1,1>");
    QCOMPARE(spy.count(), 0);
    m.AnalysisRecvMessage(peer(10412), msg("<C;6;" + m.systemId + ";1,1,1,1,1,1,1,2>"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<KEL_Procotol_Struct>().outputs, (QList<int>{1, 1, 1, 1, 1, 1, 1, 0}));
    // Answered with this manager's own identity.
    QCOMPARE(nextDatagram(s), "<S;6;" + m.systemId.toLatin1() + ";OK>");
    QVERIFY(!s.hasPendingDatagrams());
}

void TestTextProtocol::groupMessage_data()
{
    QTest::addColumn<QString>("cellsPart");
    QTest::addColumn<int>("cells");
    // Both the one-pair and the odd-count cell groups yield no cells, yet the message is still
    // signalled and answered OK.
    QTest::newRow("two pairs") << "zxcvbnm;192.168.10.12;mnbvcxz;192.168.10.13" << 2;
    QTest::newRow("one pair") << "zxcvbnm;192.168.10.12" << 0;
    QTest::newRow("odd count") << "a;1.1.1.1;b" << 0;
}

void TestTextProtocol::groupMessage()
{
    QFETCH(QString, cellsPart);
    QFETCH(int, cells);
    KEL_Interaction_Manager m;
    QUdpSocket s;
    QVERIFY(s.bind(kPeerAddr, KEL_Interaction_Manager::kPortA));
    QSignalSpy spy(&m, &KEL_Interaction_Manager::sig_do_req_a2c22_modifycells);
    // Parenthesised groups follow the address: the machine id, the S id/ip pair, the C pair, then
    // the cells.
    m.AnalysisRecvMessage(peer(10410), msg("<A;22;X;127.0.0.2;(machineid);(qwertyuiop;192.168.10.6);(asdfghjkl;192.168.10.11);("
                                           + cellsPart + ")>"));
    QCOMPARE(spy.count(), 1);
    const KEL_Procotol_Struct p = spy.first().first().value<KEL_Procotol_Struct>();
    QCOMPARE(p.machineId, QString("machineid"));
    QCOMPARE(p.sId, QString("qwertyuiop"));
    QCOMPARE(p.sIp, QString("192.168.10.6"));
    QCOMPARE(p.cId, QString("asdfghjkl"));
    QCOMPARE(p.cIp, QString("192.168.10.11"));
    QCOMPARE(p.cells.size(), cells);
    if (cells == 2) {
        QCOMPARE(p.cells[1].id, QString("mnbvcxz"));
        QCOMPARE(p.cells[1].ip, QString("192.168.10.13"));
    }
    QCOMPARE(nextDatagram(s), "<C;22;" + m.systemId.toLatin1() + ";OK>");
}

void TestTextProtocol::allStateQueryTakesTheAnswer()
{
    KEL_Interaction_Manager m;
    QCOMPARE(m.addListen("127.0.0.1", KEL_Interaction_Manager::kPortA), 0);
    QUdpSocket s;
    QVERIFY(s.bind(kPeerAddr, KEL_Interaction_Manager::kPortS));
    QByteArray asked;
    answerEveryQuery(s, &asked, "<S;7;sid;1,0,0,0,0,0,0,1;0,1,0,0,0,0,0,0>");
    QSignalSpy spy(&m, &KEL_Interaction_Manager::sig_do_rsp_a2s07_allstate);
    // The query goes to the S address. The S listener answers on kPortA, where the manager
    // listens.
    m.group.sIp = "127.0.0.2";
    // The reply rule is under test, not the scheduler: wait long enough for
    // the answer on a loaded machine (the wait ends with the answer).
    m.replyWaitMs = 30000;
    // The call returns once the answer arrives, long before replyWaitMs.
    QVERIFY(m.smartcamera_send_a2s07_allstate());
    QCOMPARE(asked, QByteArray("<A;7>"));
    // The state signal follows the answer from the listener's thread.
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<KEL_Procotol_Struct>().outputs, (QList<int>{0, 1, 0, 0, 0, 0, 0, 0}));
    // Without an S address nothing is sent (no broadcast to an empty address).
    m.group.sIp.clear();
    asked.clear();
    // With an empty S address the call fails and sends nothing.
    QVERIFY(!m.smartcamera_send_a2s07_allstate());
    QVERIFY(asked.isEmpty());
}

void TestTextProtocol::modifyConfirmationIsRecognised()
{
    KEL_Interaction_Manager m;
    QCOMPARE(m.addListen("127.0.0.1", KEL_Interaction_Manager::kPortA), 0);
    QUdpSocket s;
    QVERIFY(s.bind(kPeerAddr, KEL_Interaction_Manager::kPortS));
    QByteArray asked;
    const QMetaObject::Connection confirming = answerEveryQuery(s, &asked, "<S;2;sdev;OK>");
    m.replyWaitMs = 30000;
    // The query carries this manager's systemId and the second address given.
    QVERIFY(m.smartcamera_send_a2s02_modifycells("127.0.0.2", "127.0.0.1"));
    QCOMPARE(asked, "<A;2;0a1b2c3d4e5f;" + m.systemId.toLatin1() + ";127.0.0.1>");
    // An answer that is not the confirmation does not end the wait: the
    // sender reports no confirmation after its wait.
    disconnect(confirming);
    // This answer uses NO instead of OK, so it is not taken as a confirmation.
    answerEveryQuery(s, &asked, "<S;2;sdev;NO>");
    m.replyWaitMs = 300;
    // With a 300 ms wait and no confirmation, the call reports failure.
    QVERIFY(!m.smartcamera_send_a2s02_modifycells("127.0.0.2", "127.0.0.1"));
}

void TestTextProtocol::directedBroadcast_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("broadcast");
    QTest::newRow("/24") << "10.200.0.1" << "255.255.255.0" << "10.200.0.255";
    QTest::newRow("/16") << "10.1.2.3" << "255.255.0.0" << "10.1.255.255";
    // Worked /20 case: the third octet gives 33 AND 240 = 32, its host bits are 15, and 32 OR 15 =
    // 47, with 255 in the last octet.
    QTest::newRow("/20") << "172.16.33.4" << "255.255.240.0" << "172.16.47.255";
    // A malformed address falls back to the limited broadcast address.
    QTest::newRow("not an address") << "10.1.2" << "255.255.0.0" << "255.255.255.255";
}

void TestTextProtocol::directedBroadcast()
{
    QFETCH(QString, ip);
    QFETCH(QString, mask);
    QFETCH(QString, broadcast);
    QCOMPARE(KEL_Interaction_Manager::directedBroadcast(ip, mask), broadcast);
}

void TestTextProtocol::oneIdentityPerProcess()
{
    KEL_Interaction_Manager a;
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    // Waits a few ms between constructions so the second manager is made later, yet it gets the
    // same systemId.
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > t0 + 2);
    KEL_Interaction_Manager b;
    QCOMPARE(b.systemId, a.systemId);
    // __instance still points at the first manager after the second is made.
    QCOMPARE(KEL_Interaction_Manager::__instance, &a);
}

QTEST_GUILESS_MAIN(TestTextProtocol)
#include "tst_textprotocol.moc"
