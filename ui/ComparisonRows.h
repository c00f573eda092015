#pragma once
// The comparison of two summaries product by product: this period's
// quantity and amount, the same period a year earlier, the changes and the
// changes in percent. Widget-free, so it is tested on its own.

#include <qelvan/session.h>

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace qelvan::db {
class Query;
}

namespace qelvan::ui {

/// The same day a year earlier; 29 February becomes 28 February.
QDate sameDayLastYear(const QDate& day);

/// (now - before) / |before| in percent, so a rise is positive even from a
/// negative amount (more returns than sales); nothing when `before` is zero.
std::optional<double> changePercent(double now, double before);

/// One product of a summary.
struct ProductTotals {
    QString code;
    QString name;
    double quantity = 0;
    double amount = 0;   ///< including tax
};

/// The products of an open summary (SPDM00, SPMC00, SL0000, JE0000), in its order.
std::vector<ProductTotals> productTotals(const db::Query& summary);

/// One row per product found in either summary, by product code: SPDM00,
/// SPMC00 (this period's name, else last year's), SL0000 and JE0000 of this
/// period, SNSL00 and SNJE00 of last year, SLZJ00 and JEZJ00 the changes,
/// SLZF00 and JEZF00 the changes in percent (NULL where last year is zero).
/// A product missing from one period counts zero there. Amounts are taken
/// as the window shows them, to the cent, so each change and the footers'
/// sums add up as shown.
ResultSet compareProducts(const std::vector<ProductTotals>& current, const std::vector<ProductTotals>& lastYear);

} // namespace qelvan::ui
