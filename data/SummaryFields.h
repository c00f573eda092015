#pragma once
// The summary row's columns, described once: the data module's fields, the
// grid's columns and footers, the checks on the values, the print-out's
// variables and every window that shows the same values take them from here.

#include <QLatin1String>
#include <QString>

#include <vector>

namespace qelvan::sales {

struct SummaryTotals;

/// How a column's values read and show.
enum class FieldKind {
    Text,       ///< code and name
    Number,     ///< a plain number (the quantity)
    Currency,   ///< an amount or a price, shown with the currency symbol or the locale's pattern
};

struct SummaryField {
    const char* field;           ///< the column of the summary row: "SL0000"
    FieldKind kind;
    int size;                    ///< declared text length; 0 for numbers
    const char* caption;         ///< the grid's header: "数量（条）"
    const char* valueName;       ///< what messages call a value of it: "数量"
    int width;                   ///< the grid column's width in pixels
    bool alignLeft;
    /// The cells' format; empty on a currency column: the locale's currency pattern.
    const char* displayFormat;
    /// The footer's format where the column is summed (the total as the
    /// print-out reads it), or null: not summed.
    const char* footerFormat;
    /// The report variable that carries the footer's text, or null.
    const char* printVariable;
    /// Where the total is kept, or null.
    double SummaryTotals::*total;

    QLatin1String name() const { return QLatin1String(field); }
    bool summed() const { return footerFormat != nullptr; }
};

/// The seven columns in the grid's order.
const std::vector<SummaryField>& summaryFields();

/// The column of `field`, or null.
const SummaryField* summaryField(QLatin1String field);

/// The numeric columns in the order of the summary row (SL0000, JE0000,
/// SE0000, DJIA00, BHSJE0): the order a reader of a statement's row meets them.
std::vector<const SummaryField*> numericFieldsInRowOrder();

} // namespace qelvan::sales
