#include "hungrelay.h"
#include "linkfixture.h"
#include "logcapture.h"
#include "main.h"
#include "privatenamespaces.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using namespace linkfixture;

namespace {

// Counts the GUI thread's event-loop turns through a 1 ms timer and keeps the
// longest gap between two of them: a figure, printed, never asserted on.
class LoopWatch {
public:
    LoopWatch()
    {
        since.start();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            worst = qMax(worst, since.restart());
            ++turns;
        });
        timer.start(1);
    }
    QTimer timer;
    QElapsedTimer since;
    qint64 worst = 0;
    int turns = 0;
};

// The times the client looked for the relay program to start it.
int relayStarts()
{
    return LogCapture::count("qambug: the relay program ./cnt_net/pynet_monitor");
}

} // namespace

// The link to the relay: the switches of the configuration file, the relay's
// start and stop, heartbeats and the link state they give, reconnection, and
// reports that never wait for the relay.
class TstMonitoringLink : public QObject {
    Q_OBJECT
    std::unique_ptr<LinkFixture> fx;
    LogCapture log;

private slots:
    void init()
    {
        log.start(true);
        qunsetenv("MOULDPANEL_ON_PANEL");
        fx = std::make_unique<LinkFixture>();
        numCamera = 2;
    }
    void cleanup()
    {
        fx.reset();
        log.stop();
    }

