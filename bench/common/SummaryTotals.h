#pragma once
// What the database benchmarks share: a stopwatch in milliseconds, the
// median of a series, and the totals that tell two runs of a summary
// statement returned the same result.

#include <qelvan/session.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace qelvan::bench {

inline double milliseconds(const std::function<void()>& work)
{
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// Rows, and the sums of the quantity and amount columns (1 and 2).
struct SummaryTotals {
    size_t rows = 0;
    double quantity = 0;
    double amount = 0;

    /// Same rows, and sums equal to a millionth.
    bool sameAs(const SummaryTotals& o) const
    {
        return rows == o.rows && std::abs(quantity - o.quantity) <= 1e-6 * std::max(1.0, std::abs(o.quantity))
            && std::abs(amount - o.amount) <= 1e-6 * std::max(1.0, std::abs(o.amount));
    }
};

inline SummaryTotals totalsOf(const ResultSet& result)
{
    SummaryTotals totals;
    totals.rows = result.rows.size();
    for (const auto& row : result.rows) {
        for (size_t column : {size_t(1), size_t(2)}) {
            double value = 0;
            if (const auto* real = std::get_if<double>(&row[column]))
                value = *real;
            else if (const auto* whole = std::get_if<std::int64_t>(&row[column]))
                value = double(*whole);
            (column == 1 ? totals.quantity : totals.amount) += value;
        }
    }
    return totals;
}

} // namespace qelvan::bench
