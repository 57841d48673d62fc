/*
 * Checks the reactors against outside HTTP software: curl and a Python HTTP client post to the
 * server reactor, a Python script writes raw request bytes over a socket, and a Python HTTP server
 * answers the client reactor. Each test gets a new ReactorPeer from init, and every sigRequest it
 * emits is stored in received. The tests then compare what the outside program printed with what
 * the reactor decoded. cleanup destroys the peer and waits until the session counter drops back to
 * zero.
 */
#include "childprocess.h"
#include "qamdebugreport.h"
#include "reactorpeer.h"
#include "tcpclireactor.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

// The reactors against clients and servers nobody here wrote: curl and Python's
// http.client as clients of the server reactor, a raw Python socket writing the
// exact bytes of every form, and Python's http.server as the client's peer.
class TstInterop : public QObject {
    Q_OBJECT
    std::unique_ptr<ReactorPeer> peer;
    // Holds the decoded requests in arrival order and is cleared in init.
    QList<CTask_FormData> received;

    // INTEROP_DIR is where the Python helper scripts live.
    static QString script(const char* name) { return QString(INTEROP_DIR) + "/" + name; }

    // Runs a program and returns its standard output. A process that has not finished after 20
    // seconds is killed. Standard error is logged on a nonzero exit code.
    QByteArray run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
        }
        if (p.exitCode() != 0)
            qWarning().noquote() << program << "failed:" << p.readAllStandardError();
        return p.readAllStandardOutput();
    }

private slots:
    void init()
    {
        peer = std::make_unique<ReactorPeer>();
        received.clear();
        // Requests are collected through a signal, so the tests use QTRY_COMPARE to wait for them
        // to arrive.
        connect(peer->server.get(), &QAMC::TcpReactor::sigRequest, this,
                [this](const CTask_FormData& d) { received << d; });
        QVERIFY(peer->start());
    }
    void cleanup()
    {
        peer.reset();
        // The session counter must come back to zero once the peer is gone.
        QTRY_COMPARE(qam_debugreport::remainSession.loadRelaxed(), 0);
    }

    void curlClient()
    {
        // "-H Expect:" stops curl from sending an Expect header. The User-Agent value arrives as
        // the task id, as the checks below show.
        const QByteArray out = run("curl", {"-sS", "-H", "Expect:", "-H", "User-Agent: t1", "-H",
                                            "Content-Type: application/json", "--data", "{\"a\":1}",
                                            QString("http://127.0.0.1:%1/inline/bymain/heartbeat").arg(peer->port())});
        // The server echoes the JSON body under "result", inside a code/msg envelope.
        QCOMPARE(out, QByteArray("{\"code\":0,\"msg\":\"OK\",\"result\":{\"a\":1}}"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].url, QString("/inline/bymain/heartbeat"));
        QCOMPARE(received[0].taskId, QString("t1"));
        QCOMPARE(received[0].method, QString("POST"));
        QCOMPARE(received[0].fields.value("body").toJsonObject(), QJsonObject({{"a", 1}}));
    }

    void curlLargeBody()
    {
        // Large enough that curl would wait for "100 Continue" without -H Expect:.
        QJsonObject big;
        // The compact JSON file comes to a little over 300000 bytes, so a single read cannot hold
        // the body.
        big["data"] = QString(300000, 'q');
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(QJsonDocument(big).toJson(QJsonDocument::Compact));
        file.close();
        const QByteArray out = run("curl", {"-sS", "-H", "Expect:", "-H", "User-Agent: big", "-H",
                                            "Content-Type: application/json", "--data-binary", "@" + file.fileName(),
                                            QString("http://127.0.0.1:%1/big").arg(peer->port())});
        QCOMPARE(QJsonDocument::fromJson(out).object().value("result").toObject(), big);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].taskId, QString("big"));
    }

    void pythonHttpClient()
    {
        const QList<QByteArray> lines =
            run("python3", {script("interop_client.py"), QString::number(peer->port())}).split('\n');
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines[0], QByteArray("200"));
        QCOMPARE(lines[1], QByteArray("py-task-1"));
        QCOMPARE(lines[2], QByteArray("{\"code\":0,\"msg\":\"OK\",\"result\":{\"from\":\"python\",\"n\":5}}"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].url, QString("/inline/bymain/status"));
        QCOMPARE(received[0].taskId, QString("py-task-1"));
    }

    void pythonRawSocket()
    {
        const QByteArray out = run("python3", {script("interop_raw.py"), QString::number(peer->port())});
        // The script prints each task id it gets back, so four lines mean four complete round
        // trips.
        QCOMPARE(out, QByteArray("raw-1\nraw-2\nraw-3\nraw-4\n"));
        QTRY_COMPARE(received.size(), 4);
        for (int i = 0; i < 3; ++i) {
            const CTask_FormData& d = received[i];
            QCOMPARE(d.taskId, QString("raw-%1").arg(i + 1));
            QCOMPARE(d.url, QString("/yurv2/camera/pic"));
            QCOMPARE(d.fields.value("meta").toJsonObject(), QJsonObject({{"cam", 1}}));
            // The first three messages are multipart forms carrying JSON metadata and one image.
            QCOMPARE(d.images.keys(), QStringList{"K-matinfo"});
            const cv::Mat m = d.images.value("K-matinfo");
            // A 4x2 image of type CV_8UC3 holds 4*2*3 = 24 bytes. The script fills byte b with
            // (b*11) % 256, so byte 23 is 253.
            QCOMPARE(m.type(), CV_8UC3);
            QCOMPARE(m.cols, 4);
            QCOMPARE(m.rows, 2);
            for (int b = 0; b < 24; ++b)
                QCOMPARE(int(m.data[b]), (b * 11) % 256);
        }
        QCOMPARE(received[3].taskId, QString("raw-4"));
        // The fourth raw message is a plain JSON request, decoded into the "body" field.
        QCOMPARE(received[3].fields.value("body").toJsonObject(), QJsonObject({{"raw", true}}));
    }

    void pythonHttpServerAsPeer()
    {
        ChildProcess server;
        server.start("python3", {script("interop_server.py")});
        QVERIFY(server.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
        // The Python server prints the port it is listening on as its first line of output.
        const quint16 port = quint16(server.readLine().trimmed().toUInt());
        QVERIFY(port != 0);
        {
            QAMC::TcpCliReactor client;
            QVERIFY(client.reAction(QHostAddress::LocalHost, port));
            for (int i = 0; i < 3; ++i) {
                CTask_FormData req;
                req.url = "/monitor17/api/echo";
                req.fields["body"] = QJsonObject{{"i", i}};
                CTask_FormData resp;
                // post_sync blocks for up to 10 seconds and fills resp with the matching reply,
                // which carries the request's task id.
                QVERIFY(client.post_sync(req, resp, 10000));
                QCOMPARE(resp.taskId, req.taskId);
                const QJsonObject result = resp.fields.value("body").toJsonObject().value("result").toObject();
                QCOMPARE(result.value("echo").toObject(), QJsonObject({{"i", i}}));
                QCOMPARE(result.value("path").toString(), QString("/monitor17/api/echo"));
                // The finish timing must be set once a synchronous reply has been received.
                QVERIFY(resp.tskInfo._tsk_finishact_timing > 0);
            }
        }
        server.kill();
        server.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TstInterop)
#include "tst_interop.moc"
