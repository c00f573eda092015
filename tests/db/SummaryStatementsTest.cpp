// The plug-in's statements, unchanged, against a small company database whose
// sums are known: company lookups on the host database and the per-product
// summaries read through a database link.

#include "SummaryShapes.h"
#include "TestDatabases.h"

#include "SalesStatements.h"

#include "db/Query.h"

#include <qelvan/backends.h>

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

namespace {

using qelvan::db::FieldType;
using qelvan::db::Query;

const QDate kDay(2004, 5, 12);

// The window's own statement (its full text is asserted in the statement
// builder's tests).
std::string summary(const char* code, const char* link, const QDate& start, const QDate& end)
{
    return qelvan::sales::summaryStatement(QString::fromLatin1(code), QString::fromLatin1(link), start, end)
        .toStdString();
}

// The statement with a piece swapped, for what the builder never writes: a
// date text in another form, or the average price without its guard.
std::string replaced(std::string statement, const std::string& from, const std::string& to)
{
    for (size_t at = statement.find(from); at != std::string::npos; at = statement.find(from, at + to.size()))
        statement.replace(at, from.size(), to);
    return statement;
}

std::string withGuard(const std::string& statement, bool guarded)
{
    return guarded ? statement : replaced(statement, "NULLIF(SUM(SL0000),0)", "SUM(SL0000)");
}

class SummaryStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        qelvan::test::writeDatabase(m_folder.file("vuq.db"), R"(
            CREATE TABLE XTTGSSZ0(GSDM00 VARCHAR(12), GSJC00 VARCHAR(20), ZBDM00 VARCHAR(12), SJZBDM VARCHAR(12), DBLINK VARCHAR(30));
            INSERT INTO XTTGSSZ0 VALUES('A1', '总部', 'Z1', 'Z1', NULL);
            INSERT INTO XTTGSSZ0 VALUES('135021020000', '一分公司', NULL, 'Z1', 'LNK1');
            INSERT INTO XTTGSSZ0 VALUES('135021020001', '二分公司', NULL, 'Z1', 'LNK1');
            INSERT INTO XTTGSSZ0 VALUES('B9', '别家公司', 'Z9', 'Z9', 'LNK1');
            CREATE TABLE GSTJYGL1(SPDM00 VARCHAR(8), SPMC00 VARCHAR(30));
            INSERT INTO GSTJYGL1 VALUES('P001', '甲品'), ('P002', '乙品'), ('P003', '丙品');
            CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);
            INSERT INTO DB_LINKS VALUES('LNK1', 'sales1.db');
        )");
        // Quantities and amounts are REAL: SQLite divides integers as integers.
        qelvan::test::writeDatabase(m_folder.file("sales1.db"), R"(
            CREATE TABLE XSVXSFP0(SPDM00 VARCHAR(8), SL0000 REAL, JE0000 REAL, SE0000 REAL, GSDW00 VARCHAR(12), YWRY00 VARCHAR(4), YWRQ00 DATE);
            CREATE INDEX XSVXSFP0_DAY ON XSVXSFP0(TRUNC(YWRQ00));
            INSERT INTO XSVXSFP0 VALUES
              ('P001', 2, 234, 34, '135021020000', '1000', '2004-05-12 09:30:00'),
              ('P001', 3, 351, 51, '135021020000', '1000', '2004-05-12'),
              ('P001', 1, 117, 17, '135021020000', '1000', '2004-05-13 00:00:00'),
              ('P001', 5, 585, 85, '135021020000', '1000', '2004-05-11 23:59:59'),
              ('P001', 4, 468, 68, '135021020000', '2000', '2004-05-12 10:00:00'),
              ('P002', 10, 1000, 145.3, '135021020000', '1000', '2004-05-12 18:00:00'),
              ('P003', 1, 50, 5, '135021020000', '1000', '2004-05-12 08:00:00'),
              ('P003', -1, -50, -5, '135021020000', '1000', '2004-05-12'),
              ('P004', 7, 700, 100, '135021020000', '1000', '2004-05-12'),
              ('P001', 9, 900, 90, '135021000000', '1000', '2004-05-12');
            CREATE TABLE XSVGJFP0(SPDM00 VARCHAR(8), SL0000 REAL, DJIA00 REAL, GSDW00 VARCHAR(12), YWRY00 VARCHAR(4), CKRQ00 DATE);
            INSERT INTO XSVGJFP0 VALUES
              ('P001', 2, 100, '135021020001', '1000', '2004-05-12 11:00:00'),
              ('P001', 3, 200, '135021020001', '1000', '2004-05-12'),
              ('P001', 1, 50, '135021020001', '1000', '2004-05-13'),
              ('P002', 4, 25, '135021020001', '1000', '2004-05-12 23:59:59'),
              ('P002', 4, 25, '135021020001', '9999', '2004-05-12');
        )");
        m_session.add("VUQ", qelvan::openEmbeddedDatabase(m_folder.file("vuq.db"), true));
        qelvan::db::setDefaultSession(&m_session);

        m_temp.setDatabaseName("VUQ");
        m_summary.setDatabaseName("VUQ");
        const std::pair<const char*, FieldType> fields[] = {
            {"SPDM00", FieldType::String}, {"SL0000", FieldType::Float}, {"JE0000", FieldType::Float},
            {"SE0000", FieldType::Float},  {"SPMC00", FieldType::String}, {"DJIA00", FieldType::Float},
            {"BHSJE0", FieldType::Float},
        };
        for (const auto& [column, type] : fields)
            m_summary.addField({QStringLiteral("qry_xstgjfp1") + column, column, type,
                                type == FieldType::String ? (column == std::string("SPDM00") ? 8 : 30) : 0});
    }
    void TearDown() override { qelvan::db::setDefaultSession(nullptr); }

    static void openQuery(Query& query, const std::string& statement)
    {
        query.close();
        query.sql().clear();
        query.sql().append(QString::fromStdString(statement));
        query.open();
    }

    // Every row as "field=value|...", sorted: the database chooses the order.
    static QStringList rowsOf(const Query& query)
    {
        QStringList rows;
        for (int r = 0; r < query.recordCount(); ++r) {
            QStringList cells;
            for (int f = 0; f < query.fieldCount(); ++f)
                cells << query.fieldName(f) + "=" + query.text(r, f);
            rows << cells.join('|');
        }
        rows.sort();
        return rows;
    }

    qelvan::test::Folder m_folder;
    qelvan::SimpleSession m_session;
    Query m_temp;
    Query m_summary;
};

