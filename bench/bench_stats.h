// SPDX-License-Identifier: LGPL-2.1-or-later
// Figures the benchmarks print: quantiles of per-round measurements.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The q-quantile (0 = least, 1 = greatest) of `values`, interpolated between neighbours.
inline double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const size_t low = size_t(at);
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - double(low));
}
