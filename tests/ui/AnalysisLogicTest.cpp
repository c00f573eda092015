// The widget-free parts of the commands on the shown summary: the dates a
// year earlier, the comparison product by product, and the chart's bars.

#include "ChartBars.h"
#include "ComparisonRows.h"
#include "RoundingLine.h"

#include "db/Query.h"

#include <QSet>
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

// 青溪县营销部, 2024-02, 凌云(硬红): 14,162.42 - 5,112.10 showed +9,050.31,
// the change of the unrounded sums. Changes come from the amounts as shown,
// so every row and the footers (sums of the columns) add up as the reader
// adds them.
TEST(CompareProducts, ChangesAreTakenFromTheAmountsAsShown)
{
    struct Case {
        const char* code;
        double amount;
        double lastAmount;
        const char* expected;   // JE0000|SNJE00|JEZJ00|JEZF00
    };
    const Case cases[] = {
        {"P1", 14162.4151, 5112.1049, "14162.42|5112.10|9050.32|177.04"},
        {"P2", 2.675, 1.004, "2.68|1.00|1.68|168.00"},      // half away from zero, as displayed
        {"P3", -0.005, 0.004, "-0.01|0.00|-0.01|NULL"},      // shown as nothing last year: no percent
        {"P4", 1000000.125, 999999.994, "1000000.13|999999.99|0.14|0.00"},
    };
    std::vector<ProductTotals> current;
    std::vector<ProductTotals> lastYear;
    for (const Case& c : cases) {
        current.push_back({c.code, "甲", 1, c.amount});
        lastYear.push_back({c.code, "甲", 1, c.lastAmount});
    }
    const ResultSet result = compareProducts(current, lastYear);
    ASSERT_EQ(result.rows.size(), std::size(cases));
    double amounts = 0, lastAmounts = 0, changes = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].code);
        const auto& row = result.rows[i];
        QStringList cells;
        for (size_t column : {3, 5, 7, 9}) {
            const double* number = std::get_if<double>(&row[column]);
            cells << (number ? QString::number(*number, 'f', 2) : QStringLiteral("NULL"));
        }
        EXPECT_EQ(cells.join(QLatin1Char('|')), QString::fromUtf8(cases[i].expected));
        amounts += std::get<double>(row[3]);
        lastAmounts += std::get<double>(row[5]);
        changes += std::get<double>(row[7]);
    }
    EXPECT_EQ(QString::number(changes, 'f', 2), QString::number(amounts - lastAmounts, 'f', 2));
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

QStringList barsText(const ChartBars& chart)
{
    QStringList out;
    for (const ChartBar& b : chart.bars)
        out << QStringLiteral("%1 %2 %3%4")
                   .arg(b.label)
                   .arg(b.amount)
                   .arg(b.share ? QString::number(*b.share) : QStringLiteral("-"))
                   .arg(b.rest ? QStringLiteral(" rest") : QString());
    return out;
}

double sharesAddUp(const ChartBars& chart)
{
    long long tenths = 0;
    for (const ChartBar& b : chart.bars)
        tenths += std::llround(b.share.value_or(0) * 10);
    return double(tenths) / 10;
}

std::vector<ChartProduct> numbered(const char* name, std::initializer_list<double> amounts)
{
    std::vector<ChartProduct> products;
    for (double amount : amounts)
        products.push_back({QStringLiteral("P%1").arg(products.size() + 1),
                            QString::fromUtf8(name) + QString::number(products.size() + 1), amount});
    return products;
}

