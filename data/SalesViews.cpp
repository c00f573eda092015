#include "SalesViews.h"

namespace qelvan::sales {

namespace {

// The rate the unit-price view's amounts are worked out at: a line's amount
// including tax is quantity × price × (1 + rate), its tax quantity × price × rate.
constexpr char grossFactor[] = "1.17";
constexpr char taxFactor[] = "0.17";

QString priced(QLatin1String prefix, const char* factor)
{
    return prefix + QLatin1String("SL0000*") + prefix + QLatin1String("DJIA00*") + QLatin1String(factor);
}

} // namespace

QString SalesView::amount(QLatin1String prefix) const
{
    return storesPrices ? priced(prefix, grossFactor) : prefix + QLatin1String("JE0000");
}

QString SalesView::tax(QLatin1String prefix) const
{
    return storesPrices ? priced(prefix, taxFactor) : prefix + QLatin1String("SE0000");
}

const SalesView& amountView()
{
    static const SalesView view{QLatin1String("NEW.XSVXSFP0"), QLatin1String("YWRQ00"), false};
    return view;
}

const SalesView& priceView()
{
    static const SalesView view{QLatin1String("NEW.XSVGJFP0"), QLatin1String("CKRQ00"), true};
    return view;
}

bool storesAmounts(QAnyStringView companyCode)
{
    for (const char* code : {"135021000000", "135021020000", "135021230000"})
        if (QAnyStringView::equal(companyCode, QLatin1String(code)))
            return true;
    return false;
}

const SalesView& salesViewOf(QAnyStringView companyCode)
{
    return storesAmounts(companyCode) ? amountView() : priceView();
}

} // namespace qelvan::sales