TEST_F(SummaryStatements, CompanyLookupsRunUnchanged)
{
    openQuery(m_temp, "SELECT SJZBDM FROM XTTGSSZ0 WHERE SJZBDM IN (SELECT ZBDM00 FROM XTTGSSZ0 WHERE GSDM00='A1')");
    EXPECT_EQ(rowsOf(m_temp), QStringList({"SJZBDM=Z1", "SJZBDM=Z1", "SJZBDM=Z1"}));
    openQuery(m_temp, "SELECT GSJC00 FROM XTTGSSZ0 WHERE SJZBDM IN (SELECT ZBDM00 FROM XTTGSSZ0 WHERE GSDM00='A1')");
    EXPECT_EQ(rowsOf(m_temp), QStringList({"GSJC00=一分公司", "GSJC00=二分公司", "GSJC00=总部"}));
    openQuery(m_temp, "SELECT GSJC00 FROM XTTGSSZ0 WHERE GSDM00='A1'");
    EXPECT_EQ(m_temp.asString("GSJC00"), "总部");
    openQuery(m_temp, "SELECT GSDM00,DBLINK FROM XTTGSSZ0 WHERE GSJC00='总部'");
    EXPECT_EQ(m_temp.asString("GSDM00"), "A1");
    EXPECT_EQ(m_temp.asString("DBLINK"), "");
}

