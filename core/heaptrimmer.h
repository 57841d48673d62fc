#pragma once
// Gives the allocator's free memory back to the system now and then while the
// panel runs. Frames, result pictures and judging's temporaries are taken and
// freed by many threads at sizes that change from cycle to cycle; the C
// library's arena of each thread keeps what was freed in it mapped and
// resident, and its free holes grow with every hour of production (a few MB
// a minute with eight colour cameras) though nothing in them is in use. A
// trim hands the free pages back; what a cycle takes again is mapped again
// as it is touched. Off glibc a trim does nothing.
#include <QThread>

#include <atomic>

class HeapTrimmer : public QThread {
public:
    // The seconds between two trims of the running panel: short beside the
    // hour a growth shows over, long beside the trim itself (a millisecond).
    static constexpr int kPeriodMs = 10000;

    explicit HeapTrimmer(int periodMs = kPeriodMs);
    // Stops the trimmer and waits for it.
    ~HeapTrimmer() override;

    // The panel's trimmer, started by start().
    static HeapTrimmer& panel();
    // Asks it to stop and waits up to `waitMs`; false when it did not end.
    bool finish(int waitMs);
    // Trims done since the start.
    int trims() const { return done.load(); }

    // One trim now, on the calling thread.
    static void trimNow();

protected:
    void run() override;

private:
    const int periodMs;
    std::atomic<int> done{0};
};
