#pragma once
// The IO board's polls that have not been answered yet, oldest first.
//
// The board answers polls in the order it gets them, so each status reply
// answers the oldest poll still open. A reply to a poll that went out before
// the last output command may show the old outputs however late it comes;
// only the reply to a later poll tells whether the board took the command.
// Replies that never come (damaged on the line, a board that skips one) would
// leave their polls open for ever: a poll open longer than kLostMs is taken
// as lost. The ledger is a fixed ring; when full, the oldest poll is dropped.
#include <QtGlobal>

class PollLedger {
public:
    static constexpr int kCapacity = 256;
    static constexpr qint64 kLostMs = 1000;

    // A poll went out at `now` (ms).
    void polled(qint64 now)
    {
        if (count == kCapacity)
            drop();
        ring[(head + count) % kCapacity] = Entry{++seq, now};
        ++count;
    }
    // An output command went out: every open poll is older than it.
    void commanded() { commandSeq = seq; }
    // The inputs could not be seen for a while: every open poll is older.
    void interrupted() { interruptSeq = seq; }
    // A status reply came at `now`: true when it answers a poll sent after
    // the last output command (or no open poll is known).
    bool answered(qint64 now)
    {
        while (count > 0 && now - ring[head].at > kLostMs)
            drop();
        if (count == 0) {
            answeredLate = false;
            return true;
        }
        const quint64 answeredSeq = ring[head].seq;
        drop();
        answeredLate = answeredSeq <= interruptSeq;
        return answeredSeq > commandSeq;
    }
    // The reply last taken by answered() answers a poll sent before the last
    // interruption: its inputs are older than the interruption.
    bool lastAnsweredBeforeInterruption() const { return answeredLate; }
    int open() const { return count; }
    void clear() { count = 0; }

private:
    struct Entry {
        quint64 seq = 0;
        qint64 at = 0;
    };
    void drop()
    {
        head = (head + 1) % kCapacity;
        --count;
    }

    Entry ring[kCapacity];
    int head = 0;
    int count = 0;
    quint64 seq = 0;
    quint64 commandSeq = 0;
    quint64 interruptSeq = 0;
    bool answeredLate = false;
};
