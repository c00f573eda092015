#include "YearComparison.h"

#include "CompanyLink.h"
#include "ComparisonRows.h"
#include "ModalWindow.h"
#include "SummaryColumns.h"
#include "TableWindow.h"
#include "WindowCommand.h"

#include "CommonFunc.h"
#include "SalesStatements.h"

#include "db/Query.h"
#include "format/DateFormat.h"
#include "format/NumberFormat.h"
#include "grid/DataGrid.h"

#include <QAction>
#include <QWidget>

namespace qelvan::ui {

namespace {

const QString kPercentFormat = QStringLiteral("+0.00%;-0.00%;0.00%");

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

std::vector<ProductTotals> runSummary(const CompanyLink& company, const QDate& start, const QDate& end)
{
    db::Query summary;
    summary.setDatabaseName(QStringLiteral("VUQ"));
    OpenQuery(summary, sales::summaryStatement(company.code, company.link, start, end, summary.dialect()));
    return productTotals(summary);
}

double totalOf(const std::vector<ProductTotals>& products, double ProductTotals::*value)
{
    double sum = 0;
    for (const ProductTotals& p : products)
        sum += p.*value;
    return sum;
}

QString percentText(std::optional<double> percent)
{
    return percent ? format::formatFloat(kPercentFormat, *percent) : QString();
}

} // namespace

QString queryFirstMessage()
{
    return QStringLiteral("请先查询！");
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

YearComparison::YearComparison(QWidget& window, grid::DataGrid& grid, const db::Query& summary,
                               std::function<ShownSummary()> shown)
    : QObject(&window), m_window(window), m_summary(summary), m_shown(std::move(shown))
{
    action = addWindowCommand(m_window, *this, QStringLiteral("与上年同期比较..."), QKeySequence(Qt::CTRL | Qt::Key_Y),
                              [this] { compare(); });
    action->setObjectName(QStringLiteral("yearComparisonAction"));
    grid.addContextAction(action);
}

void YearComparison::compare()
{
    // An open summary, even one without rows: last year may have had sales.
    if (!m_summary.active()) {
        MsgInfo(queryFirstMessage());
        return;
    }
    const ShownSummary shown = m_shown();
    const std::optional<CompanyLink> company = lookUpCompany(shown.company);
    if (!company) {
        MsgInfo(noLinkMessage(shown.company));
        return;
    }
    const ShownSummary earlier{shown.company, sameDayLastYear(shown.start), sameDayLastYear(shown.end)};
    const std::vector<ProductTotals> current = runSummary(*company, shown.start, shown.end);
    const std::vector<ProductTotals> lastYear = runSummary(*company, earlier.start, earlier.end);

    // Percent columns have no sum; their totals are the change of the totals.
    const QString quantityPercent = percentText(
        changePercent(totalOf(current, &ProductTotals::quantity), totalOf(lastYear, &ProductTotals::quantity)));
    const QString amountPercent = percentText(
        changePercent(totalOf(current, &ProductTotals::amount), totalOf(lastYear, &ProductTotals::amount)));
    const QString ranges = QStringLiteral("本期 %1，上年同期 %2").arg(shown.dateRange(), earlier.dateRange());

    TableWindow window(m_window, QStringLiteral("与上年同期比较"), comparisonColumns());
    window.setObjectName(QStringLiteral("yearComparison"));
    window.rows().openResult(compareProducts(current, lastYear));
    window.setHeading(QStringLiteral("公司：%1　　%2\n合计：数量增减 %3　　金额增减 %4")
                          .arg(shown.company, ranges, quantityPercent.isEmpty() ? QStringLiteral("—") : quantityPercent,
                               amountPercent.isEmpty() ? QStringLiteral("—") : amountPercent));
    TableExportNames names;
    names.title = QStringLiteral("与上年同期比较");
    names.company = shown.company;
    names.dateRange = ranges;
    names.fileLabel = shown.company + QStringLiteral("_同期比较");
    names.start = shown.start;
    names.end = shown.end;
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