    void switches_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("state");
        QTest::newRow("no file") << QByteArray() << -1;
        QTest::newRow("off") << QByteArray(R"({"device_worknetfunc": false})") << -1;
        QTest::newRow("on given as a string") << QByteArray(R"({"device_worknetfunc": "true"})") << -1;
        QTest::newRow("not JSON") << QByteArray(R"({"device_worknetfunc": true)") << -1;
        QTest::newRow("on, no relay") << QByteArray(R"({"device_worknetfunc": true})") << -2;
    }
    void switches()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, state);
        QAM_NETMN* c = fx->make(config);
        c->InitStart();
        QVERIFY(settled(c));
        QCOMPARE(c->isAllowSnd(), state);
        const QString commands = commandLog();
        QCOMPARE(commands, QString("killall -9 pynet_monitor\nkillall -9 hls_avmn\n"));
        // The relay is the system's own program: never a host command. It is
        // looked for only with networking on (here it is missing).
        QCOMPARE(relayStarts(), state != -1 ? 1 : 0);
        QCOMPARE(c->__TimersndHB->isActive(), state != -1);
    }

    void heartbeatCarriesTheFourKeys_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("run");
        QTest::addColumn<QString>("text");
        QTest::newRow("NG shown") << 2 << 1 << QString::fromUtf8("检测完毕NG");
        QTest::newRow("editor") << 3 << 1 << QString::fromUtf8("设置区域中");
        QTest::newRow("OK shown") << 1 << 3 << QString::fromUtf8("检测完毕OK");
        QTest::newRow("sampling") << 0 << 2 << QString::fromUtf8("模板训练中");
        QTest::newRow("detecting") << 0 << 1 << QString::fromUtf8("运行中");
        QTest::newRow("stopped") << 0 << 3 << QString::fromUtf8("停止检测");
        QTest::newRow("other") << 0 << 7 << QString("UNKNOW");
    }
    void heartbeatCarriesTheFourKeys()
    {
        QFETCH(int, screen);
        QFETCH(int, run);
        QFETCH(QString, text);
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true, "device_workvideo": false})");
        c->deviceStates = [=] { return qMakePair(screen, run); };
        QVERIFY(fx->ready());
        const QJsonObject hb = fx->relay.received(kHeartbeat).last().body;
        const QJsonObject expected{{"deviceBaseinfo", QString::fromUtf8("cpu：10%，memory：10%，disk：10%")},
                                   {"deviceState", text},
                                   {"isPutVideo", false},
                                   {"cameracount", 2}};
        QCOMPARE(hb, expected);
    }

    void repliesStepTheLinkState()
    {
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        fx->relay.setFlags(QJsonObject());
        QVERIFY(fx->relay.start(10431));
        c->InitStart();
        QVERIFY(settled(c));
        // Connected to the relay, no reply yet: the server is not connected.
        QCOMPARE(c->isAllowSnd(), -3);
        struct Step {
            QJsonObject flags;
            int state;
        };
        const QList<Step> steps{{allFlags(false, false), -3},
                                {allFlags(true, false), -4},
                                {allFlags(true, true), 1},
                                // Flags missing from a reply count as false, even after a true.
                                {QJsonObject{{"cntserver", true}}, -4},
                                {QJsonObject{{"cntserver", "true"}, {"register", true}}, -3},
                                {allFlags(true, true, true, true), 1}};
        for (const Step& s : steps) {
            fx->relay.setFlags(s.flags);
            QVERIFY(fx->answeredHeartbeat());
            QCOMPARE(c->isAllowSnd(), s.state);
        }
        QVERIFY(c->__NeedOkImg && c->__NeedVideo);
    }

    void replyWithoutResultClearsTheFlags()
    {
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        c->handle_HeartBeat(R"({"result":{"cntserver":true,"register":true,"needokimg":true,"needvideo":true}})");
        QVERIFY(c->__Register && c->__NeedVideo);
        c->handle_HeartBeat("not json");
        QVERIFY(!c->__CntServer && !c->__Register && !c->__NeedOkImg && !c->__NeedVideo);
    }

    void ticksSendAHeartbeatEveryThird()
    {
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        QVERIFY(fx->ready());
        c->__TimersndHB->stop();
        QTest::qWait(50);
        fx->relay.clear();
        int expected = 0;
        for (int i = 0; i < 9; ++i) {
            c->tick();
            const quint64 n = QAM_NETMN::tickCount();
            if (n % 1200 == 0)
                QSKIP("the 1200th tick restarts everything");
            if (n % 3 == 0)
                ++expected;
        }
        QTRY_COMPARE(fx->relay.count(kHeartbeat), expected);
        QCOMPARE(expected, 3);
        QCOMPARE(fx->relay.count(), expected);
    }

    void silentRelayIsReconnected()
    {
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true, "device_workvideo": false})");
        QVERIFY(fx->ready());
        c->__TimersndHB->stop();
        c->relaySilenceMs = 300;
        fx->relay.setSilent(true);
        QTRY_VERIFY(!c->getSoftCnted());
        QCOMPARE(c->isAllowSnd(), -2);
        fx->relay.clear();
        fx->relay.setSilent(false);
        c->tick();
        // The server connection is unknown until the relay answers again.
        QVERIFY(!c->__CntServer);
        // Reconnected: a heartbeat and a video offer at once, on the new connection.
        QTRY_COMPARE(fx->relay.count(kHeartbeat), 1);
        QTRY_COMPARE(fx->relay.count("/inline/bymain/offervideomem"), 1);
        QTRY_COMPARE(c->isAllowSnd(), 1);
    }

    void relayThatStartsSlowlyIsNotKilled()
    {
        // Networking on, nothing listening yet: failed reconnects within the
        // grace period do not restart (kill) the relay again.
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        c->InitStart();
        QVERIFY(settled(c));
        c->__TimersndHB->stop();
        QCOMPARE(relayStarts(), 1);
        for (int i = 0; i < c->restartGraceTicks - 1; ++i) {
            if ((QAM_NETMN::tickCount() + 1) % 1200 == 0)
                QSKIP("the 1200th tick restarts everything");
            c->tick();
            QVERIFY(settled(c));
        }
        QCOMPARE(relayStarts(), 1);
        QCOMPARE(c->isAllowSnd(), -2);
        // The relay comes up late; the next tick connects.
        fx->relay.setFlags(allFlags(true, true));
        QVERIFY(fx->relay.start(10431));
        c->tick();
        QTRY_COMPARE(fx->relay.count(kHeartbeat), 1);
        QTRY_COMPARE(c->isAllowSnd(), 1);
        QCOMPARE(relayStarts(), 1);
    }

    void relayThatNeverComesIsRestartedAfterTheGrace()
    {
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        c->restartGraceTicks = 3;
        c->InitStart();
        QVERIFY(settled(c));
        c->__TimersndHB->stop();
        for (int i = 0; i < 3; ++i) {
            if ((QAM_NETMN::tickCount() + 1) % 1200 == 0)
                QSKIP("the 1200th tick restarts everything");
            c->tick();
            QVERIFY(settled(c));
        }
        QCOMPARE(relayStarts(), 2);
        QCOMPARE(commandLog().count("killall -9 pynet_monitor\n"), 2);
    }

    void aRelayThatNeverAcceptsDoesNotHoldUpTheTick()
    {
        // Networking on, the relay hung with its accept queue full: the tick
        // hands the connect to the link's thread and returns; the GUI thread
        // carries on from the failure when it comes, with a restart.
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true, "device_workvideo": false})");
        c->restartGraceTicks = 0;
        // Its accept queue full: connection attempts go unanswered.
        HungRelay hung;
        QVERIFY(hung.start(10431, 0, true));
        if ((QAM_NETMN::tickCount() + 1) % 1200 == 0)
            QSKIP("the 1200th tick restarts everything");
        LoopWatch watch;
        c->tick();
        // Returned with the connect's outcome still to come.
        QVERIFY(c->relayWorkUnderWay());
        QVERIFY(LogCapture::with("__TimersndHB reconnect").isEmpty());
        QVERIFY(!c->__CntServer);
        QVERIFY(settled(c));
        const qint64 worst = watch.worst;
        qInfo("event loop during the reconnect: %d turns, longest gap %lld ms", watch.turns, worst);
        // The connect waited on the link's thread, and failed.
        const QList<LogCapture::Line> attempts = LogCapture::with("TcpManager::startReactor reAction:");
        QVERIFY(!attempts.isEmpty());
        QVERIFY(attempts.first().text.endsWith("false"));
        QVERIFY(!attempts.first().guiThread);
        const QList<LogCapture::Line> reconnect = LogCapture::with("qambug: __TimersndHB reconnect");
        QCOMPARE(reconnect.size(), 1);
        QVERIFY2(reconnect.first().text.startsWith("qambug: __TimersndHB reconnect false false"), qPrintable(reconnect.first().text));
        QVERIFY(reconnect.first().guiThread);
        // A failed reconnect restarts the relay (the grace is 0 here), whose
        // own connect fails as well.
        QCOMPARE(commandLog(), QString("killall -9 pynet_monitor\nkillall -9 hls_avmn\n"));
        QCOMPARE(relayStarts(), 1);
        QVERIFY(c->__TimersndHB->isActive());
        QCOMPARE(c->isAllowSnd(), -2);
        QCOMPARE(fx->relay.count(), 0);
    }

    void aRelayThatConnectsButNeverReadsGetsHeartbeatThenOffer()
    {
        // The relay's socket listens and is never accepted from: the kernel
        // completes the connection, so the reconnect succeeds and is followed
        // by the heartbeat and then the video offer.
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true, "device_workvideo": false})");
        HungRelay hung;
        QVERIFY(hung.start(10431, 8, false));
        if ((QAM_NETMN::tickCount() + 1) % 1200 == 0)
            QSKIP("the 1200th tick restarts everything");
        QStringList made;
        connect(c, &QAM_NETMN::reportMade, this, [&made](const QString& path) { made << path; });
        c->tick();
        QVERIFY(c->relayWorkUnderWay());
        QVERIFY(made.isEmpty());
        QVERIFY(settled(c));
        const QList<LogCapture::Line> reconnect = LogCapture::with("qambug: __TimersndHB reconnect");
        QCOMPARE(reconnect.size(), 1);
        QCOMPARE(reconnect.first().text, QString("qambug: __TimersndHB reconnect true true"));
        QCOMPARE(made, (QStringList{kHeartbeat, "/inline/bymain/offervideomem"}));
        // Connected to the relay; the server is unknown until it answers.
        QCOMPARE(c->isAllowSnd(), -3);
        // No restart.
        QVERIFY(commandLog().isEmpty());
    }

    void aRestartOrderedDuringAReconnectReplacesItsFollowUp()
    {
        // Networking switched off while a reconnect is under way: the
        // reconnect's outcome starts nothing, the programs are ended, and no
        // tick follows.
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        c->restartGraceTicks = 0;
        if ((QAM_NETMN::tickCount() + 1) % 1200 == 0)
            QSKIP("the 1200th tick restarts everything");
        c->tick();
        QVERIFY(c->relayWorkUnderWay());
        c->setWorkTask(false, false);
        c->InitStart();
        QVERIFY(settled(c));
        QVERIFY(LogCapture::with("qambug: __TimersndHB reconnect").isEmpty());
        QCOMPARE(commandLog(), QString("killall -9 pynet_monitor\nkillall -9 hls_avmn\n"));
        QVERIFY(!c->__TimersndHB->isActive());
        QCOMPARE(c->isAllowSnd(), -1);
        QCOMPARE(LogCapture::count("QAM_NETMN::InitStart !__WorkNetFunc -> return"), 1);
    }

    void onThePanelTheCommandsRunInOrderWithoutHoldingUpInitStart()
    {
        // On the panel the two killall commands run for real and are waited
        // for. Stand-ins found first on PATH take their place here: each
        // records its start, waits until the test releases it, and records
        // its end; the relay stand-in records its argument.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString record = fx->dir.filePath("record.txt");
        const QString release = fx->dir.filePath("release");
        auto script = [](const QString& path, const QByteArray& body) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write("#!/bin/sh\n" + body);
            f.close();
            return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        QVERIFY(script(bin.filePath("killall"), "echo \"begin killall $*\" >> \"$H_RECORD\"\n"
                                                "while [ ! -e \"$H_RELEASE\" ]; do sleep 0.01; done\n"
                                                "echo \"end killall $*\" >> \"$H_RECORD\"\n"));
        QVERIFY(QDir().mkpath(fx->dir.filePath("cnt_net")));
        QVERIFY(script(fx->dir.filePath("cnt_net/pynet_monitor"), "echo \"relay $*\" >> \"$H_RECORD\"\n"));
        const QByteArray path = qgetenv("PATH");
        auto restore = qScopeGuard([path] {
            qunsetenv("MOULDPANEL_ON_PANEL");
            qputenv("PATH", path);
        });
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        qputenv("H_RECORD", record.toLocal8Bit());
        qputenv("H_RELEASE", release.toLocal8Bit());
        // Never the host's own killall.
        QCOMPARE(QStandardPaths::findExecutable("killall"), bin.filePath("killall"));
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true, "device_workvideo": false})");
        c->restartGraceTicks = 1000000;
        qputenv("MOULDPANEL_ON_PANEL", "1");
        auto lines = [&record] {
            QFile f(record);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
        };
        c->InitStart();
        // Returned before the first command could end (it waits for the release).
        QVERIFY(c->relayWorkUnderWay());
        QVERIFY(lines().size() <= 1);
        // The GUI thread's events go on while the command runs.
        QTRY_COMPARE(lines(), QStringList{"begin killall -9 pynet_monitor"});
        QFile r(release);
        QVERIFY(r.open(QIODevice::WriteOnly));
        r.close();
        QVERIFY(settled(c));
        c->__TimersndHB->stop();
        // The relay starts detached: its stand-in records when it runs.
        QTRY_COMPARE(lines().size(), 5);
        const QString config = QCoreApplication::applicationDirPath() + "/cnt_net/config.json";
        QCOMPARE(lines(), (QStringList{"begin killall -9 pynet_monitor", "end killall -9 pynet_monitor",
                                       "begin killall -9 hls_avmn", "end killall -9 hls_avmn", "relay " + config}));
        // On the panel nothing is only recorded.
        QCOMPARE(commandLog(), QString());
        QCOMPARE(LogCapture::count("QAM_NETMN::InitStart finish"), 1);
    }

    void reportsFlowAfterTheReactorReconnectsItself()
    {
        // The client reactor makes a lost connection again on its own (same
        // reactor, new worker): the queue keeps draining into the new one.
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        QVERIFY(fx->ready());
        c->__TimersndHB->stop();
        for (int round = 0; round < 3; ++round) {
            QVERIFY(c->reactor->reAction(QHostAddress::LocalHost, 10431));
            const int before = fx->relay.count("/inline/bymain/recordoperate");
            c->sndRecordOperate(QJsonObject{{"recordtime", "09.00.00"}, {"recordpassword", "x"}, {"remarks", "again"}});
            QTRY_COMPARE(fx->relay.count("/inline/bymain/recordoperate"), before + 1);
        }
    }

    void stuckFakeRelayStillStops()
    {
        // A relay that stalls again on every request it reads: stopping it
        // ends its worker all the same.
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        QVERIFY(fx->ready());
        c->__TimersndHB->stop();
        fx->relay.onReceive = [this](const RelaySim::Received&) { fx->relay.setDelayMs(600000); };
        for (int i = 0; i < 5; ++i)
            c->sndRecordOperate(QJsonObject{{"recordtime", "09.00.00"}, {"recordpassword", "x"}, {"remarks", "stall"}});
        QTRY_VERIFY(fx->relay.count("/inline/bymain/recordoperate") >= 1);
        fx->relay.stop();
        QVERIFY(!fx->relay.listening());
    }

    void networkingOffStopsTheTimer()
    {
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        QVERIFY(fx->ready());
        c->setWorkTask(false, false);
        c->InitStart();
        QVERIFY(!c->__TimersndHB->isActive());
        QCOMPARE(c->isAllowSnd(), -1);
    }

    void answersToOtherPathsAndStrangersAreDropped()
    {
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        QVERIFY(fx->ready());
        // An answer to no request of ours.
        CTask_FormData stranger;
        stranger.taskId = "smartcam#nobody";
        stranger.fields["body"] = QJsonObject{{"result", QJsonObject{{"register", false}}}};
        c->SlotRecvResponse_async(stranger);
        QCOMPARE(c->isAllowSnd(), 1);
        // Requests of the relay are ignored.
        c->SlotRecvRequest(stranger);
        QCOMPARE(c->isAllowSnd(), 1);
    }

    void aStuckRelayNeverHoldsUpTheReports()
    {
        // The relay takes one connection and then stops reading altogether:
        // reports keep being accepted at once, the queue stays bounded and the
        // oldest pictures give way, counted.
        QAM_NETMN* c = fx->make(R"({"device_worknetfunc": true})");
        QVERIFY(fx->ready());
        c->__TimersndHB->stop();
        c->queue().setCapacity(100);
        fx->relay.setDelayMs(600000); // its worker waits in the next answer
        c->sndRecordOperate(QJsonObject{{"recordtime", "10.00.00"}, {"recordpassword", "x"}, {"remarks", "stuck"}});
        QTRY_COMPARE(fx->relay.count("/inline/bymain/recordoperate"), 1);
        // Far more than the kernel's socket buffers hold (about 700 bytes each).
        const QString longPath = "/mnt/result/" + QString(400, 'p') + ".jpg";
        const int pictures = 60000;
        for (int i = 0; i < pictures; ++i)
            c->sndAlarmPicture(QJsonObject{{"camera", 0}, {"detect", 1}, {"result", 0}}, longPath);
        QVERIFY(c->queue().size() <= 100);
        QVERIFY(c->queue().droppedPictures() > 0);
        QCOMPARE(c->queue().droppedTotal(), c->queue().droppedPictures());
        // A record made now waits at the queue's end; pictures make room for it.
        c->sndRecordOperate(QJsonObject{{"recordtime", "10.00.01"}, {"recordpassword", "x"}, {"remarks", "last"}});
        QCOMPARE(c->queue().droppedTotal(), c->queue().droppedPictures());
        fx->relay.stop();
    }
};

PRIVATE_NS_TEST_MAIN(TstMonitoringLink, QCoreApplication)
#include "tst_monitoringlink.moc"
