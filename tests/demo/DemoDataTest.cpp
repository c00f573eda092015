// The demo data answers the window's statements, through the embedded
// database layer, with the sums computed here straight from the raw rows.

#include "DemoCatalog.h"
#include "DemoGenerator.h"
#include "SalesStatements.h"

#include "db/ResultCollector.h"
#include "db/SqliteHandle.h"

#include <qelvan/backends.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using namespace qelvan::demo;
using qelvan::db::columnText;

namespace {

// The seed and the end date fix the whole generated data set, so the sums and the digests below
// are repeatable from run to run.
constexpr std::uint64_t kSeed = 20240315;
const QDate kEndDate(2024, 3, 15);

// Gives the "yyyy-MM-dd" form, for example "2024-03-15", so dates compare correctly as plain
// strings against the first ten characters of a stored day.
std::string iso(const QDate& date)
{
    return date.toString(Qt::ISODate).toStdString();
}

// An empty variant is how a SQL NULL comes back in a cell.
bool isNull(const qelvan::Cell& cell)
{
    return std::holds_alternative<std::monostate>(cell);
}

// Accepts either numeric alternative. Anything else records a test failure and returns NaN, so
// every closeness check on it also fails instead of passing on a default zero.
double number(const qelvan::Cell& cell)
{
    if (const auto* real = std::get_if<double>(&cell))
        return *real;
    if (const auto* whole = std::get_if<std::int64_t>(&cell))
        return static_cast<double>(*whole);
    ADD_FAILURE() << "not a number";
    return NAN;
}

// A cell that is not a string gives an empty string, so a NULL name compares equal to "".
std::string text(const qelvan::Cell& cell)
{
    const auto* value = std::get_if<std::string>(&cell);
    return value ? *value : std::string();
}

struct ProductSums {
    std::string name;
    double quantity = 0;
    double amount = 0;
    double tax = 0;
};

// The expected result for one company, clerk and range, keyed by product code. Lines whose code
// has no name row are counted here rather than summed, because the statement under test must drop
// them.
struct RawSummary {
    std::map<std::string, ProductSums> products;
    int unnamedLines = 0;   // lines that matched but have no product name
};

// The summary computed without the dialect: every raw line is read and the
// company, clerk, day and product name are checked here.
RawSummary summarizeRawLines(const std::string& dir, std::string_view code, std::string_view link,
                             const std::string& start, const std::string& end)
{
    // Maps product code to name. A code listed twice keeps the name of its last row. The block
    // closes this connection before the sales file is opened.
    std::map<std::string, std::string> names;
    {
        const auto host = qelvan::db::openConnection(dir + "/vuq.db", SQLITE_OPEN_READONLY);
        const auto query = qelvan::db::prepare(host.get(), "SELECT SPDM00, SPMC00 FROM GSTJYGL1");
        while (qelvan::db::step(query.get()))
            names[columnText(query.get(), 0)] = columnText(query.get(), 1);
    }
    std::string file;
    for (const DemoLink& candidate : kDemoLinks)
        if (candidate.name == link)
            file = std::string(candidate.fileName);

    // The company code decides which view holds its lines: one view stores amount and tax per
    // line, the other only a unit price.
    const bool amounts = qelvan::sales::storesAmounts(QUtf8StringView(code));
    const auto sales = qelvan::db::openConnection(dir + "/" + file, SQLITE_OPEN_READONLY);
    const auto query = qelvan::db::prepare(
        sales.get(), amounts ? "SELECT SPDM00, GSDW00, YWRY00, YWRQ00, SL0000, JE0000, SE0000 FROM XSVXSFP0"
                             : "SELECT SPDM00, GSDW00, YWRY00, CKRQ00, SL0000, DJIA00 FROM XSVGJFP0");
    sqlite3_stmt* row = query.get();
    RawSummary summary;
    while (qelvan::db::step(row)) {
        const std::string day = columnText(row, 3).substr(0, 10);
        // Only clerk "1000" of the given company within [start, end] is kept. For "2024-03-15
        // 23:59:59" the day is "2024-03-15", which lies inside a range ending on "2024-03-15".
        if (columnText(row, 1) != code || columnText(row, 2) != "1000" || day < start || day > end)
            continue;
        const auto name = names.find(columnText(row, 0));
        if (name == names.end()) {
            ++summary.unnamedLines;
            continue;
        }
        ProductSums& sums = summary.products[columnText(row, 0)];
        sums.name = name->second;
        const double quantity = sqlite3_column_double(row, 4);
        const double fifth = sqlite3_column_double(row, 5);
        sums.quantity += quantity;
        // In the unit-price view the amount and tax are derived per line. Quantity 2 at price 10
        // gives amount 2 × 10 × 1.17 = 23.4 and tax 2 × 10 × 0.17 = 3.4, so amount minus tax is
        // 20.
        sums.amount += amounts ? fifth : quantity * fifth * 1.17;
        sums.tax += amounts ? sqlite3_column_double(row, 6) : quantity * fifth * 0.17;
    }
    return summary;
}

void expectClose(double expected, double actual, const char* what)
{
    // The tolerance is relative above 1 and absolute below it. An expected 5,000,000 allows 0.005,
    // and an expected 0.3 allows 1e-9.
    EXPECT_NEAR(expected, actual, 1e-9 * std::max(1.0, std::abs(expected))) << what;
}

class DemoDataTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test reads the same generated folder. An invalid
    // temporary folder stops the setup before any data is written.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        DemoOptions options;
        options.outDir = dir();
        options.seed = kSeed;
        options.endDate = kEndDate;
        generateDemoData(options);
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static std::string dir() { return s_dir->path().toStdString(); }

