#include "comlink.h"
#include "iopollschedule.h"
#include "ioboardsimclient.h"
#include "ioreplydecoder.h"
#include "main.h"
#include "qextserialbase.h"

#include <QLockFile>
#include <QtTest>

namespace {

using Events = QList<IOBoardSimClient::Event>;

// The link's side of the exchange, pass by pass as the IO poller runs it:
// take the waiting replies, decode them, correct the outputs when the echo
// is wrong, send the next request. Each pass waits (bounded) for the answer
// to the request before, so that the exchange is deterministic.
struct Poller {
    int table[IOReplyDecoder::kValueCount] = {};
    IOReplyDecoder decoder{table};
    IOPollSchedule schedule;
    IOReplyDecoder::Scan total;
    int want = 0;
    bool awaitReply = false;

    void take()
    {
        QDeadlineTimer deadline(awaitReply ? 2000 : 0);
        do {
            decoder.readFrom(gpCom);
            if (decoder.pending() >= IOReplyDecoder::kFrameSize || !awaitReply)
                break;
            QThread::usleep(200);
        } while (!deadline.hasExpired());
        const IOReplyDecoder::Scan s = decoder.scan(want);
        total.frames += s.frames;
        total.skipped += s.skipped;
        total.inputChanges += s.inputChanges;
        total.valuesStored += s.valuesStored;
        total.valuesDropped += s.valuesDropped;
        if (s.echoMismatch)
            ComSend(1, want);
    }
    void request(int command)
    {
        if (command != IOPollSchedule::kPoll)
            decoder.startValues(IOPollSchedule::firstValueIndex(command));
        QVERIFY(ComSend(command, 0));
        awaitReply = true;
    }
    void pass()
    {
        take();
        request(schedule.next());
    }
    // Passes until the condition holds; false after ten seconds.
    bool passUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            pass();
        }
        return true;
    }
};

int count(const Events& events, const QString& kind, int command = -1)
{
    return int(std::count_if(events.begin(), events.end(),
                             [&](const IOBoardSimClient::Event& e) { return e.kind == kind && (command < 0 || e.command == command); }));
}

} // namespace

// The simulator and the real serial link talk to each other over a
// pseudo-terminal.
class TstIOBoardSim : public QObject {
    Q_OBJECT
    IOBoardSimClient* sim = nullptr;

    bool connectLink(const QStringList& options = {})
    {
        sim = new IOBoardSimClient;
        if (!sim->start(options)) {
            qWarning() << sim->error();
            return false;
        }
        return ComInit(sim->devicePath());
    }

private slots:
    void cleanup()
    {
        delete gpCom;
        gpCom = nullptr;
        delete sim;
        sim = nullptr;
    }

