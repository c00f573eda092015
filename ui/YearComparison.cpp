/*
 * Builds and shows the year-on-year comparison. compareWithLastYear summarises the same companies
 * over the shifted days into a local query and totals both periods per product. It then merges
 * those totals into rows for a TableWindow with the columns comparisonColumns declares. The
 * percent changes of the totals go into the heading and, through the export names' finish, into
 * the exported footers.
 */
#include "YearComparison.h"

#include "ComparisonRows.h"
#include "ModalWindow.h"
#include "SummaryColumns.h"
#include "TableWindow.h"

#include "CommonFunc.h"
#include "SalesSummary.h"

#include "db/Query.h"
#include "format/NumberFormat.h"

#include <QWidget>

namespace qelvan::ui {

namespace {

// One pattern serves the percent columns on screen and the percent totals in the heading and
// exports, so both read alike.
const QString kPercentFormat = QStringLiteral("+0.00%;-0.00%;0.00%");

// A right-aligned numeric column whose object name and field name are both `field`, with the
// caption read as UTF-8 bytes.
grid::ColumnSpec numberColumn(const char* field, const char* caption, int width, grid::ColumnKind kind,
                              const QString& format, grid::Summary summary, const QString& footer)
{
    grid::ColumnSpec spec;
    spec.objectName = QLatin1String(field);
    spec.fieldName = spec.objectName;
    spec.caption = QString::fromUtf8(caption);
    spec.kind = kind;
    spec.width = width;
    spec.alignment = Qt::AlignRight | Qt::AlignVCenter;
    spec.displayFormat = format;
    spec.summary = summary;
    spec.footerFormat = footer;
    return spec;
}

// An absent percent becomes empty text, which the heading shows as — and the export footer leaves
// as it is.
QString percentText(std::optional<double> percent)
{
    return percent ? format::formatFloat(kPercentFormat, *percent) : QString();
}

} // namespace

QString queryFirstMessage()
{
    return QStringLiteral("请先查询！");
}

QString noRowsToCompareMessage()
{
    return QStringLiteral("无记录可供比较！");
}

std::vector<grid::ColumnSpec> comparisonColumns()
{
    using grid::ColumnKind;
    using grid::Summary;
    const QString amount = QStringLiteral("￥,0.00;-￥,0.00");
    const QString change = QStringLiteral("+￥,0.00;-￥,0.00;￥0.00");
    // Totals as the summary's footers show them; changes with their sign.
    const QString quantityTotal = QStringLiteral(" 0.00");
    const QString amountTotal = QStringLiteral("0.00;-0.00");
    const QString changeTotal = QStringLiteral("+0.00;-0.00;0.00");
    // A quantity as it is, as in the quantity columns, with the sign a change carries.
    const QString quantityChange = QStringLiteral("+0.##########;-0.##########;0");
    // The two percent columns carry no sum and no footer pattern; their totals reach only the
    // heading and, through finish, the exported footers.
    return {
        summaryColumn(QStringLiteral("SPDM00")),
        summaryColumn(QStringLiteral("SPMC00")),
        numberColumn("SL0000", "本期数量", 90, ColumnKind::Plain, QString(), Summary::Sum, quantityTotal),
        numberColumn("JE0000", "本期金额(含税)", 125, ColumnKind::Currency, amount, Summary::Sum, amountTotal),
        numberColumn("SNSL00", "上年同期数量", 100, ColumnKind::Plain, QString(), Summary::Sum, quantityTotal),
        numberColumn("SNJE00", "上年同期金额(含税)", 140, ColumnKind::Currency, amount, Summary::Sum, amountTotal),
        numberColumn("SLZJ00", "数量增减", 90, ColumnKind::Plain, quantityChange, Summary::Sum, changeTotal),
        numberColumn("JEZJ00", "金额增减", 125, ColumnKind::Currency, change, Summary::Sum, changeTotal),
        numberColumn("SLZF00", "数量增减%", 90, ColumnKind::Plain, kPercentFormat, Summary::None, QString()),
        numberColumn("JEZF00", "金额增减%", 90, ColumnKind::Plain, kPercentFormat, Summary::None, QString()),
    };
}

void compareWithLastYear(const CommandContext& context)
{
    // No summary means no query has succeeded since the rows were last closed.
    if (!context.summary) {
        MsgInfo(queryFirstMessage());
        return;
    }
    const sales::Summary& shown = *context.summary;
    // The earlier period gets a query of its own, so the rows on screen stay untouched; it is read
    // only for its product totals.
    db::Query earlierRows;
    earlierRows.setDatabaseName(QStringLiteral("VUQ"));
    const sales::Summary earlier = context.service.summarise(earlierRows, shown.companies, shown.name,
                                                             sameDayLastYear(shown.start), sameDayLastYear(shown.end));
    const std::vector<ProductTotals> current = productTotals(*shown.rows);
    const std::vector<ProductTotals> lastYear = productTotals(earlierRows);
    // It stops only when both periods are empty; one empty side still opens the window.
    if (current.empty() && lastYear.empty()) {
        MsgInfo(noRowsToCompareMessage());
        return;
    }

    // Percent columns have no sum; their totals are the change of the totals.
    const QString quantityPercent = percentText(changePercent(shown.totals.quantity, earlier.totals.quantity));
    const QString amountPercent = percentText(changePercent(shown.totals.amount, earlier.totals.amount));
    const QString ranges = QStringLiteral("本期 %1，上年同期 %2").arg(shown.dateRange(), earlier.dateRange());

    TableWindow window(context.window, QStringLiteral("与上年同期比较"), comparisonColumns());
    window.setObjectName(QStringLiteral("yearComparison"));
    // The merged rows go into the window's own query before it runs, as rows() requires.
    window.rows().openResult(compareProducts(current, lastYear));
    // The heading's second line gives the percent change of each total, or — where there is none.
    window.setHeading(QStringLiteral("公司：%1　　%2\n合计：数量增减 %3　　金额增减 %4")
                          .arg(shown.name, ranges, quantityPercent.isEmpty() ? QStringLiteral("—") : quantityPercent,
                               amountPercent.isEmpty() ? QStringLiteral("—") : amountPercent));
    TableExportNames names;
    names.title = QStringLiteral("与上年同期比较");
    names.company = shown.name;
    names.dateRange = ranges;
    names.fileLabel = shown.name + QStringLiteral("_同期比较");
    names.start = shown.start;
    names.end = shown.end;
    // finish finds the percent columns by caption, so a caption changed in comparisonColumns would
    // no longer get its total on export.
    names.finish = [quantityPercent, amountPercent](exporting::TableSnapshot& snapshot) {
        for (exporting::ExportColumn& column : snapshot.columns) {
            if (column.caption == QStringLiteral("数量增减%"))
                column.footerText = quantityPercent;
            else if (column.caption == QStringLiteral("金额增减%"))
                column.footerText = amountPercent;
        }
    };
    window.setExportNames(std::move(names));
    runModal(window);
}

} // namespace qelvan::ui
