/*
 * Feeds a session, which is built on one end of a connected socket pair, bytes written from the
 * other end. It checks that the session emits one sigRequest or sigResponse_sync for each complete
 * message, however the writes are split. It also checks that header and length limits close the
 * connection, and that outgoing messages queued from other threads or behind a file body come out
 * intact and in order. Each test gets a fresh pair and session from init, and the emitted messages
 * are stored in got as StreamFixture::describe strings. cleanup deletes both and checks that the
 * session counter is back to zero.
 */
#include "messaginglimits.h"
#include "qamdebugreport.h"
#include "session.h"
#include "socketpair.h"
#include "streamfixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// A session cuts the byte stream of its connection into messages, however the
// bytes are split into reads, and writes its outgoing messages one after another.
class TstSession : public QObject {
    Q_OBJECT
    std::unique_ptr<SocketPair> pair;
    // The session is created in init and deleted in cleanup.
    Session* session = nullptr;
    QStringList got;

    void writeInPieces(const QByteArray& bytes, const QList<int>& sizes)
    {
        // Counting starts from the session's current total, so several calls can follow one
        // another within one test.
        qint64 sent = session->receivedBytes();
        int pos = 0;
        for (int n : sizes) {
            pair->client->write(bytes.mid(pos, n));
            pos += n;
            sent += n;
            // Each piece is read on its own before the next is written.
            QTRY_COMPARE_WITH_TIMEOUT(session->receivedBytes(), sent, 10000);
        }
    }

private slots:
    void init()
    {
        pair = std::make_unique<SocketPair>();
        QVERIFY(pair->open());
        // The session is given the accepted socket and the key 5.
        session = new Session(nullptr, pair->accepted.data(), 5);
        got.clear();
        connect(session, &Session::sigRequest, this, [this](const CTask_FormData& d) { got << StreamFixture::describe(d); });
        connect(session, &Session::sigResponse_sync, this, [this](const CTask_FormData& d) { got << StreamFixture::describe(d); });
    }
    void cleanup()
    {
        delete session;
        session = nullptr;
        pair.reset();
        QCOMPARE(qam_debugreport::remainSession.loadRelaxed(), 0);
    }

    void ownsItsSocket()
    {
        QVERIFY(session->isWorking());
        QCOMPARE(session->key(), 5);
        QCOMPARE(session->peerAddress(), QString("127.0.0.1"));
        // The socket has no parent once the session has taken it, so its lifetime is tied to the
        // session and not to the pair.
        QVERIFY(session->socket()->parent() == nullptr);
        QCOMPARE(qam_debugreport::remainSession.loadRelaxed(), 1);
    }

    void notASocket()
    {
        QObject other;
        // A QObject that is not a socket leaves the session not working, with no socket.
        Session s(nullptr, &other, 9);
        QVERIFY(!s.isWorking());
        QVERIFY(s.socket() == nullptr);
    }

