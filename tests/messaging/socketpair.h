#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

// Two connected TCP sockets on 127.0.0.1, both in the calling thread.
struct SocketPair {
    QTcpServer server;
    std::unique_ptr<QTcpSocket> client;
    QPointer<QTcpSocket> accepted;

    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        client = std::make_unique<QTcpSocket>();
        client->connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!client->waitForConnected(5000))
            return false;
        if (!server.hasPendingConnections() && !server.waitForNewConnection(5000))
            return false;
        accepted = server.nextPendingConnection();
        return accepted != nullptr;
    }

    // Reads from s until it holds n bytes (or the time runs out).
    static QByteArray readExactly(QTcpSocket* s, qint64 n, int timeoutMs = 10000)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < timeoutMs) {
            if (s->bytesAvailable() == 0)
                QTest::qWait(5);
            got += s->readAll();
        }
        return got;
    }

    // Reads whatever arrives until the stream has been quiet for quietMs.
    static QByteArray readUntilQuiet(QTcpSocket* s, int quietMs = 200)
    {
        QByteArray got;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < quietMs) {
            QTest::qWait(10);
            const QByteArray more = s->readAll();
            if (!more.isEmpty()) {
                got += more;
                quiet.restart();
            }
        }
        return got;
    }
};
