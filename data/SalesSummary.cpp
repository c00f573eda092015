#include "SalesSummary.h"

#include "CommonFunc.h"
#include "SalesStatements.h"

#include "db/Query.h"
#include "format/CompensatedSum.h"
#include "format/DateFormat.h"

#include <cmath>
#include <variant>

namespace qelvan::sales {

namespace {

struct NumberColumn {
    const char* field;
    const char* caption;
    double SummaryTotals::*total;   // null: not summed
};

// In the order of the summary row, so the first bad value named is the
// first one a reader of the row meets.
const NumberColumn numberColumns[] = {
    {"SL0000", "数量", &SummaryTotals::quantity},
    {"JE0000", "金额(含税)", &SummaryTotals::amount},
    {"SE0000", "税额", &SummaryTotals::tax},
    {"DJIA00", "单价", nullptr},
    {"BHSJE0", "金额(不含税)", &SummaryTotals::net},
};

QString productText(const db::Query& rows, int row)
{
    const QString code = rows.text(row, rows.fieldIndex(QStringLiteral("SPDM00")));
    const QString name = rows.text(row, rows.fieldIndex(QStringLiteral("SPMC00")));
    return name.isEmpty() ? code : code + QLatin1Char(' ') + name;
}

QString notANumberMessage(const QString& product, const char* caption, double value)
{
    const QString column = QString::fromUtf8(caption);
    if (std::isnan(value))
        return QStringLiteral("商品“%1”的%2不是有效的数值，无法汇总").arg(product, column);
    return QStringLiteral("商品“%1”的%2为%3，不是有效的数值，无法汇总")
        .arg(product, column, value > 0 ? QStringLiteral("无穷大") : QStringLiteral("负无穷大"));
}

// Summed as the grid's footers sum, so the totals are the footers' numbers.
// A value that is not finite (an infinity stored in a REAL column, or a
// product's lines summing past the largest double) or a total that runs
// past it would show as INF and NAN, print as neither, and leave cells empty
// in the files while their sums claim a number: nothing shows such a summary.
SummaryTotals checkedTotals(const db::Query& rows)
{
    struct Column {
        const NumberColumn* declared;
        int field;
        format::CompensatedSum sum;
    };
    std::vector<Column> columns;
    for (const NumberColumn& c : numberColumns)
        columns.push_back({&c, rows.fieldIndex(QLatin1String(c.field)), {}});

    for (int r = 0; r < rows.recordCount(); ++r) {
        for (Column& c : columns) {
            const db::CellRef cell = rows.cell(r, c.field);
            if (const double* value = std::get_if<double>(&cell); value && !std::isfinite(*value))
                throw SummaryValueError(notANumberMessage(productText(rows, r), c.declared->caption, *value)
                                            .toStdString());
            if (!c.declared->total)
                continue;
            c.sum.add(rows.numberOrZero(r, c.field));
            if (!std::isfinite(c.sum.value()))
                throw SummaryValueError(QStringLiteral("加上商品“%1”后，%2的合计超出了可以计算的范围，无法汇总")
                                            .arg(productText(rows, r), QString::fromUtf8(c.declared->caption))
                                            .toStdString());
        }
    }
    SummaryTotals totals;
    for (const Column& c : columns)
        if (c.declared->total)
            totals.*(c.declared->total) = c.sum.value();
    return totals;
}

} // namespace

QString Summary::dateRange() const
{
    return format::formatShortDate(start) + QStringLiteral("  至  ") + format::formatShortDate(end);
}

int Summary::productCount() const
{
    return rows ? rows->recordCount() : 0;
}

SummaryService::SummaryService(db::Query& lookups) : m_lookups(lookups) {}

std::optional<Company> SummaryService::lookUpCompany(const QString& shortName) const
{
    OpenQuery(m_lookups, companyLookupStatement(shortName));
    if (m_lookups.eof())
        return std::nullopt;
    Company company{m_lookups.asString(QStringLiteral("GSDM00")), m_lookups.asString(QStringLiteral("DBLINK"))};
    if (company.link.isEmpty())
        return std::nullopt;
    return company;
}

const Company& SummaryService::onlyCompany(const std::vector<Company>& companies) const
{
    if (companies.size() != 1)
        throw std::invalid_argument("a summary covers exactly one company");
    return companies.front();
}

Summary SummaryService::summarise(db::Query& rows, const std::vector<Company>& companies, const QString& name,
                                  const QDate& start, const QDate& end) const
{
    const Company& company = onlyCompany(companies);
    // Built first: a bad link is refused while the rows on screen stay.
    const QString statement = summaryStatement(company.code, company.link, start, end, rows.dialect());
    OpenQuery(rows, statement);
    Summary summary{companies, name, start, end, &rows, {}};
    try {
        summary.totals = checkedTotals(rows);
    } catch (...) {
        rows.close();
        throw;
    }
    return summary;
}

QStringList SummaryService::salesLineFields(const Summary& summary) const
{
    if (storesAmounts(onlyCompany(summary.companies).code))
        return {QStringLiteral("YWRQ00"), QStringLiteral("SL0000"), QStringLiteral("JE0000"), QStringLiteral("BHSJE0"),
                QStringLiteral("SE0000")};
    return {QStringLiteral("CKRQ00"), QStringLiteral("SL0000"), QStringLiteral("DJIA00"), QStringLiteral("JE0000"),
            QStringLiteral("BHSJE0"), QStringLiteral("SE0000")};
}

void SummaryService::openSalesLines(db::Query& lines, const Summary& summary, const QString& productCode) const
{
    const Company& company = onlyCompany(summary.companies);
    OpenQuery(lines, salesLinesStatement(company.code, company.link, summary.start, summary.end, productCode));
}

} // namespace qelvan::sales