    void splits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("one write") << 0;
        QTest::newRow("single bytes") << 1;
        QTest::newRow("random pieces, seed 1") << 2;
        QTest::newRow("random pieces, seed 2") << 3;
        QTest::newRow("random pieces, seed 3") << 4;
    }
    void splits()
    {
        QFETCH(int, mode);
        const StreamFixture::Stream st = StreamFixture::build();
        QList<int> sizes;
        // Mode 0 writes everything at once and mode 1 writes one byte at a time. Any other mode
        // seeds a generator with the mode number and writes random pieces of 1 to 120 bytes until
        // the whole stream is used.
        if (mode == 0) {
            sizes << st.bytes.size();
        } else if (mode == 1) {
            for (int i = 0; i < st.bytes.size(); ++i)
                sizes << 1;
        } else {
            QRandomGenerator rng(mode);
            for (int left = st.bytes.size(); left > 0;) {
                const int n = qMin(left, 1 + int(rng.bounded(120)));
                sizes << n;
                left -= n;
            }
        }
        writeInPieces(st.bytes, sizes);
        QCOMPARE(got, st.expected);
        // Once every message has been emitted, no leftover bytes may remain buffered.
        QCOMPARE(session->bufferedBytes(), qint64(0));
    }

    void incompleteThirdWaits()
    {
        using StreamFixture::rawMessage;
        const QByteArray a = rawMessage("POST /a HTTP/1.1\r\nUser-Agent: 1\r\nContent-Type: application/json", "{}");
        const QByteArray b = rawMessage("POST /b HTTP/1.1\r\nUser-Agent: 2\r\nContent-Type: application/json", "{}");
        const QByteArray c = rawMessage("POST /c HTTP/1.1\r\nUser-Agent: 3\r\nContent-Type: application/json", "{\"x\":12345}");
        // The third message is sent without its last three bytes, so only the first two can be
        // emitted.
        writeInPieces(a + b + c.left(c.size() - 3), {a.size() + b.size() + c.size() - 3});
        QCOMPARE(got.size(), 2);
        QVERIFY(got[0].startsWith("request|/a|1|"));
        QVERIFY(got[1].startsWith("request|/b|2|"));
        // The three missing bytes complete the third message, which is then emitted on its own.
        writeInPieces(c.right(3), {3});
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[2], QString("request|/c|3|{\"body\":{\"x\":12345}}"));
    }

    void limitsCloseTheConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The three rows are a header block with no end, a declared length of 2000000000, and a
        // header block longer than kMaxHeaderBlock.
        QTest::newRow("header without end") << QByteArray(MessagingLimits::kMaxHeaderBlock + 100, 'h');
        QTest::newRow("content length above the cap")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 2000000000\r\n\r\n{}");
        QTest::newRow("oversized header block")
            << QByteArray("POST /x HTTP/1.1\r\nX: " + QByteArray(MessagingLimits::kMaxHeaderBlock, 'y') + "\r\n\r\n");
    }
    void limitsCloseTheConnection()
    {
        QFETCH(QByteArray, bytes);
        pair->client->write(bytes);
        // The session closes the connection itself, so the client end sees it become unconnected.
        QTRY_COMPARE_WITH_TIMEOUT(pair->client->state(), QAbstractSocket::UnconnectedState, 10000);
        QVERIFY(!session->isWorking());
        QCOMPARE(session->bufferedBytes(), qint64(0));
        // A message that breaks a limit is dropped without being emitted.
        QVERIFY(got.isEmpty());
    }

    void sendsFromAnotherThreadAreWrittenOnTheSessionThread()
    {
        CTask_FormData r;
        r.url = "/from/elsewhere";
        r.taskId = "x1";
        QThread other;
        QObject ctx;
        ctx.moveToThread(&other);
        other.start();
        // The send is started from ctx's thread, and the bytes still have to reach the socket
        // whole.
        QMetaObject::invokeMethod(&ctx, [this, r] { session->SlotSendAction(SCI_ExecObj_Send(r)); });
        // A request with no fields is sent with the body "{}", so the declared content length is
        // 2.
        const QByteArray expected = SCI_ExecObj_Send::headerBlock(r, "application/json", 2) + "{}";
        QCOMPARE(SocketPair::readExactly(pair->client.get(), expected.size()), expected);
        other.quit();
        other.wait();
    }

    void messagesWaitBehindAFileBody()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("big.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is five full chunks plus 3 bytes, so it is written over several passes.
        const QByteArray content(5 * MessagingLimits::kChunk + 3, 'F');
        f.write(content);
        f.close();
        CTask_FormData file;
        file.taskId = "file";
        // An entry in files is keyed by the file path. Its empty value means the contents are read
        // from disk.
        file.files[f.fileName()] = QByteArray();
        CTask_FormData after;
        after.taskId = "after";
        session->SlotSendAction(SCI_ExecObj_Send(file));
        session->SlotSendAction(SCI_ExecObj_Send(after));
        const QByteArray fileMsg = SCI_ExecObj_Send::headerBlock(file, "application/octet-stream", content.size()) + content;
        // A task with no fields is sent with the 21-byte default body {"code":0,"msg":"OK"}.
        const QByteArray afterMsg = SCI_ExecObj_Send::headerBlock(after, "application/json", 21) + "{\"code\":0,\"msg\":\"OK\"}";
        const QByteArray all = SocketPair::readExactly(pair->client.get(), fileMsg.size() + afterMsg.size());
        QCOMPARE(all.size(), fileMsg.size() + afterMsg.size());
        // The second message must come only after the last byte of the file body, never mixed into
        // it.
        QVERIFY(all == fileMsg + afterMsg);
    }
};

QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
