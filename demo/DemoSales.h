#pragma once
// The demo's sales simulation: which lines each link database holds, in
// date order, independent of how they are stored. The same options always
// give the same lines.

#include <QDate>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qelvan::demo {

enum class DemoSize {
    Small,   ///< three years of a few lines per company and day: for the demo and tests
    Large,   ///< five years, over a million lines in each main sales table: for benchmarks
};

struct DemoOptions {
    std::string outDir;
    std::uint64_t seed = 1;
    DemoSize size = DemoSize::Small;
    QDate endDate;   ///< the last day with sales
};

/// One of the two sales views every link database holds.
struct SalesView {
    std::string_view table;
    std::string_view dateColumn;
    bool amounts;   ///< stores amount and tax; otherwise the unit price before tax
};

inline constexpr SalesView kAmountView{"XSVXSFP0", "YWRQ00", true};
inline constexpr SalesView kPriceView{"XSVGJFP0", "CKRQ00", false};
inline constexpr SalesView kSalesViews[] = {kAmountView, kPriceView};

/// One line of a sales view. The amount view fills amount and tax, the
/// unit-price view the price before tax; the other fields are unused.
struct SaleLine {
    std::string_view product;    ///< SPDM00
    double quantity = 0;         ///< SL0000
    double amount = 0;           ///< JE0000
    double tax = 0;              ///< SE0000
    double price = 0;            ///< DJIA00
    std::string_view company;    ///< GSDW00
    std::string_view clerk;      ///< YWRY00
    std::string dateTime;        ///< YWRQ00 or CKRQ00, 'YYYY-MM-DD HH:MM:SS'
};

/// The first day with sales for a size and an end date.
QDate demoFirstDate(DemoSize size, const QDate& endDate);

/// The day of the sales that cancel to zero (the day before the end date).
QDate demoCancellingDate(const QDate& endDate);

/// Hands every line of `view` in the database of `link` to `write`, day by
/// day and within a day by time, then the lines on far-off dates. Returns
/// the number of lines.
long long simulateSales(const DemoOptions& options, std::string_view link, const SalesView& view,
                        const std::function<void(const SaleLine&)>& write);

} // namespace qelvan::demo
