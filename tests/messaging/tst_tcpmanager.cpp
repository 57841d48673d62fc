/*
 * Tests for TcpManager, whose startReactor builds a client or server reactor by kind and deletes
 * the previous reactor on each call. The manager forwards incoming requests, and answers nobody
 * waits for, to its virtual slots on its own thread. RecordingManager overrides those two slots to
 * store each record and the running thread. A local ReactorPeer is the far end for client tests,
 * and cleanup requires the reactor, socket and session counters to return to zero. The last two
 * slots check the frame-rate gate AllowPass_byfps_at and its clock-reading wrapper.
 */
#include "allowpassbyfps.h"
#include "qamdebugreport.h"
#include "reactorpeer.h"
#include "tcpclireactor.h"
#include "tcpmanager.h"

#include <QtTest>

namespace {
// Records the slot calls and the thread each ran on.
class RecordingManager : public TcpManager {
public:
    using TcpManager::TcpManager;
    // Records are kept in arrival order. threads gets one entry per call of either slot, so every
    // call can be checked against the test's thread.
    QList<CTask_FormData> responses;
    QList<CTask_FormData> requests;
    QList<QThread*> threads;
    void SlotRecvResponse_async(CTask_FormData obj) override
    {
        responses << obj;
        threads << QThread::currentThread();
    }
    void SlotRecvRequest(CTask_FormData obj) override
    {
        requests << obj;
        threads << QThread::currentThread();
    }
};
} // namespace

