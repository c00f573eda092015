#pragma once
// What the summary chart draws: the products with the largest amounts
// including tax, the rest summed as one bar, and each bar's share of the
// whole. Widget-free, so it is tested on its own.

#include <QString>

#include <optional>
#include <vector>

namespace qelvan::ui {

struct ChartProduct {
    QString label;       ///< the product's name (its code when it has none)
    double amount = 0;   ///< including tax
};

struct ChartBar {
    QString label;
    double amount = 0;
    /// Percent of the total of all products; nothing when that total is not
    /// above zero (returns outweigh sales), where a share means nothing.
    std::optional<double> share;
    bool rest = false;   ///< the products left over, summed
};

/// The `top` largest amounts, largest first (equal amounts keep the given
/// order), then, when products are left, one bar "其他" with their sum.
std::vector<ChartBar> chartBars(std::vector<ChartProduct> products, size_t top = 10);

} // namespace qelvan::ui
