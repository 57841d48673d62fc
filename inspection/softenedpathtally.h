#pragma once
// What judging against softened samples cost on this thread, summed until
// taken: benchmarks read it to tell that path's share of a frame's judging.
// Regions are judged one after another on their camera's thread, so a
// thread's tally is one camera's.
#include <chrono>

struct SoftenedPathTally {
    double ms = 0;       // time in the path, all of it
    double choosingMs = 0;   // of which choosing the kernel
    double buildingMs = 0;   // of which building softened models
    int looked = 0;      // regions with defect pixels that were looked at for blur
    int softened = 0;    // of which were judged again, softened
    int built = 0;       // softened models built (the others were kept from before)

    // The tally so far on this thread, left at zero.
    static SoftenedPathTally Take();
    static SoftenedPathTally& Here();
};

// Adds its lifetime to one of this thread's tally's times.
class SoftenedPathTimer {
public:
    explicit SoftenedPathTimer(double SoftenedPathTally::*into = &SoftenedPathTally::ms)
        : field(into), start(std::chrono::steady_clock::now())
    {
    }
    ~SoftenedPathTimer();
    SoftenedPathTimer(const SoftenedPathTimer&) = delete;
    SoftenedPathTimer& operator=(const SoftenedPathTimer&) = delete;

private:
    double SoftenedPathTally::*field;
    std::chrono::steady_clock::time_point start;
};
