// The IO thread and the port against the simulated board on a pseudo-terminal.
#include "comlink.h"
#include "controlport.h"
#include "ioboardsimclient.h"
#include "iopollschedule.h"
#include "iothread.h"
#include "logcapture.h"
#include "main.h"
#include "qextserialbase.h"
#include "wizardpara.h"

#include <QtTest>

#include <memory>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Events = QList<IOBoardSimClient::Event>;

// What the poller logged since the capture last started.
int pausedWarnings()
{
    int n = 0;
    for (const LogCapture::Line& line : LogCapture::with("controlport_thread - main_thread > 10s will timeout exit"))
        n += line.type == QtWarningMsg;
    return n;
}

QStringList boardErrors()
{
    QStringList errors;
    for (const LogCapture::Line& line : LogCapture::with("IO board"))
        if (line.type == QtCriticalMsg && line.text.startsWith("IO board"))
            errors << line.text;
    return errors;
}

int boardBack()
{
    int n = 0;
    for (const QString& text : LogCapture::texts("IO board answers again"))
        n += text.startsWith("IO board answers again");
    return n;
}

int inputWord()
{
    QMutexLocker lock(pMutexIO);
    return gDataIn;
}

QString lastBoardError()
{
    const QStringList errors = boardErrors();
    return errors.isEmpty() ? QString() : errors.last();
}

void setWanted(int word)
{
    QMutexLocker lock(pMutexIO);
    gDataOut = word;
}

int lastCommand1(const IOBoardSimClient& sim)
{
    const Events c = sim.commands(1);
    return c.isEmpty() ? -1 : c.last().value;
}

// The command-1 word sent first after the status requests that follow the
// input change at `inputIndex` in the record, -1 when anything but a status
// request came between (the hold must go out in the poll that read the
// edge). Which request's reply showed the edge the record cannot tell: a
// board slow to answer has the poller ask again before the late reply is
// read, so more than one request may come before the hold.
int wordAfterEdge(const Events& e, int inputIndex)
{
    bool polled = false;
    for (int i = inputIndex + 1; i < e.size(); ++i) {
        if (e[i].kind != "cmd")
            continue;
        if (e[i].command == 2) {
            polled = true;
            continue;
        }
        if (!polled)
            continue; // a word the poller sent before it read the change
        return e[i].command == 1 ? e[i].value : -1;
    }
    return -2; // not yet recorded
}

int lastInputEvent(const Events& e)
{
    for (int i = e.size() - 1; i >= 0; --i)
        if (e[i].kind == "in")
            return i;
    return -1;
}

// While it lives, the threads this thread starts may neither take the
// real-time class nor lower their nice value nor lock memory, as for a user
// without those rights (root included): the rights are dropped from this
// thread's effective set, which a new thread inherits, and the limits that
// would grant them without the rights are set to 0 for the process. Both
// are put back at its end.
class WithoutPriorityRights {
public:
    WithoutPriorityRights()
    {
        caps = ::syscall(SYS_capget, &header, data) == 0;
        if (caps) {
            __user_cap_data_struct lowered[2] = {data[0], data[1]};
            for (int cap : {CAP_SYS_NICE, CAP_IPC_LOCK})
                lowered[cap / 32].effective &= ~(1u << (cap % 32));
            caps = ::syscall(SYS_capset, &header, lowered) == 0;
        }
        for (int i = 0; i < 3; ++i) {
            ::getrlimit(kLimits[i], &saved[i]);
            rlimit low = saved[i];
            low.rlim_cur = 0;
            ::setrlimit(kLimits[i], &low);
        }
    }
    ~WithoutPriorityRights()
    {
        if (caps)
            ::syscall(SYS_capset, &header, data);
        for (int i = 0; i < 3; ++i)
            ::setrlimit(kLimits[i], &saved[i]);
    }
private:
    static constexpr decltype(RLIMIT_RTPRIO) kLimits[3] = {RLIMIT_RTPRIO, RLIMIT_NICE, RLIMIT_MEMLOCK};
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    bool caps = false;
    rlimit saved[3] = {};
};

} // namespace

class TstIOThread : public QObject {
    Q_OBJECT
    LogCapture log;

    IOBoardSimClient* sim = nullptr;
    ControlPort* port = nullptr;
    int inputSignals = 0;
    // A poller that is not started, driven pass by pass on the test's clock
    // (clockMs): only the passes the test makes count, so neither a starved
    // poller nor a starved simulator changes what the test sees.
    QTimer* guiStamp = nullptr; // belongs to port
    IOThread* driven = nullptr;
    IOThread* running = nullptr; // started by the test itself, with a pass of its choice
    qint64 clockMs = 0;
    int clockReads = 0;   // reads of the clock in the current pass
    int holdUpAtRead = 0; // the read at which the poller is held up, 0 for none
    qint64 holdUpMs = 0;
    // heldUpWithinAPass: added to the running poller's clock; the opening
    // the interlock had counted, and whether fresh, when the inputs changed.
    std::atomic<qint64> clockOffsetMs{0};
    std::atomic<qint64> openingAtInput{-1};
    std::atomic<bool> freshAtInput{false};

