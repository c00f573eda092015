#pragma once

namespace qelvan::sales {

/// The sums of the summary's columns over all its rows, as the grid's
/// footers add them.
struct SummaryTotals {
    double quantity = 0;   ///< SL0000
    double amount = 0;     ///< JE0000, including tax
    double tax = 0;        ///< SE0000
    double net = 0;        ///< BHSJE0, amount excluding tax
};

} // namespace qelvan::sales
