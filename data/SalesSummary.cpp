/*
 * Builds the sales summary of the summary window and opens the lines behind one of its rows.
 * SummaryService turns a company code into a pick list, resolves the chosen CompanyScope into
 * linked companies and companies left out for lack of a link, then opens the summary statement on
 * a caller's query and checks and totals its numeric columns. The returned Summary keeps the
 * companies, dates and a pointer to those rows, and gives the title and labels shown with them and
 * the input to openSalesLines(). Listing and resolving open statements one after another on the
 * same lookups query.
 */
#include "SalesSummary.h"

#include "CommonFunc.h"
#include "SalesStatements.h"
#include "SummaryFields.h"

#include "db/Query.h"
#include "format/CompensatedSum.h"
#include "format/DateFormat.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <variant>

namespace qelvan::sales {

namespace {

// Names a product in error messages: its code, then a blank and its name when it has one, e.g.
// "A01 茶", or "A01" alone.
QString productText(const db::Query& rows, int row)
{
    const QString code = rows.text(row, rows.fieldIndex(QStringLiteral("SPDM00")));
    const QString name = rows.text(row, rows.fieldIndex(QStringLiteral("SPMC00")));
    return name.isEmpty() ? code : code + QLatin1Char(' ') + name;
}

// A NaN gets the message without a value; any other value reaching here is an infinity, named
// positive or negative by its sign.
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
    // One per numeric summary field: its declaration, its index among the rows' fields and its
    // running compensated sum.
    struct Column {
        const SummaryField* declared;
        int field;
        format::CompensatedSum sum;
    };
    // In the order of the summary row, so the first bad value named is the
    // first one a reader of the row meets.
    std::vector<Column> columns;
    for (const SummaryField* f : numericFieldsInRowOrder())
        columns.push_back({f, rows.fieldIndex(f->name()), {}});

