#include "iothread.h"

#include "comlink.h"
#include "main.h"
#include "qextserialbase.h"

#include <QDebug>
#include <QMutexLocker>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <thread>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/eventfd.h>
#include <unistd.h>

IOThread::IOThread(QObject* parent) : QThread(parent), wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (wakeFd < 0)
        qWarning("IO poller: no event descriptor (%s); it looks at the line every half millisecond",
                 strerror(errno));
}

IOThread::~IOThread()
{
    stop();
    wait();
    if (wakeFd >= 0)
        ::close(wakeFd);
}

qint64 IOThread::monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int IOThread::wantedWord() const
{
    QMutexLocker lock(pMutexIO);
    return interlock.apply(gDataOut, decidedFor);
}

void IOThread::interrupt(const char* why)
{
    bool began = false;
    {
        QMutexLocker lock(pMutexIO);
        began = interlock.interrupt();
    }
    // Replies to the polls sent so far tell of the inputs before.
    openPolls.interrupted();
    if (began)
        qWarning("IO interlock: %s; the holds stay on until the cycle has decided on the inputs read from now on",
                 why);
}

void IOThread::setSafeWord(int setMask, int clearMask)
{
    safeSet = setMask;
    safeClear = clearMask;
}

int IOThread::safeWord(int wanted) const
{
    return (wanted | safeSet.load()) & ~safeClear.load();
}

void IOThread::wake()
{
    woken = true;
    if (wakeFd >= 0) {
        const std::uint64_t one = 1;
        // A full counter is still readable: nothing is lost when this fails.
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
}

void IOThread::stop()
{
    stopping = true;
    wake();
}

IOThread::Woke IOThread::nap(qint64 us, int line)
{
    Woke w;
    if (!woken.load()) {
        if (wakeFd < 0)
            us = qMin<qint64>(us, 500);
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {line, POLLIN, 0}};
        // Whole milliseconds, rounded up: a pass ends on a millisecond.
        const int ms = int(qBound<qint64>(0, (us + 999) / 1000, 60 * 60 * 1000));
        if (::poll(fds, 2, ms) > 0)
            w.line = line >= 0 && fds[1].revents != 0;
        ++wakeCount;
    }
    if (wakeFd >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
    }
    w.woken = woken.exchange(false);
    return w;
}

bool IOThread::stalled() const
{
    // Before its first cycle pass the GUI thread is still starting (and may
    // wait for the operator's answer to a question of the start): the word
    // it published holds the clamp, and a watchdog alarm would be a false
    // one. A poller that was held up itself gives the GUI thread's stamp the
    // same time to move as from any stamp.
    const qint64 stamp = protectTime.load();
    return stamp != 0 && clock() - qMax(stamp, resumedAt) > kStallMs;
}

void IOThread::raisePriority()
{
    // Each opening's hold waits for this thread's wake-ups (the pass timer,
    // the reply on the line): on a busy machine a nice value still leaves it
    // behind every other runnable thread of its core for a time slice or
    // more, so it takes a low real-time priority, above every normal thread
    // and below the system's own real-time work. It sleeps in every pass
    // (waitPass), so it cannot starve the others. Where the real-time class
    // is refused (a user without the right), a lower nice value is the next
    // best. Its memory is locked so that a wake-up never waits for a page to
    // come back from the disk. What it got is said in one line, refused or not.
    const pid_t tid = pid_t(::syscall(SYS_gettid));
    sched_param sp{};
    sp.sched_priority = kRealtimePriority;
    const int refused = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &sp);
    realtime = refused == 0;
    int niceRefused = 0;
    if (!realtime && ::setpriority(PRIO_PROCESS, id_t(tid), kNice) != 0)
        niceRefused = errno;
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(tid));
    const bool niceKnown = errno == 0;
    // What is mapped now, the code and data the poller runs on, as far as
    // it is used: pages are locked as they are touched, so that reserved
    // but unused memory (thread stacks, heap arenas) costs nothing. Later
    // mappings (camera buffers, images) are left out on purpose: locking
    // them could make the panel's own allocations fail.
    const int lockRefused = ::mlockall(MCL_CURRENT | MCL_ONFAULT) == 0 ? 0 : errno;
    const QString memory = lockRefused == 0 ? QStringLiteral("memory locked")
                                            : QStringLiteral("memory not locked (%1)").arg(strerror(lockRefused));
    if (realtime) {
        qInfo("IO poller: real-time thread (SCHED_FIFO priority %d), %s", kRealtimePriority, qPrintable(memory));
        return;
    }
    const QString level = niceKnown ? QStringLiteral("nice %1").arg(nice) : QStringLiteral("an unknown nice value");
    const QString niceToo =
        niceRefused == 0 ? QString() : QStringLiteral(" (nice %1 refused too: %2)").arg(kNice).arg(strerror(niceRefused));
    qWarning("IO poller: the real-time class was refused (%s); it runs at the normal class at %s%s, %s",
             strerror(refused), qPrintable(level), qPrintable(niceToo), qPrintable(memory));
}

