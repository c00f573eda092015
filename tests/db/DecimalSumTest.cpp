// The embedded engine's SUM against exact decimal sums worked out by hand,
// and the grid's display of its sums at the magnitudes where a double holds
// a cent, or a millionth of a price, and little more.

#include "TestDatabases.h"

#include "db/DecimalSum.h"
#include "format/FormatSettings.h"
#include "format/NumberFormat.h"

#include <qelvan/backends.h>

#include <QLocale>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qelvan::Cell;
using qelvan::DatabaseError;

struct SumCase {
    const char* name;
    std::vector<const char*> lines;   // SQL literals
    const char* exact;                // the exact sum, "int:" for a whole number, "error:" for a refusal
};

Cell expectedCell(const std::string& exact)
{
    if (exact.rfind("int:", 0) == 0)
        return Cell(std::int64_t(std::strtoll(exact.c_str() + 4, nullptr, 10)));
    return Cell(std::strtod(exact.c_str(), nullptr));
}

struct SumOutcome {
    Cell cell;
    std::string error;
};

SumOutcome outcomeOf(qelvan::Database& db, const char* statement)
{
    try {
        const auto result = db.execute(statement);
        return {result.rows.at(0).at(0), {}};
    } catch (const DatabaseError& e) {
        return {Cell(), e.what()};
    }
}

// SUM's outcome; the sums by key without sorting (SUMS_BY, SUMS_AGAIN_BY)
// must add alike.
SumOutcome sumOf(const std::vector<const char*>& lines)
{
    qelvan::test::Folder folder;
    std::string sql = "CREATE TABLE T(V);";
    for (const char* line : lines)
        sql += std::string("INSERT INTO T VALUES(") + line + ");";
    qelvan::test::writeDatabase(folder.file("t.db"), sql);
    auto db = qelvan::openEmbeddedDatabase(folder.file("t.db"), true);
    const SumOutcome sum = outcomeOf(*db, "SELECT SUM(V) FROM T");
    struct Alike {
        const char* what;
        const char* statement;
        bool lines;   // sums the lines again (a single line would only pass through)
    };
    // The summary's totals summed again after the name join: the exact sum
    // alone comes back as it is, and several values add as SUM adds them.
    const Alike alike[] = {
        {"SUMS_BY", "SELECT SUM1 FROM GROUPED_SUMS((SELECT SUMS_BY(1,V) FROM T))", false},
        {"SUM_AGAIN of the sum", "SELECT SUM_AGAIN(S) FROM (SELECT SUM(V) S FROM T)", false},
        {"SUMS_AGAIN_BY of the sum",
         "SELECT SUM1 FROM GROUPED_SUMS((SELECT SUMS_AGAIN_BY(1,2,S) FROM (SELECT SUM(V) S FROM T)))", false},
        {"SUM_AGAIN of the lines", "SELECT SUM_AGAIN(V) FROM T", true},
        {"SUMS_AGAIN_BY of the lines", "SELECT SUM1 FROM GROUPED_SUMS((SELECT SUMS_AGAIN_BY('P',NULL,V) FROM T))",
         true},
    };
    for (const Alike& a : alike) {
        if (a.lines && lines.size() == 1)
            continue;
        const SumOutcome outcome = outcomeOf(*db, a.statement);
        EXPECT_EQ(outcome.cell, sum.cell) << a.what;
        EXPECT_EQ(outcome.error, sum.error) << a.what;
    }
    return sum;
}

