#pragma once
// The per-product sales summary as one value, and the one service that makes
// it. The grid, Print, the exports and every command on the shown rows take
// the Summary of the rows on screen: which companies they add up (by code
// and link, never looked up again by name), the name outputs title them
// with, the days, the open query holding the rows, and the totals as
// numbers.
//
// A summary over several companies (全部公司: rows summed per product across
// them, the price recomputed from the sums) comes from the same service
// into the same query, so that nothing taking a Summary changes for it.

#include "CompanyScope.h"
#include "SalesStatements.h"
#include "SalesSummaryTotals.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace qelvan::db {
class Query;
}

namespace qelvan::sales {

struct Summary {
    /// The companies whose sales the rows add up, in the order they were
    /// given; never empty.
    std::vector<Company> companies;
    /// What the window, the print-out and the files call the rows' owner:
    /// the company's short name as listed, or "全部公司（N家）" for the N
    /// companies of a head office's list whose sales the rows add up.
    QString name;
    QDate start;   ///< first day, included
    QDate end;     ///< last day, included
    /// The open query holding one row per product (the summary row's
    /// columns). Not a copy: the grid and the print-out show these very
    /// rows. Valid while the query stays open on this result.
    const db::Query* rows = nullptr;
    /// Every value finite, sums included (the service refuses others).
    SummaryTotals totals;
    /// Companies of the list the rows were asked for whose sales they do
    /// not hold: those without a database link. Empty for one company.
    std::vector<Company> leftOut = {};

    /// start + "  至  " + end in the process's short date format: the
    /// print-out's date range and the exports' titles.
    QString dateRange() const;
    /// The owner as the print-out and the files name it: the name, and for
    /// a list some of whose companies it leaves out, which those are:
    /// "全部公司（6家，未包括：云台县营销部）".
    QString title() const;
    /// The companies added up, by short name (the code where two share it
    /// or it has none), joined by "、".
    QString companyNames() const;
    /// Rows in the summary: one per product.
    int productCount() const;
};

/// A summary refused for its values; what() is the message the user reads.
class SummaryValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One item of the company box: the text shown and what it stands for.
struct CompanyListItem {
    QString text;
    CompanyScope scope;
};

/// The companies of a head office's list, as its summary reaches them.
struct ListedCompanies {
    /// Those with a link, each once (code and link), in the list's order.
    std::vector<Company> linked;
    /// Those without, each once, in the list's order: no summary reaches them.
    std::vector<Company> unlinked;
};

/// "全部公司（N家）": the name of a summary of `companies` companies of a list.
QString allCompaniesName(size_t companies);

class SummaryService {
public:
    /// Company lookups run through `lookups` (the data module's scratch
    /// query), which is left open on the last one. It must outlive the
    /// service.
    explicit SummaryService(db::Query& lookups);

    /// The items of the company box for the signed-in company `companyCode`,
    /// from the company table as it is now: every company attached to its
    /// head office, in the table's order (the same short name as often as
    /// the table lists it, each item its own company by code and link),
    /// then 全部公司 where there are two or more; or, for a company whose
    /// head office lists none, its own row alone (one empty item for a code
    /// the table does not know). Database errors propagate.
    std::vector<CompanyListItem> companyList(const QString& companyCode) const;

    /// The companies `scope` covers, as a summary reaches them: each once
    /// (code and link as the database resolves it), those without a link
    /// apart. Database errors propagate.
    ResolvedScope resolve(const CompanyScope& scope) const;

    /// Every company of the list the company list shows for the head
    /// office of `companyCode` (the company table as it is now), with code
    /// and link. Database errors propagate.
    ListedCompanies listedCompanies(const QString& companyCode) const;

    /// Opens in `rows` the per-product summary of `companies` from `start`
    /// to `end` (both included) and returns it, titled `name`, with its
    /// totals: for several companies one row per product with their sums
    /// and the price recomputed from them, each company counted once. One
    /// statement reads them all, so a link that fails fails the whole
    /// summary: never some companies' sums for all of theirs. Refuses,
    /// before `rows` is touched, a link that is not a plain identifier
    /// (LinkNameError) and no company (std::invalid_argument). Refuses,
    /// leaving `rows` closed, any value that is not a finite number and any
    /// total that runs past the largest one (SummaryValueError, naming the
    /// product and the column). Database errors propagate and leave `rows`
    /// closed.
    Summary summarise(db::Query& rows, const std::vector<Company>& companies, const QString& name,
                      const QDate& start, const QDate& end) const;
    /// The summary of what `resolved` reaches, titled with its name, its
    /// companies without a link in leftOut. Refuses no company
    /// (std::invalid_argument); otherwise as above.
    Summary summarise(db::Query& rows, const ResolvedScope& resolved, const QDate& start, const QDate& end) const;

    /// The fields of salesLines' result in the order they are shown: for
    /// several companies the company (GSJC00) first, then the date and time
    /// of the view (YWRQ00 or CKRQ00), SL0000, for the unit-price view its
    /// DJIA00, then JE0000, BHSJE0 and SE0000 (see salesLineFields in
    /// SalesStatements.h).
    QStringList salesLineFields(const Summary& summary) const;
    /// Opens in `lines` the sales lines that the summary's row of
    /// `productCode` adds up, of every company it covers, in date order
    /// (see salesLinesStatement).
    void openSalesLines(db::Query& lines, const Summary& summary, const QString& productCode) const;

private:
    db::Query& m_lookups;
};

} // namespace qelvan::sales
