#include "ChartBars.h"

#include <algorithm>

namespace qelvan::ui {

std::vector<ChartBar> chartBars(std::vector<ChartProduct> products, size_t top)
{
    double total = 0;
    for (const ChartProduct& p : products)
        total += p.amount;
    auto share = [total](double amount) -> std::optional<double> {
        if (total > 0)
            return amount / total * 100;
        return std::nullopt;
    };

    std::stable_sort(products.begin(), products.end(),
                     [](const ChartProduct& a, const ChartProduct& b) { return a.amount > b.amount; });
    std::vector<ChartBar> bars;
    for (size_t i = 0; i < products.size() && i < top; ++i)
        bars.push_back({products[i].label, products[i].amount, share(products[i].amount), false});
    if (products.size() > top) {
        double rest = 0;
        for (size_t i = top; i < products.size(); ++i)
            rest += products[i].amount;
        bars.push_back({QStringLiteral("其他"), rest, share(rest), true});
    }
    return bars;
}

} // namespace qelvan::ui
