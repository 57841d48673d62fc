/*
 * Integration tests of the client reactor against a ReactorPeer on loopback, with a raw socket
 * peer in one case. init starts the peer and connects a fresh TcpCliReactor, so every test starts
 * with one live session. cleanup destroys the client, then the peer, and requires the reactor,
 * socket and session counters to reach zero, so nothing may be left behind. ProbeClient sums the
 * bytes its sessions have read, and AgingReactor shifts task creation stamps back and exposes
 * expireTasks. The tests cover sync and async posting, time-out limits, id generation, answer
 * routing, restarts and expiry.
 */
#include "cqtcpsocket.h"
#include "qamdebugreport.h"
#include "reactorpeer.h"
#include "session.h"
#include "socketpair.h"
#include "tcpclireactor.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <memory>

namespace {
// The body field is a JSON object carrying n, so the echo peer's answer can be matched to its
// request by value.
CTask_FormData request(const QString& url, int n = 1)
{
    CTask_FormData r;
    r.url = url;
    r.fields["body"] = QJsonObject{{"n", n}};
    return r;
}
// A client reactor that tells how many bytes its sessions have read.
class ProbeClient : public QAMC::TcpCliReactor {
public:
    qint64 received()
    {
        // The reactor's sessions lock is held while walking the list. Sessions already deleted
        // leave a null QPointer and are skipped.
        QMutexLocker lock(&m_sessionsLock);
        qint64 n = 0;
        for (const QPointer<Session>& s : qAsConst(m_sessions))
            if (s)
                n += s->receivedBytes();
        return n;
    }
};
// A server reactor whose task tables can be aged by hand.
class AgingReactor : public QAMC::TcpServReactor {
public:
    // Subtracting ms from the creation stamp makes the task look ms older to expiry. The id is
    // looked up in both the sync and async tables under the tasks lock.
    void age(const QString& id, qint64 ms)
    {
        QMutexLocker lock(&m_tasksLock);
        for (auto* table : {&m_syncTasks, &m_asyncTasks})
            if (table->contains(id))
                (*table)[id]._tsk_create_timing -= ms;
    }
    using QAMC::TcpReactor::expireTasks;
};
} // namespace

// The client and server reactors on loopback: synchronous and asynchronous
// requests, routing of answers, the threads signals arrive on, and the
// bookkeeping of sessions, sockets and tasks across connections.
class TstTcpReactor : public QObject {
    Q_OBJECT
    std::unique_ptr<ReactorPeer> peer;
    // init recreates this client before each test, and cleanup resets it before the peer.
    std::unique_ptr<QAMC::TcpCliReactor> client;

    // Waits until the server has registered the session, so a request sent right after cannot race
    // the connection.
    void connectClient()
    {
        client = std::make_unique<QAMC::TcpCliReactor>();
        QVERIFY(client->reAction(QHostAddress::LocalHost, peer->port()));
        QTRY_COMPARE(peer->server->getAliveSession().size(), 1);
    }

private slots:
    void init()
    {
        peer = std::make_unique<ReactorPeer>();
        QVERIFY(peer->start());
        QVERIFY(peer->port() != 0);
        connectClient();
    }
    void cleanup()
    {
        client.reset();
        peer.reset();
        // The reactor count must be zero at once. Sockets and sessions are polled because they may
        // be deleted after the reset.
        QCOMPARE(qam_debugreport::remainCliReactor.loadRelaxed(), 0);
        QTRY_COMPARE(qam_debugreport::remainSocket.loadRelaxed(), 0);
        QTRY_COMPARE(qam_debugreport::remainSession.loadRelaxed(), 0);
    }

    void syncRoundTrip()
    {
        // post_sync writes the new task id into req. The peer echoes the body back as result with
        // code 0.
        CTask_FormData req = request("/echo", 42);
        CTask_FormData resp;
        QVERIFY(client->post_sync(req, resp, 5000));
        QVERIFY(!req.taskId.isEmpty());
        QCOMPARE(resp.taskId, req.taskId);
        // The answer carries no url, unlike the request it answers.
        QVERIFY(resp.url.isEmpty());
        const QJsonObject body = resp.fields.value("body").toJsonObject();
        QCOMPARE(body.value("code").toInt(), 0);
        QCOMPARE(body.value("result").toObject(), QJsonObject({{"n", 42}}));
        // The answer's timing record belongs to the request's task: same id and url, ordered
        // stamps, at least one read and a positive body length.
        QCOMPARE(resp.tskInfo._tsk_uuid, req.taskId);
        QCOMPARE(resp.tskInfo._tsk_url, QString("/echo"));
        QVERIFY(resp.tskInfo._tsk_finishact_timing >= resp.tskInfo._tsk_create_timing);
        QVERIFY(resp.tskInfo._tsk_finishrecv_timing >= resp.tskInfo._tsk_firstrecv_timing);
        QVERIFY(resp.tskInfo._tsk_recv_times >= 1);
        QVERIFY(resp.tskInfo._tsk_recvpacklength > 0);
        // A sync task is removed once its answer arrives.
        QVERIFY(!client->isAliveTcpTask(req.taskId));
        QVERIFY(client->getActFinallyTime() > 0);
    }