// One value is its own sum again: SUM would read a double of 17 digits as
// its shorter neighbour, which for a sum already exact is a second rounding.
TEST(DecimalSum, SumAgainGivesOneValueBackAsItIs)
{
    struct Case {
        const char* value;
        Cell expected;
    };
    const Case cases[] = {
        {"0.35000000000000003", 0.35000000000000003}, {"-0.0", 0.0}, {"5", std::int64_t(5)},
        {"4611686018427387904", std::int64_t(4611686018427387904)}, {"1e308", 1e308}, {"9e999", HUGE_VAL},
        {"NULL", Cell()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        qelvan::test::Folder folder;
        qelvan::test::writeDatabase(folder.file("t.db"), std::string("CREATE TABLE T(V);INSERT INTO T VALUES(") +
                                                             c.value + ");INSERT INTO T VALUES(NULL);");
        auto db = qelvan::openEmbeddedDatabase(folder.file("t.db"), true);
        const SumOutcome again = outcomeOf(*db, "SELECT SUM_AGAIN(V) FROM T");
        EXPECT_EQ(again.cell, c.expected);
        EXPECT_EQ(again.error, "");
        const SumOutcome byKeys = outcomeOf(*db, "SELECT SUM1 FROM GROUPED_SUMS((SELECT SUMS_AGAIN_BY(1,1,V) FROM T))");
        EXPECT_EQ(byKeys.cell, c.expected) << "SUMS_AGAIN_BY";
        EXPECT_EQ(byKeys.error, "") << "SUMS_AGAIN_BY";
    }
}

TEST(DecimalSum, AddsWhatEachDoubleHoldsExactly)
{
    const SumCase cases[] = {
        // Whole numbers past 2^63 and a half: the exact sum, not the wrapped one.
        {"2^62 + 2^62 + 0.5", {"4611686018427387904", "4611686018427387904", "0.5"}, "9223372036854775808.5"},
        {"2^62 + 2^62 alone", {"4611686018427387904", "4611686018427387904"}, "error:integer overflow"},
        // Past the largest double on the way, back within it at the end.
        {"±1e308", {"1e308", "1e308", "-1e308", "-1e308"}, "0"},
        {"largest and smallest", {"1.7976931348623157e308", "-1.7976931348623157e308", "5e-324"}, "5e-324"},
        {"past the largest double", {"1e308", "1e308"}, "inf"},
        // Digits a double holds at 1e13 and above are its own, not noise.
        {"17 digits", {"10000000000000.008", "0.002"}, "10000000000000.01"},
        {"16 digits, 2 decimals", {"39622900307387.41", "0.01"}, "39622900307387.42"},
        {"16 digits twice", {"12345678901234.56", "12345678901234.56", "-0.01"}, "24691357802469.11"},
        {"price of 17 digits", {"3895916051717.5776"}, "3895916051717.5776"},
        {"13 digits, 6 decimals", {"1234567.123456", "0.000001"}, "1234567.123457"},
        {"16 digits, 6 decimals", {"1234567890.123456", "-1234567890.123455"}, "0.000001"},
        {"16 digits one unit from a short one", {"6022140760.000001", "-6022140760"}, "0.000001"},
        // Decimals that binary fractions miss, and the noise of their products.
        {"0.1 + 0.2 - 0.3", {"0.1", "0.2", "-0.3"}, "0"},
        {"a product and its reversal", {"0.1 * 3.5", "-0.35"}, "0"},
        {"products of three decimals", {"0.1 * 12.34 * 1.17", "0.2 * 12.34 * 1.17"}, "4.33134"},
        // Infinities: one sign is that infinity; both have no sum.
        {"+inf", {"9e999", "1"}, "inf"},
        {"-inf", {"-9e999", "1.5"}, "-inf"},
        {"+inf and -inf", {"9e999", "-9e999", "2.5"}, "error:无穷大"},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SumOutcome got = sumOf(c.lines);
        const std::string exact = c.exact;
        if (exact.rfind("error:", 0) == 0) {
            EXPECT_NE(got.error.find(exact.substr(6)), std::string::npos) << got.error;
            continue;
        }
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.cell, expectedCell(exact));
    }
}

// A decimal literal that its double reads back as: the values a clerk can
// have stored.
bool readsBack(const std::string& literal, double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    std::string shortest(text, end);
    std::string wanted = literal;
    if (wanted.find('.') != std::string::npos) {
        while (wanted.back() == '0')
            wanted.pop_back();
        if (wanted.back() == '.')
            wanted.pop_back();
    }
    return shortest == wanted;
}

std::string scaledText(long long units, int decimals)
{
    const bool negative = units < 0;
    std::string digits = std::to_string(negative ? -units : units);
    if (int(digits.size()) <= decimals)
        digits.insert(0, size_t(decimals + 1 - int(digits.size())), '0');
    digits.insert(digits.size() - size_t(decimals), ".");
    return (negative ? "-" : "") + digits;
}

