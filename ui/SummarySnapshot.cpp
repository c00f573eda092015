/*
 * Turns a data grid into an export snapshot. There is one export column per grid column, with
 * caption, width, kind, display pattern and footer, and a row reader that pulls each cell's raw
 * value from the grid's model when the writer asks for that row. summarySnapshot only supplies a
 * fixed title and the summary's company and date range to gridSnapshot.
 */
#include "SummarySnapshot.h"

#include "SalesSummary.h"

#include "grid/DataGrid.h"
#include "grid/GridModel.h"
#include "format/NumberFormat.h"

namespace qelvan::ui {

namespace {

// Keeps only what a file can hold: any of the three numeric types becomes a double, a string stays
// text, and anything else, an unset value included, becomes an empty cell.
exporting::CellValue cellValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    default:
        return std::monostate();
    }
}

} // namespace

exporting::TableSnapshot summarySnapshot(const grid::DataGrid& grid, const sales::Summary& summary)
{
    return gridSnapshot(grid, QStringLiteral("商品销售汇总表"), summary.title(), summary.dateRange());
}

exporting::TableSnapshot gridSnapshot(const grid::DataGrid& grid, const QString& title, const QString& company,
                                      const QString& dateRange)
{
    exporting::TableSnapshot snapshot;
    snapshot.title = title;
    snapshot.company = company;
    snapshot.dateRange = dateRange;

    const grid::GridModel& model = *grid.model();
    // Only the first column without a sum gets the 合计 label; with columns text, text, sum, the
    // first text column reads 合计 and the second stays blank.
    bool labelled = false;
    for (const grid::GridColumn* column : model.columns()) {
        exporting::ExportColumn out;
        out.caption = column->caption();
        out.width = column->width();
        if (column->kind() == grid::ColumnKind::Text) {
            out.kind = exporting::ColumnKind::Text;
        } else {
            out.kind = exporting::ColumnKind::Number;
            // The screen writes money as the locale does, with no cents where
            // its currency has none; the files keep them.
            out.displayPattern = column->kind() == grid::ColumnKind::Currency
                ? format::withMinimumDecimals(column->effectiveDisplayFormat(), 2)
                : column->effectiveDisplayFormat();
        }
        if (column->summary() == grid::Summary::Sum) {
            out.footer = exporting::FooterKind::Sum;
            out.footerPattern = column->footerFormat();
        } else if (!labelled) {
            out.footerText = QStringLiteral("合计");
            labelled = true;
        }
        snapshot.columns.push_back(std::move(out));
    }

    snapshot.sourceRows = model.rowCount();
    const int columns = model.columnCount();
    // The reader holds the model by reference, so the grid must outlive the writing; each call
    // appends columnCount cells to the row it is given.
    snapshot.readRow = [&model, columns](int row, exporting::ExportRow& cells) {
        cells.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            cells.push_back(cellValue(model.data(model.index(row, c), grid::GridModel::ValueRole)));
    };
    return snapshot;
}

} // namespace qelvan::ui