TEST_F(SummaryStatements, StoredAmountsSumPerProductWithinTheDays)
{
    const QStringList expected = {
        "SPDM00=P001|SL0000=5|JE0000=585|SE0000=85|SPMC00=甲品|DJIA00=117|BHSJE0=500",
        "SPDM00=P002|SL0000=10|JE0000=1000|SE0000=145.3|SPMC00=乙品|DJIA00=100|BHSJE0=854.7",
        "SPDM00=P003|SL0000=0|JE0000=0|SE0000=0|SPMC00=丙品|DJIA00=|BHSJE0=0",
    };
    for (const bool guarded : {true, false}) {
        SCOPED_TRACE(guarded ? "NULLIF" : "plain");
        openQuery(m_summary, withGuard(summary("135021020000", "LNK1", kDay, kDay), guarded));
        EXPECT_EQ(rowsOf(m_summary), expected);
    }
    // Dates as a locale may write them, and links in lower case, read the same.
    openQuery(m_summary, replaced(summary("135021020000", "lnk1", kDay, kDay), "2004-05-12", "2004/5/12"));
    EXPECT_EQ(rowsOf(m_summary), expected);

    openQuery(m_summary, summary("135021020000", "LNK1", kDay.addDays(-1), kDay.addDays(1)));
    EXPECT_EQ(rowsOf(m_summary).first(), "SPDM00=P001|SL0000=11|JE0000=1287|SE0000=187|SPMC00=甲品|DJIA00=117|BHSJE0=1100");
}

TEST_F(SummaryStatements, UnitPricesDeriveAmountsAtSeventeenPercent)
{
    for (const bool guarded : {true, false}) {
        SCOPED_TRACE(guarded ? "NULLIF" : "plain");
        openQuery(m_summary, withGuard(summary("135021020001", "LNK1", kDay, kDay), guarded));
        EXPECT_EQ(rowsOf(m_summary), QStringList({
            "SPDM00=P001|SL0000=5|JE0000=936|SE0000=136|SPMC00=甲品|DJIA00=187.2|BHSJE0=800",
            "SPDM00=P002|SL0000=4|JE0000=117|SE0000=17|SPMC00=乙品|DJIA00=29.25|BHSJE0=100",
        }));
    }
}