    // Opens the generated main file through the embedded backend. The second argument is passed as
    // true here and when regenerating below.
    static std::unique_ptr<qelvan::Database> open()
    {
        return qelvan::openEmbeddedDatabase(dir() + "/vuq.db", true);
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> DemoDataTest::s_dir;

struct SummaryCase {
    const char* name;
    std::string_view code;
    std::string_view link;
    QDate start;
    QDate end;
    bool expectRows;
    bool expectCancelling;   // the product whose quantities cancel is in the result
    bool coversUnnamed;      // lines of the product without a name row must fall in the range
};

TEST_F(DemoDataTest, SummariesMatchTheRawLines)
{
    // The lone-company case uses the first day of the small data set, and the cancelling case uses
    // the day whose sale was taken back.
    const QDate first = demoFirstDate(DemoSize::Small, kEndDate);
    const QDate cancelling = demoCancellingDate(kEndDate);
    const SummaryCase cases[] = {
        // The window opens on today: the default company already shows rows.
        {"default company, end day", kDefaultCompanyCode, "LNK1", kEndDate, kEndDate, true, false, false},
        {"stored amounts, one month", "135021020000", "LNK1", QDate(2024, 2, 15), kEndDate, true, true, false},
        {"stored amounts, leap day", "135021020000", "LNK1", QDate(2024, 2, 29), QDate(2024, 2, 29), true, false,
         false},
        {"stored amounts, every date including outliers", "135021230000", "LNK1", QDate(1900, 1, 1),
         QDate(2099, 12, 31), true, false, true},
        {"unit prices, one year", "135021030000", "LNK2", kEndDate.addYears(-1).addDays(1), kEndDate, true, true,
         true},
        {"unit prices, day whose sale was taken back", "135021030000", "LNK2", cancelling, cancelling, true, true,
         false},
        {"lone company, first day", kLoneCompanyCode, "LNK3", first, first, true, false, false},
        {"before the data", kDefaultCompanyCode, "LNK1", QDate(2010, 1, 1), QDate(2010, 12, 31), false, false,
         false},
    };
    // Each case runs in both dialects against one open database. The raw summary is recomputed for
    // every pass, so each pass checks itself.
    const auto database = open();
    // The window's text, and the shape it sends the embedded engine (grouped before the name join).
    for (const SummaryCase& c : cases)
        for (const qelvan::SqlDialect dialect : {qelvan::SqlDialect::Oracle, qelvan::SqlDialect::Embedded}) {
        SCOPED_TRACE(std::string(c.name) + (dialect == qelvan::SqlDialect::Oracle ? ", window's text" : ", grouped"));
        const std::string start = iso(c.start);
        const std::string end = iso(c.end);
        const RawSummary expected = summarizeRawLines(dir(), c.code, c.link, start, end);
        const qelvan::ResultSet result = database->execute(
            qelvan::sales::summaryStatement(QUtf8StringView(c.code).toString(), QUtf8StringView(c.link).toString(),
                                            c.start, c.end, dialect)
                .toStdString());

        std::vector<std::string> columns;
        for (const qelvan::Column& column : result.columns)
            columns.push_back(column.name);
        EXPECT_EQ((std::vector<std::string>{"SPDM00", "SL0000", "JE0000", "SE0000", "DJIA00", "BHSJE0", "SPMC00"}),
                  columns);
        EXPECT_EQ(c.expectRows, !result.rows.empty());
        if (c.coversUnnamed) {
            // Makes sure the range really contains lines without a name row, so a match of row
            // counts proves the statement dropped them.
            EXPECT_GT(expected.unnamedLines, 0);
        }
        EXPECT_EQ(c.expectCancelling, expected.products.count(std::string(kCancellingProductCode)) == 1);
        // Row counts must agree before rows are matched by code. Each result row must then be
        // found among the expected products.
        ASSERT_EQ(expected.products.size(), result.rows.size());

        for (const auto& row : result.rows) {
            const std::string code = text(row[0]);
            SCOPED_TRACE(code);
            const auto found = expected.products.find(code);
            ASSERT_NE(found, expected.products.end());
            const ProductSums& sums = found->second;
            EXPECT_EQ(sums.name, text(row[6]));
            expectClose(sums.quantity, number(row[1]), "SL0000");
            expectClose(sums.amount, number(row[2]), "JE0000");
            expectClose(sums.tax, number(row[3]), "SE0000");
            // The BHSJE0 column is checked as amount minus tax, and the DJIA00 column below as
            // amount divided by quantity.
            expectClose(sums.amount - sums.tax, number(row[5]), "BHSJE0");
            // When a product's quantities cancel to zero, the unit price must be NULL rather than
            // a division by zero.
            if (sums.quantity == 0)
                EXPECT_TRUE(isNull(row[4])) << "DJIA00 of a zero quantity";
            else
                expectClose(sums.amount / sums.quantity, number(row[4]), "DJIA00");
        }
    }
}

// The day index holds every column a summary reads: the lines of the range
// are read from it alone, never fetched row by row, in both views.
TEST_F(DemoDataTest, SummariesReadTheLinesFromTheDayIndexAlone)
{
    const auto database = open();
    for (const auto& [code, link] : {std::pair{"135021020000", "LNK1"}, std::pair{"135021030000", "LNK2"}}) {
        SCOPED_TRACE(code);
        const QString statement =
            qelvan::sales::summaryStatement(QLatin1String(code), QLatin1String(link), kEndDate.addMonths(-1),
                                            kEndDate, qelvan::SqlDialect::Embedded);
        const qelvan::ResultSet plan = database->execute("EXPLAIN QUERY PLAN " + statement.toStdString());
        std::string details;
        for (const auto& row : plan.rows)
            details += text(row[size_t(plan.columnIndex("detail"))]) + "\n";
        const std::string view = qelvan::sales::storesAmounts(QLatin1String(code)) ? "XSVXSFP0" : "XSVGJFP0";
        // The plan must read the view's day index as a covering index: equality on company and
        // clerk, and a range on the day expression bounded on both sides.
        EXPECT_NE(details.find("USING COVERING INDEX " + view + "_DAY (GSDW00=? AND YWRY00=? AND <expr>>? AND "
                                                                "<expr><?)"),
                  std::string::npos)
            << details;
    }
}

// 全部公司 of the demo's head office read piece by piece where each link
// leads gives to the cent the rows of the one statement over both links.
TEST_F(DemoDataTest, AllCompaniesPieceByPieceGiveTheRowsOfOneStatement)
{
    std::vector<qelvan::sales::Company> companies;
    // Takes the companies under "Z1" that have a link, one gathered piece each.
    for (const DemoCompany& c : kDemoCompanies)
        if (c.attachedTo == "Z1" && !c.link.empty())
            companies.push_back({QUtf8StringView(c.code).toString(), QUtf8StringView(c.link).toString()});
    const auto database = open();
    const std::pair<QDate, QDate> ranges[] = {{QDate(2024, 3, 1), kEndDate},
                                              {kEndDate.addYears(-1).addDays(1), kEndDate},
                                              {QDate(1900, 1, 1), QDate(2099, 12, 31)}};
    for (const auto& [start, end] : ranges) {
        SCOPED_TRACE(iso(start) + ".." + iso(end));
        const qelvan::GatheredStatement statement =
            qelvan::sales::gatheredSummary(companies, start, end, qelvan::SqlDialect::Embedded);
        EXPECT_EQ(statement.pieces.size(), companies.size());   // a piece per company, read side by side

        qelvan::db::ResultCollector gathered;
        // A reference cast throws std::bad_cast if the backend is not LinkAware, and that fails
        // the test.
        dynamic_cast<qelvan::LinkAware&>(*database).streamGathered(statement, gathered, nullptr);
        const qelvan::ResultSet one = database->execute(statement.asOneStatement());
        EXPECT_FALSE(one.rows.empty());
        // Rows are compared exactly and in order, so the streamed pieces must come back in the
        // same order and with the same values as the single statement.
        EXPECT_EQ(gathered.take().rows, one.rows);
    }
}

std::vector<std::string> column(const qelvan::ResultSet& result, const char* name)
{
    std::vector<std::string> values;
    const int index = result.columnIndex(name);
    for (const auto& row : result.rows)
        values.push_back(isNull(row[index]) ? "<null>" : text(row[index]));
    return values;
}

TEST_F(DemoDataTest, CompanyTableAnswersTheListStatements)
{
    const auto database = open();
    // Lists the companies whose parent key SJZBDM equals the ZBDM00 of the given company code. The
    // code is spliced into the text as it stands.
    const auto list = [&](std::string_view code, const char* what) {
        return database->execute(std::string("SELECT ") + what
                                 + " FROM XTTGSSZ0 WHERE SJZBDM IN (SELECT ZBDM00 FROM XTTGSSZ0 WHERE GSDM00='"
                                 + std::string(code) + "')");
    };
    EXPECT_EQ((std::vector<std::string>{"江州市公司", "江州城区营销部", "江州开发区营销部", "青溪县营销部",
                                        "白沙县营销部", "石门县营销部", "云台县营销部"}),
              column(list(kDefaultCompanyCode, "GSJC00"), "GSJC00"));
    EXPECT_TRUE(list(kLoneCompanyCode, "SJZBDM").rows.empty());

    const auto lookup = [&](const char* name) {
        return database->execute(std::string("SELECT GSDM00,DBLINK FROM XTTGSSZ0 WHERE GSJC00='") + name + "'");
    };
    // The county office exists in the table but has a NULL link.
    EXPECT_EQ(std::vector<std::string>{"<null>"}, column(lookup("云台县营销部"), "DBLINK"));
    EXPECT_EQ(std::vector<std::string>{std::string(kLoneCompanyCode)}, column(lookup("松岭市公司"), "GSDM00"));

    // Every link the company table names reaches a database holding both views.
    for (const DemoCompany& company : kDemoCompanies) {
        if (company.link.empty())
            continue;
        SCOPED_TRACE(std::string(company.link));
        // Each linked file must answer the NEW.view@link form for both views. Only that the
        // statement runs is checked, not the counts.
        for (const char* view : {"XSVXSFP0", "XSVGJFP0"})
            EXPECT_NO_THROW(database->execute("SELECT COUNT(*) FROM NEW." + std::string(view) + "@"
                                              + std::string(company.link)));
    }
}

// Every table of every file, row by row, folded into one number.
std::uint64_t contentDigest(const std::string& dir)
{
    // Each byte is folded in by xor followed by a multiply, so the order of all values affects the
    // result.
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](const std::string& value) {
        for (unsigned char c : value)
            hash = (hash ^ c) * 1099511628211ull;
        // The extra byte after every value keeps "ab","c" and "a","bc" from hashing alike.
        hash = (hash ^ 0xff) * 1099511628211ull;
    };
    std::vector<std::string> files{"vuq.db"};
    for (const DemoLink& link : kDemoLinks)
        files.emplace_back(link.fileName);
    for (const std::string& file : files) {
        const auto connection = qelvan::db::openConnection(dir + "/" + file, SQLITE_OPEN_READONLY);
        std::vector<std::string> tables;
        const auto list =
            qelvan::db::prepare(connection.get(), "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
        while (qelvan::db::step(list.get()))
            tables.push_back(columnText(list.get(), 0));
        for (const std::string& table : tables) {
            mix(file + "/" + table);
            // Ordering by rowid and listing tables by name makes the digest depend only on content
            // and insertion order.
            const auto rows = qelvan::db::prepare(connection.get(), "SELECT * FROM \"" + table + "\" ORDER BY rowid");
            sqlite3_stmt* row = rows.get();
            while (qelvan::db::step(row))
                for (int i = 0; i < sqlite3_column_count(row); ++i)
                    mix(sqlite3_column_type(row, i) == SQLITE_NULL ? "<null>" : columnText(row, i));
        }
    }
    return hash;
}

TEST_F(DemoDataTest, SameSeedAndEndDateGiveTheSameData)
{
    QTemporaryDir again;
    QTemporaryDir otherSeed;
    DemoOptions options;
    options.seed = kSeed;
    options.endDate = kEndDate;
    options.outDir = again.path().toStdString();
    generateDemoData(options);
    options.seed = kSeed + 1;
    options.outDir = otherSeed.path().toStdString();
    generateDemoData(options);

    const std::uint64_t original = contentDigest(dir());
    EXPECT_EQ(original, contentDigest(again.path().toStdString()));
    // A seed one higher must change at least one value somewhere, otherwise the seed would not be
    // reaching the generator.
    EXPECT_NE(original, contentDigest(otherSeed.path().toStdString()));
}

TEST_F(DemoDataTest, RegeneratingReplacesEarlierFiles)
{
    QTemporaryDir folder;
    DemoOptions options;
    options.outDir = folder.path().toStdString();
    options.seed = 1;
    options.endDate = QDate(2020, 1, 31);
    // A second run into the same folder with a later end date must leave only the later data
    // behind.
    generateDemoData(options);
    options.endDate = QDate(2020, 6, 30);
    generateDemoData(options);

    const auto stamp = readDemoStamp(options.outDir);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(QDate(2020, 6, 30), stamp->endDate);
    const auto database = qelvan::openEmbeddedDatabase(options.outDir + "/vuq.db", true);
    // Lines dated at or after '2099' are left out, so the maximum is the last ordinary day. That
    // day's final second, 23:59:59, must be on 2020-06-30.
    const auto latest = database->execute("SELECT MAX(YWRQ00) FROM NEW.XSVXSFP0@LNK1 WHERE YWRQ00 < '2099'");
    EXPECT_EQ("2020-06-30 23:59:59", text(latest.rows.at(0).at(0)));
    // No partly written file may remain next to the finished one.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("LNK1.db.part")));
}

} // namespace
