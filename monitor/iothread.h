#pragma once
// The IO board's poller: the only user of the serial line once it runs.
//
// Every pass (about 5 ms) it takes the replies waiting on the line, publishes
// the input word in gDataIn (under pMutexIO) and tells the cycle when it
// changed (sigIOChange, queued to the main window's cycle pass), puts the
// wanted output word (gDataOut) on the board when the board's echo shows
// another one, and sends the next request: a poll, or one of the two
// measured-value requests (see IOPollSchedule).
//
// Within a pass it sleeps until bytes arrive on the line, the GUI wakes it or
// the pass is over, so a reply is decoded as soon as it arrives and not one
// pass later, a new output word published by the GUI thread goes out at
// once, and an idle line costs no wake-ups between passes.
//
// Watchdog: the GUI thread stamps protectTime after every cycle pass. When
// the stamp is more than 10 s old the GUI is hung and nobody guards the
// mould, so the poller puts the safe word on the board once (clamp hold and
// alarm on, in the electrical levels the port gave it) and then stays silent,
// logging once a second, until the GUI stamps again.
//
// The opening interlock (see OpeningInterlock): the poller numbers the
// openings and the interruptions (the link closed, the board silent, the
// watchdog's pause, a poller held up for over a second), raises the cycle
// start's holds in the poll that reads the opening's edge, and puts on the
// board only words the cycle decided for the newest opening; an older word
// goes out with the holds on. So after the pause the word from before it is
// not put back while the interlock is armed.
//
// Board health: a board that leaves a request without a valid reply for a
// second, or whose echo has not shown the wanted outputs for a second, holds
// the outputs it had and tells nobody by itself. The poller logs an error
// when the board falls silent or ignores the output command (again once a
// minute while it keeps ignoring it), and one line when it answers again
// (one line per change), tells the GUI (sigBoardHealth) and keeps polling.
#include "iopollschedule.h"
#include "pollledger.h"
#include "ioreplydecoder.h"
#include "openinginterlock.h"

#include <QThread>
#include <atomic>
#include <functional>

class IOThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kPassMs = 5;
    static constexpr qint64 kStallMs = 10000;
    static constexpr int kPausedLogMs = 1000;
    // How long a silent board or a disagreeing echo is borne.
    static constexpr qint64 kBoardQuietMs = 1000;
    // How often a board fault that lasts is logged again.
    static constexpr qint64 kFaultLogMs = 60000;
    // The poller's nice value where the real-time class is refused and the
    // system allows it (see raisePriority).
    static constexpr int kNice = -10;
    // Its real-time priority (SCHED_FIFO, 1..99), when the system allows it:
    // low, so that the system's own real-time threads still go first.
    static constexpr int kRealtimePriority = 10;

    enum BoardHealth : int {
        kBoardAnswers = 0,        // valid replies, the echo follows the wanted word
        kBoardSilent = 1,         // a request unanswered for kBoardQuietMs
        kBoardIgnoresOutputs = 2, // replies, but the echo has differed for kBoardQuietMs
    };

    explicit IOThread(QObject* parent = nullptr);
    // Ends the loop and waits for it.
    ~IOThread() override;

    // Milliseconds on the monotonic clock; the watchdog's time base (a change
    // of the wall clock must neither pause nor hide a hung GUI).
    static qint64 monotonicMs();
    // The GUI thread's sign of life, monotonicMs() of its last cycle pass;
    // 0 until its first, and the watchdog waits for that.
    std::atomic<qint64> protectTime{0};
    // Whether the system granted the poller the real-time class (known once
    // the thread has started).
    bool realtimeGranted() const;

    // The electrical bits that put the clamp hold and the alarm on: the safe
    // word is (wanted word | setMask) & ~clearMask. Set by the port.
    void setSafeWord(int setMask, int clearMask);
    int safeWord(int wanted) const;

    // The GUI published a new output word: look at it now.
    void wake();
    // Ends the loop (the destructor does this too).
    void stop();

    // The clock the poller reads for its passes, its watchdog and the
    // board's health (monotonicMs unless set). Set it before start(). A test
    // drives a poller it did not start with pass() on a clock of its own, so
    // that only the passes it makes count, however loaded the machine is.
    void setClock(std::function<qint64()> c) { clock = std::move(c); }
    // One pass of the loop, without the wait at its end.
    void pass();

    // True while the watchdog holds the exchange.
    bool paused() const { return isPaused.load(); }
    // Passes made so far (for tests and figures).
    qint64 passes() const { return passCount.load(); }
    // Times the poller woke up within its passes (for tests and figures).
    qint64 wakeUps() const { return wakeCount.load(); }
    // The length of a pass (kPassMs unless set). Set it before start(); a
    // test lengthens it to see what happens within one pass.
    void setPassMs(int ms) { passMs = ms; }
    // The board's health as last reported.
    int boardHealth() const { return health.load(); }
    // Whether gDataIn holds the board's inputs: a status reply was read
    // since the poller started and since the line was last closed, the
    // board last fell silent or the watchdog last paused (set after gDataIn).
    bool inputsRead() const { return statusRead.load(); }

    // The interlock, read and set with pMutexIO held: the GUI thread reads
    // the opening with the input word, and publishes with its output word
    // the opening it decided it for and what the mode asks of the interlock.
    const OpeningInterlock& interlockLocked() const { return interlock; }
    void decideLocked(qint64 opening, const OpeningInterlock::Config& config)
    {
        decidedFor = opening;
        interlock.configure(config);
    }

