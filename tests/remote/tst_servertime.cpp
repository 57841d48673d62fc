/*
 * Tests how the client takes the time from the monitoring server and which times
 * `ServerTime::judge` refuses. `TimeServer` answers every request on a loopback port with a
 * scripted JSON body after a scripted delay. `syncWith` writes a configuration pointing at it,
 * constructs a client (which sends the request at once), and waits for `serverTimeDone`. A time
 * the client accepts shows up as the recorded commands `date -u -s @seconds` and `hwclock
 * --systohc`. Every refused case must leave the command log empty.
 */
#include "linkfixture.h"
#include "privatenamespaces.h"
#include "servertime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace linkfixture;

namespace {

// A loopback time server: answers "/monitor17/api/time" with a scripted body,
// after a scripted delay. "NOW" in the body becomes the time of the answer
// (ms since the epoch).
class TimeServer : public QObject {
public:
    // Port 0 in `listen` lets the system pick a free port; `portText` passes it into the
    // configuration.
    QTcpServer server;
    QByteArray body;
    int delayMs = 0;
    // Holds the second space-separated token of each request, so "GET /monitor17/api/time
    // HTTP/1.1" gives "/monitor17/api/time".
    QStringList paths;

    TimeServer()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray req = s->readAll();
                    paths << QString::fromLatin1(req.split(' ').value(1));
                    // The socket is the timer's context, so if the socket is gone before the delay
                    // ends, nothing is sent.
                    QTimer::singleShot(delayMs, s, [this, s] {
                        QByteArray reply = body;
                        // NOW is filled in at send time, so the "within 2 s" row gives a time
                        // about equal to the client's own clock.
                        reply.replace("NOW", QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                 QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
                        s->disconnectFromHost();
                    });
                });
            }
        });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    QByteArray portText() const { return QByteArray::number(server.serverPort()); }
};

// Integer division truncates, so 1234567 ms gives 1234 s, the form used in the `date -u -s @`
// command.
qint64 secondsOf(qint64 ms)
{
    return ms / 1000;
}

} // namespace

// The clock taken from the monitoring server: when, how, and which times are refused.
class TstServerTime : public QObject {
    Q_OBJECT
    std::unique_ptr<LinkFixture> fx;
    std::unique_ptr<TimeServer> ts;

    // Makes a client with networking on pointed at the time server and waits
    // for its one request to end; true when it set the clock.
    bool syncWith(const QByteArray& config)
    {
        linkfixture::writeConfig(config);
        // Constructing the client is what sends the request.
        fx->client = std::make_unique<QAM_NETMN>();
        // The constructor sent the request without waiting; the answer comes here.
        QSignalSpy done(fx->client.get(), &QAM_NETMN::serverTimeDone);
        // The extra 10 s lets the client's own wait run out and emit first; no signal at all
        // counts as not set.
        if (!done.wait(QAM_NETMN::timeWaitMs + 10000))
            return false;
        // This is the first argument of the first emission: whether the clock was set.
        return done.first().first().toBool();
    }
    QByteArray config(bool networking = true) const
    {
        return QJsonDocument(QJsonObject{{"device_worknetfunc", networking},
                                         {"serveraddr", "127.0.0.1"},
                                         {"serverport", QString(ts->portText())}})
            .toJson();
    }

private slots:
    void init()
    {
        qunsetenv("MOULDPANEL_ON_PANEL");
        // The answer must count however busy the machine; the row of a late
        // answer gives the wait back its panel value.
        QAM_NETMN::timeWaitMs = 60000;
        fx = std::make_unique<LinkFixture>();
        ts = std::make_unique<TimeServer>();
        QVERIFY(ts->listen());
    }
    void cleanup()
    {
        // The client is destroyed before the server it may still be talking to.
        fx.reset();
        ts.reset();
    }

    void plausibility_data()
    {
        // One day is 86,400,000 ms; all rows are placed relative to the same `build` instant.
        const qint64 day = 24LL * 3600 * 1000;
        const qint64 build = QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        QTest::addColumn<qint64>("server");
        QTest::addColumn<qint64>("local");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<qint64>("build");
        const int set = int(ServerTime::Verdict::Set), close = int(ServerTime::Verdict::Close),
                  early = int(ServerTime::Verdict::BeforeBuild), ahead = int(ServerTime::Verdict::TooFarAhead);
        QTest::newRow("an hour ahead") << build + 10 * day + 3600000 << build + 10 * day << set << build;
        QTest::newRow("a day behind") << build + 10 * day << build + 11 * day << set << build;
        // 1.9 s and 2 s bracket the threshold: 1900 ms off is Close and leaves the clock, while
        // 2000 ms off is Set.
        QTest::newRow("1.9 s off") << build + 10 * day + 1900 << build + 10 * day << close << build;
        QTest::newRow("2 s off") << build + 10 * day + 2000 << build + 10 * day << set << build;
        QTest::newRow("zero") << qint64(0) << build + day << early << build;
        QTest::newRow("the day before the build") << build - day << build + day << early << build;
        // With the local clock at 0, a server time five years past the build is taken, but thirty
        // years is TooFarAhead; with a local clock ten days past the build, 800 days is already
        // TooFarAhead.
        QTest::newRow("dead clock, 5 years on") << build + 5 * 365 * day << qint64(0) << set << build;
        QTest::newRow("dead clock, 30 years on") << build + 30 * 365 * day << qint64(0) << ahead << build;
        QTest::newRow("sane clock, 2 years ahead") << build + 800 * day << build + 10 * day << ahead << build;
    }
    void plausibility()
    {
        QFETCH(qint64, server);
        QFETCH(qint64, local);
        QFETCH(int, verdict);
        QFETCH(qint64, build);
        QCOMPARE(int(ServerTime::judge(server, local, build)), verdict);
    }