bool IOThread::realtimeGranted() const
{
    return realtime.load();
}

void IOThread::run()
{
    raisePriority();
    restartHealthWatch();
    while (!stopping) {
        const qint64 passEnd = clock() + passMs;
        pass();
        const qint64 napsBefore = wakeCount.load();
        if (paused())
            nap(qint64(kPausedLogMs) * 1000);
        else
            waitPass(passEnd);
        // A pass that overran its time sleeps all the same: a real-time
        // thread that never sleeps would starve every other thread of its core.
        if (wakeCount.load() == napsBefore && !stopping)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void IOThread::pass()
{
    // A poller that did not run for a while (the process stopped, the
    // machine starved) did not see the inputs meanwhile: the mould may have
    // closed and opened unseen. It counts its own hold-up first: the GUI
    // thread was held up as long, and its stamp is judged only once it had
    // the chance to move.
    const qint64 at = clock();
    if (lastPassAt != 0 && at - lastPassAt > kBoardQuietMs) {
        interrupt("the IO poller was held up");
        resumedAt = at;
    }
    if (stalled()) {
        pauseOnce();
        const qint64 now = clock();
        if (now - lastPausedLog >= kPausedLogMs) {
            lastPausedLog = now;
            qWarning("controlport_thread - main_thread > 10s will timeout exit");
        }
        return;
    }
    if (isPaused.exchange(false)) {
        qInfo("IO board exchange resumed: the main thread answers again");
        restartHealthWatch();
    }
    lastPassAt = at;
    exchange();
    ++passCount;
}

void IOThread::pauseOnce()
{
    lastPassAt = 0;
    if (isPaused.exchange(true))
        return;
    // Nobody reads the board while paused: what it held is old news then.
    statusRead = false;
    interrupt("the main thread is silent");
    // The board keeps its outputs while nobody talks to it: leave it holding
    // the mould and sounding the alarm rather than in whatever state it was.
    const int word = safeWord(wantedWord());
    if (ComIsOpen()) {
        sendOutputs(word);
        qWarning("main thread silent for more than 10 s: IO board set to the safe word 0x%03x (clamp hold, alarm) "
                 "and paused",
                 word);
    }
    lastPausedLog = 0;
}

void IOThread::exchange()
{
    // Cleared before a lost line is reported (by ComRetryOpen): whoever hears
    // of the loss finds the inputs unread until a reply comes again.
    const bool wasClosed = !ComIsOpen();
    if (wasClosed) {
        statusRead = false;
        interrupt("the IO link is closed");
    }
    if (!ComRetryOpen()) {
        // The lost link is reported by the link itself.
        restartHealthWatch();
        return;
    }
    if (wasClosed) {
        // Polls sent on the closed line are never answered.
        openPolls.clear();
        // The board kept the word it had before the loss, perhaps a release
        // of an opening long gone: the first word on the line again is the
        // one the interruption holds, before any reply is awaited.
        sendOutputs(wantedWord());
    }
    // Taken before the line is read: whatever the board sent by then is read
    // below, so a poller that is held up here cannot blame the board.
    const qint64 lookedAt = clock();
    takeReplies();
    checkHealth(wantedWord(), lookedAt);
    const int command = schedule.next();
    if (command != IOPollSchedule::kPoll)
        decoder.startValues(IOPollSchedule::firstValueIndex(command));
    if (ComSend(command, 0)) {
        // Stamped once it is out: a poller held up before the send has not
        // asked yet.
        const qint64 sent = clock();
        if (unansweredSince == 0)
            unansweredSince = sent;
        if (command == IOPollSchedule::kPoll)
            openPolls.polled(sent);
    }
    sentSincePoll = false;
}

void IOThread::waitPass(qint64 passEnd)
{
    // A line that says it has bytes and yields none (the decoder full, say)
    // is looked at every half millisecond for the rest of the pass instead
    // of waking the poller without end.
    bool watchLine = true;
    for (;;) {
        const qint64 left = passEnd - clock();
        if (left <= 0 || stopping)
            return;
        // The line is watched only while its bytes are taken; without a
        // descriptor it is looked at every half millisecond.
        const bool taking = ComIsOpen() && !stalled();
        const int line = taking && watchLine ? gpCom->descriptor() : -1;
        const qint64 us = taking && line < 0 ? qMin<qint64>(left * 1000, 500) : left * 1000;
        const Woke w = nap(us, line);
        // Held up here past the pass's end (the process stopped, the machine
        // starved): the next pass counts the interruption before anything
        // that came meanwhile is read, or an edge read now would be dated
        // before it and its opening taken up twice.
        if (clock() - passEnd > kBoardQuietMs)
            return;
        if (!ComIsOpen() || stalled())
            continue;
        if (takeReplies() == 0 && w.line)
            watchLine = false;
        if (w.woken)
            sendOutputsIfNew();
    }
}

int IOThread::takeReplies()
{
    const int got = decoder.readFrom(gpCom);
    if (decoder.pending() < IOReplyDecoder::kFrameSize)
        return got;
    int want = wantedWord();
    const IOReplyDecoder::Scan s = decoder.scan(want);
    noteReplies(s, want);
    // A reply to a poll sent before the last command 1 may still show the
    // old outputs, however late it comes; only the reply to a later poll
    // tells that the board did not take it.
    bool fresh = false;
    const qint64 now = clock();
    for (int i = 0; i < s.statusFrames; ++i)
        fresh = openPolls.answered(now);
    // A reply to a poll sent before an interruption shows the inputs before it.
    const bool current = s.statusFrames > 0 && !openPolls.lastAnsweredBeforeInterruption();
    const bool changed = s.inputChanges > 0 && decoder.inputWord() != published;
    bool opened = false;
    if (changed || current) {
        QMutexLocker lock(pMutexIO);
        if (changed) {
            published = decoder.inputWord();
            gDataIn = published;
        }
        if (current)
            opened = interlock.read(decoder.inputWord(), now);
    }
    if (current)
        statusRead = true;
    if (opened) {
        // The mould opens: its holds go out in this poll, before the cycle
        // hears of it (unless the board holds them and no other word is on its way).
        want = wantedWord();
        if (sentWord != want || decoder.echoWord() != (want & IOReplyDecoder::kWordMask)) {
            sendOutputs(want);
            fresh = false;
        }
    }
    // An opening confirmed without a change of the word (the confirmation
    // time ran out) is the cycle's news as much as the edge was.
    if (changed || opened)
        emit sigIOChange();
    // The last reply tells what the board holds now.
    if (fresh && decoder.echoWord() != (want & IOReplyDecoder::kWordMask))
        sendOutputs(want);
    return got;
}

void IOThread::sendOutputsIfNew()
{
    const int want = wantedWord();
    if (want == (decoder.echoWord() & IOReplyDecoder::kWordMask) && decoder.echoWord() >= 0)
        return;
    // Just sent: the board's answer to it is on its way.
    if (sentWord == want && (sentSincePoll || clock() - sentAt < 2 * kPassMs))
        return;
    sendOutputs(want);
}

void IOThread::sendOutputs(int word)
{
    if (ComSend(1, word)) {
        sentSincePoll = true;
        openPolls.commanded();
        sentWord = word;
        sentAt = clock();
    }
}

void IOThread::restartHealthWatch()
{
    unansweredSince = 0;
    mismatchSince = 0;
}

void IOThread::noteReplies(const IOReplyDecoder::Scan& scan, int want)
{
    if (scan.frames == 0)
        return;
    const qint64 now = clock();
    unansweredSince = 0;
    if (scan.statusFrames == 0)
        return;
    echoSeen = true;
    // The last status frame tells what the board holds now.
    if (decoder.echoWord() == (want & IOReplyDecoder::kWordMask)) {
        mismatchSince = 0;
        return;
    }
    if (mismatchSince == 0)
        mismatchSince = now;
    mismatchSeenAt = now;
}

void IOThread::checkHealth(int want, qint64 now)
{
    int next = kBoardAnswers;
    if (unansweredSince != 0 && now - unansweredSince > kBoardQuietMs)
        next = kBoardSilent;
    else if (mismatchSince != 0 && mismatchSeenAt - mismatchSince > kBoardQuietMs)
        next = kBoardIgnoresOutputs;
    const int was = health.load();
    if (next == kBoardIgnoresOutputs && was == next && now - faultLoggedAt >= kFaultLogMs) {
        faultLoggedAt = now;
        qCritical("IO board still ignores the output command: its echo 0x%03x differs from the wanted word 0x%03x",
                  decoder.echoWord(), want & IOReplyDecoder::kWordMask);
    }
    // A board that answers again is called sound only once a status reply
    // shows the wanted outputs (a measured value proves nothing about them);
    // until then, or until the grace runs out, it keeps its fault.
    if (next == was || (next == kBoardAnswers && (mismatchSince != 0 || !echoSeen)))
        return;
    health = next;
    if (next == kBoardSilent) {
        echoSeen = false;
        // Before it is told: the inputs held now are those from before the
        // silence.
        statusRead = false;
        interrupt("the IO board is silent");
    }
    faultLoggedAt = now;
    switch (next) {
    case kBoardSilent:
        qCritical("IO board silent: no valid reply for %lld ms; polling goes on", now - unansweredSince);
        break;
    case kBoardIgnoresOutputs:
        qCritical("IO board ignores the output command: its echo 0x%03x has differed from the wanted word 0x%03x "
                  "for %lld ms",
                  decoder.echoWord(), want & IOReplyDecoder::kWordMask, mismatchSeenAt - mismatchSince);
        break;
    default:
        qInfo("IO board answers again and holds the wanted outputs 0x%03x", want & IOReplyDecoder::kWordMask);
        break;
    }
    emit sigBoardHealth(next);
}