    // A port on the simulator with its IO thread running.
    bool startPort(const QStringList& options = {})
    {
        sim = new IOBoardSimClient;
        if (!sim->start(options)) {
            qWarning() << sim->error();
            return false;
        }
        qputenv("MOULDPANEL_SERIAL", sim->devicePath().toLocal8Bit());
        port = new ControlPort;
        if (!ComIsOpen())
            return false;
        port->InitIOThread();
        connect(port->ioThread, &IOThread::sigIOChange, this, [this] { ++inputSignals; });
        // The test stands for the GUI's cycle passes: a test slowed past ten
        // seconds by a loaded machine must not meet the watchdog's pause.
        guiStamp = new QTimer(port);
        connect(guiStamp, &QTimer::timeout, port, &ControlPort::updateThreadProtectTiming);
        guiStamp->start(100);
        return true;
    }

    bool startDriven(const QStringList& options = {})
    {
        sim = new IOBoardSimClient;
        if (!sim->start(options)) {
            qWarning() << sim->error();
            return false;
        }
        if (!ComInit(sim->devicePath()))
            return false;
        clockMs = 1000000;
        holdUpAtRead = 0;
        driven = new IOThread;
        driven->setClock([this] {
            if (++clockReads == holdUpAtRead)
                clockMs += holdUpMs;
            return clockMs;
        });
        return true;
    }
    // Makes `count` passes of the driven poller, one every kPassMs of the
    // test's clock, the test stamping for the GUI. With `answered`, waits
    // after each until the board's reply is on the line.
    bool drivePasses(int count, bool answered)
    {
        for (int i = 0; i < count; ++i) {
            clockMs += IOThread::kPassMs;
            driven->protectTime = clockMs;
            clockReads = 0;
            driven->pass();
            QDeadlineTimer deadline(10000);
            while (answered && gpCom->bytesAvailable() < IOReplyDecoder::kFrameSize) {
                if (deadline.hasExpired()) {
                    qWarning("no reply after pass %d", i);
                    return false;
                }
                QThread::msleep(1);
            }
        }
        return true;
    }

    // One pass of the driven poller `stepMs` after the one before, the GUI
    // silent (no stamp); waits for nothing.
    void passSilent(qint64 stepMs, bool answered = false)
    {
        clockMs += stepMs;
        clockReads = 0;
        driven->pass();
        QDeadlineTimer deadline(10000);
        while (answered && gpCom->bytesAvailable() < IOReplyDecoder::kFrameSize && !deadline.hasExpired())
            QThread::msleep(1);
    }

private slots:
    void initTestCase()
    {
        pMutexIO = new QMutex;
        log.start(true);
    }
    void init()
    {
        gpWPara = new WizardPara;
        gDataIn = 0;
        gDataOut = 0;
        inputSignals = 0;
    }
    void cleanup()
    {
        delete port;
        port = nullptr;
        // The IO thread reads it: set back when none runs.
        ComSetRetryInterval(3000);
        guiStamp = nullptr;
        delete driven;
        driven = nullptr;
        delete running;
        running = nullptr;
        // Signals the IO thread queued before it ended belong to this test,
        // not to the next one.
        QCoreApplication::sendPostedEvents();
        delete gpCom;
        gpCom = nullptr;
        delete sim;
        sim = nullptr;
        delete gpWPara;
        gpWPara = nullptr;
    }

