/*
 * Builds the summary grid from the shared summary column table and sets its key field.
 */
#include "SummaryGrid.h"

#include "SummaryColumns.h"

namespace qelvan::ui {

SummaryGrid::SummaryGrid(QWidget* parent) : grid::DataGrid(parent)
{
    for (const grid::ColumnSpec& spec : summaryColumns())
        addColumn(spec);
    setKeyFieldName(QLatin1String(kSummaryKeyField));
}

} // namespace qelvan::ui
