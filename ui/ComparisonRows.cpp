#include "ComparisonRows.h"

#include "db/Query.h"
#include "format/NumberFormat.h"

#include <cmath>
#include <map>

namespace qelvan::ui {

namespace {

// An amount as the window shows it, to the cent and rounded as the display
// patterns round: changes taken from these add up to what the reader sees
// (14,162.42 - 5,112.10 is 9,050.32, whatever the unshown decimals were).
double asShown(double amount)
{
    return format::formatPlain(u"0.00", amount).toDouble();
}

} // namespace

QDate sameDayLastYear(const QDate& day)
{
    // Moving back a year keeps the day of the month where that year has it;
    // only 29 February has none, and QDate takes the last day, the 28th.
    return day.addYears(-1);
}

std::optional<double> changePercent(double now, double before)
{
    if (before == 0)
        return std::nullopt;
    return (now - before) / std::fabs(before) * 100;
}

std::vector<ProductTotals> productTotals(const db::Query& summary)
{
    std::vector<ProductTotals> products;
    const int code = summary.fieldIndex(QStringLiteral("SPDM00"));
    const int name = summary.fieldIndex(QStringLiteral("SPMC00"));
    const int quantity = summary.fieldIndex(QStringLiteral("SL0000"));
    const int amount = summary.fieldIndex(QStringLiteral("JE0000"));
    products.reserve(size_t(summary.recordCount()));
    for (int r = 0; r < summary.recordCount(); ++r)
        products.push_back({summary.text(r, code), summary.text(r, name), summary.number(r, quantity),
                            summary.number(r, amount)});
    return products;
}

ResultSet compareProducts(const std::vector<ProductTotals>& current, const std::vector<ProductTotals>& lastYear)
{
    struct Pair {
        QString name;
        double quantity = 0, amount = 0, lastQuantity = 0, lastAmount = 0;
    };
    std::map<QString, Pair> products;
    for (const ProductTotals& p : current) {
        Pair& pair = products[p.code];
        pair.name = p.name;
        pair.quantity += p.quantity;
        pair.amount += p.amount;
    }
    for (const ProductTotals& p : lastYear) {
        Pair& pair = products[p.code];
        if (pair.name.isEmpty())
            pair.name = p.name;
        pair.lastQuantity += p.quantity;
        pair.lastAmount += p.amount;
    }

    ResultSet result;
    for (const char* name : {"SPDM00", "SPMC00"})
        result.columns.push_back({name, ColumnType::Text});
    for (const char* name : {"SL0000", "JE0000", "SNSL00", "SNJE00", "SLZJ00", "JEZJ00", "SLZF00", "JEZF00"})
        result.columns.push_back({name, ColumnType::Float});
    auto percent = [](double now, double before) -> Cell {
        const std::optional<double> change = changePercent(now, before);
        return change ? Cell(*change) : Cell();
    };
    for (const auto& [code, p] : products) {
        const double amount = asShown(p.amount);
        const double lastAmount = asShown(p.lastAmount);
        result.rows.push_back({code.toStdString(), p.name.toStdString(), p.quantity, amount, p.lastQuantity,
                               lastAmount, p.quantity - p.lastQuantity, asShown(amount - lastAmount),
                               percent(p.quantity, p.lastQuantity), percent(amount, lastAmount)});
    }
    return result;
}

} // namespace qelvan::ui