    void buildDayIsToday()
    {
        // This test program and the library were built today or a little earlier.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(ServerTime::buildDayMs() <= now);
        // 400 days in ms is 34,560,000,000.
        QVERIFY(now - ServerTime::buildDayMs() < 400LL * 24 * 3600 * 1000);
    }

    void plausibleTimeSetsTheClockInUtc()
    {
        // One hour and 123 ms ahead; the 123 ms disappear in the whole seconds of the expected
        // command.
        const qint64 when = QDateTime::currentMSecsSinceEpoch() + 3600 * 1000 + 123;
        ts->body = R"({"result":{"time":)" + QByteArray::number(when) + "}}";
        QVERIFY(syncWith(config()));
        // Exactly one request is made, to the time path.
        QCOMPARE(ts->paths, QStringList{"/monitor17/api/time"});
        QCOMPARE(commandLog(), QString("date -u -s @%1\nhwclock --systohc\n").arg(secondsOf(when)));
    }

    void clockIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QByteArray>("port"); // empty: the server's, as a string
        QTest::addColumn<bool>("asked");
        const QByteArray hourAhead = QByteArray::number(QDateTime::currentMSecsSinceEpoch() + 3600 * 1000);
        // The 1500 ms delay is longer than the 1000 ms wait set for this row, so the answer
        // arrives after the client has stopped waiting.
        QTest::newRow("answer after 1500 ms") << QByteArray(R"({"result":{"time":)" + hourAhead + "}}") << 1500 << QByteArray() << true;
        QTest::newRow("time as a string") << QByteArray("{\"result\":{\"time\":\"" + hourAhead + "\"}}") << 0 << QByteArray() << true;
        QTest::newRow("time zero") << QByteArray(R"({"result":{"time":0}})") << 0 << QByteArray() << true;
        QTest::newRow("far future") << QByteArray(R"({"result":{"time":9999999999999}})") << 0 << QByteArray() << true;
        QTest::newRow("within 2 s") << QByteArray(R"({"result":{"time":NOW}})") << 0 << QByteArray() << true;
        QTest::newRow("not JSON") << QByteArray("time=now") << 0 << QByteArray() << true;
        QTest::newRow("no result object") << QByteArray(R"({"time":)" + hourAhead + "}") << 0 << QByteArray() << true;
        // Only this row expects no request at all; every other row is asked and then refuses the
        // answer.
        QTest::newRow("port as a number") << QByteArray(R"({"result":{"time":)" + hourAhead + "}}") << 0 << QByteArray("number") << false;
    }
    void clockIsLeftAlone()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QByteArray, port);
        QFETCH(bool, asked);
        ts->body = body;
        ts->delayMs = delayMs;
        if (delayMs > 0)
            QAM_NETMN::timeWaitMs = 1000;
        QByteArray cfg = config();
        // This rebuilds the same configuration with `serverport` as a JSON number instead of a
        // string.
        if (port == "number")
            cfg = QJsonDocument(QJsonObject{{"device_worknetfunc", true}, {"serveraddr", "127.0.0.1"},
                                            {"serverport", ts->portText().toInt()}})
                      .toJson();
        QVERIFY(!syncWith(cfg));
        QCOMPARE(commandLog(), QString());
        // This checks that a request was or was not made.
        QCOMPARE(!ts->paths.isEmpty(), asked);
    }

    void networkingOffAsksNothing()
    {
        ts->body = R"({"result":{"time":1}})";
        linkfixture::writeConfig(config(false));
        fx->client = std::make_unique<QAM_NETMN>();
        // With networking off no signal is expected, so a fixed wait gives any request time to
        // arrive before checking that none did.
        QTest::qWait(200);
        QVERIFY(ts->paths.isEmpty());
    }
};

PRIVATE_NS_TEST_MAIN(TstServerTime, QCoreApplication)
#include "tst_servertime.moc"
