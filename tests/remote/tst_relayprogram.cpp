// The monitoring client with a real relay program: the project's relay
// simulator, put in the working folder as "./cnt_net/pynet_monitor". Off the
// panel the client starts it as on the panel, talks to it, and ends it by its
// process id; the host commands around it are only recorded. Two broken
// relays show the link's limits: an answer whose length is beyond 32 bits,
// and a header that never ends.
#include "linkfixture.h"
#include "logcapture.h"
#include "main.h"
#include "privatenamespaces.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>

using namespace linkfixture;

namespace {

// The relay program: the simulator, recording into record.jsonl of the
// working folder, with these options before the panel's own argument.
bool installRelay(const QString& options)
{
    if (!QDir().mkpath("cnt_net"))
        return false;
    QFile f("cnt_net/pynet_monitor");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write("#!/bin/sh\nexec '" RELAY_SIM_PROGRAM "' --record '" + QDir::current().absoluteFilePath("record.jsonl").toUtf8()
            + "' " + options.toUtf8() + " \"$@\"\n");
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<QJsonObject> recorded()
{
    QList<QJsonObject> lines;
    QFile f("record.jsonl");
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty())
                lines << QJsonDocument::fromJson(l).object();
    return lines;
}

int events(const QString& name)
{
    int n = 0;
    for (const QJsonObject& o : recorded())
        n += o.value("event").toString() == name;
    return n;
}

// The process id the client logged when it started the relay; 0 when none.
qint64 startedPid()
{
    static const QRegularExpression re("the relay program ./cnt_net/pynet_monitor started, process (\\d+)");
    const QStringList started = LogCapture::texts("started, process");
    return started.isEmpty() ? 0 : re.match(started.last()).captured(1).toLongLong();
}

// A process that runs (not ended, not a zombie waiting to be reaped).
bool running(qint64 pid)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace

class TstRelayProgram : public QObject {
    Q_OBJECT
    std::unique_ptr<LinkFixture> fx;
    LogCapture log;

private slots:
    void init()
    {
        log.start(true);
        qunsetenv("MOULDPANEL_ON_PANEL");
        fx = std::make_unique<LinkFixture>();
        numCamera = 1;
    }
    void cleanup()
    {
        fx.reset();
        log.stop();
    }

private:
    // Networking on with the relay program of these options; the client
    // once its first start has run.
    QAM_NETMN* startWith(const QString& options)
    {
        if (!installRelay(options))
            return nullptr;
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true, "device_workvideo": false})");
        c->InitStart();
        return settled(c) ? c : nullptr;
    }

private slots:

    void startedOffThePanelAndEndedByItsId()
    {
        QAM_NETMN* c = startWith("--flags cntserver,register");
        QVERIFY(c);
        const qint64 pid = startedPid();
        QVERIFY(running(pid));
        // It gets the configuration file's path, talks, and takes the
        // heartbeats (the first connect may come before it listens: the
        // tick connects again).
        QTRY_COMPARE_WITH_TIMEOUT(c->isAllowSnd(), 1, 20000);
        const QList<QJsonObject> lines = recorded();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first().value("config").toString(),
                 QCoreApplication::applicationDirPath() + "/cnt_net/config.json");
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QJsonObject& o) { return o.value("url") == kHeartbeat; }));
        // Ending programs by name stays a host command: recorded, not run.
        QCOMPARE(commandLog(), QString("killall -9 pynet_monitor\nkillall -9 hls_avmn\n"));
        // Networking off: the relay it started is ended by its id.
        c->setWorkTask(false, false);
        c->InitStart();
        QVERIFY(settled(c));
        QTRY_VERIFY_WITH_TIMEOUT(!running(pid), 5000);
        QCOMPARE(commandLog().count("killall -9 pynet_monitor\n"), 2);
        QCOMPARE(c->isAllowSnd(), -1);
    }

    // A restart (networking on again) ends the relay of before and starts a
    // new one; the client's end takes its relay with it.
    void restartReplacesTheRelay()
    {
        QAM_NETMN* c = startWith("--flags cntserver,register");
        QVERIFY(c);
        const qint64 first = startedPid();
        QVERIFY(running(first));
        c->InitStart();
        QVERIFY(settled(c));
        const qint64 second = startedPid();
        QVERIFY(second != first);
        QTRY_VERIFY_WITH_TIMEOUT(!running(first), 5000);
        QVERIFY(running(second));
        fx->client.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!running(second), 5000);
    }

    // A relay whose header never ends is cut off at every connection and
    // reconnected every second: the log tells it once, not twice a second.
    void endlessHeaderIsLoggedBounded()
    {
        QAM_NETMN* c = startWith("--raw endless-header");
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(events("closed by the panel") >= 5, 30000);
        QCOMPARE(LogCapture::count("closing the connection"), 1);
        QVERIFY2(LogCapture::count("__TimersndHB reconnect true") <= 1,
                 qPrintable(LogCapture::texts("__TimersndHB reconnect").join('\n')));
        QVERIFY(c->isAllowSnd() < 1);
    }

    // An answer announcing 4294967296 bytes is refused like any length over
    // the limit: the connection is closed, its flags are never taken.
    void lengthBeyond32BitsClosesTheConnection()
    {
        QAM_NETMN* c = startWith("--raw huge-length");
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(events("answered length 4294967296") >= 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(events("closed by the panel") >= 1, 5000);
        QVERIFY(!c->__CntServer && !c->__Register);
        QVERIFY(c->isAllowSnd() < 1);
    }
};

PRIVATE_NS_TEST_MAIN(TstRelayProgram, QCoreApplication)
#include "tst_relayprogram.moc"
