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

} // namespace

float NthSmallest(std::vector<float>& values, size_t k)
{
    const size_t n = values.size();
    if (n < kLeastForBuckets)
        return Ordered(values, k);
    // Non-negative floats (departures, ratios) order as their bit patterns
    // do: the values are counted into buckets of their patterns, and only
    // the bucket that holds the k-th is ordered. Anything else (a negative
    // value, a NaN) is ordered outright.
    uint32_t least = UINT32_MAX, most = 0;
    for (const float f : values) {
        const uint32_t key = Key(f);
        least = std::min(least, key);
        most = std::max(most, key);
    }
    if (most > 0x7f800000u)
        return Ordered(values, k);
    if (least == most)
        return values[0];
    int shift = 0;
    while (((most - least) >> shift) >= kBuckets)
        ++shift;
    std::array<uint32_t, kBuckets> count{};
    for (const float f : values)
        ++count[(Key(f) - least) >> shift];
    uint32_t bucket = 0;
    size_t below = 0;
    while (below + count[bucket] <= k)
        below += count[bucket++];
    const uint32_t first = least + (bucket << shift);
    // A bucket of one pattern is that value.
    if (shift == 0) {
        float f;
        std::memcpy(&f, &first, sizeof f);
        return f;
    }
    thread_local std::vector<float> inBucket;
    inBucket.clear();
    for (const float f : values)
        if (((Key(f) - least) >> shift) == bucket)
            inBucket.push_back(f);
    return Ordered(inBucket, k - below);
}

float Median(std::vector<float>& values)
{
    return values.empty() ? 0.f : NthSmallest(values, values.size() / 2);
}
