// The functions templates call: capital() and divide(), over the sales
// window's total texts and over fields row by row.

#include "ReportFixture.h"

#include "format/FormatSettings.h"
#include "report/Report.h"
#include "report/TemplateReader.h"
#include "report/Variables.h"

#include <gtest/gtest.h>

using namespace qelvan;
using namespace qelvan::report;
using namespace qelvan::report::test;

namespace {

const char* kTotals = R"(qelvan-report 1
band title
  height 10
text capital
  rect 0 0 150 5
  content 人民币（大写）：[capital(JEHJ)]
text average
  rect 0 5 50 5
  format ￥,0.000000;-￥,0.000000
  content [divide(JEHJ, SLHJ)]
)";

QStringList prepareTotals()
{
    Report report;
    report.setLayout(parseTemplate(QString::fromUtf8(kTotals)));
    if (!report.prepare())
        return {QStringLiteral("(not prepared)")};
    return textsOf(report.prepared(), QStringLiteral("capital")) +
           textsOf(report.prepared(), QStringLiteral("average"));
}

TEST(ReportFunctions, TotalInCapitalsAndAveragePriceFromTheWindowsTotals)
{
    struct Case {
        const char* name;
        const char* amount;
        const char* quantity;
        QStringList expected;
    };
    const Case cases[] = {
        {"a summary", "2468013.57", " 20100.00", {"人民币（大写）：贰佰肆拾陆万捌仟零壹拾叁元伍角柒分", "￥122.786745"}},
        {"negative", "-3.20", " 2.00", {"人民币（大写）：负叁元贰角整", "-￥1.600000"}},
        // Returns beyond sales: the quantity total " 0.00" shows as "- 12.00".
        {"negative quantity", "-24.00", "- 12.00", {"人民币（大写）：负贰拾肆元整", "￥2.000000"}},
        // Sales and returns that cancel: no price rather than a division by zero.
        {"quantity zero", "0.00", " 0.00", {"人民币（大写）：零元整"}},
        {"empty totals", "", "", {"人民币（大写）："}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearVariables();
        setVariable(QStringLiteral("JEHJ"), QString::fromUtf8(c.amount));
        setVariable(QStringLiteral("SLHJ"), QString::fromUtf8(c.quantity));
        EXPECT_EQ(prepareTotals(), c.expected);
    }
}

// Totals are texts in the process's number format: with a decimal comma,
// "1680,32" is the amount, and "1680.32" is refused, not read as 168032.
TEST(ReportFunctions, TotalsAreReadWithTheProcesssDecimalPoint)
{
    format::FormatSettings comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandSeparator = QLatin1Char('.');
    comma.currencyString = QStringLiteral("￥");
    format::overrideProcessSettings(&comma);

    clearVariables();
    setVariable(QStringLiteral("JEHJ"), QStringLiteral("1680,32"));
    setVariable(QStringLiteral("SLHJ"), QStringLiteral(" 2,00"));
    EXPECT_EQ(prepareTotals(), (QStringList{"人民币（大写）：壹仟陆佰捌拾元叁角贰分", "￥840,160000"}));

    setVariable(QStringLiteral("JEHJ"), QStringLiteral("1680.32"));
    MessageLog messages;
    EXPECT_EQ(prepareTotals(), QStringList{"(not prepared)"});
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text,
              QStringLiteral("报表对象“capital”的表达式“[capital(JEHJ)]”有错误：“1680.32”不是数字"));
    pinEnvironment();
}

// Over fields the call is worked out for each row; a value it cannot use
// shows nothing rather than stopping a report half laid out.
TEST(ReportFunctions, CallsOverFieldsRowByRow)
{
    TableDataLink rows(QStringLiteral("rows"), QStringList{"amount", "quantity"});
    rows.addRow({1680.32, 2.0});
    rows.addRow({QVariant(), 1.0});
    rows.addRow({QStringLiteral("abc"), 0.0});
    rows.addRow({0.05, 0.0});
    Report report;
    report.addDataLink(&rows);
    report.setLayout(parseTemplate(QStringLiteral("qelvan-report 1\nband data\n  height 5\n  link rows\n"
                                                  "text row\n  rect 0 0 150 5\n"
                                                  "  content [@row] [CAPITAL(rows.amount)] [divide(rows.\"amount\", "
                                                  "rows.quantity)]\n")));
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(textsOf(report.prepared(), QStringLiteral("row")),
              (QStringList{"1 壹仟陆佰捌拾元叁角贰分 840.16", "2  ", "3  ", "4 伍分 "}));
}

// Totals beyond 仟亿 are written on; what capital numerals cannot write is
// marked as a number too wide for its box is, and the report goes on.
TEST(ReportFunctions, LargeTotalsNeverStopTheReport)
{
    struct Case {
        const char* amount;
        const char* capital;
    };
    const Case cases[] = {
        {"1000000000000.00", "人民币（大写）：壹万亿元整"},
        {"999999999999.995", "人民币（大写）：壹万亿元整"},
        {"-1000000000000.00", "人民币（大写）：负壹万亿元整"},
        {"-123456789012346.00", "人民币（大写）：负壹佰贰拾叁万肆仟伍佰陆拾柒亿捌仟玖佰零壹万贰仟叁佰肆拾陆元整"},
        {"10000000000000000.00", "人民币（大写）：###"},
        {"-1e300", "人民币（大写）：###"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        clearVariables();
        setVariable(QStringLiteral("JEHJ"), QString::fromUtf8(c.amount));
        setVariable(QStringLiteral("SLHJ"), QStringLiteral(" 1.00"));
        MessageLog messages;
        const QStringList texts = prepareTotals();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.front(), QString::fromUtf8(c.capital));
        EXPECT_TRUE(messages.boxes().empty());
    }
}

} // namespace
