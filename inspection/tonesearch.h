#pragma once
// The search for the camera's tone: the power of the templates' greys
// (a gamma) whose fit leaves the frame's greys the least departure, over a
// grid of powers from kLeastPower to kMostPower in steps of kStep, refined
// halfway to a neighbour, and the grid's powers the frame cannot tell from
// the best (within kSameTone of its departure).
//
// Every fit costs a pass over a couple of thousand points, and the
// departure falls steadily from far powers towards the frame's own: the
// search goes downhill from the straight line a power at a time until the
// least has been looked at on both sides, then outwards from it for as long
// as the powers stay within kSameTone of it (over a step or two of the
// medians' jitter beside the least), so that every power the frame cannot
// tell apart is still among those tried; then halfway either side of the
// best. On most frames that is the straight line, its two neighbours and
// the two halves, where the whole grid took fourteen fits. A frame whose
// departure had a second dip beyond a rise above kSameTone of the first
// would keep the first; the regions are judged within their own allowance
// of it.
#include <functional>
#include <utility>
#include <vector>

class ToneSearch {
public:
    static constexpr double kLeastPower = 0.6, kMostPower = 1.7, kStep = 0.1;
    // Powers whose median departure lies within this share of the best one's
    // are as good an account of the frame: its greys cannot tell them apart.
    static constexpr double kSameTone = 1.5;

    struct Found {
        double power = 1.0;   // 1: no power beats the straight line
        double departure = 0.0;
        // The grid's powers tried (the straight line, 1, among them), in
        // ascending order, with their departures.
        std::vector<std::pair<double, double>> tried;
    };

    // `departure` gives the points' median departure from their fit under
    // a power; `line` is its value at 1 (the straight line with an even
    // offset, fitted already), `straight` the least any straight line leaves
    // (with a tilted offset too), which a power must beat.
    ToneSearch(std::function<double(double)> departure, double line, double straight);

    Found Run();

private:
    static constexpr int kPowers = int((kMostPower - kLeastPower) / kStep + 0.5) + 1;
    static constexpr int kLine = int((1.0 - kLeastPower) / kStep + 0.5);   // the grid's index of 1

    static double Power(int i) { return i == kLine ? 1.0 : kLeastPower + i * kStep; }
    double At(int i);          // the departure at grid index i, fitted once
    bool Tried(int i) const { return i >= 0 && i < kPowers && tried[size_t(i)] >= 0; }
    int Least() const;         // the tried index of least departure

    std::function<double(double)> departure;
    double straight;
    std::vector<double> tried;   // by grid index; < 0 where not tried
};