// Ten largest sales, the rest summed (a single one named); returns as bars
// of their own below zero, never netted into 其他; shares of the total add
// up to 100.0 % as shown, and are left out, saying why, where they mean
// nothing.
TEST(ChartBars, SalesReturnsRestsAndShares)
{
    std::vector<ChartProduct> twelve = numbered("商品", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    twelve.push_back({QStringLiteral("P13"), QStringLiteral("同额"), 50});
    std::vector<ChartProduct> withReturn = numbered("商品", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    withReturn.push_back({QStringLiteral("P13"), QStringLiteral("退货品"), -1740});
    const struct {
        const char* name;
        std::vector<ChartProduct> products;
        QStringList bars;
        const char* noShares;
    } cases[] = {
        // One by one the shares would add up to 99.8 %.
        {"thirteen products",
         twelve,
         {"商品12 120 14.5", "商品11 110 13.3", "商品10 100 12.1", "商品9 90 10.9", "商品8 80 9.6", "商品7 70 8.4",
          "商品6 60 7.2", "商品5 50 6", "同额 50 6", "商品4 40 4.8", "其他（3 种） 60 7.2 rest"},
         ""},
        {"eleven products: the one left over by its name",
         numbered("商品", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
         {"商品11 11 16.7", "商品10 10 15.2", "商品9 9 13.6", "商品8 8 12.1", "商品7 7 10.6", "商品6 6 9.1",
          "商品5 5 7.6", "商品4 4 6.1", "商品3 3 4.5", "商品2 2 3", "商品1 1 1.5"},
         ""},
        {"a return among twelve sales",
         withReturn,
         {"商品12 120 -", "商品11 110 -", "商品10 100 -", "商品9 90 -", "商品8 80 -", "商品7 70 -", "商品6 60 -",
          "商品5 50 -", "商品4 40 -", "商品3 30 -", "其他（2 种） 30 - rest", "退货品 -1740 -"},
         "退货多于销售，合计为负，不显示占比"},
        {"a ￥50 day", numbered("商品", {100, -50}), {"商品1 100 -", "商品2 -50 -"}, "有商品退货多于销售（金额为负），不显示占比"},
        {"twelve returns: the largest last, their rest next to zero",
         numbered("退", {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12}),
         {"其他退货（2 种） -3 - rest", "退3 -3 -", "退4 -4 -", "退5 -5 -", "退6 -6 -", "退7 -7 -", "退8 -8 -",
          "退9 -9 -", "退10 -10 -", "退11 -11 -", "退12 -12 -"},
         "退货多于销售，合计为负，不显示占比"},
        {"a zero total", numbered("商品", {0, 0}), {"商品1 0 -", "商品2 0 -"}, "合计为零，不显示占比"},
        {"one product", numbered("商品", {0.5}), {"商品1 0.5 100"}, ""},
        {"no products", {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartBars chart = chartBars(c.products);
        EXPECT_EQ(barsText(chart), c.bars);
        EXPECT_EQ(chart.noShares, QString::fromUtf8(c.noShares));
        EXPECT_EQ(chart.productCount, int(c.products.size()));
        if (chart.noShares.isEmpty() && !chart.bars.empty()) {
            EXPECT_EQ(sharesAddUp(chart), 100.0);
        }
    }
}

// The category axis merges equal texts while every amount is still drawn,
// so bars of products with the same name carry their codes.
TEST(ChartBars, EveryBarHasACategoryOfItsOwn)
{
    const ChartBars four = chartBars({{QStringLiteral("P1"), QStringLiteral("中华"), 200},
                                      {QStringLiteral("P2"), QStringLiteral("中华"), 200},
                                      {QStringLiteral("P3"), QStringLiteral("红塔山"), 100},
                                      {QStringLiteral("P4"), QStringLiteral("云烟"), 50}});
    EXPECT_EQ(chartCategories(four.bars),
              (QStringList{"中华（P1）  36.4%", "中华（P2）  36.3%", "红塔山  18.2%", "云烟  9.1%"}));

    std::vector<ChartProduct> same;
    for (int i = 0; i < 100000; ++i)
        same.push_back({QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("同名商品"), double(i % 977)});
    // Named as the rest is, and a product named by its code as another's code.
    same.push_back({QStringLiteral("X1"), QStringLiteral("其他（99993 种）"), 5000});
    same.push_back({QStringLiteral("X2"), QString(), 4000});
    same.push_back({QStringLiteral("X3"), QStringLiteral("X2"), 3000});
    const ChartBars chart = chartBars(same);
    const QStringList categories = chartCategories(chart.bars);
    ASSERT_EQ(categories.size(), 11);
    EXPECT_EQ(QSet<QString>(categories.begin(), categories.end()).size(), 11) << categories.join(u'\n').toStdString();
    EXPECT_EQ(chart.bars[0].label, QStringLiteral("其他（99993 种）（X1）"));
    EXPECT_EQ(chart.bars[1].label, QStringLiteral("X2（X2）"));
    EXPECT_EQ(chart.bars[2].label, QStringLiteral("X2（X3）"));
    EXPECT_EQ(chart.bars[3].label, QStringLiteral("同名商品（00000976）"));
    EXPECT_EQ(chart.bars.back().label, QStringLiteral("其他（99993 种）"));
}

// Names are cut before the chart library sees them, at a character
// boundary: its own shortening of 200,000 characters did not end.
TEST(ChartBars, LongNamesAreShortened)
{
    const QString face = QStringLiteral("👍🏽");   // two code points, four code units, one character
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("云烟（软珍品）"), QStringLiteral("云烟（软珍品）")},
        {QString(30, QChar(u'长')), QString(30, QChar(u'长'))},
        {QString(31, QChar(u'长')), QString(30, QChar(u'长')) + QStringLiteral("…")},
        {QString(200000, QChar(u'长')), QString(30, QChar(u'长')) + QStringLiteral("…")},
        {face.repeated(30), face.repeated(30)},
        {face.repeated(50000), face.repeated(30) + QStringLiteral("…")},
        {QStringLiteral("a") + face.repeated(40), QStringLiteral("a") + face.repeated(29) + QStringLiteral("…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(shortChartText(c.text), c.shown);
    }
    const ChartBars chart = chartBars({{QStringLiteral("P1"), QString(200000, QChar(u'长')), 1},
                                       {QStringLiteral("P2"), QString(200000, QChar(u'长')), 1}});
    EXPECT_EQ(chart.bars[0].label, QString(30, QChar(u'长')) + QStringLiteral("…（P1）"));
}

} // namespace
