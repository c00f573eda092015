#include "format/NumberFormat.h"
#include "format/SpreadsheetText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qelvan::format;

namespace {

FormatSettings plainSettings()
{
    FormatSettings s;
    s.decimalSeparator = QLatin1Char('.');
    s.thousandSeparator = QLatin1Char(',');
    s.currencyString = QStringLiteral("￥");
    return s;
}

struct Case {
    const char* pattern;
    double value;
    const char* expected;
};

TEST(NumberFormat, PatternsRenderValues)
{
    const Case cases[] = {
        // What the sales window shows.
        {"￥,0.000000;-￥,0.000000", 12.5, "￥12.500000"},
        {",0.00;-,0.00", -1234.5, "-1,234.50"},
        {" 0.00", 12.5, " 12.50"},
        {"0.00;-0.00", -3.2, "-3.20"},
        {"￥,0.00;-￥,0.00", 1234567.891, "￥1,234,567.89"},
        {"￥,0.00;-￥,0.00", -0.5, "-￥0.50"},
        {"￥,0.00", -12, "-￥12.00"},
        // Half away from zero on the decimal value, not the binary one.
        {"0.00", 2.675, "2.68"},
        {"0.00", -2.675, "-2.68"},
        // A half cent summed in another order: the noise past 15 digits
        // does not decide the rounding.
        {"0.00", 6474.194999999999, "6474.20"},
        {"0.00", 6474.195000000001, "6474.20"},
        {"0.00", -6474.194999999999, "-6474.20"},
        // Where the places shown reach the 15th digit the value keeps its
        // own: a total of 1e14 keeps its cents.
        {"0.00;-0.00", 116999999999752.5, "116999999999752.50"},
        {",0.00", -116999999999752.5, "-116,999,999,999,752.50"},
        {"0.00", 1234567890123.455, "1234567890123.46"},
        {"0.00", 1.005, "1.01"},
        {"0", 0.5, "1"},
        {"0", 0.4, "0"},
        {",0.00", 999.995, "1,000.00"},
        {"0.00", 9.999, "10.00"},
        // Nothing left after rounding is zero, never "-0.00".
        {"0.00", -0.001, "0.00"},
        {"0.00;-0.00", -0.004, "0.00"},
        {"0.00", -0.0, "0.00"},
        {"0.00;-0.00;\"zero\"", 0, "zero"},
        {"0.00;-0.00;\"zero\"", -0.001, "zero"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;;\"zero\"", -5, "-5.00"},
        // Optional and required digits, grouping.
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", 0, "0"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 1, "1"},
        {"#.00", 0.5, ".50"},
        {"000", 7, "007"},
        {"0", 1234.5, "1235"},
        {",0", 1e20, "100,000,000,000,000,000,000"},
        {"0.00", 1e-10, "0.00"},
        // Literals, quoted or not.
        {"'#'0", 5, "#5"},
        {"\"0.00\" 0", 5, "0.00 5"},
        {"0.00 元", 3, "3.00 元"},
        {"0%", 5, "5%"},
        {"abc", 5, "abc"},
        // No pattern: the general form.
        {"", 0.1 + 0.2, "0.3"},
        {"", -3, "-3"},
    };
    const FormatSettings s = plainSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.value));
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, s).toStdString(), c.expected);
    }
}

// A pattern whose positive section is empty prints the value in its general
// form wherever that section would be used: positive values, and zero or
// negative values without a section of their own.
TEST(NumberFormat, EmptyPositiveSectionGivesTheGeneralForm)
{
    const Case cases[] = {
        {";0", 1234.5, "1234.5"},
        {";0", 0, "0"},
        {";0", -5, "5"},   // the negative section is used as it stands
        {";;", 12.5, "12.5"},
        {";;", -12.5, "-12.5"},
        {";;", 0, "0"},
        {";;\"zero\"", 0, "zero"},
        {"; ,A", 0.1 + 0.2, "0.3"},
        {"; ,A", 1e20, "1E+20"},
        {"; ,A", 0, "0"},
    };
    const FormatSettings s = plainSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.value));
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, s).toStdString(), c.expected);
    }
}

