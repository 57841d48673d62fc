#pragma once
// Gives the allocator's free memory back to the system now and then while the
// panel runs. Frames, result pictures and judging's temporaries are taken and
// freed by many threads at sizes that change from cycle to cycle; the C
// library's arena of each thread keeps what was freed in it mapped and
// resident, and its free holes grow with every hour of production (a few MB
// a minute with eight colour cameras) though nothing in them is in use. A
// trim hands the free pages back; what a cycle takes again is mapped again
// as it is touched. Off glibc a trim does nothing.
//
// A trim reaches the free pages amid each arena, not the free end (top) of
// a thread's arena, and the C library gives that end back only when the
// heap it lies in can go as a whole. After the start's large blocks were
// freed, the library had raised its bound for a block mapped on its own to
// the largest of them, so a frame-sized block a judging thread took and
// freed (a colour frame's copy, an NG frame kept) stayed at its arena's end
// for good, and the ends grew with the largest of them over the hour.
// settle() fixes the bound once the start is done (see below).
#include <QThread>
#include <cstddef>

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

    // Blocks of this size and more get a mapping of their own once the
    // panel runs, given back when freed: frame-sized blocks of a colour
    // camera (6 MB at 1920x1080) do, grey frames (2 MB) and the judging's
    // region-sized temporaries, taken and freed many times a cycle, stay in
    // the arenas, whose free pages the trims give back.
    static constexpr std::size_t kMapFrom = 4u << 20;
    // Fixes that bound from now on (the raising stops). The start, whose
    // trainings take and free many frame-sized blocks amid the models they
    // make, keeps the library's own bound: a bound fixed from the first line
    // left more of the start's memory resident. False off glibc or when the
    // allocator refused.
    static bool settle();

protected:
    void run() override;

private:
    const int periodMs;
    std::atomic<int> done{0};
};
