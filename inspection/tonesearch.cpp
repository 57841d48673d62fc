#include "tonesearch.h"

#include <algorithm>

ToneSearch::ToneSearch(std::function<double(double)> departureOf, double line, double straightLine)
    : departure(std::move(departureOf)), straight(straightLine), tried(size_t(kPowers), -1.0)
{
    tried[size_t(kLine)] = line;
}

double ToneSearch::At(int i)
{
    double& d = tried[size_t(i)];
    if (d < 0)
        d = departure(Power(i));
    return d;
}

int ToneSearch::Least() const
{
    int least = kLine;
    for (int i = 0; i < kPowers; ++i)
        if (Tried(i) && tried[size_t(i)] < tried[size_t(least)])
            least = i;
    return least;
}

ToneSearch::Found ToneSearch::Run()
{
    // Downhill from the straight line a power at a time, until the least
    // has been looked at on both sides.
    for (bool more = true; more;) {
        more = false;
        const int least = Least();
        for (int i : {least - 1, least + 1})
            if (i >= 0 && i < kPowers && !Tried(i)) {
                At(i);
                more = true;
            }
    }
    // Outwards from the best for as long as the powers stay as good an
    // account of the frame: those are offered to the regions. A better one
    // met on the way moves the best and tightens the bound.
    const auto bound = [this] { return std::min(straight, tried[size_t(Least())]) * kSameTone; };
    for (int step : {-1, 1})
        for (int i = Least() + step; i >= 0 && i < kPowers; i += step)
            if (At(i) > bound())
                break;
    Found found;
    int at = kLine;
    found.departure = straight;
    if (tried[size_t(Least())] < straight) {
        at = Least();
        found.departure = tried[size_t(at)];
    }
    found.power = Power(at);
    // Halfway either side: a least between two powers lies next to the best,
    // and the median departures of neighbours too close to tell apart say
    // little of which side it lies on.
    const double start = found.power;
    for (double r : {start - kStep / 2, start + kStep / 2}) {
        const double d = departure(r);
        if (d < found.departure) {
            found.power = r;
            found.departure = d;
        }
    }
    for (int i = 0; i < kPowers; ++i)
        if (Tried(i))
            found.tried.emplace_back(Power(i), tried[size_t(i)]);
    return found;
}
