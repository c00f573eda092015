/*
 * Keeps the seven summary columns in one table built on first use. summaryField finds a column in
 * it by exact name and hands back a pointer into it. numericFieldsInRowOrder lists the five
 * numeric columns, found through that lookup, in the order of the row.
 */
#include "SummaryFields.h"

#include "SalesSummaryTotals.h"

namespace qelvan::sales {

const std::vector<SummaryField>& summaryFields()
{
    using K = FieldKind;
    // A function-local static, so the table is built once and its entries never move, and pointers
    // from summaryField stay valid for the program's life.
    static const std::vector<SummaryField> fields = {
        {"SPDM00", K::Text, 8, "商品代码", "商品代码", 91, true, "", nullptr, nullptr, nullptr},
        {"SPMC00", K::Text, 30, "商品名称", "商品名称", 112, true, "", nullptr, nullptr, nullptr},
        {"DJIA00", K::Currency, 0, "单价", "单价", 126, false, "￥,0.000000;-￥,0.000000", nullptr, nullptr, nullptr},
        {"SL0000", K::Number, 0, "数量（条）", "数量", 101, false, "", " 0.00", "SLHJ", &SummaryTotals::quantity},
        {"JE0000", K::Currency, 0, "金额(含税)", "金额(含税)", 125, false, "￥,0.00;-￥,0.00", "0.00;-0.00", "JEHJ",
         &SummaryTotals::amount},
        {"BHSJE0", K::Currency, 0, "金额(不含税)", "金额(不含税)", 112, false, "", "0.00;-0.00", "BHSJEHJ",
         &SummaryTotals::net},
        {"SE0000", K::Currency, 0, "税额", "税额", 111, false, ",0.00;-,0.00", "0.00;-0.00", "SEHJ",
         &SummaryTotals::tax},
    };
    return fields;
}

const SummaryField* summaryField(QLatin1String field)
{
    // Compares exactly, case included; an unknown name gives null.
    for (const SummaryField& f : summaryFields())
        if (f.name() == field)
            return &f;
    return nullptr;
}

std::vector<const SummaryField*> numericFieldsInRowOrder()
{
    std::vector<const SummaryField*> fields;
    for (const char* name : {"SL0000", "JE0000", "SE0000", "DJIA00", "BHSJE0"})
        fields.push_back(summaryField(QLatin1String(name)));
    return fields;
}

} // namespace qelvan::sales