    // Input changes reach gDataIn with one signal each; an output word
    // published by the port reaches the board once, and not again once the
    // board echoes it.
    void inputsInOutputsOut()
    {
        QVERIFY(startPort());
        QVERIFY(sim->command("set 0"));
        QTRY_COMPARE_WITH_TIMEOUT(inputWord(), 0x001, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(inputSignals, 1, 5000);
        QVERIFY(sim->command("inputs 0x283"));
        QTRY_COMPARE_WITH_TIMEOUT(inputWord(), 0x283, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(inputSignals, 2, 5000);

        port->IOSetOut(0, 1);
        port->IOSetOut(1, 1);
        port->IOFlashOut();
        QVERIFY(sim->waitFor([](const Events& e) {
            for (const auto& c : e)
                if (c.kind == "cmd" && c.command == 1 && c.value == 0x003)
                    return c.bytes == "5F 01 03 00 63 F5";
            return false;
        }));
        // Many polls later the board still holds it and got it once.
        const qint64 passes = port->ioThread->passes();
        QTRY_VERIFY_WITH_TIMEOUT(port->ioThread->passes() > passes + 40, 5000);
        // The simulator's record may lag behind the poller on a loaded
        // machine: look once it shows 40 polls after the command.
        QVERIFY(sim->waitFor([](const Events& e) {
            int pollsAfter = -1;
            for (const auto& c : e) {
                if (c.kind == "cmd" && c.command == 1 && c.value == 0x003 && pollsAfter < 0)
                    pollsAfter = 0;
                else if (c.kind == "cmd" && c.command == 2 && pollsAfter >= 0)
                    ++pollsAfter;
            }
            return pollsAfter >= 40;
        }));
        const Events words = sim->commands(1);
        QCOMPARE(int(std::count_if(words.begin(), words.end(), [](const auto& c) { return c.value == 0x003; })), 1);
        QCOMPARE(inputSignals, 2);
    }

    // A board that does not take command 1 is told again pass after pass.
    void stuckBoardIsToldAgain()
    {
        QVERIFY(startPort({"--stuck"}));
        port->IOSetOut(2, 1);
        port->IOFlashOut();
        QVERIFY(sim->waitFor([](const Events& e) {
            return std::count_if(e.begin(), e.end(), [](const auto& c) { return c.command == 1 && c.value == 0x004; }) >= 5;
        }));
    }

    void boardFaultIsReported_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("health");
        QTest::addColumn<QString>("message");
        QTest::newRow("silent board") << "mute" << int(IOThread::kBoardSilent)
                                      << "IO board silent: no valid reply for 1005 ms; polling goes on";
        QTest::newRow("board ignoring command 1")
            << "stuck" << int(IOThread::kBoardIgnoresOutputs)
            << "IO board ignores the output command: its echo 0x001 has differed from the wanted word 0x003 for 1005 ms";
    }
    // A board that stops answering, or that does not take the outputs, is
    // reported once with an error line after a second of it, and once more
    // when it is sound again; the polls go on throughout.
    void boardFaultIsReported()
    {
        QFETCH(QString, fault);
        QFETCH(int, health);
        QFETCH(QString, message);
        QVERIFY(startDriven());
        QSignalSpy changes(driven, &IOThread::sigBoardHealth);
        setWanted(0x001);
        // The inputs count as the board's once a status reply is read, and
        // no longer once the board has fallen silent.
        QVERIFY(!driven->inputsRead());
        // Sound for well over a second: nothing to report.
        QVERIFY(drivePasses(300, true));
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x001; }));
        QCOMPARE(changes.count(), 0);
        QVERIFY(driven->inputsRead());
        log.start(true);

        QVERIFY(sim->command(fault + " on"));
        setWanted(0x003);
        const bool answered = fault != "mute";
        // The fault is borne for a second of the poller's clock, no longer.
        QVERIFY(drivePasses(200, answered));
        QCOMPARE(changes.count(), 0);
        QVERIFY(drivePasses(2, answered));
        const qint64 toldAt = clockMs;
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toInt(), health);
        QCOMPARE(driven->boardHealth(), health);
        QCOMPARE(lastBoardError(), message);
        QCOMPARE(driven->inputsRead(), answered);
        // Still polling, and no second line while the fault lasts.
        const int polls = sim->commands(2).size();
        QVERIFY(drivePasses(300, answered));
        QVERIFY(sim->waitFor([&](const Events&) { return sim->commands(2).size() > polls + 250; }, {}, 10000));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(boardErrors().size(), 1);
        QCOMPARE(boardBack(), 0);
        // A board that keeps ignoring the outputs is logged again once a
        // minute (the operator was told with the change); a silent one is
        // told by the lost link.
        const bool ignoring = health == IOThread::kBoardIgnoresOutputs;
        clockMs = toldAt + IOThread::kFaultLogMs - 100;
        QVERIFY(drivePasses(1, answered));
        QCOMPARE(boardErrors().size(), 1);
        clockMs = toldAt + IOThread::kFaultLogMs;
        QVERIFY(drivePasses(1, answered));
        QCOMPARE(boardErrors().size(), ignoring ? 2 : 1);
        if (ignoring)
            QVERIFY2(lastBoardError().startsWith("IO board still ignores the output command"), qPrintable(lastBoardError()));
        QVERIFY(drivePasses(20, answered));
        QCOMPARE(boardErrors().size(), ignoring ? 2 : 1);
        QCOMPARE(changes.count(), 1);
        const int errors = boardErrors().size();

        QVERIFY(sim->command(fault + " off"));
        for (int i = 0; i < 50 && changes.count() < 2; ++i)
            QVERIFY(drivePasses(1, true));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(1).at(0).toInt(), int(IOThread::kBoardAnswers));
        QVERIFY(driven->inputsRead());
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x003; }));
        QCOMPARE(boardBack(), 1);
        QCOMPARE(boardErrors().size(), errors);
    }

    // A poller held up for seconds by a loaded machine, at any point of a
    // pass, has asked nothing in that time: the board that answers every
    // request is not called silent.
    void heldUpPollerIsNoSilentBoard()
    {
        QVERIFY(startDriven());
        QSignalSpy changes(driven, &IOThread::sigBoardHealth);
        setWanted(0x001);
        QVERIFY(drivePasses(50, true));
        log.start(true);
        holdUpMs = 3 * IOThread::kBoardQuietMs;
        for (int read = 1; read <= 12; ++read) {
            holdUpAtRead = read;
            QVERIFY(drivePasses(1, true));
            holdUpAtRead = 0;
            QVERIFY(drivePasses(5, true));
            QVERIFY2(changes.isEmpty(), qPrintable(QString("held up at read %1: %2").arg(read).arg(lastBoardError())));
        }
        QCOMPARE(boardErrors().size(), 0);
        QCOMPARE(driven->boardHealth(), int(IOThread::kBoardAnswers));
        // The same poller still finds a board that falls silent.
        QVERIFY(sim->command("mute on"));
        QVERIFY(drivePasses(202, false));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toInt(), int(IOThread::kBoardSilent));
    }

    // A board that falls silent right after a reply that still showed the
    // old outputs is silent, not ignoring them: one line, however the
    // poller's pass is held up around that reply. When it comes back still
    // ignoring the outputs it goes straight from one fault to the other,
    // without a sound line between.
    void silentThenIgnoring()
    {
        QVERIFY(startDriven());
        QSignalSpy changes(driven, &IOThread::sigBoardHealth);
        setWanted(0x000);
        QVERIFY(drivePasses(20, true));
        holdUpMs = 10;
        for (int read = 0; read <= 8; ++read) {
            const QString at = QString("held up at read %1").arg(read);
            QCOMPARE(driven->boardHealth(), int(IOThread::kBoardAnswers));
            changes.clear();
            log.start(true);
            QVERIFY(sim->command("mute on"));
            QVERIFY(sim->command("stuck on"));
            setWanted(read % 2 ? 0x002 : 0x004);
            holdUpAtRead = read;
            QVERIFY(drivePasses(1, false));
            holdUpAtRead = 0;
            QVERIFY(drivePasses(210, false));
            QVERIFY2(changes.count() == 1 && boardErrors().size() == 1, qPrintable(at + ": " + lastBoardError()));
            QCOMPARE(changes.at(0).at(0).toInt(), int(IOThread::kBoardSilent));

            QVERIFY(sim->command("mute off"));
            for (int i = 0; i < 250 && changes.count() < 2; ++i)
                QVERIFY(drivePasses(1, true));
            QVERIFY2(changes.count() == 2, qPrintable(at));
            QCOMPARE(changes.at(1).at(0).toInt(), int(IOThread::kBoardIgnoresOutputs));

            // The polls lost in the silence are given up a second after they
            // went out; replies until then may answer them, not the command.
            QVERIFY(sim->command("stuck off"));
            for (int i = 0; i < 300 && changes.count() < 3; ++i)
                QVERIFY(drivePasses(1, true));
            QVERIFY2(changes.count() == 3, qPrintable(at));
            QCOMPARE(changes.at(2).at(0).toInt(), int(IOThread::kBoardAnswers));
        }
    }


    // The cycle's port with the interlock armed (clamp hold at the cycle
    // start, input 0 starts it), decided for the opening the inputs were
    // read at, publishing `word`.
    void armAndDecide(int word)
    {
        OpeningInterlock::Config c;
        c.armed = true;
        c.startInputs = 0x001;
        ControlPort::forcedBits({{ControlPort::kClampHold, 1}}, &c.holdSet, &c.holdClear);
        port->interlockConfig = c;
        port->dataOut = word;
        QTRY_VERIFY_WITH_TIMEOUT((port->IOInTrigger(0), port->freshRead), 5000);
        port->decidedFor = port->openingRead;
        port->IOFlashOut();
    }

    // The poller raises the clamp hold in the poll that reads the opening's
    // edge, with nobody on the GUI side doing anything; a word decided for
    // the opening before keeps the hold (its other outputs go out), one
    // decided for this opening is sent as it is.
    void openingHeldByThePoller()
    {
        QVERIFY(startPort());
        armAndDecide(0x002);
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x002; }));
        const qint64 before = port->openingRead;

        QVERIFY(sim->command("set 0"));
        int word = -2;
        QVERIFY(sim->waitFor([&](const Events& e) { return (word = wordAfterEdge(e, lastInputEvent(e))) != -2; }));
        QCOMPARE(word, 0x003);
        QTRY_COMPARE_WITH_TIMEOUT((port->IOInTrigger(0), port->openingRead), before + 1, 5000);

        port->IOSetOut(ControlPort::kEjectorHold, 0);
        port->IOFlashOut();
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x001; }));
        port->decidedFor = port->openingRead;
        port->IOFlashOut();
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x000; }));

        // Closing starts nothing: the release stands.
        const int sent = sim->commands(1).size();
        QVERIFY(sim->command("clear 0"));
        QTRY_COMPARE_WITH_TIMEOUT(inputWord(), 0, 5000);
        const int polls = sim->commands(2).size();
        QVERIFY(sim->waitFor([&](const Events&) { return sim->commands(2).size() > polls + 20; }));
        QCOMPARE(sim->commands(1).size(), sent);
        QCOMPARE((port->IOInTrigger(0), port->openingRead), before + 1);
    }

    // After an interruption (the board silent, the GUI silent past the
    // watchdog) the poller holds, and keeps holding after it is over, until
    // the cycle decides on inputs read after it; the word from before is
    // never put back by itself.
    void interruptionHoldsUntilDecidedAfresh_data()
    {
        QTest::addColumn<QString>("interruption");
        QTest::newRow("board silent") << "mute";
        QTest::newRow("main thread silent") << "watchdog";
    }
    void interruptionHoldsUntilDecidedAfresh()
    {
        QFETCH(QString, interruption);
        QVERIFY(startPort());
        armAndDecide(0x002);
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x002; }));
        const qint64 before = port->openingRead;

        if (interruption == "mute") {
            QVERIFY(sim->command("mute on"));
            QTRY_COMPARE_WITH_TIMEOUT(port->ioThread->boardHealth(), int(IOThread::kBoardSilent), 10000);
            QVERIFY(sim->command("mute off"));
        } else {
            guiStamp->stop();
            port->ioThread->protectTime = IOThread::monotonicMs() - IOThread::kStallMs - 1000;
            QTRY_VERIFY_WITH_TIMEOUT(port->ioThread->paused(), 5000);
            QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x007; }));
            port->updateThreadProtectTiming();
            guiStamp->start();
        }
        // The GUI publishes its word of before, decided before: held.
        port->IOFlashOut();
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x003; }));
        QTRY_VERIFY_WITH_TIMEOUT((port->IOInTrigger(0), port->freshRead), 5000);
        QVERIFY(port->openingRead > before);
        const int polls = sim->commands(2).size();
        QVERIFY(sim->waitFor([&](const Events&) { return sim->commands(2).size() > polls + 20; }));
        QCOMPARE(lastCommand1(*sim), 0x003);
        // Decided on the inputs read since: sent as decided.
        port->decidedFor = port->openingRead;
        port->IOFlashOut();
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x002; }));
    }

    // The board changing its outputs by itself is corrected.
    void foreignOutputsAreCorrected()
    {
        QVERIFY(startPort());
        port->IOSetOut(0, 1);
        port->IOFlashOut();
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x001; }));
        const int before = sim->commands(1).size();
        QVERIFY(sim->command("outputs 0x006"));
        QVERIFY(sim->waitFor([&](const Events& e) {
            int n = 0;
            for (const auto& c : e)
                n += c.command == 1;
            return n > before && lastCommand1(*sim) == 0x001;
        }));
    }

    // Damaged, split and garbage replies, and a burst larger than the read
    // buffer, neither stop the exchange nor fake an input.
    void damagedLine_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("wrong check bytes") << "corrupt 5";
        QTest::newRow("split replies") << "split 5 3 2";
        QString burst = "raw";
        for (int i = 0; i < 1500; ++i)
            burst += i % 7 == 0 ? " 5F" : " 02";
        QTest::newRow("1500 bytes of garbage") << burst;
    }
    void damagedLine()
    {
        QFETCH(QString, fault);
        QVERIFY(startPort());
        QVERIFY(sim->command("inputs 0x002"));
        QTRY_COMPARE_WITH_TIMEOUT(inputWord(), 0x002, 5000);
        QVERIFY(sim->command(fault));
        QVERIFY(sim->command("inputs 0x105"));
        QTRY_COMPARE_WITH_TIMEOUT(inputWord(), 0x105, 5000);
        // The word is published before its queued signal is delivered.
        QTRY_COMPARE_WITH_TIMEOUT(inputSignals, 2, 5000);
        port->IOSetOut(1, 1);
        port->IOFlashOut();
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x002; }));
        QCoreApplication::processEvents();
        QCOMPARE(inputSignals, 2);
    }

    // Measured values are asked for in passes 200 and 210 and filed in gFTemp.
    // The board answers a request at once, long before the next one is due;
    // the poller is driven here, and after each value request waits for all
    // its answers (eight to command 3, the two given to command 4), so that a
    // simulator starved for ten passes does not have its answers to command 3
    // filed after command 4 was sent.
    void measuredValueRequests()
    {
        std::fill(gFTemp, gFTemp + 16, 0);
        QVERIFY(startDriven({"--values4", "-7,8"}));
        for (int pass = 1; pass <= 230; ++pass) {
            QVERIFY(drivePasses(1, true));
            if (pass != IOPollSchedule::kFirstValuesPass && pass != IOPollSchedule::kSecondValuesPass)
                continue;
            const int answers = pass == IOPollSchedule::kFirstValuesPass ? 8 : 2;
            QDeadlineTimer deadline(10000);
            while (gpCom->bytesAvailable() < answers * IOReplyDecoder::kFrameSize && !deadline.hasExpired())
                QThread::msleep(1);
            QVERIFY2(!deadline.hasExpired(), qPrintable(QString("%1 answers after pass %2").arg(answers).arg(pass)));
        }
        QVERIFY(sim->waitFor([&](const Events&) { return sim->commands().size() >= 230; }, {}, 10000));
        const Events all = sim->commands();
        int at3 = -1, at4 = -1;
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].command == 3 && at3 < 0)
                at3 = i;
            if (all[i].command == 4 && at4 < 0)
                at4 = i;
        }
        QCOMPARE(at3, 199);
        QCOMPARE(at4, 209);
        QCOMPARE(gFTemp[9], 8);
        QCOMPARE(gFTemp[0], 2500);
        QCOMPARE(gFTemp[7], 2570);
        QCOMPARE(gFTemp[8], -7);
    }

    void stalledGuiLeavesTheMachineSafe_data()
    {
        QTest::addColumn<int>("alarmPolarity");
        QTest::addColumn<int>("safe");
        QTest::newRow("plain alarm") << 0 << 0x007;
        QTest::newRow("inverted alarm") << 1 << 0x003;
    }
    // A GUI silent for more than 10 s: the board gets the safe word once
    // (clamp hold and alarm on), then silence with a warning a second; the
    // next stamp resumes the exchange and, with the interlock not armed (a
    // mode without holds at the cycle start), restores the wanted word.
    void stalledGuiLeavesTheMachineSafe()
    {
        QFETCH(int, alarmPolarity);
        QFETCH(int, safe);
        gpWPara->outPolarity[2] = alarmPolarity;
        QVERIFY(startPort());
        port->IOResetAllOut();
        port->IOSetOut(1, 1);
        port->IOFlashOut();
        const int wanted = port->dataOut;
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == wanted; }));

        log.start(true);
        guiStamp->stop();
        port->ioThread->protectTime = IOThread::monotonicMs() - IOThread::kStallMs - 1000;
        QTRY_VERIFY_WITH_TIMEOUT(port->ioThread->paused(), 5000);
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == safe; }));
        const int commandsWhenPaused = sim->commands().size();
        QTRY_VERIFY_WITH_TIMEOUT(pausedWarnings() >= 2, 5000);
        QCOMPARE(sim->commands().size(), commandsWhenPaused);

        port->updateThreadProtectTiming();
        QTRY_VERIFY_WITH_TIMEOUT(!port->ioThread->paused(), 5000);
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == wanted; }));
        QVERIFY(sim->waitFor([&](const Events& e) { return sim->commands(2).size() > 0 && e.size() > commandsWhenPaused + 3; }));
    }

    // Within one pass (made an hour long here) the poller sleeps until the
    // line has bytes or the GUI wakes it: the board's reply to the pass's
    // poll is decoded when it arrives, a new output word goes out when it is
    // published, and a quiet line wakes the poller no more than that.
    void sleepsUntilTheLineOrTheGui()
    {
        sim = new IOBoardSimClient;
        QVERIFY(sim->start());
        QVERIFY(sim->command("inputs 0x283"));
        QVERIFY(ComInit(sim->devicePath()));
        running = new IOThread;
        running->setPassMs(60 * 60 * 1000);
        connect(running, &IOThread::sigIOChange, this, [this] { ++inputSignals; });
        // The test stands for the GUI's cycle passes.
        QTimer stamp;
        connect(&stamp, &QTimer::timeout, this, [this] { running->protectTime = IOThread::monotonicMs(); });
        running->protectTime = IOThread::monotonicMs();
        stamp.start(100);
        running->start();

        QTRY_COMPARE_WITH_TIMEOUT(inputWord(), 0x283, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(inputSignals, 1, 30000);
        QCOMPARE(running->passes(), qint64(1));

        setWanted(0x005);
        running->wake();
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x005; }));
        QCOMPARE(running->passes(), qint64(1));

        // Nothing more comes on the line: the poller stays asleep (it would
        // have looked some six hundred times in this while every half
        // millisecond). A slower machine only wakes it less.
        const qint64 wokenBefore = running->wakeUps();
        QTest::qWait(300);
        QVERIFY2(running->wakeUps() - wokenBefore <= 3,
                 qPrintable(QString("%1 wake-ups on a quiet line").arg(running->wakeUps() - wokenBefore)));
        QCOMPARE(running->passes(), qint64(1));
        QCOMPARE(sim->commands(2).size(), 1);
    }

    // A poller held up while it waits within a pass (the process stopped,
    // the machine starved) counts the interruption before it reads what came
    // on the line meanwhile: an edge read after the hold-up begins an opening
    // after it. Read first, the edge's opening would be followed by the
    // interruption's, and the cycle would take up the same opening twice.
    void heldUpWithinAPass()
    {
        sim = new IOBoardSimClient;
        QVERIFY(sim->start());
        QVERIFY(ComInit(sim->devicePath()));
        running = new IOThread;
        const int passMs = 10 * 60 * 1000;
        running->setPassMs(passMs);
        clockOffsetMs = 0;
        running->setClock([this] { return IOThread::monotonicMs() + clockOffsetMs.load(); });
        OpeningInterlock::Config armed;
        armed.armed = true;
        armed.startInputs = 1 << 0;
        running->decideLocked(1, armed);
        openingAtInput = -1;
        connect(running, &IOThread::sigIOChange, this, [this] {
            QMutexLocker lock(pMutexIO);
            openingAtInput = running->interlockLocked().opening();
            freshAtInput = running->interlockLocked().fresh();
        }, Qt::DirectConnection);
        // The test stands for the GUI's cycle passes, on the poller's clock.
        QTimer stamp;
        connect(&stamp, &QTimer::timeout, this,
                [this] { running->protectTime = IOThread::monotonicMs() + clockOffsetMs.load(); });
        running->protectTime = IOThread::monotonicMs();
        stamp.start(100);
        running->start();
        QTRY_VERIFY_WITH_TIMEOUT(running->inputsRead(), 30000);
        qint64 before = 0;
        {
            QMutexLocker lock(pMutexIO);
            before = running->interlockLocked().opening();
        }
        openingAtInput = -1;

        // The poller sleeps in its (first and only) pass; it wakes past the
        // pass's end and the board's quiet time to a status reply with the
        // mould open.
        // The GUI is not silent meanwhile (the watchdog's pause would
        // interrupt the exchange by itself): its stamp moves first.
        const qint64 jump = passMs + 2 * IOThread::kBoardQuietMs;
        running->protectTime = IOThread::monotonicMs() + clockOffsetMs.load() + jump;
        clockOffsetMs += jump;
        QVERIFY(sim->command("raw 5F 02 01 00 00 00 62 F5"));
        QTRY_VERIFY_WITH_TIMEOUT(openingAtInput.load() >= 0, 30000);
        QCOMPARE(openingAtInput.load(), before + 2);
        QVERIFY(freshAtInput.load());
    }

    // The whole process held up (SIGSTOP, a paused virtual machine) for
    // longer than the watchdog: the poller counts its own hold-up first and
    // gives the GUI thread, held up as long, the watchdog's whole time to
    // stamp again. No safe word, no alarm; a GUI still silent that long
    // after is caught as ever.
    void heldUpProcessIsNoSilentGui()
    {
        QVERIFY(startDriven());
        setWanted(0x002);
        QVERIFY(drivePasses(20, true));
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x002; }));
        log.start(true);
        passSilent(IOThread::kStallMs + 2000);
        QVERIFY(!driven->paused());
        QCOMPARE(LogCapture::count("IO interlock: the IO poller was held up"), 1);
        for (int i = 0; i < 11; ++i)
            passSilent(900);
        QVERIFY(!driven->paused());
        QCOMPARE(pausedWarnings(), 0);
        const int sent = sim->commands(1).size();
        QVERIFY(drivePasses(5, true));
        QCOMPARE(sim->commands(1).size(), sent);
        QCOMPARE(lastCommand1(*sim), 0x002);

        // Held up again, and the GUI does not come back.
        passSilent(IOThread::kStallMs + 2000);
        for (int i = 0; i < 11; ++i)
            passSilent(900);
        QVERIFY(!driven->paused());
        passSilent(900);
        QVERIFY(driven->paused());
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x007; }));
    }

    // Before the GUI's first cycle pass (the start, which may wait for the
    // operator's answer) the watchdog does not count: the word published
    // holds the clamp. From the first stamp on it watches as ever.
    void watchdogWaitsForTheFirstStamp()
    {
        QVERIFY(startDriven());
        setWanted(0x001);
        for (int i = 0; i < 15; ++i)
            passSilent(900, true);
        QVERIFY(!driven->paused());
        QVERIFY(sim->waitFor([&](const Events&) { return sim->commands(2).size() >= 15; }));
        QCOMPARE(lastCommand1(*sim), 0x001);
        driven->protectTime = clockMs;
        for (int i = 0; i < 11; ++i)
            passSilent(900);
        QVERIFY(!driven->paused());
        passSilent(900);
        QVERIFY(driven->paused());
    }

    // The device vanishes (a USB adapter pulled out) while the board holds a
    // release, and comes back: the port is opened again as soon as the
    // device is there, whatever the retry interval, and the first command on
    // the line is the word the interruption holds.
    void vanishedDeviceHoldsAtItsReturn()
    {
        QVERIFY(startPort());
        ComSetRetryInterval(60 * 60 * 1000);
        armAndDecide(0x002);
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x002; }));
        for (int round = 0; round < 3; ++round) {
            QVERIFY(sim->command("unplug"));
            QTRY_VERIFY_WITH_TIMEOUT(!port->ioThread->inputsRead(), 10000);
            QVERIFY(sim->command("plug"));
            int first = -1, word = -1;
            QVERIFY(sim->waitFor([&](const Events& e) {
                first = -1;
                int plugs = 0;
                for (const auto& ev : e) {
                    if (ev.kind == "plug" && ++plugs == round + 1) {
                        first = -2;
                    } else if (first == -2 && ev.kind == "cmd") {
                        first = ev.command;
                        word = ev.value;
                        return true;
                    }
                }
                return false;
            }));
            QCOMPARE(first, 1);
            QCOMPARE(word, 0x003);
            // Decided afresh on the inputs read since: sent as decided.
            QTRY_VERIFY_WITH_TIMEOUT((port->IOInTrigger(0), port->freshRead), 5000);
            port->decidedFor = port->openingRead;
            port->IOFlashOut();
            QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x002; }));
        }
        ComSetRetryInterval(3000);
    }

    // The poller asks for the real-time class and says in one line what it
    // got; refused (a user without the right), it runs all the same, at the
    // normal class, and the line tells the nice value it has and the memory
    // lock.
    void priorityIsToldInOneLine_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("as this user may") << false;
        QTest::newRow("without the rights to raise it") << true;
    }
    void priorityIsToldInOneLine()
    {
        QFETCH(bool, refused);
        log.start(true);
        std::unique_ptr<WithoutPriorityRights> without;
        if (refused)
            without = std::make_unique<WithoutPriorityRights>();
        QVERIFY(startPort());
        QTRY_COMPARE_WITH_TIMEOUT(LogCapture::count("IO poller:"), 1, 5000);
        without.reset();
        QVERIFY(sim->command("set 0"));
        QTRY_COMPARE_WITH_TIMEOUT(inputWord(), 0x001, 5000);
        const QStringList lines = LogCapture::texts("IO poller:");
        QCOMPARE(lines.size(), 1);
        const QString line = lines.first();
        qInfo("%s", qPrintable(line));
        const bool granted = line.startsWith("IO poller: real-time thread (SCHED_FIFO priority 10)");
        QCOMPARE(granted, port->ioThread->realtimeGranted());
        QVERIFY2(granted || line.startsWith("IO poller: the real-time class was refused ("), qPrintable(line));
        QVERIFY2(line.contains(", memory locked") || line.contains(", memory not locked ("), qPrintable(line));
        if (refused) {
            QVERIFY(!granted);
            QVERIFY2(QRegularExpression("; it runs at the normal class at nice -?\\d+ \\(nice -10 refused too: ")
                         .match(line)
                         .hasMatch(),
                     qPrintable(line));
#ifndef __SANITIZE_THREAD__
            // ThreadSanitizer's runtime intercepts mlockall: it locks nothing
            // and reports success whatever the limits.
            QVERIFY2(line.contains(", memory not locked ("), qPrintable(line));
#endif
        }
    }

    // The port's own start: an unopened device is reported once; the thread
    // keeps trying and starts exchanging when the device appears.
    void missingDeviceIsRetried()
    {
        sim = new IOBoardSimClient;
        QVERIFY(sim->start());
        QTemporaryDir dir;
        const QString link = dir.filePath("ttyIO");
        qputenv("MOULDPANEL_SERIAL", link.toLocal8Bit());
        QSignalSpy failures(ComStatus(), &ComLinkStatus::failed);
        ComSetRetryInterval(50);
        port = new ControlPort;
        QVERIFY(!ComIsOpen());
        QCOMPARE(failures.count(), 1);
        port->InitIOThread();
        QVERIFY(QFile::link(sim->slavePath(), link));
        port->IOSetOut(0, 1);
        port->IOFlashOut();
        QVERIFY(sim->waitFor([&](const Events&) { return lastCommand1(*sim) == 0x001; }));
        QFile::remove(link);
        QCOMPARE(failures.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TstIOThread)
#include "tst_iothread.moc"