    void silentPeerTimesOut()
    {
        CTask_FormData req = request("/silent");
        CTask_FormData resp;
        QElapsedTimer t;
        t.start();
        // The wait is 200 ms; the lower bound of 190 allows for timer coarseness.
        QVERIFY(!client->post_sync(req, resp, 200));
        QVERIFY(t.elapsed() >= 190);
        // On time-out resp is left untouched.
        QVERIFY(resp.taskId.isEmpty());
        // The unanswered task stays until it expires.
        QVERIFY(client->isAliveTcpTask(req.taskId));
    }

    void timeoutBounds_data()
    {
        // Accepted waits are 1 to 60000 ms inclusive. 0, negative values and 60001 are refused
        // before anything is sent.
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("sent");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("-5") << -5 << false;
        QTest::newRow("60001") << 60001 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("60000") << 60000 << true;
    }
    void timeoutBounds()
    {
        QFETCH(int, timeout);
        QFETCH(bool, sent);
        CTask_FormData req = request("/echo");
        CTask_FormData resp;
        const bool ok = client->post_sync(req, resp, timeout);
        if (!sent) {
            QVERIFY(!ok);
            // Nothing reaches the peer: a request sent after it proves the order.
            CTask_FormData probe = request("/probe");
            CTask_FormData presp;
            QVERIFY(client->post_sync(probe, presp, 5000));
            QCOMPARE(peer->seenUrls, QStringList{"/probe"});
        } else {
            // With a 1 ms wait the answer may come after the wait ends, so only delivery is
            // checked. 60000 ms is long enough to succeed.
            QTRY_COMPARE(peer->seen(), 1);
            if (timeout == 60000)
                QVERIFY(ok);
        }
    }

    void generatedIdsAreUnique()
    {
        // The pattern is a fixed prefix and '#', then groups of 8, 6 and 3 digits, then a trailing
        // number, joined by underscores.
        static const QRegularExpression re(R"(^smartcam#\d{8}_\d{6}_\d{3}_\d+$)");
        QSet<QString> ids;
        for (int i = 0; i < 10000; ++i) {
            const QString id = QAMC::TcpReactor::newTaskId();
            QVERIFY2(re.match(id).hasMatch(), qPrintable(id));
            ids.insert(id);
        }
        // All 10000 ids made in a tight loop differ.
        QCOMPARE(ids.size(), 10000);
    }

    void immediateAnswersAreNeverMisrouted()
    {
        // Counts answers that arrive through the async signal. None should, since each answer has
        // a waiting sync caller.
        int async = 0;
        connect(client.get(), &QAMC::TcpReactor::sigResponse_async, this, [&async] { ++async; });
        for (int i = 0; i < 2000; ++i) {
            CTask_FormData req = request("/echo", i);
            CTask_FormData resp;
            QVERIFY2(client->post_sync(req, resp, 5000), qPrintable(QString("request %1").arg(i)));
            QCOMPARE(resp.fields.value("body").toJsonObject().value("result").toObject().value("n").toInt(), i);
        }
        // Lets any queued signal be delivered before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(async, 0);
        // Every answered sync task has left the table.
        QCOMPARE(client->taskCount(true), 0);
    }

    void nestedWaitKeepsItsAnswer()
    {
        // The outer answer is held by the peer until the inner request arrives, so
        // it comes while the inner wait runs; the outer time-out then fires inside
        // the inner wait and must not overwrite the answer.
        CTask_FormData outer = request("/held", 1);
        CTask_FormData outerResp;
        bool innerOk = true;
        // A zero-delay timer fires while the outer post_sync is waiting, so that wait must process
        // events for this to run.
        QTimer::singleShot(0, this, [&] {
            CTask_FormData inner = request("/release", 2);
            inner.url = "/release";
            CTask_FormData innerResp;
            // The release request itself gets no answer: the inner wait times out
            // well after the outer one.
            innerOk = client->post_sync(inner, innerResp, 600);
        });
        // The outer call succeeds although its 200 ms ran out during the 600 ms inner wait.
        QVERIFY(client->post_sync(outer, outerResp, 200));
        QVERIFY(!innerOk);
        QCOMPARE(outerResp.taskId, outer.taskId);
    }