// 105 of these differed when a value within four units in its last place of
// a shorter decimal was taken for it.
TEST(DecimalSum, ShowsWhatTheExactSumShowsAtLargeMagnitudes)
{
    const qelvan::format::FormatSettings settings =
        qelvan::format::FormatSettings::fromLocale(QLocale(QLocale::Chinese, QLocale::China));
    const long long mantissas[] = {1000000000000001, 1234567890123456, 3962290030738741, 5600000000000008,
                                   7777777777777777, 8999999999999999, 9007199254740993, 4503599627370497,
                                   2718281828459045, 1414213562373095, 6022140760000001, 9999999999999999};
    int checks = 0;
    for (int digits = 13; digits <= 16; ++digits) {
        for (int decimals : {2, 6}) {
            long long divisor = 1;
            for (int i = digits; i < 16; ++i)
                divisor *= 10;
            for (long long m : mantissas) {
                const long long units = m / divisor;
                const std::vector<std::vector<long long>> lineSets = {
                    {units}, {units, 1}, {units, -1}, {units, units}, {units, -units + 3}};
                for (const auto& lines : lineSets) {
                    std::vector<std::string> literals;
                    long long exact = 0;
                    bool held = true;
                    for (long long l : lines) {   // none with more digits than its double holds
                        literals.push_back(scaledText(l, decimals));
                        held = held && readsBack(literals.back(), std::strtod(literals.back().c_str(), nullptr));
                        exact += l;
                    }
                    if (!held)
                        continue;
                    std::vector<const char*> sql;
                    for (const std::string& l : literals)
                        sql.push_back(l.c_str());
                    SCOPED_TRACE(literals.front() + " in " + std::to_string(lines.size()) + " lines");
                    const SumOutcome got = sumOf(sql);
                    ASSERT_EQ(got.error, "");
                    const double* sum = std::get_if<double>(&got.cell);
                    ASSERT_TRUE(sum);
                    const double wanted = std::strtod(scaledText(exact, decimals).c_str(), nullptr);
                    for (const char* pattern : {"￥,0.00;-￥,0.00", "￥,0.000000;-￥,0.000000"}) {
                        const QString p = QString::fromUtf8(pattern);
                        EXPECT_EQ(qelvan::format::formatFloat(p, *sum, settings),
                                  qelvan::format::formatFloat(p, wanted, settings));
                        ++checks;
                    }
                }
            }
        }
    }
    EXPECT_GT(checks, 500);
    // The lines of the report, as the grid shows them.
    const struct {
        const char* line;
        const char* pattern;
        const char* shown;
    } shown[] = {
        {"10000000000000.008", "￥,0.00;-￥,0.00", "￥10,000,000,000,000.01"},
        {"39622900307387.41", "￥,0.00;-￥,0.00", "￥39,622,900,307,387.41"},
    };
    for (const auto& s : shown) {
        SCOPED_TRACE(s.line);
        const SumOutcome got = sumOf({s.line});
        ASSERT_TRUE(std::get_if<double>(&got.cell));
        EXPECT_EQ(qelvan::format::formatFloat(QString::fromUtf8(s.pattern), std::get<double>(got.cell), settings)
                      .toStdString(),
                  s.shown);
    }
}

// Each double counts as its shortest digits, but for the noise of
// arithmetic near a short decimal, where its digits tell it from a value.
TEST(DecimalSum, DecidesDecimalsFromTheDigitsHeld)
{
    const struct {
        double value;
        std::uint64_t digits;
        int exponent;
    } cases[] = {
        {0.1 * 3.5, 35, -2},
        {0.1 * 3, 3, -1},
        {1.15 * 100, 115, 0},
        {6022140760.000001, 6022140760000001, -6},
        {0.8190000000000001, 819, -3},
        {10000000000000.008, 10000000000000008, -3},
        {39622900307387.41, 3962290030738741, -2},
        {1e308, 1, 308},
        {5e-324, 5, -324},
        {-2.5, 25, -1},
        {0.0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const qelvan::db::Decimal d = qelvan::db::decimalOf(c.value);
        EXPECT_EQ(d.digits, c.digits);
        EXPECT_EQ(d.exponent, c.exponent);
        EXPECT_EQ(d.negative, c.value < 0);
    }
}

} // namespace
