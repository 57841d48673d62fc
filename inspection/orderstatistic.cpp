#include "orderstatistic.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Below this many values ordering them outright is as quick.
constexpr size_t kLeastForBuckets = 64;
constexpr int kBucketBits = 10;
constexpr uint32_t kBuckets = 1u << kBucketBits;

uint32_t Key(float f)
{
    uint32_t k;
    std::memcpy(&k, &f, sizeof k);
    return k;
}

float Ordered(std::vector<float>& values, size_t k)
{
    std::nth_element(values.begin(), values.begin() + long(k), values.end());
    return values[k];
}

// Non-negative floats (departures, ratios) order as their bit patterns do:
// the values are counted into buckets of their patterns, and only the
// bucket that holds a rank is ordered. Anything else (a negative value, a
// NaN) is ordered outright, as are a few values.
enum class Counting { Counted, OneValue, Ordered };

struct Buckets {
    size_t n = 0;
    uint32_t least = UINT32_MAX, most = 0;
    int shift = 0;
    std::array<uint32_t, kBuckets> count;

    Counting Count(const std::vector<float>& values)
    {
        n = values.size();
        if (n < kLeastForBuckets)
            return Counting::Ordered;
        for (const float f : values) {
            const uint32_t key = Key(f);
            least = std::min(least, key);
            most = std::max(most, key);
        }
        if (most > 0x7f800000u)
            return Counting::Ordered;
        if (least == most)
            return Counting::OneValue;
        while (((most - least) >> shift) >= kBuckets)
            ++shift;
        count.fill(0);
        for (const float f : values)
            ++count[Of(f)];
        return Counting::Counted;
    }
    uint32_t Of(float f) const { return (Key(f) - least) >> shift; }
    // The bucket that holds rank k, and how many values lie below it. A
    // rank in the upper half is sought down from the most bucket: the
    // departures and ratios spread thinly over many octaves, and a pile of
    // exact zeros below leaves hundreds of empty buckets between them and
    // the least value above 0.
    uint32_t Holding(size_t k, size_t& below) const
    {
        if (k >= n / 2) {
            uint32_t bucket = (most - least) >> shift;
            size_t above = 0;
            while (above + count[bucket] < n - k)
                above += count[bucket--];
            below = n - above - count[bucket];
            return bucket;
        }
        uint32_t bucket = 0;
        below = 0;
        while (below + count[bucket] <= k)
            below += count[bucket++];
        return bucket;
    }
    // A bucket of one pattern (shift 0) is that value.
    float Pattern(uint32_t bucket) const
    {
        const uint32_t first = least + (bucket << shift);
        float f;
        std::memcpy(&f, &first, sizeof f);
        return f;
    }
};

} // namespace

float NthSmallest(std::vector<float>& values, size_t k)
{
    Buckets buckets;
    switch (buckets.Count(values)) {
    case Counting::Ordered: return Ordered(values, k);
    case Counting::OneValue: return values[0];
    case Counting::Counted: break;
    }
    size_t below = 0;
    const uint32_t bucket = buckets.Holding(k, below);
    if (buckets.shift == 0)
        return buckets.Pattern(bucket);
    thread_local std::vector<float> inBucket;
    inBucket.clear();
    for (const float f : values)
        if (buckets.Of(f) == bucket)
            inBucket.push_back(f);
    return Ordered(inBucket, k - below);
}

std::pair<float, float> NthSmallestPair(std::vector<float>& values, size_t lower, size_t higher)
{
    Buckets buckets;
    if (buckets.Count(values) != Counting::Counted) {
        // As the two ranks one after the other.
        const float high = NthSmallest(values, higher);
        return {NthSmallest(values, lower), high};
    }
    size_t belowLow = 0, belowHigh = 0;
    const uint32_t low = buckets.Holding(lower, belowLow), high = buckets.Holding(higher, belowHigh);
    if (buckets.shift == 0)
        return {buckets.Pattern(low), buckets.Pattern(high)};
    thread_local std::vector<float> inLow, inHigh;
    inLow.clear();
    inHigh.clear();
    for (const float f : values) {
        const uint32_t bucket = buckets.Of(f);
        if (bucket == high)
            inHigh.push_back(f);
        else if (bucket == low)
            inLow.push_back(f);
    }
    const float h = Ordered(inHigh, higher - belowHigh);
    if (low != high)
        return {Ordered(inLow, lower - belowLow), h};
    // One bucket holds both: the lower lies among the values ordered below
    // the higher.
    const size_t at = lower - belowLow;
    if (at == higher - belowHigh)
        return {h, h};
    std::nth_element(inHigh.begin(), inHigh.begin() + long(at), inHigh.begin() + long(higher - belowHigh));
    return {inHigh[at], h};
}

float Median(std::vector<float>& values)
{
    return values.empty() ? 0.f : NthSmallest(values, values.size() / 2);
}
