// TO_DATE and TRUNC as SQL functions on a bare connection, the way the demo
// generator registers them.

#include "db/OracleDialect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

// Each test gets a fresh in-memory SQLite connection with `registerOracleFunctions` applied; 0
// from that call counts as success.
class OracleFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        // The handle is owned before the next `ASSERT_EQ`, which can return from `SetUp` early, so
        // the connection is still closed by the deleter.
        m_db.reset(raw);
        ASSERT_EQ(qelvan::db::registerOracleFunctions(raw), 0);
    }

    // The text of `SELECT expression`, "NULL", or "error: " and the message.
    std::string eval(const std::string& expression)
    {
        const std::string sql = "SELECT " + expression;
        sqlite3_stmt* raw = nullptr;
        // A failed prepare and a failed step both give `error: ` and `sqlite3_errmsg`. That is how
        // the errors the functions raise while stepping reach the tests.
        if (sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            return "error: " + std::string(sqlite3_errmsg(m_db.get()));
        // This guard covers the step error return as well, and `sqlite3_errmsg` is read there
        // before finalizing.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        if (sqlite3_step(raw) != SQLITE_ROW)
            return "error: " + std::string(sqlite3_errmsg(m_db.get()));
        // `sqlite3_column_text` gives a null pointer for NULL, and building the returned
        // `std::string` from it would be undefined.
        if (sqlite3_column_type(raw, 0) == SQLITE_NULL)
            return "NULL";
        // Numbers come back as SQLite's own text for them: a real as `12.0`, an integer as `7`.
        return reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    }

    // Stays empty until `SetUp`; `sqlite3_close` runs when the fixture is destroyed.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> m_db{nullptr, sqlite3_close};
};

struct ToDateCase {
    const char* text;
    const char* format;
    const char* expected;   // the canonical text, "NULL", or a part of the error message
};

