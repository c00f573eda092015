#pragma once
// The sales views a company's lines are read from, described once: which
// object, which date a line counts on, how its amount and tax come about,
// and which companies read it. Every statement over sales lines (the
// summary, 全部公司, 明细, the year comparison) is composed from these.

#include <QAnyStringView>
#include <QLatin1String>
#include <QString>

namespace qelvan::sales {

struct SalesView {
    /// The view as the company's link reaches it: "NEW.XSVXSFP0".
    QLatin1String object;
    /// The day and time a line counts on: the business date YWRQ00 or the
    /// outbound date CKRQ00.
    QLatin1String dateColumn;
    /// Lines carry the unit price DJIA00 that their amounts are worked out
    /// from (at the tax rate below), instead of stored amounts and tax.
    bool storesPrices;

    /// A line's amount including tax, its columns named with `prefix`
    /// ("" or "A."): "A.JE0000", or "A.SL0000*A.DJIA00*1.17".
    QString amount(QLatin1String prefix) const;
    /// A line's tax: "A.SE0000", or "A.SL0000*A.DJIA00*0.17".
    QString tax(QLatin1String prefix) const;
};

/// Lines with stored amounts and tax, dated by business date: the view of
/// the three companies whose codes storesAmounts() names.
const SalesView& amountView();
/// Lines with unit prices, dated by outbound date, amounts at 17 % tax: the
/// view of every other company.
const SalesView& priceView();

/// The three companies whose sales view stores amounts and tax; codes
/// compare exactly (case and padding matter).
bool storesAmounts(QAnyStringView companyCode);

/// The view `companyCode`'s lines are read from.
const SalesView& salesViewOf(QAnyStringView companyCode);

} // namespace qelvan::sales
