#pragma once
// What an export writes of the summary grid (or another data grid): the
// grid's columns with their captions and patterns, and the raw values of its
// rows in the order the grid shows them, read from the grid as the writer
// comes to each row, titled with the summary the rows belong to.

#include "export/TableSnapshot.h"

namespace qelvan::grid {
class DataGrid;
}
namespace qelvan::sales {
struct Summary;
}

namespace qelvan::ui {

/// Currency columns without a pattern of their own carry the locale's
/// currency pattern they are shown in; sum columns carry their footer
/// pattern, and the first column without a sum labels the totals row. The
/// rows are read from `grid`, which must stay as it is while they are.
exporting::TableSnapshot summarySnapshot(const grid::DataGrid& grid, const sales::Summary& summary);

/// The same for any data grid, under the given title, company and range.
/// Its rows are read from `grid` as they are written, too.
exporting::TableSnapshot gridSnapshot(const grid::DataGrid& grid, const QString& title, const QString& company,
                                      const QString& dateRange);

} // namespace qelvan::ui