    void helpTellsHowToDriveAPanel()
    {
        QProcess p;
        p.start(IOBoardSimClient::program(), {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* needed : {"MOULDPANEL_SERIAL", "--cycle", "--record", "pulse BIT MS", "corrupt", "split", "cmd <n>"})
            QVERIFY2(help.contains(needed), needed);

        p.start(IOBoardSimClient::program(), {"--closed-ms", "soon"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
    }

    // The simulator's input changes arrive decoded, one change each.
    void inputChangesArriveDecoded()
    {
        QVERIFY(connectLink({"--inputs", "0x2"}));
        Poller link;
        QVERIFY(link.passUntil([&] { return link.decoder.inputWord() == 0x002; }));
        QCOMPARE(link.total.inputChanges, 1);
        QVERIFY(sim->command("inputs 0x281"));
        QVERIFY(link.passUntil([&] { return link.decoder.inputWord() == 0x281; }));
        QVERIFY(sim->command("set 3"));
        QVERIFY(link.passUntil([&] { return link.decoder.inputWord() == 0x289; }));
        QVERIFY(sim->command("clear 0"));
        QVERIFY(link.passUntil([&] { return link.decoder.inputWord() == 0x288; }));
        for (int i = 0; i < 5; ++i)
            link.pass();
        QCOMPARE(link.total.inputChanges, 4);
        QCOMPARE(link.total.skipped, 0);

        const Events events = sim->events();
        QCOMPARE(count(events, "in"), 4);
        QCOMPARE(count(events, "bad"), 0);
        const IOBoardSimClient::Event poll = sim->commands(2).first();
        QCOMPARE(poll.value, 0);
        QCOMPARE(poll.bytes, QString("5F 02 00 00 61 F5"));
        for (int i = 1; i < events.size(); ++i)
            QVERIFY(events[i].ms >= events[i - 1].ms);
    }

    // A board whose outputs differ from the panel's word gets one command 1
    // with that word, and no more once its echo is right.
    void wrongEchoIsAnsweredByOneCommand1()
    {
        QVERIFY(connectLink());
        Poller link;
        link.want = 0x105;
        QVERIFY(link.passUntil([&] { return link.decoder.echoWord() == 0x105; }));
        QCOMPARE(sim->commands(1).size(), 1);

        QVERIFY(sim->command("outputs 0x3"));
        QVERIFY(link.passUntil([&] { return link.decoder.echoWord() == 0x003; }));
        QVERIFY(link.passUntil([&] { return link.decoder.echoWord() == 0x105; }));
        for (int i = 0; i < 10; ++i)
            link.pass();
        const Events corrections = sim->commands(1);
        QCOMPARE(corrections.size(), 2);
        QCOMPARE(corrections.last().value, 0x105);
        QCOMPARE(corrections.last().bytes, QString("5F 01 05 01 66 F5"));

        // A board that does not take the command is told again in every pass.
        QVERIFY(sim->command("stuck on"));
        QVERIFY(sim->command("outputs 0"));
        QVERIFY(link.passUntil([&] { return link.decoder.echoWord() == 0; }));
        for (int i = 0; i < 5; ++i)
            link.pass();
        QVERIFY(sim->commands(1).size() >= 2 + 5);
    }

    void damagedAndSplitFrames_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("minSkipped");
        QTest::newRow("wrong check byte") << "corrupt 1" << 8;
        QTest::newRow("three wrong check bytes") << "corrupt 3" << 24;
        QTest::newRow("split 7 + 1") << "split 3 7 5" << 0;
        QTest::newRow("split 1 + 7") << "split 3 1 5" << 0;
        QTest::newRow("split 4 + 4") << "split 3 4 5" << 0;
        QTest::newRow("garbage with a 5F") << "raw 13 5F 77 F5" << 4;
        QTest::newRow("a frame cut short") << "raw 5F 02 81 02 05" << 5;
    }
    // Whatever the line does to the replies, the next good one is decoded.
    void damagedAndSplitFrames()
    {
        QFETCH(QString, fault);
        QFETCH(int, minSkipped);
        QVERIFY(connectLink());
        Poller link;
        QVERIFY(link.passUntil([&] { return link.decoder.echoWord() == 0; }));
        const int framesBefore = link.total.frames;
        QVERIFY(sim->command(fault));
        QVERIFY(sim->command("inputs 0x155"));
        QVERIFY(link.passUntil([&] { return link.decoder.inputWord() == 0x155; }));
        QVERIFY(link.total.skipped >= minSkipped);
        QCOMPARE(link.total.inputChanges, 1);
        QVERIFY(link.total.frames > framesBefore);
        // The panel's commands reached the board intact.
        QCOMPARE(count(sim->events(), "bad"), 0);
    }

    // Commands 3 and 4 are answered with the measured values, filed from
    // entry 0 and entry 8; extra values stay out of the table.
    void measuredValues()
    {
        QVERIFY(connectLink({"--values4", "-7,8"}));
        Poller link;
        link.request(3);
        QVERIFY(link.passUntil([&] { return link.total.valuesStored >= 8; }));
        link.request(4);
        QVERIFY(link.passUntil([&] { return link.total.valuesStored >= 10; }));
        QCOMPARE(QList<int>(link.table, link.table + 10), QList<int>({2500, 2510, 2520, 2530, 2540, 2550, 2560, 2570, -7, 8}));

        QStringList many;
        for (int i = 0; i < 17; ++i)
            many << QString::number(100 + i);
        QVERIFY(sim->command("values3 " + many.join(',')));
        link.total = {};
        link.take();
        link.request(3);
        QVERIFY(link.passUntil([&] { return link.total.valuesStored + link.total.valuesDropped >= 17; }));
        QCOMPARE(link.total.valuesStored, 16);
        QCOMPARE(link.total.valuesDropped, 1);
        QCOMPARE(link.table[15], 115);
    }

    // The scripted machine cycle: mould open, ejector and door in their order.
    void machineCycle()
    {
        QVERIFY(connectLink({"--cycle", "--cycles", "2", "--closed-ms", "30", "--open-ms", "60", "--eject-delay-ms", "10",
                             "--eject-ms", "20", "--door-every", "1", "--door-delay-ms", "5", "--door-ms", "20"}));
        QVERIFY(sim->waitFor([](const Events& e) { return count(e, "in") >= 12; }));
        QList<int> words;
        for (const IOBoardSimClient::Event& e : sim->events())
            if (e.kind == "in")
                words << e.value;
        // door shut; mould open; door open; ejector; door shut; ejector back; mould closed ...
        const QList<int> cycle{0x003, 0x001, 0x005, 0x007, 0x003};
        QCOMPARE(words, QList<int>{0x002} + cycle + QList<int>{0x002} + cycle);
        // Two cycles played, then the inputs stay as the last cycle left them.
        QStringList status;
        QDeadlineTimer deadline(10000);
        do {
            status.clear();
            QVERIFY(sim->command("status", &status));
        } while (!status.value(0).contains("cycles=2") && !deadline.hasExpired());
        QVERIFY2(!status.value(0).contains("cycling"), qPrintable(status.join('|')));
        QCOMPARE(count(sim->events(), "in"), 12);
        Poller link;
        QVERIFY(link.passUntil([&] { return link.decoder.inputWord() == 0x003; }));
    }

    // The request schedule as the board sees it.
    void requestSchedule()
    {
        QVERIFY(connectLink());
        Poller link;
        for (int i = 0; i < 2100; ++i)
            link.pass();
        QDeadlineTimer deadline(10000);
        while (link.total.valuesStored < 20 * 8 && !deadline.hasExpired())
            link.take();
        QVERIFY(sim->waitFor([](const Events& e) { return count(e, "cmd") >= 2100; }));
        const Events events = sim->events();
        QCOMPARE(count(events, "cmd", 2), 2080);
        QCOMPARE(count(events, "cmd", 3), 10);
        QCOMPARE(count(events, "cmd", 4), 10);
        QCOMPARE(count(events, "cmd", 1), 0);
        QCOMPARE(link.total.valuesStored, 20 * 8);
    }

    // Raw bytes from standard input reach the link as they are.
    void rawInjection()
    {
        QVERIFY(connectLink());
        Poller link;
        QVERIFY(sim->command("raw 5F 02 81 02 05 01 EA F5"));
        link.awaitReply = true;
        link.take();
        QCOMPARE(link.decoder.inputWord(), 0x281);
        QCOMPARE(link.decoder.echoWord(), 0x105);
        QVERIFY(!sim->command("raw 5F 1FF"));
        QVERIFY(sim->error().startsWith("error not a hex byte"));
        QVERIFY(!sim->command("bogus"));
    }

    // A record left running stays bounded: a full file becomes "<file>.1"
    // and a new one begins; no line is split and none of the recent ones is
    // lost.
    void recordIsBounded()
    {
        constexpr qint64 kLimit = 2000;
        QVERIFY(connectLink({"--record-limit", QString::number(kLimit)}));
        const QString older = sim->recordPath() + ".1";
        Poller link;
        // Three rotations, seen by a new first line of the older file: each
        // replaces that file, never appends to it.
        QStringList firstLines;
        QVERIFY(link.passUntil([&] {
            QFile f(older);
            if (f.open(QIODevice::ReadOnly)) {
                const QString first = QString::fromLatin1(f.readLine());
                if (!firstLines.contains(first))
                    firstLines << first;
            }
            return firstLines.size() >= 3;
        }));
        link.take();
        for (const QString& path : {sim->recordPath(), older}) {
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray all = f.readAll();
            QVERIFY2(all.size() <= kLimit, qPrintable(QString("%1: %2 bytes").arg(path).arg(all.size())));
            QVERIFY(all.endsWith('\n'));
            for (const QByteArray& line : all.split('\n'))
                QVERIFY2(line.isEmpty() || QRegularExpression("^\\d+\\.\\d{3} \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (cmd|in|bad) ")
                                               .match(QString::fromLatin1(line)).hasMatch(),
                         line.constData());
        }
        // The newest command is in the current file.
        QVERIFY(sim->waitFor([](const Events& e) { return !e.isEmpty() && e.last().kind == "cmd"; }));
        sim->stop();
        QCOMPARE(sim->sim().exitCode(), 0);
    }

    // The line's user opens it under the client's own link: a lock another
    // program still holds under the pseudo-terminal's machine-wide name (one
    // that used the number before) stops the slave's name, not the link.
    void linkIsLockedUnderItsOwnName()
    {
        sim = new IOBoardSimClient;
        QVERIFY2(sim->start(), qPrintable(sim->error()));
        QVERIFY(!sim->devicePath().startsWith("/dev/"));
        QCOMPARE(QFileInfo(sim->devicePath()).symLinkTarget(), sim->slavePath());
        // The port's lock file: "LCK.." and the name under /dev with '/' as '_'.
        const QString lockDir = QFileInfo("/var/lock").isWritable() ? "/var/lock" : "/run/lock";
        QLockFile other(lockDir + "/LCK.." + sim->slavePath().mid(5).replace('/', '_'));
        QVERIFY(other.tryLock());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("IO initialization failed: serial device /dev/pts/\\d+ cannot be used: Permission error"));
        QVERIFY(!ComInit(sim->slavePath()));
        QVERIFY(ComInit(sim->devicePath()));
        Poller link;
        link.pass();
        link.take();
        QCOMPARE(link.total.frames, 1);
    }

    // A fixed name for the line, removed when the simulator ends.
    void linkName()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("ttyIO");
        QVERIFY(connectLink({"--link", name}));
        QCOMPARE(QFileInfo(name).symLinkTarget(), sim->slavePath());
        qputenv("MOULDPANEL_SERIAL", name.toLocal8Bit());
        ComInit();
        qunsetenv("MOULDPANEL_SERIAL");
        QVERIFY(ComIsOpen());
        Poller link;
        link.pass();
        link.take();
        QCOMPARE(link.total.frames, 1);
        sim->stop();
        QCOMPARE(sim->sim().exitCode(), 0);
        QVERIFY(!QFileInfo::exists(name));
    }

    void endsWithItsInput()
    {
        IOBoardSimClient s;
        QVERIFY(s.start({"--exit-on-eof"}));
        QVERIFY(s.command("status"));
        s.sim().closeWriteChannel();
        QVERIFY(s.sim().waitForFinished(10000));
        QCOMPARE(s.sim().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstIOBoardSim)
#include "tst_ioboardsim.moc"