TEST_F(SummaryStatements, FailuresLeaveTheSummaryClosed)
{
    openQuery(m_summary, summary("135021020000", "LNK1", kDay, kDay));
    const std::pair<std::string, std::string> cases[] = {
        {summary("135021020000", "LNK7", kDay, kDay), "数据库链接“LNK7”不存在：DB_LINKS 中没有这个链接"},
        {replaced(summary("135021020000", "LNK1", kDay, kDay), "2004-05-12", "2004-13-12"),
         "TO_DATE: cannot read '2004-13-12' with format 'YYYY-MM-DD': month must be between 1 and 12"},
        {"SELECT SPDM00,SL0000,JE0000,SE0000,SL0000 DJIA00,SPDM00 SPMC00 FROM NEW.XSVXSFP0@LNK1",
         "查询结果中没有字段“BHSJE0”"},
    };
    for (const auto& [statement, message] : cases) {
        SCOPED_TRACE(message);
        try {
            openQuery(m_summary, statement);
            ADD_FAILURE() << "opened";
        } catch (const qelvan::DatabaseError& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_FALSE(m_summary.active());
        EXPECT_EQ(m_summary.recordCount(), 0);
    }
}

// A sales line whose date is no date: a number written as text (read as a
// number, it compared false with every day and left the totals without a
// word) or a date in another form (it failed in English). The server the
// embedded engine stands in for has only dates there and raises an error;
// so does the summary, naming the value and the column.
TEST_F(SummaryStatements, ASalesLineWhoseDateIsNoDateFailsTheSummaryNamingIt)
{
    qelvan::test::writeDatabase(m_folder.file("vuq.db"), "INSERT INTO DB_LINKS VALUES('LNK2', 'sales2.db');");
    for (const char* date : {"2453137.9", "2004/05/12 10:00:00"}) {
        SCOPED_TRACE(date);
        QFile::remove(QString::fromStdString(m_folder.file("sales2.db")));
        qelvan::test::writeDatabase(m_folder.file("sales2.db"),
                                    "CREATE TABLE XSVXSFP0(SPDM00 TEXT, SL0000 REAL, JE0000 REAL, SE0000 REAL, GSDW00 TEXT,"
                                    " YWRY00 TEXT, YWRQ00 TEXT);"
                                    "INSERT INTO XSVXSFP0 VALUES('P001', 1, 117, 17, '135021020000', '1000', '2004-05-12'),"
                                    " ('P001', 2, 234, 34, '135021020000', '1000', '" + std::string(date) + "');");
        try {
            openQuery(m_summary, summary("135021020000", "LNK2", kDay, kDay));
            ADD_FAILURE() << "opened with " << m_summary.recordCount() << " rows";
        } catch (const qelvan::DatabaseError& e) {
            EXPECT_EQ(e.what(), "列 A.YWRQ00 中的“" + std::string(date) + "”不是日期");
        }
        EXPECT_FALSE(m_summary.active());
    }
}

TEST_F(SummaryStatements, DayRangeUsesTheIndexOnTruncatedDates)
{
    auto& db = m_session.database("VUQ");
    for (const qelvan::SqlDialect dialect : {qelvan::SqlDialect::Oracle, qelvan::SqlDialect::Embedded}) {
        SCOPED_TRACE(int(dialect));
        const QString statement = qelvan::sales::summaryStatement(QStringLiteral("135021020000"),
                                                                  QStringLiteral("LNK1"), kDay, kDay, dialect);
        const auto plan = db.execute("EXPLAIN QUERY PLAN " + statement.toStdString());
        const int detail = plan.columnIndex("detail");
        ASSERT_GE(detail, 0);
        std::string details;
        for (const auto& row : plan.rows)
            details += std::get<std::string>(row[size_t(detail)]) + "\n";
        EXPECT_NE(details.find("USING INDEX XSVXSFP0_DAY (<expr>>? AND <expr><?)"), std::string::npos) << details;
    }
}

namespace shapes = qelvan::test::shapes;

// The sales lines of the shapes, in a link of their own.
std::unique_ptr<qelvan::Database> shapesDatabase(qelvan::test::Folder& folder)
{
    qelvan::test::writeDatabase(folder.file("vuq.db"),
                                std::string("CREATE TABLE GSTJYGL1(SPDM00 VARCHAR(8), SPMC00 VARCHAR(30));"
                                            "INSERT INTO GSTJYGL1 VALUES ") +
                                    shapes::productRows() +
                                    ";CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);"
                                    "INSERT INTO DB_LINKS VALUES('LNK1', 'sales1.db');");
    qelvan::test::writeDatabase(
        folder.file("sales1.db"),
        std::string("CREATE TABLE XSVXSFP0(SPDM00 VARCHAR(8), SL0000 REAL, JE0000 REAL, SE0000 REAL, "
                    "GSDW00 VARCHAR(12), YWRY00 VARCHAR(4), YWRQ00 DATE);"
                    "INSERT INTO XSVXSFP0 VALUES ") +
            shapes::amountRows() +
            ";CREATE TABLE XSVGJFP0(SPDM00 VARCHAR(8), SL0000 REAL, DJIA00 REAL, GSDW00 VARCHAR(12), "
            "YWRY00 VARCHAR(4), CKRQ00 DATE);"
            "INSERT INTO XSVGJFP0 VALUES " +
            shapes::priceRows() + ";");
    return qelvan::openEmbeddedDatabase(folder.file("vuq.db"), true);
}

// The summary grouped where the lines are gives the window's rows, to the
// cent, whatever the names table holds (the same check runs on PostgreSQL).
TEST(SummaryShapes, GroupedAtTheSourceGivesTheWindowsRowsToTheCent)
{
    qelvan::test::Folder folder;
    const auto db = shapesDatabase(folder);
    ASSERT_EQ(qelvan::dialectOf(*db), qelvan::SqlDialect::Embedded);

    for (const shapes::Case& c : shapes::kCases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.start.toString(Qt::ISODate).toStdString());
        const QString code = QLatin1String(c.code), link = QStringLiteral("LNK1");
        const QStringList window = shapes::rowsToTheCent(
            db->execute(qelvan::sales::summaryStatement(code, link, c.start, c.end).toStdString()));
        EXPECT_EQ(shapes::rowsToTheCent(db->execute(
                      qelvan::sales::summaryOfProductTotals(
                          qelvan::sales::productTotalsStatement(code, link, c.start, c.end))
                          .toStdString())),
                  window);
        EXPECT_EQ(shapes::rowsToTheCent(db->execute(
                      qelvan::sales::summaryStatement(code, link, c.start, c.end, qelvan::SqlDialect::Embedded)
                          .toStdString())),
                  window);
        if (&c == &shapes::kCases[0]) {
            EXPECT_EQ(window, shapes::oneDayOfStoredAmounts());
        }
    }
}

