#include "SalesSummary.h"

#include "CommonFunc.h"
#include "SalesStatements.h"

#include "db/Query.h"
#include "format/CompensatedSum.h"
#include "format/DateFormat.h"

#include <algorithm>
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

QString allCompaniesName(size_t companies)
{
    return QStringLiteral("全部公司（%1家）").arg(companies);
}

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
    Company company{m_lookups.asString(QStringLiteral("GSDM00")), m_lookups.asString(QStringLiteral("DBLINK")),
                    shortName};
    if (company.link.isEmpty())
        return std::nullopt;
    return company;
}

ListedCompanies SummaryService::listedCompanies(const QString& companyCode) const
{
    OpenQuery(m_lookups, listedCompaniesStatement(companyCode));
    ListedCompanies listed;
    for (; !m_lookups.eof(); m_lookups.next()) {
        Company company{m_lookups.asString(QStringLiteral("GSDM00")), m_lookups.asString(QStringLiteral("DBLINK")),
                        m_lookups.asString(QStringLiteral("GSJC00"))};
        // A company listed twice (the same row entered twice) counts once.
        std::vector<Company>& side = company.link.isEmpty() ? listed.unlinked : listed.linked;
        const bool seen =
            std::any_of(side.begin(), side.end(), [&](const Company& other) { return other.sameAs(company); });
        if (!seen)
            side.push_back(std::move(company));
    }
    return listed;
}

Summary SummaryService::summarise(db::Query& rows, const ListedCompanies& listed, const QDate& start,
                                  const QDate& end) const
{
    Summary summary = summarise(rows, listed.linked, allCompaniesName(listed.linked.size()), start, end);
    summary.leftOut = listed.unlinked;
    return summary;
}

Summary SummaryService::summarise(db::Query& rows, const std::vector<Company>& companies, const QString& name,
                                  const QDate& start, const QDate& end) const
{
    // Built first: a bad link is refused while the rows on screen stay.
    const QString statement = summaryStatement(companies, start, end, rows.dialect());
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
    return sales::salesLineFields(summary.companies);
}

void SummaryService::openSalesLines(db::Query& lines, const Summary& summary, const QString& productCode) const
{
    OpenQuery(lines, salesLinesStatement(summary.companies, summary.start, summary.end, productCode));
}

} // namespace qelvan::sales