signals:
    // The input word in gDataIn changed, or the interlock confirmed an opening.
    void sigIOChange();
    // The board's health changed (a BoardHealth).
    void sigBoardHealth(int health);

protected:
    void run() override;

private:
    // Puts the poller ahead of the other threads where allowed.
    void raisePriority();
    // One request-and-answer pass.
    void exchange();
    // Waits until the pass is over, answering replies and output changes.
    void waitPass(qint64 passEnd);
    // Reads and decodes what is waiting; corrects the board's outputs when
    // its echo disagrees with the wanted word. The bytes read.
    int takeReplies();
    // Sends the wanted output word when the board does not hold it already.
    void sendOutputsIfNew();
    void sendOutputs(int word);
    bool stalled() const;
    // Starts the health watch afresh: after the start, a closed port or a
    // pause nobody could have expected a reply.
    void restartHealthWatch();
    // Notes what the replies of this scan tell about the board.
    void noteReplies(const IOReplyDecoder::Scan& scan, int want);
    // Reports a change of the board's health, once; `at` is a time taken
    // before the line was last read.
    void checkHealth(int want, qint64 at);
    void pauseOnce();
    // The inputs can no longer be seen: the next words hold (see OpeningInterlock).
    void interrupt(const char* why);
    // The word for the board: the GUI's, with the interlock's holds.
    int wantedWord() const;
    // Sleeps up to us microseconds, until woken, or (line >= 0) until the
    // descriptor line has bytes to read or fails. Tells what ended it.
    struct Woke {
        bool woken = false; // wake() was called
        bool line = false;  // the line has something to read
    };
    Woke nap(qint64 us, int line = -1);

    IOReplyDecoder decoder;
    IOPollSchedule schedule;
    int published = 0;          // input word last written to gDataIn
    bool sentSincePoll = false; // a command 1 went out after the last request
    PollLedger openPolls;       // tells the replies that predate the last command 1
    int sentWord = -1;          // value of the last command 1
    qint64 sentAt = 0;          // and when it went out
    qint64 lastPausedLog = 0;
    // When the first request after the last valid reply went out, 0 while
    // none waits. A board is silent when a request of its poller got no
    // answer for a second, not when the poller itself asked nothing for a
    // second (starved by a loaded machine).
    qint64 unansweredSince = 0;
    qint64 mismatchSince = 0;   // first echo differing from the wanted word, 0 while they agree
    // The last status reply that still showed it: a board proves that it
    // ignores the outputs by answering, not by falling silent after one
    // differing echo.
    qint64 mismatchSeenAt = 0;
    bool echoSeen = false;      // a status reply came since the board last fell silent
    qint64 faultLoggedAt = 0;   // a lasting board fault was last logged
    qint64 lastPassAt = 0;      // the last pass that exchanged, 0 after a pause
    qint64 resumedAt = 0;       // when the poller last found itself held up

    // Guarded by pMutexIO.
    OpeningInterlock interlock;
    qint64 decidedFor = 0;

    std::atomic<int> safeSet{1 | 4};
    std::atomic<int> safeClear{0};
    std::atomic<bool> isPaused{false};
    std::atomic<bool> statusRead{false};
    std::atomic<int> health{kBoardAnswers};
    std::atomic<qint64> passCount{0};
    std::atomic<qint64> wakeCount{0};
    int passMs = kPassMs;
    std::atomic<bool> stopping{false};
    std::atomic<bool> realtime{false};
    std::function<qint64()> clock = &IOThread::monotonicMs;

    // wake() sets the flag and makes the event descriptor readable (when
    // the system gave one: without it, naps are cut to half a millisecond).
    std::atomic<bool> woken{false};
    int wakeFd = -1;
};