// 全部公司 is the sum of its companies' summaries, to the cent, in both
// shapes, whatever the names table holds: two companies of one view read
// together, one of the other view (the same check runs on PostgreSQL).
TEST(SummaryShapes, SeveralCompaniesAddUpToTheirOwnSummariesToTheCent)
{
    qelvan::test::Folder folder;
    const auto db = shapesDatabase(folder);
    const std::vector<qelvan::sales::Company> companies{
        {QStringLiteral("135021020000"), QStringLiteral("LNK1")},
        {QStringLiteral("135021030000"), QStringLiteral("LNK1")},
        {QStringLiteral("135021000000"), QStringLiteral("LNK1")},
    };
    for (const int days : {0, 2}) {
        const QDate start = QDate(2004, 5, 12).addDays(-days / 2), end = QDate(2004, 5, 12).addDays(days / 2);
        SCOPED_TRACE(days);
        std::vector<qelvan::ResultSet> own;
        for (const qelvan::sales::Company& c : companies)
            own.push_back(db->execute(qelvan::sales::summaryStatement(c.code, c.link, start, end).toStdString()));
        const QStringList expected = shapes::sumToTheCent(own);
        EXPECT_EQ(expected.size(), 7);
        for (const qelvan::SqlDialect dialect : {qelvan::SqlDialect::Oracle, qelvan::SqlDialect::Embedded}) {
            SCOPED_TRACE(int(dialect));
            EXPECT_EQ(shapes::rowsToTheCent(db->execute(
                          qelvan::sales::summaryStatement(companies, start, end, dialect).toStdString())),
                      expected);
        }
    }
}

// The loops of the query that joins the names (B) to the totals, as the
// engine plans them: the loop over B and its siblings.
std::vector<std::string> joinLoops(qelvan::Database& db, const QString& statement)
{
    const qelvan::ResultSet plan = db.execute("EXPLAIN QUERY PLAN " + statement.toStdString());
    const int parent = plan.columnIndex("parent");
    const int detail = plan.columnIndex("detail");
    const auto isLoop = [](const std::string& text) {
        return text.rfind("SCAN ", 0) == 0 || text.rfind("SEARCH ", 0) == 0;
    };
    std::int64_t join = -1;
    for (const auto& row : plan.rows) {
        const std::string& text = std::get<std::string>(row[size_t(detail)]);
        if (text.rfind("SCAN B", 0) == 0 || text.rfind("SEARCH B ", 0) == 0)
            join = std::get<std::int64_t>(row[size_t(parent)]);
    }
    std::vector<std::string> loops;
    for (const auto& row : plan.rows) {
        const std::string& text = std::get<std::string>(row[size_t(detail)]);
        if (std::get<std::int64_t>(row[size_t(parent)]) == join && isLoop(text))
            loops.push_back(text);
    }
    return loops;
}

// The engine's shape never reads a table once per row of another, whatever
// index the names table has: without one, a product table of any size was
// read in full once per product sold (minutes at 100,000 products); with
// one, it is searched, not read in full.
TEST(SummaryShapes, NoTableIsReadOncePerRowOfAnother)
{
    qelvan::test::Folder folder;
    shapesDatabase(folder).reset();
    const QDate day(2004, 5, 12);
    const std::vector<qelvan::sales::Company> oneCompany{{QStringLiteral("135021020000"), QStringLiteral("LNK1")}};
    const std::vector<qelvan::sales::Company> threeCompanies{
        {QStringLiteral("135021020000"), QStringLiteral("LNK1")},
        {QStringLiteral("135021030000"), QStringLiteral("LNK1")},
        {QStringLiteral("135021000000"), QStringLiteral("LNK1")},
    };
    for (const bool indexed : {false, true}) {
        if (indexed)
            qelvan::test::writeDatabase(folder.file("vuq.db"), "CREATE INDEX GSTJYGL1_SPDM00 ON GSTJYGL1(SPDM00);");
        const auto db = qelvan::openEmbeddedDatabase(folder.file("vuq.db"), true);
        for (const auto* companies : {&oneCompany, &threeCompanies}) {
            SCOPED_TRACE(std::to_string(companies->size()) + (indexed ? " companies, names indexed" : " companies"));
            const QString statement =
                qelvan::sales::summaryStatement(*companies, day, day, qelvan::SqlDialect::Embedded);
            const std::vector<std::string> loops = joinLoops(*db, statement);
            std::string plan;
            for (const std::string& loop : loops)
                plan += loop + "\n";
            ASSERT_EQ(loops.size(), 2u) << plan;
            EXPECT_TRUE(loops[0].rfind("SCAN ", 0) != 0 || loops[1].rfind("SCAN ", 0) != 0) << plan;
            if (indexed) {
                EXPECT_NE(std::find(loops.begin(), loops.end(), "SEARCH B USING INDEX GSTJYGL1_SPDM00 (SPDM00=?)"),
                          loops.end())
                    << plan;
            }
            EXPECT_EQ(shapes::rowsToTheCent(db->execute(statement.toStdString())),
                      shapes::rowsToTheCent(db->execute(
                          qelvan::sales::summaryStatement(*companies, day, day, qelvan::SqlDialect::Oracle)
                              .toStdString())));
        }
    }
}

