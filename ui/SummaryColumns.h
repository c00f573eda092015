#pragma once
// The summary grid's seven declared columns, in display order: the one
// declaration the window, its tests and the benchmarks build the grid from.

#include "grid/GridColumn.h"

#include <vector>

namespace qelvan::ui {

/// The columns with their captions, fields, widths, formats and footers.
std::vector<grid::ColumnSpec> summaryColumns();

/// The declared column of `field`, named by the field alone, for grids of
/// other windows that show the same values the same way; an empty column for
/// a field the summary grid does not have.
grid::ColumnSpec summaryColumn(const QString& field);

/// The field by which the grid follows the summary query's current row.
inline constexpr char kSummaryKeyField[] = "SL0000";

} // namespace qelvan::ui
