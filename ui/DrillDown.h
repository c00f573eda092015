#pragma once
// 明细: the sales lines behind one product row of the summary on screen, in
// a modal window over the plug-in's window, for the companies and days the
// summary covers (not the pickers' current values): date and time,
// quantity, for the unit-price view the unit price, then the amounts as the
// summary derives them, to the cent, with footers that equal the product's
// row: a last line 尾差 takes up what rounding the lines left over.

#include "SummaryCommand.h"

#include "grid/GridColumn.h"

#include <QStringList>

#include <vector>

namespace qelvan::ui {

/// The lines of the product in the context's row; without rows (or a row)
/// it only says so.
void showSalesLines(const CommandContext& context);

/// The detail grid's columns for the lines' fields in order: the company
/// GSJC00 (公司), the date (YWRQ00 or CKRQ00), the unit price DJIA00
/// captioned as before tax, and the summary grid's columns of the other
/// fields, with their captions, formats and sums.
std::vector<grid::ColumnSpec> salesLineColumns(const QStringList& fields);

/// "无记录可供查看明细！"
QString noLinesToShowMessage();

} // namespace qelvan::ui