// How often the engine sorts while it runs `statement`: plan lines that
// start with `what`.
int sorts(qelvan::Database& db, const std::string& statement, const char* what)
{
    const qelvan::ResultSet plan = db.execute("EXPLAIN QUERY PLAN " + statement);
    const int detail = plan.columnIndex("detail");
    return int(std::count_if(plan.rows.begin(), plan.rows.end(), [&](const auto& row) {
        return std::get<std::string>(row[size_t(detail)]).rfind(what, 0) == 0;
    }));
}

// The lines are summed by product without sorting them: the engine's GROUP
// BY sorted every line of a year (spilling to temporary files past its
// cache), then the products again for the name join. No summary sorts more
// than its products' codes and names, and one company's gives its rows in
// their order as the window's own text does.
TEST(SummaryShapes, TheLinesAreNeverSortedOnlyTheProducts)
{
    qelvan::test::Folder folder;
    const auto db = shapesDatabase(folder);
    const QDate day(2004, 5, 12);
    const std::vector<qelvan::sales::Company> companies{
        {QStringLiteral("135021020000"), QStringLiteral("LNK1")},
        {QStringLiteral("135021030000"), QStringLiteral("LNK1")},
        {QStringLiteral("135021000000"), QStringLiteral("LNK1")},
    };
    size_t mostRows = 0;
    for (const auto& company : companies) {
        SCOPED_TRACE(company.code.toStdString());
        const std::string shape =
            qelvan::sales::summaryStatement(company.code, company.link, day, day, qelvan::SqlDialect::Embedded)
                .toStdString();
        EXPECT_EQ(sorts(*db, shape, "USE TEMP B-TREE"), 0);
        const auto codesAndNames = [&](const std::string& statement) {
            const auto text = [](const qelvan::Cell& cell) {
                const auto* chars = std::get_if<std::string>(&cell);
                return chars ? *chars : std::string(cell.index() == 0 ? "NULL" : "?");
            };
            std::vector<std::pair<std::string, std::string>> rows;
            for (const auto& row : db->execute(statement).rows)
                rows.emplace_back(text(row[0]), text(row[6]));
            return rows;
        };
        const auto own =
            codesAndNames(qelvan::sales::summaryStatement(company.code, company.link, day, day).toStdString());
        mostRows = std::max(mostRows, own.size());
        EXPECT_EQ(codesAndNames(shape), own);
    }
    EXPECT_GE(mostRows, 3u);   // an order to keep
    const qelvan::GatheredStatement gathered =
        qelvan::sales::gatheredSummary(companies, day, day, qelvan::SqlDialect::Embedded);
    ASSERT_EQ(gathered.pieces.size(), 3u);
    for (const qelvan::LinkPiece& piece : gathered.pieces)
        EXPECT_EQ(sorts(*db, piece.statement, "USE TEMP B-TREE"), 0) << piece.statement;
    // 全部公司 as one statement, and its gathered pieces summed again.
    EXPECT_EQ(sorts(*db, gathered.asOneStatement(), "USE TEMP B-TREE"), 0);
    EXPECT_EQ(
        sorts(*db, qelvan::sales::summaryStatement(companies, day, day, qelvan::SqlDialect::Embedded).toStdString(),
              "USE TEMP B-TREE"),
        0);
}

} // namespace