    void requestsAndUnmatchedAnswersReachTheOwnerThread()
    {
        QThread* seenOn = nullptr;
        QList<CTask_FormData> requests;
        QList<CTask_FormData> unmatched;
        // A record with a url posted by the server arrives as sigRequest. The handler runs on this
        // test object's thread.
        connect(client.get(), &QAMC::TcpReactor::sigRequest, this, [&](const CTask_FormData& d) {
            requests << d;
            seenOn = QThread::currentThread();
        });
        connect(client.get(), &QAMC::TcpReactor::sigResponse_async, this, [&](const CTask_FormData& d) {
            unmatched << d;
            QVERIFY(QThread::currentThread() == thread());
        });
        CTask_FormData fromServer = request("/inline/bymain/ask", 3);
        QVERIFY(peer->server->post_async(fromServer));
        CTask_FormData answer;
        answer.taskId = "nobody-waits";
        QVERIFY(peer->server->post_async(answer));
        QTRY_COMPARE(requests.size(), 1);
        QTRY_COMPARE(unmatched.size(), 1);
        QVERIFY(seenOn == thread());
        QCOMPARE(requests[0].url, QString("/inline/bymain/ask"));
        QCOMPARE(requests[0].taskId, fromServer.taskId);
        QCOMPARE(unmatched[0].taskId, QString("nobody-waits"));
        // No local task created this answer, so its timing record keeps the unset creation stamp.
        QCOMPARE(unmatched[0].tskInfo._tsk_create_timing, qint64(-1));
    }

    void recordsThatGoNowhere_data()
    {
        QTest::addColumn<int>("sessionKey");
        QTest::addColumn<bool>("noWireForm");
        // The rows are a session key of -2, a key no session has, and a text body, which per the
        // wire-form table does not give the JSON type.
        QTest::newRow("session -2") << -2 << false;
        QTest::newRow("unknown session") << 99999 << false;
        QTest::newRow("no wire form") << -1 << true;
    }
    void recordsThatGoNowhere()
    {
        QFETCH(int, sessionKey);
        QFETCH(bool, noWireForm);
        CTask_FormData r = request("/echo");
        r.sessionKey = sessionKey;
        if (noWireForm)
            r.fields["body"] = QString("text");
        // post_async fails, yet the async task was already registered under the id written into r.
        QVERIFY(!client->post_async(r));
        TcpTsk_Info info;
        QVERIFY(client->isAliveTcpTask_Async(r.taskId, info));
        QCOMPARE(info._tsk_uuid, r.taskId);
        // The probe reaching the peer alone proves the failed record was never sent.
        CTask_FormData probe = request("/probe");
        CTask_FormData resp;
        QVERIFY(client->post_sync(probe, resp, 5000));
        QCOMPARE(peer->seenUrls, QStringList{"/probe"});
    }

    void peerCloseEndsTheSession()
    {
        QVERIFY(client->hasSession());
        // The server closes the session from its side; the client learns of it asynchronously, so
        // both checks are polled.
        peer->server->remove_ClientSession(-1);
        QTRY_VERIFY(!client->hasSession());
        QTRY_COMPARE(client->sessionCount(), 0);
        CTask_FormData req = request("/echo");
        CTask_FormData resp;
        // With no session a sync request fails within its wait.
        QVERIFY(!client->post_sync(req, resp, 100));
    }

    void startAndRestart()
    {
        QVERIFY(client->isRunning());
        // initialize fails on a reactor that is already running, while reAction on it reconnects.
        QVERIFY(!client->initialize());
        QVERIFY(client->reAction(QHostAddress::LocalHost, peer->port()));
        QTRY_COMPARE(peer->server->getAliveSession().size(), 1);
        CTask_FormData req = request("/echo");
        CTask_FormData resp;
        QVERIFY(client->post_sync(req, resp, 5000));
    }

