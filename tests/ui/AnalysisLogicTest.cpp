// The widget-free parts of the commands on the shown summary: the dates a
// year earlier and the comparison product by product.

#include "ComparisonRows.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace qelvan;
using namespace qelvan::ui;

namespace {

TEST(SameDayLastYear, TwentyNinthOfFebruaryBecomesTheTwentyEighth)
{
    const struct {
        QDate day;
        QDate expected;
    } cases[] = {
        {QDate(2024, 2, 29), QDate(2023, 2, 28)},
        {QDate(2024, 2, 28), QDate(2023, 2, 28)},
        {QDate(2024, 3, 1), QDate(2023, 3, 1)},
        {QDate(2025, 2, 28), QDate(2024, 2, 28)},   // into a leap year: the 28th stays the 28th
        {QDate(2004, 1, 1), QDate(2003, 1, 1)},
        {QDate(2004, 12, 31), QDate(2003, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(sameDayLastYear(c.day), c.expected);
    }
}

QString cellText(const Cell& cell)
{
    if (const auto* text = std::get_if<std::string>(&cell))
        return QString::fromStdString(*text);
    if (const auto* number = std::get_if<double>(&cell))
        return QString::number(*number, 'g', 10);
    return QStringLiteral("NULL");
}

QStringList rowsOf(const ResultSet& result)
{
    QStringList rows;
    for (const auto& row : result.rows) {
        QStringList cells;
        for (const Cell& cell : row)
            cells << cellText(cell);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Products of only one period are listed with zero in the other; a change
// from zero has no percent, a change from a negative amount keeps its sign.
TEST(CompareProducts, EveryProductOfEitherPeriodWithChangesAndPercents)
{
    const std::vector<ProductTotals> current = {
        {"P3", "丙", 10, 200},
        {"P1", "甲(新名)", 12, 150},
        {"P4", "丁", 5, 50},    // new this year
        {"P5", "戊", 2, 30},    // last year's sales and returns cancelled out
    };
    const std::vector<ProductTotals> lastYear = {
        {"P1", "甲", 8, 100},
        {"P2", "乙", 4, 40},    // not sold this year
        {"P3", "丙", 10, -50},  // returns outweighed sales
        {"P5", "戊", 0, 0},
    };
    const ResultSet result = compareProducts(current, lastYear);
    QStringList columns;
    for (const Column& c : result.columns)
        columns << QString::fromStdString(c.name);
    EXPECT_EQ(columns.join(QLatin1Char(',')),
              QStringLiteral("SPDM00,SPMC00,SL0000,JE0000,SNSL00,SNJE00,SLZJ00,JEZJ00,SLZF00,JEZF00"));
    EXPECT_EQ(rowsOf(result), (QStringList{
                                  "P1|甲(新名)|12|150|8|100|4|50|50|50",
                                  "P2|乙|0|0|4|40|-4|-40|-100|-100",
                                  "P3|丙|10|200|10|-50|0|250|0|500",
                                  "P4|丁|5|50|0|0|5|50|NULL|NULL",
                                  "P5|戊|2|30|0|0|2|30|NULL|NULL",
                              }));
}

TEST(CompareProducts, EmptyPeriods)
{
    EXPECT_TRUE(compareProducts({}, {}).rows.empty());
    EXPECT_EQ(rowsOf(compareProducts({}, {{"P1", "甲", 3, 30}})), QStringList{"P1|甲|0|0|3|30|-3|-30|-100|-100"});
}

} // namespace
