#pragma once
// What the summary chart draws: the products with the largest amounts
// including tax as bars, and each bar's share of the whole. Widget-free, so
// it is tested on its own.
//
// Sales and returns are kept apart: the ten largest amounts are bars, the
// sales left over one bar "其他"; a product whose returns outweigh its sales
// (a negative amount) is a bar of its own below zero, the ten largest of
// them, the returns left over one bar "其他退货". Where only one product is
// left over it is shown by its name. Shares are of the total and add up to
// 100.0 % as shown; they are left out, with the reason, where a share of the
// total means nothing: a negative amount (the parts would add up to more
// than the whole) or a total of zero.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qelvan::ui {

struct ChartProduct {
    QString code;
    QString name;        ///< empty: the code stands for it
    double amount = 0;   ///< including tax
};

struct ChartBar {
    /// The product's name (shortened when long), with its code where
    /// another bar would read the same; "其他（18 种）" for the rest. No two
    /// bars of a chart have the same label.
    QString label;
    QString code;        ///< the product's; empty for the rest
    double amount = 0;
    /// Percent of the total, to one decimal; nothing where shares mean nothing.
    std::optional<double> share;
    int products = 1;    ///< how many products the bar adds up
    bool rest = false;   ///< the products left over, summed
};

struct ChartBars {
    /// Top down: the largest amounts first, returns last.
    std::vector<ChartBar> bars;
    int productCount = 0;
    /// Why there are no shares; empty when every bar has one.
    QString noShares;
};

/// The bars of `products`, `top` of the sales and `top` of the returns
/// named (equal amounts keep the given order).
ChartBars chartBars(const std::vector<ChartProduct>& products, size_t top = 10);

/// The bars' category texts, top down: the label and, where there is one,
/// the share ("云烟  35.2%"). All different, as the chart's category axis
/// needs them: it merges equal ones.
QStringList chartCategories(const std::vector<ChartBar>& bars);

/// A name as the chart can show it: at most `length` characters, cut at a
/// character boundary with "…" (a product name is 30 characters wide). The
/// chart library's own shortening takes longer than a user waits for very
/// long texts.
QString shortChartText(const QString& text, int length = 30);

} // namespace qelvan::ui
