/*
 * Opens the sales lines behind the selected summary row in a modal table. showSalesLines checks
 * that there is a product row and reads the row's code, name and totals from the grid. It builds
 * the columns from the service's line fields through salesLineColumns and opens the lines on the
 * table window's own database. It then hands the lines and the row's totals to
 * linesAddingUpToTheRow, which adds a closing line where the cents miss the row. The heading and
 * the export names come from the summary's company and days, not from the pickers.
 */
#include "DrillDown.h"

#include "ModalWindow.h"
#include "RoundingLine.h"
#include "SummaryColumns.h"
#include "TableWindow.h"

#include "CommonFunc.h"
#include "SalesSummary.h"

#include "db/Query.h"
#include "format/FormatSettings.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"

#include <QLabel>
#include <QWidget>

namespace qelvan::ui {

namespace {

// Finds the column by field name in the grid's model, so the column order does not matter.
// ValueRole gives the raw value rather than the shown text, and viewRow is the model's row as the
// grid shows it.
QVariant cellValue(const grid::DataGrid& grid, int viewRow, const char* field)
{
    const grid::GridModel& model = *grid.model();
    return model.data(model.index(viewRow, model.columnIndex(QLatin1String(field))), grid::GridModel::ValueRole);
}

QString cellText(const grid::DataGrid& grid, int viewRow, const char* field)
{
    return cellValue(grid, viewRow, field).toString();
}

} // namespace

QString noLinesToShowMessage()
{
    return QStringLiteral("无记录可供查看明细！");
}

std::vector<grid::ColumnSpec> salesLineColumns(const QStringList& fields)
{
    // Gives a left-aligned text column whose object name is its field name.
    const auto textColumn = [](const QString& field, const QString& caption, int width) {
        grid::ColumnSpec column;
        column.kind = grid::ColumnKind::Text;
        column.caption = caption;
        column.fieldName = field;
        column.objectName = field;
        column.width = width;
        column.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        return column;
    };
    std::vector<grid::ColumnSpec> columns;
    for (const QString& field : fields) {
        // Either date field gets the same caption and a format with seconds; which one appears
        // depends on the fields the service lists.
        if (field == QLatin1String("YWRQ00") || field == QLatin1String("CKRQ00")) {
            // The date as the heading above shows the query's days, and the
            // window's status bar and the print-out show dates.
            grid::ColumnSpec when = textColumn(field, QStringLiteral("日期时间"), 150);
            when.displayFormat = format::processSettings().shortDateFormat + QStringLiteral(" HH:mm:ss");
            columns.push_back(when);
        } else if (field == QLatin1String("GSJC00")) {
            // Whose line it is, where the summary covers several companies.
            columns.push_back(textColumn(field, QStringLiteral("公司"), 120));
        } else if (field == QLatin1String("DJIA00")) {
            // The view's own price, before tax; shown as the summary shows prices.
            grid::ColumnSpec price = summaryColumn(field);
            price.caption = QStringLiteral("单价(不含税)");
            columns.push_back(price);
        } else {
            columns.push_back(summaryColumn(field));
        }
    }
    return columns;
}

void showSalesLines(const CommandContext& context)
{
    const grid::DataGrid& grid = context.grid;
    // Any one of these gives the message and opens nothing: no summary, a summary without
    // products, no current row (-1), or a row past the model's end.
    if (!context.summary || context.summary->productCount() == 0 || context.row < 0 ||
        context.row >= grid.model()->rowCount()) {
        MsgInfo(noLinesToShowMessage());
        return;
    }
    const sales::Summary& summary = *context.summary;
    const QString product = cellText(grid, context.row, "SPDM00");
    const QString name = cellText(grid, context.row, "SPMC00");

    TableWindow window(context.window, QStringLiteral("商品销售明细"),
                       salesLineColumns(context.service.salesLineFields(summary)));
    window.setObjectName(QStringLiteral("salesLines"));
    // Read apart, then shown to the cent with a 尾差 line where the cents
    // miss the product's row.
    db::Query lines;
    // The lines are read through the same database connection as the window's rows.
    lines.setDatabaseName(window.rows().databaseName());
    context.service.openSalesLines(lines, summary, product);
    sales::SummaryTotals row;
    row.quantity = cellValue(grid, context.row, "SL0000").toDouble();
    row.amount = cellValue(grid, context.row, "JE0000").toDouble();
    row.tax = cellValue(grid, context.row, "SE0000").toDouble();
    row.net = cellValue(grid, context.row, "BHSJE0").toDouble();
    ResultSet shown = linesAddingUpToTheRow(lines, row);
    // More rows shown than read means a closing line was appended. For example, 5 lines read and 6
    // shown sets one closing row; recordCount is read before the query closes.
    const bool closed = int(shown.rows.size()) > lines.recordCount();
    lines.close();
    window.rows().openResult(std::move(shown));
    window.grid().model()->setClosingRows(closed ? 1 : 0);
    window.setHeading(QStringLiteral("公司：%1　　日期：%2　　商品：%3 %4")
                          .arg(summary.name, summary.dateRange(), product, name));
    TableExportNames names;
    names.title = QStringLiteral("商品销售明细 %1 %2").arg(product, name);
    names.company = summary.name;
    names.dateRange = summary.dateRange();
    // Joins company and product with an underscore, as in <company>_<product code>.
    names.fileLabel = summary.name + QLatin1Char('_') + product;
    names.start = summary.start;
    names.end = summary.end;
    window.setExportNames(std::move(names));
    runModal(window);
}

} // namespace qelvan::ui
