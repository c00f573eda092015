#pragma once
// The statement texts of the company list and the sales summary. Values are
// placed between single quotes with every quote doubled; link names are
// checked before they become part of a statement.

#include "SalesViews.h"

#include <qelvan/session.h>

#include <QAnyStringView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace qelvan::sales {

/// A company as the statements reach it: its code and its link as the
/// database resolves the link. Two rows of the company table are the same
/// company when their codes are equal and their links reach the same
/// database, however the link's name is typed.
struct Company {
    QString code;   ///< GSDM00: selects the sales view and filters its lines
    QString link;   ///< DBLINK as the company table holds it; empty: no summary reaches it
    /// GSJC00, the short name it is listed under: what it is shown and its
    /// lines are labelled as. Not its identity: short names repeat, code and
    /// link do not.
    QString name = {};
    /// Where the link leads as the database resolves it (db::Query::linkTarget);
    /// empty until resolved, when the link's plain name stands for it.
    std::string target = {};

    /// What the link reaches: the resolved target, or the link's name with
    /// case and surrounding blanks aside, as the engines read link names.
    std::string reach() const { return target.empty() ? plainLinkName(link.toStdString()) : target; }
    /// The same company: equal codes, links that reach the same database.
    bool sameAs(const Company& other) const { return code == other.code && reach() == other.reach(); }
    /// The short name, or the code where the table gives none.
    QString shownName() const { return name.isEmpty() ? code : name; }
};

/// What the backend a statement is sent to can do, which decides the shape
/// of the statements over its links.
struct Capabilities {
    /// A company's lines can be grouped per product where they are, so only
    /// a row per product crosses the link (and pieces over several links
    /// can be gathered: GatheredStatement). Without it every statement goes
    /// as the window writes it.
    bool groupsAtSource = false;
    /// How many links one statement may reach; 0 for no limit. Statements
    /// over more go piece by piece (GatheredStatement).
    int linksPerStatement = 0;
    /// Pieces over one database run side by side (a connection each), so
    /// each company is a piece of its own and the companies of one database
    /// share the cores; where pieces over one database share its
    /// connection, its companies are one piece (GSDW00 IN ...).
    bool piecesByCompany = false;
    /// Lines are grouped by product in one pass of a hash table, with the
    /// exact SUM (the embedded engine's SUMS_BY and GROUPED_SUMS), where its
    /// GROUP BY would sort every line.
    bool sumsWithoutSorting = false;

    static Capabilities of(SqlDialect dialect);
};

/// A database link name that is not a plain identifier; what() is the
/// message the user reads.
class LinkNameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// `value` with each single quote doubled, for use between single quotes.
QString escapeQuotes(const QString& value);

/// Letters, digits, '_', '$', '#' and '.', at least one character.
bool isPlainIdentifier(const QString& name);

/// Any rows here mean the company's head office has companies attached.
QString headOfficeProbeStatement(const QString& companyCode);
/// The company's own short name, code and link (GSJC00, GSDM00, DBLINK).
QString ownCompanyListStatement(const QString& companyCode);
/// Short name, code and link (GSJC00, GSDM00, DBLINK) of every company
/// attached to the company's head office, in the company table's order.
QString listedCompaniesStatement(const QString& companyCode);

/// The per-product summary of the company's sales from `start` to `end`,
/// both days included; dates are written yyyy-MM-dd whatever the locale.
/// Throws LinkNameError when `link` is not a plain identifier.
QString summaryStatement(const QString& companyCode, const QString& link, const QDate& start, const QDate& end);

/// The same rows as summaryStatement(), in the shape that reads best on a
/// database of `dialect`: the window's own text for Oracle, and
/// summaryOfProductTotals(productTotalsStatement(...)) elsewhere, so that
/// PostgreSQL groups the lines on the company's server and only a row per
/// product crosses the link; where the lines are summed without sorting
/// (Capabilities::sumsWithoutSorting), those totals joined to their names
/// as they come. Throws LinkNameError as summaryStatement() does.
QString summaryStatement(const QString& companyCode, const QString& link, const QDate& start, const QDate& end,
                         SqlDialect dialect);

/// One company's sales grouped by product where its lines are, on the
/// company's own server: SPDM00, SL0000, JE0000 and SE0000 per product code
/// (JE0000 and SE0000 derived at 17 % for the unit-price view), under the
/// summary's company, clerk and day conditions, without the name join.
/// Several of these joined by UNION ALL make the totals of several
/// companies. Throws LinkNameError when `link` is not a plain identifier.
QString productTotalsStatement(const QString& companyCode, const QString& link, const QDate& start,
                               const QDate& end);

/// The summary's seven columns over `productTotals`, a statement with the
/// columns of productTotalsStatement() (one, or several joined by UNION ALL):
/// joined to GSTJYGL1 and grouped again by code and name. The outer sums keep
/// the join's multiplicity, so a product listed twice, under two names or
/// not at all gives what the window's statement gives, to the cent. For the
/// embedded engine the totals are built once and the names reached from
/// them, so that no table is read once per product, with or without an
/// index on GSTJYGL1.
QString summaryOfProductTotals(const QString& productTotals, SqlDialect dialect = SqlDialect::PostgreSQL);

