#pragma once
// The per-product sales summary as one value, and the one service that makes
// it. The grid, Print, the exports and every command on the shown rows take
// the Summary of the rows on screen: which companies they add up (by code
// and link, never looked up again by name), the name outputs title them
// with, the days, the open query holding the rows, and the totals as
// numbers.
//
// A summary over several companies (rows summed per product across them,
// the price recomputed from the sums) is meant to come from the same
// service into the same query, so that nothing taking a Summary changes for
// it; today a summary covers exactly one company.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace qelvan::db {
class Query;
}

namespace qelvan::sales {

/// A company as the statements reach it.
struct Company {
    QString code;   ///< GSDM00: selects the sales view and filters its lines
    QString link;   ///< DBLINK: where its sales are; a plain identifier
};

/// The sums of the summary's columns over all its rows, as the grid's
/// footers add them.
struct SummaryTotals {
    double quantity = 0;   ///< SL0000
    double amount = 0;     ///< JE0000, including tax
    double tax = 0;        ///< SE0000
    double net = 0;        ///< BHSJE0, amount excluding tax
};

struct Summary {
    /// The companies whose sales the rows add up, in the order they were
    /// given; never empty.
    std::vector<Company> companies;
    /// What the window, the print-out and the files call the rows' owner:
    /// the company's short name as listed.
    QString name;
    QDate start;   ///< first day, included
    QDate end;     ///< last day, included
    /// The open query holding one row per product (the summary row's
    /// columns). Not a copy: the grid and the print-out show these very
    /// rows. Valid while the query stays open on this result.
    const db::Query* rows = nullptr;
    /// Every value finite, sums included (the service refuses others).
    SummaryTotals totals;

    /// start + "  至  " + end in the process's short date format: the
    /// print-out's date range and the exports' titles.
    QString dateRange() const;
    /// Rows in the summary: one per product.
    int productCount() const;
};

/// A summary refused for its values; what() is the message the user reads.
class SummaryValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SummaryService {
public:
    /// Company lookups run through `lookups` (the data module's scratch
    /// query), which is left open on the last one. It must outlive the
    /// service.
    explicit SummaryService(db::Query& lookups);

    /// The company listed under `shortName`: code and link of the first
    /// row of the company table with that short name. Nothing when there is
    /// no such row or its link is empty or NULL (no summary can be queried
    /// for it). Database errors propagate.
    std::optional<Company> lookUpCompany(const QString& shortName) const;

    /// Opens in `rows` the per-product summary of `companies` from `start`
    /// to `end` (both included) and returns it, titled `name`, with its
    /// totals. Refuses, before `rows` is touched, a link that is not a plain
    /// identifier (LinkNameError). Refuses, leaving `rows` closed, any value
    /// that is not a finite number and any total that runs past the largest
    /// one (SummaryValueError, naming the product and the column). Database
    /// errors propagate and leave `rows` closed. Exactly one company today
    /// (std::invalid_argument otherwise).
    Summary summarise(db::Query& rows, const std::vector<Company>& companies, const QString& name,
                      const QDate& start, const QDate& end) const;

    /// The fields of salesLines' result in the order they are shown: the
    /// date and time of the view (YWRQ00 or CKRQ00), SL0000, for the
    /// unit-price view its DJIA00, then JE0000, BHSJE0 and SE0000.
    QStringList salesLineFields(const Summary& summary) const;
    /// Opens in `lines` the sales lines that the summary's row of
    /// `productCode` adds up, in date order (see salesLinesStatement).
    void openSalesLines(db::Query& lines, const Summary& summary, const QString& productCode) const;

private:
    const Company& onlyCompany(const std::vector<Company>& companies) const;

    db::Query& m_lookups;
};

} // namespace qelvan::sales
