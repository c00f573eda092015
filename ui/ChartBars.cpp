#include "ChartBars.h"

#include "format/CompensatedSum.h"
#include "format/NumberFormat.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <map>

namespace qelvan::ui {

namespace {

// The products by size, `top` of them named and the rest summed in one bar;
// a single product left over is named as well. Sales read from the largest
// down, toward their rest; returns from their rest down to the largest, so
// that both rests lie next to zero.
void addBars(std::vector<ChartBar>& bars, std::vector<ChartProduct> products, size_t top, const QString& restName,
             bool returns)
{
    std::stable_sort(products.begin(), products.end(), [](const ChartProduct& a, const ChartProduct& b) {
        return std::fabs(a.amount) > std::fabs(b.amount);
    });
    const size_t named = products.size() <= top + 1 ? products.size() : top;
    std::vector<ChartBar> own;
    for (size_t i = 0; i < named; ++i) {
        const ChartProduct& p = products[i];
        own.push_back({shortChartText(p.name.isEmpty() ? p.code : p.name), p.code, p.amount, std::nullopt, 1, false});
    }
    if (returns)
        std::stable_sort(own.begin(), own.end(),
                         [](const ChartBar& a, const ChartBar& b) { return a.amount > b.amount; });
    if (named < products.size()) {
        format::CompensatedSum rest;
        for (size_t i = named; i < products.size(); ++i)
            rest.add(products[i].amount);
        const int count = int(products.size() - named);
        const ChartBar bar{QStringLiteral("%1（%2 种）").arg(restName).arg(count), QString(), rest.value(),
                           std::nullopt, count, true};
        own.insert(returns ? own.begin() : own.end(), bar);
    }
    bars.insert(bars.end(), own.begin(), own.end());
}

// Tenths of a percent by the largest remainder: each share rounded down,
// then the tenths missing from 100.0 % to the shares rounded down furthest.
void addShares(std::vector<ChartBar>& bars, double total)
{
    std::vector<double> exact;
    std::vector<long long> tenths;
    long long given = 0;
    for (const ChartBar& bar : bars) {
        exact.push_back(bar.amount / total * 1000);
        tenths.push_back(static_cast<long long>(std::floor(exact.back())));
        given += tenths.back();
    }
    std::vector<size_t> order(bars.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return exact[a] - double(tenths[a]) > exact[b] - double(tenths[b]);
    });
    for (size_t i = 0; i < order.size() && given < 1000; ++i, ++given)
        ++tenths[order[i]];
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].share = double(tenths[i]) / 10;
}

// The category axis keeps one of equal labels: a product reading as
// another bar gets its code, and what still reads the same a number.
void makeLabelsDifferent(std::vector<ChartBar>& bars)
{
    std::map<QString, int> seen;
    for (const ChartBar& bar : bars)
        ++seen[bar.label];
    for (size_t i = 0; i < bars.size(); ++i)
        if (!bars[i].rest && seen[bars[i].label] > 1)
            bars[i].label += QStringLiteral("（%1）").arg(shortChartText(bars[i].code));
    std::map<QString, int> taken;
    for (ChartBar& bar : bars) {
        const int n = ++taken[bar.label];
        if (n > 1)
            bar.label += QStringLiteral("（%1）").arg(n);
    }
}

} // namespace

ChartBars chartBars(const std::vector<ChartProduct>& products, size_t top)
{
    std::vector<ChartProduct> sales, returns;
    format::CompensatedSum total;
    for (const ChartProduct& p : products) {
        (p.amount < 0 ? returns : sales).push_back(p);
        total.add(p.amount);
    }

    ChartBars chart;
    chart.productCount = int(products.size());
    addBars(chart.bars, sales, top, QStringLiteral("其他"), false);
    addBars(chart.bars, returns, top, QStringLiteral("其他退货"), true);
    makeLabelsDifferent(chart.bars);

    if (products.empty())
        return chart;
    if (!returns.empty())
        chart.noShares = total.value() < 0 ? QStringLiteral("退货多于销售，合计为负，不显示占比")
                                           : QStringLiteral("有商品退货多于销售（金额为负），不显示占比");
    else if (!(total.value() > 0))
        chart.noShares = QStringLiteral("合计为零，不显示占比");
    else
        addShares(chart.bars, total.value());
    return chart;
}

QStringList chartCategories(const std::vector<ChartBar>& bars)
{
    QStringList categories;
    for (const ChartBar& bar : bars)
        categories << (bar.share ? bar.label + QStringLiteral("  ") + format::formatFloat(u"0.0%", *bar.share)
                                 : bar.label);
    return categories;
}

QString shortChartText(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    // Enough of the text for `length` characters, however many code units
    // each takes; boundaries are found in that much only.
    const QString head = text.left(qsizetype(length) * 8);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
    int count = 0;
    qsizetype end = 0;
    while (count < length) {
        const qsizetype next = characters.toNextBoundary();
        if (next < 0)
            return text.size() == head.size() ? text : head + QStringLiteral("…");
        end = next;
        ++count;
    }
    if (end >= text.size())
        return text;
    return text.left(end) + QStringLiteral("…");
}

} // namespace qelvan::ui