// The reactor owner: replaces its reactor on each start, and hands requests and
// unmatched answers to its subclass on its own thread. And the frame-rate gate.
class TstTcpManager : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Reactors are counted down as they are deleted. Sockets and sessions may go after the
        // test body returns, so those two counts are polled.
        QCOMPARE(qam_debugreport::remainCliReactor.loadRelaxed(), 0);
        QTRY_COMPARE(qam_debugreport::remainSocket.loadRelaxed(), 0);
        QTRY_COMPARE(qam_debugreport::remainSession.loadRelaxed(), 0);
    }

    void startTwiceReplacesTheReactor()
    {
        ReactorPeer peer;
        QVERIFY(peer.start());
        RecordingManager m(QAMT_CLIENT);
        QVERIFY(m.reactor.isNull());
        QVERIFY(m.startReactor(QHostAddress::LocalHost, peer.port()));
        // A QPointer turns null once its object is deleted, which is how the old reactor's removal
        // is observed.
        QPointer<QAMC::TcpReactor> first = m.reactor.data();
        QTRY_COMPARE(peer.server->getAliveSession().size(), 1);
        // The session keys of the first connection are kept so the replacement connection can be
        // told apart.
        const QList<int> firstKeys = peer.server->getAliveSession();
        QVERIFY(m.startReactor(QHostAddress::LocalHost, peer.port()));
        // The old reactor, its socket and its worker are gone once the call returns.
        QVERIFY(first.isNull());
        // Exactly one reactor and one socket remain, both belonging to the new connection.
        QCOMPARE(qam_debugreport::remainCliReactor.loadRelaxed(), 1);
        QCOMPARE(qam_debugreport::remainSocket.loadRelaxed(), 1);
        // The server sees the first connection go and the second one come.
        QTRY_VERIFY(peer.server->getAliveSession().size() == 1 && peer.server->getAliveSession() != firstKeys);
        CTask_FormData req;
        req.url = "/echo";
        CTask_FormData resp;
        // A round trip through the new reactor shows it is the connected one.
        QVERIFY(m.reactor->post_sync(req, resp, 5000));
    }

    void unknownKindHasNoReactor()
    {
        // Kind 2 is a value the manager builds no reactor for, so startReactor fails and reactor
        // stays null.
        RecordingManager m(static_cast<QAMT_TYPE>(2));
        QVERIFY(!m.startReactor(QHostAddress::LocalHost, 1));
        QVERIFY(m.reactor.isNull());
        m.reRecvMethod(Qt::AutoConnection, Qt::AutoConnection); // nothing to wire, no crash
    }

    void failedStartKeepsAStoppedReactor()
    {
        // Listening on port 0 and then closing yields a port nothing listens on, so the connection
        // is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        RecordingManager m(QAMT_CLIENT);
        QVERIFY(!m.startReactor(QHostAddress::LocalHost, port));
        // On failure the reactor object is kept, stopped and without a session, instead of being
        // dropped.
        QVERIFY(!m.reactor.isNull());
        QVERIFY(!m.reactor->isRunning());
        QVERIFY(!qobject_cast<QAMC::TcpCliReactor*>(m.reactor.data())->hasSession());
    }

    void serverKind()
    {
        RecordingManager server(QAMT_SERVER);
        // Port 0 lets the system choose; reactor->port() reports the chosen port to the client.
        QVERIFY(server.startReactor(QHostAddress::LocalHost, 0));
        RecordingManager client(QAMT_CLIENT);
        QVERIFY(client.startReactor(QHostAddress::LocalHost, server.reactor->port()));
        CTask_FormData req;
        req.url = "/inline/bymain/heartbeat";
        // post_async fills req.taskId, and the server side must receive the same id.
        QVERIFY(client.reactor->post_async(req));
        QTRY_COMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].taskId, req.taskId);
    }

    void slotsRunOnTheManagerThread()
    {
        ReactorPeer peer;
        QVERIFY(peer.start());
        RecordingManager m(QAMT_CLIENT);
        QVERIFY(m.startReactor(QHostAddress::LocalHost, peer.port()));
        QTRY_COMPARE(peer.server->getAliveSession().size(), 1);
        // A record with a url reaches SlotRecvRequest. One with only a taskId, which no client
        // task waits for, reaches SlotRecvResponse_async.
        CTask_FormData ask;
        ask.url = "/yurv2/camera/ask";
        QVERIFY(peer.server->post_async(ask));
        CTask_FormData stray;
        stray.taskId = "stray";
        QVERIFY(peer.server->post_async(stray));
        QTRY_COMPARE(m.requests.size() + m.responses.size(), 2);
        QCOMPARE(m.requests[0].url, QString("/yurv2/camera/ask"));
        QCOMPARE(m.responses[0].taskId, QString("stray"));
        // Both slots ran on the manager's thread, which is the test's own thread, not a reactor
        // thread.
        for (QThread* t : m.threads)
            QVERIFY(t == thread());
    }

    void allowPassByFps_data()
    {
        // 20 fps means a call passes only when more than 50 ms have passed since last. For the 20
        // fps row, 1000-940=60 passes, then 1060 and 1120 pass (calls 0, 6 and 12). For the exact
        // row, 1000-950=50 fails and 1010 passes. Zero fps never passes and a negative rate always
        // passes.
        QTest::addColumn<int>("fps");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QString>("passes"); // one character per call, 10 ms apart
        QTest::newRow("20 fps") << 20 << qint64(940) << "1....." "1....." "1...";
        QTest::newRow("0 fps never") << 0 << qint64(0) << "..........";
        QTest::newRow("negative always") << -1 << qint64(1000) << "1111111111";
        QTest::newRow("last 0 passes first") << 20 << qint64(0) << "1.....1...";
        QTest::newRow("exactly 50 ms does not pass") << 20 << qint64(950) << ".1.....1..";
    }
    void allowPassByFps()
    {
        QFETCH(int, fps);
        QFETCH(qint64, last);
        QFETCH(QString, passes);
        QString got;
        for (int i = 0; i < passes.size(); ++i) {
            // Calls are 10 ms apart starting at 1000. last moves to now only when the call passes,
            // which the next comparison checks.
            const qint64 now = 1000 + 10 * i;
            const qint64 before = last;
            const bool pass = AllowPass_byfps_at(fps, last, now);
            got += pass ? '1' : '.';
            QCOMPARE(last, pass ? now : before);
        }
        QCOMPARE(got, passes);
    }

    void allowPassByFpsReadsTheClock()
    {
        qint64 last = 0;
        const qint64 before = TcpTsk_Info::nowMs();
        QVERIFY(AllowPass_byfps(20, last));
        QVERIFY(last >= before && last <= TcpTsk_Info::nowMs());
        // A last stamp in the future makes now minus last negative, so the gate stays shut.
        qint64 future = TcpTsk_Info::nowMs() + 100000;
        QVERIFY(!AllowPass_byfps(20, future));
    }
};

QTEST_GUILESS_MAIN(TstTcpManager)
#include "tst_tcpmanager.moc"
