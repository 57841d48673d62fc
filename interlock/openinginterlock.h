#pragma once
// The clamp hold as the IO poller keeps it by itself, whatever the GUI thread
// does meanwhile.
//
// Every opening of the mould gets a number: the poller counts the rising
// edges of the cycle-start inputs in the board's status replies. Every
// interruption (the link lost, the board silent, the GUI thread silent for
// the watchdog) counts as an opening too, since the mould may have opened
// unseen meanwhile; so does the start. The cycle publishes each output word
// with the number of the newest opening it has taken up (decidedFor): one
// whose cycle it has started, or one after which it read the inputs and
// found no opening under way. A word decided for an older opening keeps the
// cycle start's holds on: the poller raises them on the edge in the same
// poll, and a release decided before an interruption is never put back.
//
// An edge counts only once it has held for the cycle's input confirmation
// time, as the cycle's own start does: a pulse shorter than that holds
// nothing, and a dip of an input that stays active (a mould open input that
// flickers during a stage delay) is not a closing and reopening of the mould.
// A fall counts once it has held for the confirmation time and at least one
// poller pass; until then the input is still taken as active.
//
// A plain value with no lock and no clock of its own (the poller passes the
// time of each reply): the poller guards it with the IO mutex, under which the
// GUI thread reads the opening with the input word.
#include <QtGlobal>

class OpeningInterlock {
public:
    // The shortest fall taken as a closing of the mould: one pass of the
    // poller, whatever the confirmation time.
    static constexpr qint64 kShortestFallMs = 5;

    // What the cycle asks of the interlock, published with its output word.
    struct Config {
        // The mode raises holds at the cycle start and detection runs; when
        // false, the words pass as the cycle decided them.
        bool armed = false;
        int startInputs = 0; // inputs whose rising edge starts a cycle (bit j = input j)
        int in3Source = 0;   // input 3 is a copy of input source - 1 (1..3); 0 = its own
        int holdSet = 0;     // electrical bits the cycle start turns on
        int holdClear = 0;   // and those it turns off
        int confirmMs = 0;   // the cycle's input confirmation time
    };

    // The board's input word as the cycle reads it: input 3 taken from its source.
    static int cycleInputs(int board, int in3Source);

    void configure(const Config& c) { cfg = c; }
    const Config& config() const { return cfg; }

    // A status reply's input word (the board's), read at nowMs on a
    // monotonic clock. True when it began an opening.
    bool read(int board, qint64 nowMs);
    // The inputs can no longer be seen (link lost, board silent, watchdog).
    // True when this began an interruption (once until inputs are read again).
    bool interrupt();

    // The newest opening (1 at the start).
    qint64 opening() const { return count; }
    // The start inputs whose rise waits for its confirmation: the opening
    // they will begin is opening() + 1.
    int risingInputs() const;
    // The start inputs taken as active (confirmed levels).
    int activeInputs() const { return level & cfg.startInputs; }
    // The opening begun by the newest confirmed rise of input j (0: none
    // yet). The cycle starts one cycle for every such opening it has not
    // started yet, whatever the input's level by then: an opening counted
    // here holds the clamp, and only its own verdict may release it.
    qint64 riseOpening(int j) const { return j >= 0 && j < 8 ? riseAt[j] : 0; }
    // Inputs were read since the start and the last interruption.
    bool fresh() const { return isFresh; }
    // Whether a word decided for opening decidedFor gets the holds.
    bool holds(qint64 decidedFor) const { return cfg.armed && decidedFor < count; }
    // The word for the board when the cycle wants `wanted` for opening decidedFor.
    int apply(int wanted, qint64 decidedFor) const
    {
        return holds(decidedFor) ? (wanted | cfg.holdSet) & ~cfg.holdClear : wanted;
    }

private:
    void forgetChanges();

    Config cfg;
    qint64 count = 1;
    bool isFresh = false;
    bool inputsKnown = false;
    int last = 0;  // cycle inputs of the last status reply
    int level = 0; // the inputs as confirmed
    // When input j was first seen away from its confirmed level, -1 while it
    // is at it.
    qint64 changedAt[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    qint64 riseAt[8] = {};
};