// Separators may be `-`, `/`, `.` or none at all. Surrounding spaces, one-digit fields and a
// lower-case format are accepted. A time part is optional, and midnight is dropped from the text.
// Empty text gives NULL, as NULL does.
TEST_F(OracleFunctions, ToDateReadsTheFormatLeniently)
{
    const ToDateCase cases[] = {
        {"'2004-05-12'", "'YYYY-MM-DD'", "2004-05-12"},
        {"'2004/5/12'", "'YYYY-MM-DD'", "2004-05-12"},
        {"'2004.05.12'", "'YYYY-MM-DD'", "2004-05-12"},
        {"' 2004-5-2 '", "'YYYY-MM-DD'", "2004-05-02"},
        {"'20040512'", "'YYYY-MM-DD'", "2004-05-12"},
        {"'2004-5-12'", "'yyyy-mm-dd'", "2004-05-12"},
        {"'12/05/2004'", "'DD/MM/YYYY'", "2004-05-12"},
        {"'2004-02-29'", "'YYYY-MM-DD'", "2004-02-29"},
        {"'2000-02-29'", "'YYYY-MM-DD'", "2000-02-29"},
        {"'2004-05-12 13:45:06'", "'YYYY-MM-DD HH24:MI:SS'", "2004-05-12 13:45:06"},
        {"'2004-05-12'", "'YYYY-MM-DD HH24:MI:SS'", "2004-05-12"},
        {"'2004-05-12 00:00:00'", "'YYYY-MM-DD HH24:MI:SS'", "2004-05-12"},
        {"NULL", "'YYYY-MM-DD'", "NULL"},
        {"''", "'YYYY-MM-DD'", "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eval(std::string("TO_DATE(") + c.text + "," + c.format + ")"), c.expected);
    }
}

TEST_F(OracleFunctions, ToDateRefusesTextsItCannotReadAndNamesThem)
{
    const ToDateCase cases[] = {
        {"2004-13-01", "YYYY-MM-DD", "month must be between 1 and 12"},
        {"2004-00-10", "YYYY-MM-DD", "month must be between 1 and 12"},
        {"2004-02-30", "YYYY-MM-DD", "day must be between"},
        {"1900-02-29", "YYYY-MM-DD", "day must be between"},
        {"2004-04-31", "YYYY-MM-DD", "day must be between"},
        {"2004-05-32", "YYYY-MM-DD", "day must be between"},
        {"0000-05-12", "YYYY-MM-DD", "year must be between"},
        {"2004-05", "YYYY-MM-DD", "ends before DD"},
        {"2004-05-12x", "YYYY-MM-DD", "format ends before the text"},
        {"12/05/2004", "YYYY-MM-DD", "format ends before the text"},
        {"abc", "YYYY-MM-DD", "a number is needed for YYYY"},
        {"2004年5月12日", "YYYY-MM-DD", "a number is needed for MM"},
        {"2004-05-12 25:00:00", "YYYY-MM-DD HH24:MI:SS", "hour must be between"},
        {"2004-05-12", "YYYY-MON-DD", "unsupported format element 'MON'"},
        {"2004-05-12", "YYYY-MM", "needs YYYY, MM and DD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Unlike the cases above, these hold bare texts, so the quotes are added here.
        const std::string result = eval(std::string("TO_DATE('") + c.text + "','" + c.format + "')");
        // Each refusal names the text first and then gives its reason, which the next check finds.
        EXPECT_NE(result.find("error: TO_DATE: cannot read '" + std::string(c.text) + "'"), std::string::npos)
            << result;
        EXPECT_NE(result.find(c.expected), std::string::npos) << result;
    }
}

// Date texts are cut to the day by default, or to month, year or hour when asked. Numbers are cut
// toward zero and keep their type, so `12.7` gives the real `12.0`. Place counts beyond 32 bits or
// any double's digits are clamped: `-2147483648` places gives `0.0`. A text that is no date fails;
// a 50-character text is named by its first 40 characters and `…`.
TEST_F(OracleFunctions, TruncCutsDatesToTheDayAndNumbersToTheirPlaces)
{
    const std::pair<std::string, std::string> cases[] = {
        {"TRUNC('2004-05-12 13:45:06')", "2004-05-12"},
        {"TRUNC('2004-05-12')", "2004-05-12"},
        {"TRUNC('2004-05-12T08:00:00.250')", "2004-05-12"},
        {"TRUNC('2004-05-12 13:45')", "2004-05-12"},
        {"TRUNC('2004-05-12 13:45:06','MM')", "2004-05-01"},
        {"TRUNC('2004-05-12 13:45:06','YYYY')", "2004-01-01"},
        {"TRUNC('2004-05-12 13:45:06','HH24')", "2004-05-12 13:00:00"},
        {"TRUNC(12.7)", "12.0"},
        {"TRUNC(-12.7)", "-12.0"},
        {"TRUNC(7)", "7"},
        {"TRUNC(15.79, 1)", "15.7"},
        {"TRUNC(1.15, 2)", "1.15"},
        {"TRUNC(1234, -2)", "1200"},
        // Place counts past any double's digits, and past 32 bits, do not wrap.
        {"TRUNC(1.5, 4294967297)", "1.5"},
        {"TRUNC(1.5, 2147483647)", "1.5"},
        {"TRUNC(1234.5, -2147483648)", "0.0"},
        {"TRUNC('12.7', 0)", "12.0"},                 // a number of places asks for the number
        {"TRUNC(NULL)", "NULL"},
        {"typeof(TRUNC(12.7))", "real"},
        // The same canonical text on both sides, whatever the stored form.
        {"TRUNC('2004-05-12 23:59:59') = TO_DATE('2004/5/12','YYYY-MM-DD')", "1"},
        {"TRUNC('2004-05-12 00:00:00') = TO_DATE('2004-05-12 00:00:00','YYYY-MM-DD HH24:MI:SS')", "1"},
        {"'2004-05-12 08:00:00' > TO_DATE('2004-05-12','YYYY-MM-DD')", "1"},
        // Text that is no date fails, named, as a server's date column holds
        // nothing else: read as a number it compared false with every date
        // and left the summary without a word.
        {"TRUNC('2004-02-30')", "error: “2004-02-30”不是日期"},
        {"TRUNC('abc')", "error: “abc”不是日期"},
        {"TRUNC('2453137.9')", "error: “2453137.9”不是日期"},
        {"TRUNC('2004/05/12 10:00:00')", "error: “2004/05/12 10:00:00”不是日期"},
        {"TRUNC('2453137.9','MM')", "error: “2453137.9”不是日期"},
        {"TRUNC('" + std::string(50, 'x') + "')", "error: “" + std::string(40, 'x') + "…”不是日期"},
        {"TRUNC('2004-05-12','Q')", "error: TRUNC: unsupported date format 'Q'"},
    };
    // `SCOPED_TRACE` names the failing expression, since every case shares one loop.
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(eval(expression), expected);
    }
}

} // namespace
