// The widget-free parts of the commands on the shown summary: the dates a
// year earlier, the comparison product by product, and the chart's bars.

#include "ChartBars.h"
#include "ComparisonRows.h"
#include "RoundingLine.h"

#include "db/Query.h"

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

// Lines rounded to the cent, and a 尾差 line only where their cents miss the
// row shown to the cent, and only by what rounding can explain.
TEST(RoundingLine, TakesUpWhatTheCentsOfTheLinesMiss)
{
    const struct {
        const char* name;
        std::vector<std::vector<double>> lines;   // JE0000, SE0000, BHSJE0
        sales::SummaryTotals row;                 // quantity, amount, tax, net
        QStringList expected;
    } cases[] = {
        {"whole cents", {{10, 1.5, 8.5}, {5.5, 0.8, 4.7}}, {2, 15.5, 2.3, 13.2}, {"d|10|1.5|8.5", "d|5.5|0.8|4.7"}},
        {"half cents up",
         {{1.005, 0.146, 0.859}, {1.005, 0.146, 0.859}, {1.005, 0.146, 0.859}},
         {3, 3.015, 0.438, 2.577},
         {"d|1.01|0.15|0.86", "d|1.01|0.15|0.86", "d|1.01|0.15|0.86", "尾差|-0.01|-0.01|0"}},
        {"thirds down, a return",
         {{0.333, 0, 0.333}, {0.333, 0, 0.333}, {0.334, 0, 0.334}, {-1.004, 0, -1.004}},
         {4, 0, 0, 0},
         {"d|0.33|0|0.33", "d|0.33|0|0.33", "d|0.33|0|0.33", "d|-1|0|-1", "尾差|0.01|0|0.01"}},
        {"lines changed since the summary", {{10, 1.5, 8.5}}, {2, 15.5, 2.3, 13.2}, {"d|10|1.5|8.5"}},
        {"no lines", {}, {0, 0.004, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultSet lines;
        lines.columns = {{"YWRQ00", ColumnType::Text},
                         {"JE0000", ColumnType::Float},
                         {"SE0000", ColumnType::Float},
                         {"BHSJE0", ColumnType::Float}};
        for (const auto& line : c.lines)
            lines.rows.push_back({std::string("d"), line[0], line[1], line[2]});
        db::Query query;
        query.openResult(lines);
        EXPECT_EQ(rowsOf(ui::linesAddingUpToTheRow(query, c.row)), c.expected);
    }
}

QStringList barsText(const std::vector<ChartBar>& bars)
{
    QStringList out;
    for (const ChartBar& b : bars)
        out << QStringLiteral("%1 %2 %3%4")
                   .arg(b.label)
                   .arg(b.amount)
                   .arg(b.share ? QString::number(std::round(*b.share * 10) / 10) : QStringLiteral("-"))
                   .arg(b.rest ? QStringLiteral(" rest") : QString());
    return out;
}

TEST(ChartBars, TopTenLargestFirstAndTheRestAsOther)
{
    std::vector<ChartProduct> products;
    // Twelve products of 10 to 120, given smallest first, and a second 50
    // given last: it follows the first. The whole is 830; 其他 is 10+20+30.
    for (int i = 1; i <= 12; ++i)
        products.push_back({QStringLiteral("商品%1").arg(i), i * 10.0});
    products.push_back({QStringLiteral("同额"), 50});
    const std::vector<ChartBar> bars = chartBars(products);
    ASSERT_EQ(bars.size(), 11u);
    EXPECT_EQ(barsText(bars), (QStringList{
                                  "商品12 120 14.5", "商品11 110 13.3", "商品10 100 12", "商品9 90 10.8",
                                  "商品8 80 9.6",    "商品7 70 8.4",    "商品6 60 7.2",  "商品5 50 6",
                                  "同额 50 6",       "商品4 40 4.8",    "其他 60 7.2 rest",
                              }));
}

TEST(ChartBars, FewProductsAndTotalsWithoutShares)
{
    EXPECT_EQ(barsText(chartBars({{"甲", 30}, {"乙", 70}})), (QStringList{"乙 70 70", "甲 30 30"}));
    EXPECT_TRUE(chartBars({}).empty());
    // Exactly ten: no 其他.
    std::vector<ChartProduct> ten(10, ChartProduct{QStringLiteral("x"), 1});
    EXPECT_EQ(chartBars(ten).size(), 10u);
    // Returns outweigh sales: a share of a negative whole means nothing.
    EXPECT_EQ(barsText(chartBars({{"甲", 30}, {"乙", -70}})), (QStringList{"甲 30 -", "乙 -70 -"}));
}

} // namespace