TEST(NumberFormat, GeneralFormSwitchesToScientificAtTheEdges)
{
    const Case cases[] = {
        {"", 12.5, "12.5"},
        {"", 0.00001, "0.00001"},
        {"", 0.000001, "1E-6"},
        {"", 1e20, "1E+20"},
        {"", 123456789012345678.0, "1.23456789012346E+17"},
        {"", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatGeneral(c.value, plainSettings()).toStdString(), c.expected);
    }
}

TEST(NumberFormat, NonFiniteValuesAreNamed)
{
    const FormatSettings s = plainSettings();
    EXPECT_EQ(formatFloat(u"0.00", std::numeric_limits<double>::quiet_NaN(), s), QStringLiteral("NAN"));
    EXPECT_EQ(formatFloat(u"0.00", -std::numeric_limits<double>::infinity(), s), QStringLiteral("-INF"));
}

// A pattern parsed once serves value after value: nothing of one value (its
// section, its rounding) carries over to the next, and the separators are
// those of the settings given with each value.
TEST(NumberFormat, ParsedPatternServesManyValues)
{
    const FormatSettings plain = plainSettings();
    FormatSettings tilde = plainSettings();
    tilde.decimalSeparator = QLatin1Char('~');
    tilde.thousandSeparator = QLatin1Char('?');
    const NumberPattern amount(u"￥,0.00;-￥,0.00;\"零\"");
    const struct {
        double value;
        const FormatSettings* settings;
        const char* expected;
    } uses[] = {
        {1234.5, &plain, "￥1,234.50"}, {-0.004, &plain, "零"},        {-1234.5, &tilde, "-￥1?234~50"},
        {2.675, &plain, "￥2.68"},      {-2.675, &plain, "-￥2.68"},   {1234.5, &plain, "￥1,234.50"},
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(use.value);
        EXPECT_EQ(amount.format(use.value, *use.settings).toStdString(), use.expected);
    }
    EXPECT_EQ(amount.text(), QStringLiteral("￥,0.00;-￥,0.00;\"零\""));
    EXPECT_EQ(NumberPattern().format(0.1 + 0.2, plain), QStringLiteral("0.3"));
    EXPECT_EQ(NumberPattern(u"0.00").format(std::numeric_limits<double>::quiet_NaN(), plain), QStringLiteral("NAN"));
}

// A formatter that hard-codes '.' and ',' fails here.
TEST(NumberFormat, SeparatorsComeFromTheSettings)
{
    FormatSettings s = plainSettings();
    s.decimalSeparator = QLatin1Char('~');
    s.thousandSeparator = QLatin1Char('?');
    EXPECT_EQ(formatFloat(u",0.00", 1234567.5, s), QStringLiteral("1?234?567~50"));
    EXPECT_EQ(formatFloat(u"0.##", 1.25, s), QStringLiteral("1~25"));
    EXPECT_EQ(formatFloat(u"0.00;-0.00", -0.5, s), QStringLiteral("-0~50"));
    EXPECT_EQ(formatGeneral(1.5, s), QStringLiteral("1~5"));
}

TEST(NumberFormat, CurrencyDefaultFollowsSymbolPlacementAndDecimals)
{
    struct Placement {
        const char* symbol;
        int format;
        int decimals;
        const char* pattern;
        const char* sample; // -1234.5 in that pattern
    } cases[] = {
        {"￥", 0, 2, "￥,0.00;-￥,0.00", "-￥1,234.50"},
        {"€", 1, 2, ",0.00€;-,0.00€", "-1,234.50€"},
        {"$", 2, 2, "$ ,0.00;-$ ,0.00", "-$ 1,234.50"},
        {"€", 3, 2, ",0.00 €;-,0.00 €", "-1,234.50 €"},
        {"￥", 0, 0, "￥,0;-￥,0", "-￥1,235"},
        // A symbol made of pattern characters must stay text.
        {"kr.", 3, 2, ",0.00 \"kr.\";-,0.00 \"kr.\"", "-1,234.50 kr."},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.pattern);
        FormatSettings s = plainSettings();
        s.currencyString = QString::fromUtf8(c.symbol);
        s.currencyFormat = c.format;
        s.currencyDecimals = c.decimals;
        const QString pattern = currencyDefaultPattern(s);
        EXPECT_EQ(pattern.toStdString(), c.pattern);
        EXPECT_EQ(formatFloat(pattern, -1234.5, s).toStdString(), c.sample);
    }
}

