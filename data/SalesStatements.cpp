#include "SalesStatements.h"

#include <QStringList>

#include <algorithm>
#include <optional>

#include <stdexcept>

namespace qelvan::sales {

namespace {

QString isoDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

QString escapeQuotes(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (!isAsciiLetterOrDigit(c) && c != QLatin1Char('_') && c != QLatin1Char('$') && c != QLatin1Char('#') &&
            c != QLatin1Char('.'))
            return false;
    }
    return true;
}

namespace {

void checkLink(const QString& link)
{
    if (!isPlainIdentifier(link))
        throw LinkNameError(QStringLiteral("公司的数据库链接名称“%1”无效，只能由字母、数字和 _ $ # . 组成")
                                .arg(link)
                                .toStdString());
}

QString quoted(const QString& value)
{
    return QLatin1Char('\'') + escapeQuotes(value) + QLatin1Char('\'');
}

// The companies' lines: one company as the window writes it, several in a list.
QString companyCondition(const QStringList& companyCodes)
{
    if (companyCodes.size() == 1)
        return QLatin1String(" A.GSDW00=") + quoted(companyCodes.front());
    QStringList values;
    for (const QString& code : companyCodes)
        values << quoted(code);
    return QLatin1String(" A.GSDW00 IN (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The company, clerk and day conditions both shapes of the summary share.
QString salesConditions(const QStringList& companyCodes, QLatin1String dateColumn, const QDate& start,
                        const QDate& end)
{
    return companyCondition(companyCodes) + QLatin1String(" AND A.YWRY00='1000'") +
           QLatin1String(" AND TRUNC(A.") + dateColumn + QLatin1String(")>=TO_DATE('") + isoDate(start) +
           QLatin1String("','YYYY-MM-DD')") + QLatin1String(" AND TRUNC(A.") + dateColumn +
           QLatin1String(")<=TO_DATE('") + isoDate(end) + QLatin1String("','YYYY-MM-DD')");
}

} // namespace

QString headOfficeProbeStatement(const QString& companyCode)
{
    return QLatin1String("SELECT SJZBDM FROM XTTGSSZ0 WHERE SJZBDM IN (SELECT ZBDM00 FROM XTTGSSZ0 WHERE GSDM00='") +
           escapeQuotes(companyCode) + QLatin1String("')");
}

QString listedCompaniesStatement(const QString& companyCode)
{
    return QLatin1String("SELECT GSJC00,GSDM00,DBLINK FROM XTTGSSZ0 WHERE SJZBDM IN (SELECT ZBDM00 FROM XTTGSSZ0 "
                         "WHERE GSDM00='") +
           escapeQuotes(companyCode) + QLatin1String("')");
}

QString ownCompanyListStatement(const QString& companyCode)
{
    return QLatin1String("SELECT GSJC00,GSDM00,DBLINK FROM XTTGSSZ0 WHERE GSDM00='") + escapeQuotes(companyCode) +
           QLatin1String("'");
}

Capabilities Capabilities::of(SqlDialect dialect)
{
    // The bundled backends group where the lines are; a host's own database
    // is sent every statement as the window writes it. The embedded engine
    // sums lines by product fastest without its sort.
    const bool embedded = dialect == SqlDialect::Embedded;
    return {dialect != SqlDialect::Oracle, embedded ? 10 : 0, embedded, embedded};
}

QString summaryStatement(const QString& companyCode, const QString& link, const QDate& start, const QDate& end)
{
    checkLink(link);
    const SalesView& view = salesViewOf(companyCode);
    const QLatin1String bare("");
    const QString amount = view.amount(bare);
    const QString tax = view.tax(bare);
    // The average price divides by NULLIF(...) so a product whose sales and
    // returns cancel out shows an empty price instead of failing the summary.
    return QLatin1String("SELECT A.SPDM00,SUM(SL0000) SL0000,SUM(") + amount + QLatin1String(") JE0000,SUM(") + tax +
           QLatin1String(") SE0000, SUM(") + amount + QLatin1String(")/NULLIF(SUM(SL0000),0) DJIA00,SUM(") + amount +
           QLatin1String(")-SUM(") + tax + QLatin1String(") BHSJE0,B.SPMC00 FROM  ") + view.object +
           QLatin1Char('@') + link + QLatin1String(" A,GSTJYGL1 B") + QLatin1String(" WHERE A.SPDM00=B.SPDM00") +
           QLatin1String(" AND") + salesConditions({companyCode}, view.dateColumn, start, end) +
           QLatin1String(" GROUP BY A.SPDM00,B.SPMC00");
}

QString productTotalsStatement(const QString& companyCode, const QString& link, const QDate& start,
                               const QDate& end)
{
    return productTotalsStatement(QStringList{companyCode}, link, start, end);
}

QString productTotalsStatement(const QStringList& companyCodes, const QString& link, const QDate& start,
                               const QDate& end)
{
    checkLink(link);
    if (companyCodes.isEmpty())
        throw std::invalid_argument("product totals of no company");
    const SalesView& view = salesViewOf(companyCodes.front());
    const QLatin1String bare("");
    return QLatin1String("SELECT A.SPDM00,SUM(SL0000) SL0000,SUM(") + view.amount(bare) +
           QLatin1String(") JE0000,SUM(") + view.tax(bare) + QLatin1String(") SE0000 FROM  ") + view.object +
           QLatin1Char('@') + link + QLatin1String(" A WHERE") +
           salesConditions(companyCodes, view.dateColumn, start, end) + QLatin1String(" GROUP BY A.SPDM00");
}

QString productTotalsStatement(const QStringList& companyCodes, const QString& link, const QDate& start,
                               const QDate& end, SqlDialect dialect)
{
    if (!Capabilities::of(dialect).sumsWithoutSorting)
        return productTotalsStatement(companyCodes, link, start, end);
    checkLink(link);
    if (companyCodes.isEmpty())
        throw std::invalid_argument("product totals of no company");
    const SalesView& view = salesViewOf(companyCodes.front());
    const QLatin1String bare("");
    return QLatin1String("SELECT KEY SPDM00,SUM1 SL0000,SUM2 JE0000,SUM3 SE0000 FROM GROUPED_SUMS((SELECT "
                         "SUMS_BY(A.SPDM00,SL0000,") +
           view.amount(bare) + QLatin1Char(',') + view.tax(bare) + QLatin1String(") FROM  ") + view.object +
           QLatin1Char('@') + link + QLatin1String(" A WHERE") +
           salesConditions(companyCodes, view.dateColumn, start, end) + QLatin1String("))");
}

namespace {

// The summary's columns over product totals A joined to their names B.
const QLatin1String summaryColumns("SELECT A.SPDM00,SUM(A.SL0000) SL0000,SUM(A.JE0000) JE0000,SUM(A.SE0000) SE0000, "
                                   "SUM(A.JE0000)/NULLIF(SUM(A.SL0000),0) DJIA00,SUM(A.JE0000)-SUM(A.SE0000) BHSJE0,"
                                   "B.SPMC00 ");

// The summary over product totals: `relation` names them in a FROM clause
// (a parenthesised statement, or the gathered pieces' relation).
QString summaryOver(const QString& relation, const Capabilities& can)
{
    if (!can.sumsWithoutSorting)
        return summaryColumns + QLatin1String("FROM ") + relation +
               QLatin1String(" A,GSTJYGL1 B WHERE A.SPDM00=B.SPDM00 GROUP BY A.SPDM00,B.SPMC00");
    // The totals are the outer loop as they come: the names are searched
    // per row of totals, through their index or an automatic one (the
    // totals' estimate of their rows makes the engine build it), never read
    // once a row. The rows of product and name are summed again without
    // sorting them: SUMS_AGAIN_BY gives a product of one row of totals (one
    // company's, already exact) its totals as they came, and adds several
    // (companies, or a name listed more than once) as SUM does. Only the
    // keys are sorted, for the rows' order.
    return QLatin1String("SELECT KEY SPDM00,SUM1 SL0000,SUM2 JE0000,SUM3 SE0000, SUM2/NULLIF(SUM1,0) DJIA00,"
                         "SUM2-SUM3 BHSJE0,KEY2 SPMC00 FROM GROUPED_SUMS((SELECT SUMS_AGAIN_BY(A.SPDM00,B.SPMC00,"
                         "A.SL0000,A.JE0000,A.SE0000) FROM ") +
           relation + QLatin1String(" A CROSS JOIN GSTJYGL1 B WHERE A.SPDM00=B.SPDM00)) ORDER BY KEY,KEY2");
}

} // namespace

QString summaryOfProductTotals(const QString& productTotals, SqlDialect dialect)
{
    return summaryOver(QLatin1Char('(') + productTotals + QLatin1Char(')'), Capabilities::of(dialect));
}

QString summaryStatement(const QString& companyCode, const QString& link, const QDate& start, const QDate& end,
                         SqlDialect dialect)
{
    const Capabilities can = Capabilities::of(dialect);
    if (!can.groupsAtSource)
        return summaryStatement(companyCode, link, start, end);
    return summaryOfProductTotals(productTotalsStatement(QStringList{companyCode}, link, start, end, dialect),
                                  dialect);
}

namespace {

// One column of 明细's lines: what it reads and what it is called.
struct LineColumn {
    QString expression;
    QLatin1String name;
    ColumnType type;
};

// The columns of one view's lines as 明细 shows them, in order: the date
// under the name `shownDate`; the unit price where `withPrice`, NULL for a
// view without one.
std::vector<LineColumn> lineColumnList(const SalesView& view, QLatin1String shownDate, bool withPrice)
{
    const QLatin1String a("A.");
    const QString amount = view.amount(a);
    const QString tax = view.tax(a);
    std::vector<LineColumn> columns{{QLatin1String("A.") + view.dateColumn, shownDate, ColumnType::Text},
                                    {QStringLiteral("A.SL0000"), QLatin1String("SL0000"), ColumnType::Float}};
    if (withPrice)
        columns.push_back({view.storesPrices ? QStringLiteral("A.DJIA00") : QStringLiteral("NULL"),
                           QLatin1String("DJIA00"), ColumnType::Float});
    // Per line what the summary sums per product, the net amount as amount
    // less tax, so that the lines add up to the summary row to the cent.
    columns.push_back({amount, QLatin1String("JE0000"), ColumnType::Float});
    columns.push_back({tax, QLatin1String("SE0000"), ColumnType::Float});
    columns.push_back({amount + QLatin1Char('-') + tax, QLatin1String("BHSJE0"), ColumnType::Float});
    return columns;
}

QString lineColumns(const SalesView& view, QLatin1String shownDate, bool withPrice)
{
    QStringList columns;
    for (const LineColumn& column : lineColumnList(view, shownDate, withPrice))
        columns << column.expression + QLatin1Char(' ') + column.name;
    return columns.join(QLatin1Char(','));
}

} // namespace

QString salesLinesStatement(const QString& companyCode, const QString& link, const QDate& start, const QDate& end,
                            const QString& productCode)
{
    checkLink(link);
    const SalesView& view = salesViewOf(companyCode);
    // The name join stays: the summary leaves out products without a name
    // row, and a product listed twice there counts its lines twice.
    return QLatin1String("SELECT ") + lineColumns(view, view.dateColumn, view.storesPrices) +
           QLatin1String(" FROM  ") + view.object + QLatin1Char('@') + link + QLatin1String(" A,GSTJYGL1 B") +
           QLatin1String(" WHERE A.SPDM00=B.SPDM00") + QLatin1String(" AND A.SPDM00='") +
           escapeQuotes(productCode) + QLatin1String("'") + QLatin1String(" AND") +
           salesConditions({companyCode}, view.dateColumn, start, end) + QLatin1String(" ORDER BY A.") +
           view.dateColumn;
}

QString labelAmong(const Company& company, const std::vector<Company>& all)
{
    if (company.name.isEmpty())
        return company.code;
    const bool shared = std::any_of(all.begin(), all.end(), [&](const Company& other) {
        return other.name == company.name && !other.sameAs(company);
    });
    return shared ? company.name + QStringLiteral("（") + company.code + QStringLiteral("）") : company.name;
}

std::vector<Company> distinctCompanies(const std::vector<Company>& companies)
{
    if (companies.empty())
        throw std::invalid_argument("a statement over no company");
    std::vector<Company> distinct;
    for (const Company& company : companies) {
        const bool seen = std::any_of(distinct.begin(), distinct.end(),
                                      [&](const Company& other) { return other.sameAs(company); });
        if (!seen)
            distinct.push_back(company);
    }
    return distinct;
}

namespace {

// Companies whose lines one statement reads together where they are: links
// that reach the same database, and the same view. The piece reads them
// through the first company's link.
struct ServerGroup {
    QString link;
    const SalesView* view;
    std::string reach;
    std::vector<Company> companies;

    QStringList codes() const
    {
        QStringList codes;
        for (const Company& company : companies)
            codes << company.code;
        return codes;
    }
};

// `byCompany`: each company a group of its own, for a backend that reads
// pieces of one database side by side.
std::vector<ServerGroup> serverGroups(const std::vector<Company>& distinct, bool byCompany = false)
{
    std::vector<ServerGroup> groups;
    for (const Company& company : distinct) {
        const SalesView& view = salesViewOf(company.code);
        const std::string reach = company.reach();
        auto group = std::find_if(groups.begin(), groups.end(), [&](const ServerGroup& g) {
            return g.reach == reach && g.view == &view && !byCompany;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(), ServerGroup{company.link, &view, reach, {}});
        group->companies.push_back(company);
    }
    return groups;
}

bool anyReadsPrices(const std::vector<Company>& companies)
{
    return std::any_of(companies.begin(), companies.end(),
                       [](const Company& company) { return salesViewOf(company.code).storesPrices; });
}


// The company column of one server's lines: a constant, or chosen by the
// line's company where the statement reads several.
QString labelExpression(const ServerGroup& group, const std::vector<Company>& all)
{
    if (group.companies.size() == 1)
        return quoted(labelAmong(group.companies.front(), all));
    QString expression = QStringLiteral("CASE A.GSDW00");
    for (const Company& company : group.companies)
        expression += QLatin1String(" WHEN ") + quoted(company.code) + QLatin1String(" THEN ") +
                      quoted(labelAmong(company, all));
    return expression + QLatin1String(" END");
}

// The companies of one server as a failure names them: their short names,
// with the code where another company of the statement shares the name.
std::string companyLabels(const ServerGroup& group, const std::vector<Company>& all)
{
    QStringList labels;
    for (const Company& company : group.companies)
        labels << labelAmong(company, all);
    return labels.join(QStringLiteral("、")).toStdString();
}

} // namespace

GatheredStatement gatheredSummary(const std::vector<Company>& companies, const QDate& start, const QDate& end,
                                  SqlDialect dialect)
{
    const std::vector<Company> distinct = distinctCompanies(companies);
    GatheredStatement gathered;
    for (const ServerGroup& group : serverGroups(distinct, Capabilities::of(dialect).piecesByCompany))
        gathered.pieces.push_back({plainLinkName(group.link.toStdString()),
                                   productTotalsStatement(group.codes(), group.link, start, end, dialect)
                                       .toStdString(),
                                   companyLabels(group, distinct)});
    gathered.columns = {{"SPDM00", ColumnType::Text},
                        {"SL0000", ColumnType::Float},
                        {"JE0000", ColumnType::Float},
                        {"SE0000", ColumnType::Float}};
    const QString pieces =
        QString::fromLatin1(GatheredStatement::piecesName.data(), qsizetype(GatheredStatement::piecesName.size()));
    gathered.outer =
        summaryOver(pieces, Capabilities::of(dialect)).toStdString();
    return gathered;
}

QString summaryStatement(const std::vector<Company>& companies, const QDate& start, const QDate& end,
                         SqlDialect dialect)
{
    const std::vector<Company> distinct = distinctCompanies(companies);
    if (distinct.size() == 1)
        return summaryStatement(distinct.front().code, distinct.front().link, start, end, dialect);

    if (!Capabilities::of(dialect).groupsAtSource) {
        // Each company's rows as the window asks them, whose sums per product
        // and name add up to what the companies' summaries show side by side.
        QStringList pieces;
        for (const Company& company : distinct)
            pieces << summaryStatement(company.code, company.link, start, end);
        return QLatin1String("SELECT SPDM00,SUM(SL0000) SL0000,SUM(JE0000) JE0000,SUM(SE0000) SE0000, "
                             "SUM(JE0000)/NULLIF(SUM(SL0000),0) DJIA00,SUM(JE0000)-SUM(SE0000) BHSJE0,SPMC00 FROM (") +
               pieces.join(QLatin1String(" UNION ALL ")) + QLatin1String(") A GROUP BY SPDM00,SPMC00");
    }
    QStringList pieces;
    for (const ServerGroup& group : serverGroups(distinct))
        pieces << productTotalsStatement(group.codes(), group.link, start, end, dialect);
    return summaryOfProductTotals(pieces.join(QLatin1String(" UNION ALL ")), dialect);
}

QStringList salesLineFields(const std::vector<Company>& companies)
{
    const std::vector<Company> distinct = distinctCompanies(companies);
    QStringList fields;
    if (distinct.size() > 1)
        fields << QStringLiteral("GSJC00");
    if (anyReadsPrices(distinct))
        fields << priceView().dateColumn << QStringLiteral("SL0000") << QStringLiteral("DJIA00");
    else
        fields << amountView().dateColumn << QStringLiteral("SL0000");
    fields << QStringLiteral("JE0000") << QStringLiteral("BHSJE0") << QStringLiteral("SE0000");
    return fields;
}

QString salesLinesStatement(const std::vector<Company>& companies, const QDate& start, const QDate& end,
                            const QString& productCode)
{
    const std::vector<Company> distinct = distinctCompanies(companies);
    if (distinct.size() == 1)
        return salesLinesStatement(distinct.front().code, distinct.front().link, start, end, productCode);

    // One shape for every server's lines: the unit-price view's when any
    // company reads it, its price empty on the lines of stored amounts.
    // (PostgreSQL reads the servers one after the other here: it runs the
    // parts of a UNION ALL side by side only where they select plain
    // columns, and the lines' amounts are worked out.)
    const bool prices = anyReadsPrices(distinct);
    const QLatin1String date = prices ? priceView().dateColumn : amountView().dateColumn;
    QStringList pieces;
    for (const ServerGroup& group : serverGroups(distinct)) {
        checkLink(group.link);
        pieces << QLatin1String("SELECT ") + labelExpression(group, distinct) + QLatin1String(" GSJC00,") +
                      lineColumns(*group.view, date, prices) + QLatin1String(" FROM  ") + group.view->object +
                      QLatin1Char('@') + group.link +
                      QLatin1String(" A,GSTJYGL1 B WHERE A.SPDM00=B.SPDM00 AND A.SPDM00=") + quoted(productCode) +
                      QLatin1String(" AND") + salesConditions(group.codes(), group.view->dateColumn, start, end);
    }
    return pieces.join(QLatin1String(" UNION ALL ")) + QLatin1String(" ORDER BY ") + date +
           QLatin1String(",GSJC00");
}

std::optional<GatheredStatement> gatheredSalesLines(const std::vector<Company>& companies, const QDate& start,
                                                    const QDate& end, const QString& productCode, SqlDialect dialect)
{
    const std::vector<Company> distinct = distinctCompanies(companies);
    const std::vector<ServerGroup> groups = serverGroups(distinct);
    const int limit = Capabilities::of(dialect).linksPerStatement;
    if (distinct.size() < 2 || limit <= 0 || int(groups.size()) <= limit)
        return std::nullopt;

    // Each piece reads one database's lines with their product code; the
    // names are joined once all are in, as the one statement joins them.
    const bool prices = anyReadsPrices(distinct);
    const QLatin1String date = prices ? priceView().dateColumn : amountView().dateColumn;
    GatheredStatement gathered;
    for (const ServerGroup& group : groups) {
        checkLink(group.link);
        const QString piece = QLatin1String("SELECT ") + labelExpression(group, distinct) + QLatin1String(" GSJC00,") +
                              lineColumns(*group.view, date, prices) + QLatin1String(",A.SPDM00 SPDM00 FROM  ") +
                              group.view->object + QLatin1Char('@') + group.link +
                              QLatin1String(" A WHERE A.SPDM00=") + quoted(productCode) + QLatin1String(" AND") +
                              salesConditions(group.codes(), group.view->dateColumn, start, end);
        gathered.pieces.push_back({plainLinkName(group.link.toStdString()), piece.toStdString(),
                                   companyLabels(group, distinct)});
    }
    // The pieces' columns, the product code last.
    gathered.columns = {{"GSJC00", ColumnType::Text}};
    for (const LineColumn& column : lineColumnList(*groups.front().view, date, prices))
        gathered.columns.push_back({column.name.toString().toStdString(), column.type});
    gathered.columns.push_back({"SPDM00", ColumnType::Text});
    QStringList outer;
    for (const Column& column : gathered.columns)
        if (column.name != "SPDM00")
            outer << QLatin1String("A.") + QString::fromStdString(column.name) + QLatin1Char(' ') +
                         QString::fromStdString(column.name);
    gathered.outer = (QLatin1String("SELECT ") + outer.join(QLatin1Char(',')) + QLatin1String(" FROM ") +
                      QLatin1String(GatheredStatement::piecesName.data(), qsizetype(GatheredStatement::piecesName.size())) +
                      QLatin1String(" A,GSTJYGL1 B WHERE A.SPDM00=B.SPDM00 ORDER BY A.") + date +
                      QLatin1String(",A.GSJC00"))
                         .toStdString();
    return gathered;
}

} // namespace qelvan::sales