/// The companies' sales grouped by product on their server, as
/// productTotalsStatement() groups one company's: the companies, which all
/// read the same view through `link`, filtered together (GSDW00 IN ...), so
/// that a company server runs one statement for all of them. With one code,
/// productTotalsStatement() itself.
QString productTotalsStatement(const QStringList& companyCodes, const QString& link, const QDate& start,
                               const QDate& end);

/// The same rows as productTotalsStatement(companyCodes, ...), in the shape
/// that groups best on a database of `dialect`: without sorting the lines
/// where it can (Capabilities::sumsWithoutSorting), the statement above
/// elsewhere.
QString productTotalsStatement(const QStringList& companyCodes, const QString& link, const QDate& start,
                               const QDate& end, SqlDialect dialect);

/// The per-product summary of several companies together: one row per
/// product with each column summed over the companies, the average price
/// recomputed from those sums, rows as the sum of each company's summary
/// would make them. Each company counts once however often it is given
/// (code and link identify it). Oracle: the window's statement of each
/// company, united and grouped again. Elsewhere summaryOfProductTotals() of
/// one productTotalsStatement() per link and view, in the companies' order,
/// joined by UNION ALL: on PostgreSQL one foreign scan per company server,
/// which postgres_fdw runs at the same time on servers whose option
/// async_capable is on, where scans of one server share its connection and
/// would run one after the other. With one company, summaryStatement()
/// above. Throws LinkNameError for a link that is not a plain identifier,
/// std::invalid_argument for no company.
QString summaryStatement(const std::vector<Company>& companies, const QDate& start, const QDate& end,
                         SqlDialect dialect);

/// What `company` is called among `all`: its short name, with its code
/// where another of them has the same name ("甲（C2）"), the code alone where
/// it has none. 明细's company column and 全部公司's list of its companies.
QString labelAmong(const Company& company, const std::vector<Company>& all);

/// `companies` each once (Company::sameAs), in their order. Throws
/// std::invalid_argument for none.
std::vector<Company> distinctCompanies(const std::vector<Company>& companies);

/// The same rows as summaryStatement() over `companies`, for a backend
/// that groups at the source, as pieces: one productTotalsStatement() per
/// database the companies' links reach and per view (the companies of one
/// in one piece), and the outer statement joining the names and summing
/// again. asOneStatement() gives the rows of summaryStatement(companies, ...).
/// Throws as summaryStatement().
GatheredStatement gatheredSummary(const std::vector<Company>& companies, const QDate& start, const QDate& end,
                                  SqlDialect dialect);

/// The sales lines one row of that summary adds up: the same company, clerk,
/// days and name join, for one product, in date order. Columns: the date
/// and time (YWRQ00 in the stored-amount view, CKRQ00 in the unit-price
/// view), SL0000, for the unit-price view its DJIA00, then JE0000, SE0000 and
/// BHSJE0 per line, derived at the summary's 17 % where the view has no
/// amounts, so the lines of a product sum to its summary row.
/// Throws LinkNameError when `link` is not a plain identifier.
QString salesLinesStatement(const QString& companyCode, const QString& link, const QDate& start, const QDate& end,
                            const QString& productCode);

/// The fields salesLinesStatement() gives for `companies`, in the order they
/// are shown: for one company the date and time of its view (YWRQ00 or
/// CKRQ00), SL0000, for the unit-price view its DJIA00, then JE0000, BHSJE0
/// and SE0000. For several GSJC00 first, the company of the line; the date
/// is CKRQ00 and DJIA00 is there when any of them reads the unit-price view
/// (empty on the lines of the others), YWRQ00 without DJIA00 otherwise.
QStringList salesLineFields(const std::vector<Company>& companies);

/// The sales lines of `productCode` of every company of `companies`, under
/// the conditions of their summary (see summaryStatement() for several), in
/// date order, then by company; the fields of salesLineFields(). Each line
/// says its company in GSJC00: the short name, followed by the code where
/// two of the companies share it (the code alone for an empty name). With
/// one company, salesLinesStatement() above. Throws as summaryStatement().
QString salesLinesStatement(const std::vector<Company>& companies, const QDate& start, const QDate& end,
                            const QString& productCode);

/// The lines of salesLinesStatement(companies, ...) as pieces, one per
/// database and view, where the backend of `dialect` cannot reach all of
/// their links in one statement (Capabilities::linksPerStatement); nothing
/// where it can. The outer statement joins the names and orders the lines
/// as the one statement does. Throws as summaryStatement().
std::optional<GatheredStatement> gatheredSalesLines(const std::vector<Company>& companies, const QDate& start,
                                                    const QDate& end, const QString& productCode, SqlDialect dialect);

} // namespace qelvan::sales