    for (int r = 0; r < rows.recordCount(); ++r) {
        for (Column& c : columns) {
            const db::CellRef cell = rows.cell(r, c.field);
            // Every numeric column is checked, whether totalled or not; a cell that holds no
            // double is not checked here.
            if (const double* value = std::get_if<double>(&cell); value && !std::isfinite(*value))
                throw SummaryValueError(notANumberMessage(productText(rows, r), c.declared->valueName, *value)
                                            .toStdString());
            // Fields without a total member are only checked, never summed.
            if (!c.declared->total)
                continue;
            c.sum.add(rows.numberOrZero(r, c.field));
            // Checked after each addition, so the product named is the one whose value pushed the
            // total past the largest double.
            if (!std::isfinite(c.sum.value()))
                throw SummaryValueError(QStringLiteral("加上商品“%1”后，%2的合计超出了可以计算的范围，无法汇总")
                                            .arg(productText(rows, r), QString::fromUtf8(c.declared->valueName))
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
    // With 6 companies this gives "全部公司（6家）"; resolve() passes the count of linked companies only.
    return QStringLiteral("全部公司（%1家）").arg(companies);
}

QString Summary::title() const
{
    if (leftOut.empty())
        return name;
    QStringList names;
    for (const Company& company : leftOut)
        names << company.shownName();
    // "全部公司（6家）" becomes "全部公司（6家，未包括：…）".
    QString title = name;
    // A name ending in the full-width closing bracket is reopened so the omitted companies join
    // its bracket; any other name opens one, e.g. "甲" becomes "甲（未包括：乙）".
    if (title.endsWith(QStringLiteral("）")))
        title.chop(1);
    else
        title += QStringLiteral("（");
    // A comma only follows text already inside the bracket, never a bracket just opened.
    return title + (title.endsWith(QStringLiteral("（")) ? QString() : QStringLiteral("，")) +
           QStringLiteral("未包括：") + names.join(QStringLiteral("、")) + QStringLiteral("）");
}

QString Summary::companyNames() const
{
    QStringList names;
    // Each label is made against the whole list, so short names that repeat gain their codes.
    for (const Company& company : companies)
        names << labelAmong(company, companies);
    return names.join(QStringLiteral("、"));
}

QString Summary::dateRange() const
{
    return format::formatShortDate(start) + QStringLiteral("  至  ") + format::formatShortDate(end);
}

int Summary::productCount() const
{
    // Zero when no rows are attached to the summary.
    return rows ? rows->recordCount() : 0;
}

SummaryService::SummaryService(db::Query& lookups) : m_lookups(lookups) {}

ListedCompanies SummaryService::listedCompanies(const QString& companyCode) const
{
    OpenQuery(m_lookups, listedCompaniesStatement(companyCode));
    ListedCompanies listed;
    for (; !m_lookups.eof(); m_lookups.next()) {
        Company company{m_lookups.asString(QStringLiteral("GSDM00")), m_lookups.asString(QStringLiteral("DBLINK")),
                        m_lookups.asString(QStringLiteral("GSJC00"))};
        // A link that is blank once trimmed puts the company among the unlinked, which resolve()
        // reports as left out; only linked companies get a resolved target.
        std::vector<Company>& side = company.link.trimmed().isEmpty() ? listed.unlinked : listed.linked;
        // A company listed twice (the same row entered twice, its link typed
        // otherwise or named by another link to the same database) counts once.
        if (&side == &listed.linked)
            company.target = m_lookups.linkTarget(company.link);
        const bool seen =
            std::any_of(side.begin(), side.end(), [&](const Company& other) { return other.sameAs(company); });
        if (!seen)
            side.push_back(std::move(company));
    }
    return listed;
}

std::vector<CompanyListItem> SummaryService::companyList(const QString& companyCode) const
{
    std::vector<CompanyListItem> items;
    OpenQuery(m_lookups, headOfficeProbeStatement(companyCode));
    // Any rows, or a count the database cannot tell: the head office's list.
    const bool headOffice = m_lookups.recordCount() != 0;
    // A head office lists its attached companies; any other company lists only its own row.
    OpenQuery(m_lookups, headOffice ? listedCompaniesStatement(companyCode) : ownCompanyListStatement(companyCode));
    for (; !m_lookups.eof(); m_lookups.next()) {
        Company company{m_lookups.asString(QStringLiteral("GSDM00")), m_lookups.asString(QStringLiteral("DBLINK")),
                        m_lookups.asString(QStringLiteral("GSJC00"))};
        items.push_back({company.name, CompanyScope::one(company)});
    }
    // A company that is not a head office and finds no row of its own still gets one item, with no
    // name and an empty scope.
    if (!headOffice && items.empty())
        items.push_back({QString(), CompanyScope()});
    // The all-companies item is offered only when at least two companies are listed.
    if (headOffice && items.size() >= 2)
        items.push_back({QStringLiteral("全部公司"), CompanyScope::headOfficeOf(companyCode)});
    return items;
}

ResolvedScope SummaryService::resolve(const CompanyScope& scope) const
{
    ResolvedScope resolved;
    switch (scope.kind()) {
    case CompanyScope::Kind::None:
        break;
    case CompanyScope::Kind::One: {
        Company company = scope.company();
        resolved.name = company.name;
        // A company without a link is only left out: the title names it and no statement reaches
        // it.
        if (company.link.trimmed().isEmpty()) {
            resolved.leftOut.push_back(std::move(company));
            break;
        }
        company.target = m_lookups.linkTarget(company.link);
        resolved.companies.push_back(std::move(company));
        break;
    }
    case CompanyScope::Kind::HeadOffice: {
        ListedCompanies listed = listedCompanies(scope.company().code);
        // The name counts linked companies only; the unlinked ones reach the title through
        // leftOut.
        resolved.name = allCompaniesName(listed.linked.size());
        resolved.companies = std::move(listed.linked);
        resolved.leftOut = std::move(listed.unlinked);
        break;
    }
    }
    return resolved;
}

Summary SummaryService::summarise(db::Query& rows, const ResolvedScope& resolved, const QDate& start,
                                  const QDate& end) const
{
    Summary summary = summarise(rows, resolved.companies, resolved.name, start, end);
    summary.leftOut = resolved.leftOut;
    return summary;
}

Summary SummaryService::summarise(db::Query& rows, const std::vector<Company>& companies, const QString& name,
                                  const QDate& start, const QDate& end) const
{
    // Built first: a bad link is refused while the rows on screen stay.
    const SqlDialect dialect = rows.dialect();
    // Pieces only where the backend groups at the source and more than one distinct company
    // remains; duplicates of one company take the single statement. No companies throws
    // std::invalid_argument from either branch.
    if (Capabilities::of(dialect).groupsAtSource && distinctCompanies(companies).size() > 1) {
        GatheredStatement statement = gatheredSummary(companies, start, end, dialect);
        OpenQuery(rows, std::move(statement));
    } else {
        const QString statement = summaryStatement(companies, start, end, dialect);
        OpenQuery(rows, statement);
    }
    // The summary points at `rows`, so that query must outlive it and stay open while it is used.
    Summary summary{companies, name, start, end, &rows, {}};
    try {
        summary.totals = checkedTotals(rows);
    } catch (...) {
        // A failed check closes the rows before rethrowing, so no unchecked summary stays open on
        // the query.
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
    // Pieces only when the backend cannot reach every company's link in one statement; otherwise
    // the single statement below.
    if (std::optional<GatheredStatement> pieces =
            gatheredSalesLines(summary.companies, summary.start, summary.end, productCode, lines.dialect())) {
        OpenQuery(lines, std::move(*pieces));
        return;
    }
    OpenQuery(lines, salesLinesStatement(summary.companies, summary.start, summary.end, productCode));
}

} // namespace qelvan::sales
