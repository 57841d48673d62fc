#pragma once
// The k-th smallest of many floats (0-based), the value std::nth_element
// places at k, found in a few straight passes where the values allow it: the
// light fits and the edge allowance take medians and quantiles of thousands
// of departures on every inspection, and ordering them was a good share of
// the judging's cost.
#include <cstddef>
#include <utility>
#include <vector>

// The values may be reordered. k must be below values.size().
float NthSmallest(std::vector<float>& values, size_t k);

// The lower-th and the higher-th smallest (lower <= higher < values.size()),
// as NthSmallest gives them for higher and then for lower, from one count of
// the values: a robust quantile bounded by the median reads both of many.
std::pair<float, float> NthSmallestPair(std::vector<float>& values, size_t lower, size_t higher);

// The median (of an even count, the upper middle value), the values
// reordered; 0 where there are none.
float Median(std::vector<float>& values);
