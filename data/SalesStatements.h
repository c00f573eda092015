#pragma once
// The statement texts of the company list and the sales summary. Values are
// placed between single quotes with every quote doubled; link names are
// checked before they become part of a statement.

#include <qelvan/session.h>

#include <QAnyStringView>
#include <QDate>
#include <QString>

#include <stdexcept>

namespace qelvan::sales {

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
/// The short names of every company attached to the company's head office.
QString attachedCompaniesStatement(const QString& companyCode);
/// The company's own short name.
QString ownCompanyStatement(const QString& companyCode);
/// Code and database link of the company with this short name.
QString companyLookupStatement(const QString& shortName);

/// The three companies whose sales view stores amounts and tax; codes compare
/// exactly (case and padding matter).
bool storesAmounts(QAnyStringView companyCode);

/// The per-product summary of the company's sales from `start` to `end`,
/// both days included; dates are written yyyy-MM-dd whatever the locale.
/// Throws LinkNameError when `link` is not a plain identifier.
QString summaryStatement(const QString& companyCode, const QString& link, const QDate& start, const QDate& end);

/// The same rows as summaryStatement(), in the shape that reads best on a
/// database of `dialect`: the window's own text for Oracle, and
/// summaryOfProductTotals(productTotalsStatement(...)) elsewhere, so that
/// PostgreSQL groups the lines on the company's server and only a row per
/// product crosses the link. Throws LinkNameError as summaryStatement() does.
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
/// not at all gives what the window's statement gives, to the cent.
QString summaryOfProductTotals(const QString& productTotals);

/// The sales lines one row of that summary adds up: the same company, clerk,
/// days and name join, for one product, in date order. Columns: the date
/// and time (YWRQ00 in the stored-amount view, CKRQ00 in the unit-price
/// view), SL0000, for the unit-price view its DJIA00, then JE0000, SE0000 and
/// BHSJE0 per line, derived at the summary's 17 % where the view has no
/// amounts, so the lines of a product sum to its summary row.
/// Throws LinkNameError when `link` is not a plain identifier.
QString salesLinesStatement(const QString& companyCode, const QString& link, const QDate& start, const QDate& end,
                            const QString& productCode);

} // namespace qelvan::sales