// Numbers for files: rounded as the pattern shows them, written so any
// reader parses them, whatever the settings.
TEST(NumberFormat, PlainFormKeepsThePatternsDecimalsAndNothingElse)
{
    const Case cases[] = {
        {"￥,0.00;-￥,0.00", 1427.5499999999997, "1427.55"},
        {"￥,0.00;-￥,0.00", -1234567.891, "-1234567.89"},
        {"￥,0.000000;-￥,0.000000", 12.5, "12.500000"},
        {",0.00;-,0.00", 2.675, "2.68"},
        {"0.00", 6474.194999999999, "6474.20"},   // as the grid rounds it
        {"0.00;-0.00", -0.004, "0.00"},           // rounds to zero: no sign
        {"0.00;(0.0)", -1.25, "-1.3"},            // the negative section's decimals
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"000", 7, "7"},
        {"0.00 元", 3, "3.00"},
        {"0.00;-0.00;\"零\"", 0, "0.00"},
        {",0.00", 1e20, "100000000000000000000.00"},
        {"", 0.1 + 0.2, "0.3"},                   // general form: 15 digits, no exponent
        {"", 1e20, "100000000000000000000"},
        {"", 1e-7, "0.0000001"},
        {"", -0.0, "0"},
        {";0", 1234.5, "1234.5"},
        {"abc", 5, "5"},
        {"0.00 'open", 5.5, "5.5"},
    };
    // A file's numbers are appended to what the line holds so far.
    QByteArray line("x,");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.value));
        EXPECT_EQ(formatPlain(QString::fromUtf8(c.pattern), c.value).toStdString(), c.expected);
        line.truncate(2);
        NumberPattern(QString::fromUtf8(c.pattern)).appendPlain(c.value, line);
        EXPECT_EQ(line.toStdString(), "x," + std::string(c.expected));
    }
    EXPECT_EQ(formatPlain(u"0.00", std::numeric_limits<double>::infinity()), QString());
}

// Money in files keeps its cents whatever the locale's currency digits.
TEST(NumberFormat, MinimumDecimalsAreAddedToEverySectionShowingANumber)
{
    const std::pair<const char*, const char*> cases[] = {
        {"￥,0;-￥,0", "￥,0.00;-￥,0.00"},             // a currency without decimals (ja_JP)
        {",0 EUR;-,0 EUR", ",0.00 EUR;-,0.00 EUR"},   // after the number, before its text
        {"0.0#", "0.00"},                             // an optional place becomes required
        {"0.#;(0.#);\"零\"", "0.00;(0.00);\"零\""},    // a zero section of text stays text
        {"\"0.\"0", "\"0.\"0.00"},                      // quoted digits are text
        {"￥,0.000000;-￥,0.000000", "￥,0.000000;-￥,0.000000"},
        {"0.000", "0.000"},
        {"", ""},                                     // the general form has its own decimals
        {";0", ";0.00"},
        {"0 'open", "0 'open"},                       // invalid: as it is
    };
    for (const auto& [pattern, expected] : cases) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(withMinimumDecimals(QString::fromUtf8(pattern), 2).toStdString(), expected);
    }
}

TEST(SpreadsheetText, FormulaLookingTextBecomesText)
{
    const struct {
        const char* text;
        const char* safe;
    } cases[] = {
        {"=1+1", "'=1+1"},
        {"+86 特供", "'+86 特供"},
        {"-特价", "'-特价"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "'\r=1"},
        {"普通 = 名称", "普通 = 名称"},
        {"'已是文本", "'已是文本"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(spreadsheetSafeText(QString::fromUtf8(c.text)).toStdString(), c.safe);
    }
}

TEST(NumberFormat, PatternValidity)
{
    EXPECT_TRUE(isValidPattern(u"0.00;-0.00;\"zero\""));
    EXPECT_TRUE(isValidPattern(u"'a;b'0"));
    EXPECT_FALSE(isValidPattern(u"0.00;-0.00;0;0"));
    EXPECT_FALSE(isValidPattern(u"\"unterminated 0.00"));
}

} // namespace