    void refusedConnection()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        QAMC::TcpCliReactor r;
        QVERIFY(!r.reAction(QHostAddress::LocalHost, port));
        QVERIFY(!r.isRunning());
        QVERIFY(!r.hasSession());
        CTask_FormData req = request("/echo");
        CTask_FormData resp;
        QVERIFY(!r.post_sync(req, resp, 1000));
        // The refused reactor left no socket behind; the one counted belongs to the shared client.
        QCOMPARE(qam_debugreport::remainSocket.loadRelaxed(), 1); // the main client's socket only
    }

    void connectDisconnectCycles()
    {
        // The shared client goes first, so the loop starts from zero sessions on the server.
        client.reset();
        QTRY_COMPARE(peer->server->sessionCount(), 0);
        // A session leaves the table before it is deleted: wait for the count to settle.
        QTRY_COMPARE(qam_debugreport::remainSession.loadRelaxed(), 0);
        const int sessions = 0;
        for (int i = 0; i < 100; ++i) {
            // Each of the 100 iterations builds, connects, uses and destroys a reactor on the
            // stack.
            QAMC::TcpCliReactor c;
            QVERIFY(c.reAction(QHostAddress::LocalHost, peer->port()));
            CTask_FormData req = request("/echo", i);
            CTask_FormData resp;
            QVERIFY(c.post_sync(req, resp, 5000));
        }
        // The reactor and socket counts are back to zero right after the last reactor is
        // destroyed; sessions are polled.
        QCOMPARE(qam_debugreport::remainCliReactor.loadRelaxed(), 0);
        QCOMPARE(qam_debugreport::remainSocket.loadRelaxed(), 0);
        QTRY_COMPARE(peer->server->sessionCount(), 0);
        QTRY_COMPARE(qam_debugreport::remainSession.loadRelaxed(), sessions);
    }

    void expiryDropsOldTasks()
    {
        AgingReactor r;
        CTask_FormData young = request("/y"), old = request("/o"), oldAsync = request("/a");
        young.taskId = "young";
        old.taskId = "old";
        oldAsync.taskId = "oldAsync";
        r.append_TcpTask(young);
        r.append_TcpTask(old);
        r.append_TcpTask_Async(oldAsync);
        // The expiry limit lies between these ages: 59000 ms survives and 60001 ms is dropped, in
        // both tables.
        r.age("young", 59000);
        r.age("old", 60001);
        r.age("oldAsync", 60001);
        r.expireTasks();
        QVERIFY(r.isAliveTcpTask("young"));
        QVERIFY(!r.isAliveTcpTask("old"));
        TcpTsk_Info info;
        QVERIFY(!r.isAliveTcpTask_Async("oldAsync", info));
        // taskCount(true) counts the sync table and taskCount(false) the async one, as the
        // expected 1 and 0 show.
        QCOMPARE(r.taskCount(true), 1);
        QCOMPARE(r.taskCount(false), 0);
    }

    void taskStampsCountReads()
    {
        // A raw peer answers in three writes: the header, then the body in two
        // pieces, each written only once the reactor has read the one before.
        SocketPair raw;
        QVERIFY(raw.server.listen(QHostAddress::LocalHost, 0));
        ProbeClient c;
        QVERIFY(c.reAction(QHostAddress::LocalHost, raw.server.serverPort()));
        QVERIFY(raw.server.waitForNewConnection(5000));
        QTcpSocket* s = raw.server.nextPendingConnection();
        // pieces holds what the peer has yet to send. owed is the running total written, which the
        // client must have read before the next piece goes out.
        QList<QByteArray> pieces;
        qint64 owed = 0;
        QTimer pace;
        // The 1 ms timer only polls; a piece is written once the previous one is fully read.
        pace.setInterval(1);
        connect(&pace, &QTimer::timeout, this, [&] {
            if (c.received() < owed)
                return;
            if (pieces.isEmpty()) {
                pace.stop();
                return;
            }
            const QByteArray next = pieces.takeFirst();
            owed += next.size();
            s->write(next);
        });
        connect(s, &QIODevice::readyRead, this, [&] {
            const QByteArray got = s->readAll();
            // The request carries its task id in the User-Agent header, and the answer echoes it
            // so the client can match it. 12 is the length of "User-Agent: ".
            const int at = got.indexOf("User-Agent: ");
            const QByteArray id = got.mid(at + 12, got.indexOf("\r\n", at) - at - 12);
            // The body is 21 bytes, matching Content-Length, and is split into pieces of 10 and
            // 11.
            const QByteArray body = "{\"code\":0,\"msg\":\"OK\"}";
            pieces << "HTTP/1.1 200 OK\r\nUser-Agent: " + id + "\r\nContent-Type: application/json\r\nContent-Length: 21\r\n\r\n"
                   << body.left(10) << body.mid(10);
            pace.start();
        });
        CTask_FormData req = request("/pieces");
        CTask_FormData resp;
        QVERIFY(c.post_sync(req, resp, 5000));
        QCOMPARE(resp.taskId, req.taskId);
        // Three writes, each read separately, give three receive stamps. The recorded length is
        // the 21 body bytes, not the header.
        QCOMPARE(resp.tskInfo._tsk_recv_times, qint64(3));
        QCOMPARE(resp.tskInfo._tsk_recvpacklength, 21);
    }
};

QTEST_GUILESS_MAIN(TstTcpReactor)
#include "tst_tcpreactor.moc"
