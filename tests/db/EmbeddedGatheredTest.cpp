// The embedded backend's statements over several links, each link's piece on
// a connection and thread of its own: any number of link files, the same
// rows as one statement, every piece's rows or a failure naming its link,
// and 取消 stopping every piece.

#include "TestDatabases.h"

#include "db/ResultCollector.h"

#include <qelvan/backends.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qelvan::Cell;
using qelvan::ColumnType;
using qelvan::DatabaseError;
using qelvan::GatheredStatement;
using qelvan::test::writeDatabase;

const char* const kCompanies[] = {"C1", "C2"};

// The companies' products grouped where a link leads, as the summary of
// 全部公司 groups them.
std::string piece(const std::string& link, const std::string& view = "XSVXSFP0")
{
    return "SELECT A.SPDM00,SUM(SL0000) SL0000,SUM(JE0000) JE0000,SUM(SE0000) SE0000 FROM  NEW." + view + "@"
           + link + " A WHERE A.GSDW00 IN ('C1','C2') AND A.YWRY00='1000'"
                    " AND TRUNC(A.YWRQ00)>=TO_DATE('2004-05-01','YYYY-MM-DD')"
                    " AND TRUNC(A.YWRQ00)<=TO_DATE('2004-05-31','YYYY-MM-DD') GROUP BY A.SPDM00";
}

const char* const kOuter =
    "SELECT A.SPDM00,SUM(A.SL0000) SL0000,SUM(A.JE0000) JE0000,SUM(A.SE0000) SE0000, "
    "SUM(A.JE0000)/NULLIF(SUM(A.SL0000),0) DJIA00,SUM(A.JE0000)-SUM(A.SE0000) BHSJE0,B.SPMC00 "
    "FROM QELVAN_PIECES A,GSTJYGL1 B WHERE A.SPDM00=B.SPDM00 GROUP BY A.SPDM00,B.SPMC00";

GatheredStatement gathered(const std::vector<std::string>& links)
{
    GatheredStatement statement;
    for (const std::string& link : links)
        statement.pieces.push_back({link, piece(link)});
    statement.columns = {{"SPDM00", ColumnType::Text},
                         {"SL0000", ColumnType::Float},
                         {"JE0000", ColumnType::Float},
                         {"SE0000", ColumnType::Float}};
    statement.outer = kOuter;
    return statement;
}

qelvan::ResultSet run(qelvan::Database& db, const GatheredStatement& statement,
                      const qelvan::ProgressCallback* progress = nullptr)
{
    qelvan::db::ResultCollector collector;
    dynamic_cast<qelvan::LinkAware&>(db).streamGathered(statement, collector, progress);
    return collector.take();
}

std::vector<std::string> linkNames(int count)
{
    std::vector<std::string> links;
    for (int i = 0; i < count; ++i)
        links.push_back("L" + std::to_string(i));
    return links;
}

// What the summary must give per product, added up here in whole cents and
// tenths of a carton, never by the engine.
struct Expected {
    std::int64_t tenths = 0, amountCents = 0, taxCents = 0;
};

// A head office's two companies in `linkCount` link files, each with
// lines the summary leaves out (another company, another clerk, another
// month, a product without a name) beside those it adds up.
class ManyLinks : public ::testing::Test {
protected:
    static constexpr int kLinkCount = 60;

    static void SetUpTestSuite()
    {
        s_folder = new qelvan::test::Folder;
        s_expected = new std::map<int, std::map<std::string, Expected>>;
        std::string catalog = "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);"
                              "CREATE TABLE GSTJYGL1(SPDM00 TEXT, SPMC00 TEXT);";
        for (int p = 1; p <= 30; ++p)   // P031 and above have no name
            catalog += "INSERT INTO GSTJYGL1 VALUES('" + product(p) + "','品" + std::to_string(p) + "');";
        std::map<std::string, Expected> running;
        std::uint32_t seed = 7;
        const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
        for (int link = 0; link < kLinkCount; ++link) {
            const std::string file = "l" + std::to_string(link) + ".db";
            catalog += "INSERT INTO DB_LINKS VALUES('L" + std::to_string(link) + "','" + file + "');";
            std::string lines = "CREATE TABLE XSVXSFP0(SPDM00 TEXT, SL0000 NUMBER, JE0000 NUMBER, SE0000 NUMBER,"
                                " GSDW00 TEXT, YWRY00 TEXT, YWRQ00 DATE); INSERT INTO XSVXSFP0 VALUES";
            for (int line = 0; line < 80; ++line) {
                const int p = 1 + int(next() % 33);
                const std::int64_t tenths = std::int64_t(next() % 200) - 40;   // returns too
                const std::int64_t cents = tenths * (1000 + std::int64_t(next() % 9000)) / 10;
                const std::int64_t tax = cents * 17 / 117;
                const unsigned kind = next() % 10;
                const char* company = kind == 0 ? "C9" : kCompanies[kind % 2];
                const char* clerk = kind == 1 ? "2000" : "1000";
                const char* day = kind == 2 ? "2004-06-01 00:00:00" : kind == 3 ? "2004-05-31 23:59:59"
                                                                                 : "2004-05-01 00:00:00";
                char values[200];
                std::snprintf(values, sizeof values, "%s('%s',%.1f,%.2f,%.2f,'%s','%s','%s')", line ? "," : "",
                              product(p).c_str(), double(tenths) / 10, double(cents) / 100, double(tax) / 100,
                              company, clerk, day);
                lines += values;
                if (kind != 0 && kind != 1 && kind != 2 && p <= 30) {
                    Expected& e = running[product(p)];
                    e.tenths += tenths;
                    e.amountCents += cents;
                    e.taxCents += tax;
                }
            }
            writeDatabase(s_folder->file(file.c_str()), lines + ";");
            if (link + 1 == 8 || link + 1 == 12 || link + 1 == kLinkCount)
                (*s_expected)[link + 1] = running;
        }
        writeDatabase(s_folder->file("host.db"), catalog);
    }
    static void TearDownTestSuite()
    {
        delete s_expected;
        delete s_folder;
    }

    static std::string product(int p)
    {
        char code[8];
        std::snprintf(code, sizeof code, "P%03d", p);
        return code;
    }

    // Every file of the folder and its contents' hash.
    static std::map<QString, QByteArray> folderContents()
    {
        std::map<QString, QByteArray> contents;
        const QDir dir(QString::fromStdString(s_folder->path()));
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            contents[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        }
        return contents;
    }

    static qelvan::test::Folder* s_folder;
    static std::map<int, std::map<std::string, Expected>>* s_expected;
};

qelvan::test::Folder* ManyLinks::s_folder = nullptr;
std::map<int, std::map<std::string, Expected>>* ManyLinks::s_expected = nullptr;

std::int64_t scaled(const Cell& cell, int by)
{
    const double value = std::holds_alternative<std::int64_t>(cell) ? double(std::get<std::int64_t>(cell))
                                                                   : std::get<double>(cell);
    const double exact = value * by;
    EXPECT_NEAR(exact, std::round(exact), 1e-6) << "a sum off its decimals: " << value;
    return std::llround(exact);
}

TEST_F(ManyLinks, AnyNumberOfLinkFilesAddUpExactly)
{
    const auto before = folderContents();
    for (const bool readOnly : {true, false}) {
        auto db = qelvan::openEmbeddedDatabase(s_folder->file("host.db"), readOnly);
        for (const int links : {12, kLinkCount}) {
            SCOPED_TRACE(std::to_string(links) + " link files, " + (readOnly ? "read-only" : "writable"));
            const qelvan::ResultSet result = run(*db, gathered(linkNames(links)));
            const std::map<std::string, Expected>& expected = s_expected->at(links);
            ASSERT_EQ(result.rows.size(), expected.size());
            for (const auto& row : result.rows) {
                const std::string code = std::get<std::string>(row[0]);
                const Expected& e = expected.at(code);
                EXPECT_EQ(scaled(row[1], 10), e.tenths) << code;
                EXPECT_EQ(scaled(row[2], 100), e.amountCents) << code;
                EXPECT_EQ(scaled(row[3], 100), e.taxCents) << code;
                EXPECT_EQ(scaled(row[5], 100), e.amountCents - e.taxCents) << code;
                EXPECT_EQ(std::get<std::string>(row[6]), "品" + std::to_string(std::stoi(code.substr(1))));
            }
        }
        // Run again on the same connection: the pieces' table of the last
        // statement is gone, not added to.
        EXPECT_EQ(run(*db, gathered(linkNames(12))).rows.size(), s_expected->at(12).size());
    }
    EXPECT_EQ(folderContents(), before) << "a file written, or one left behind";
}

// Where one statement can still read every link, it gives the very same
// cells: the pieces' sums are added up by the engine's own SUM either way.
TEST_F(ManyLinks, TheSameRowsAsOneStatement)
{
    auto db = qelvan::openEmbeddedDatabase(s_folder->file("host.db"), true);
    const GatheredStatement statement = gathered(linkNames(8));
    const qelvan::ResultSet pieceByPiece = run(*db, statement);
    const qelvan::ResultSet one = db->execute(statement.asOneStatement());
    ASSERT_EQ(pieceByPiece.rows.size(), s_expected->at(8).size());
    EXPECT_EQ(pieceByPiece.rows, one.rows);
    ASSERT_EQ(pieceByPiece.columns.size(), one.columns.size());
    for (size_t c = 0; c < one.columns.size(); ++c) {
        EXPECT_EQ(pieceByPiece.columns[c].name, one.columns[c].name);
        EXPECT_EQ(pieceByPiece.columns[c].type, one.columns[c].type) << one.columns[c].name;
    }
}

// Counts what reaches the sink: a failed statement hands over nothing.
class CountingSink final : public qelvan::ResultSink {
public:
    void begin(const std::vector<qelvan::Column>&) override { ++begun; }
    void row(const qelvan::CellView*) override { ++rows; }
    int begun = 0;
    int rows = 0;
};

// Pieces that never end beside a piece that fails or a progress that says
// stop: the statement ends, every piece stopped, with the failure of the
// link that failed, and the database answers the next statement.
class Stopping : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string catalog = "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);"
                              "CREATE TABLE GSTJYGL1(SPDM00 TEXT, SPMC00 TEXT);"
                              "INSERT INTO GSTJYGL1 VALUES('P001','甲品');"
                              "INSERT INTO DB_LINKS VALUES('GONE','missing.db'), ('BARE','bare.db');";
        for (int i = 0; i < 4; ++i) {
            const std::string file = "e" + std::to_string(i) + ".db";
            catalog += "INSERT INTO DB_LINKS VALUES('E" + std::to_string(i) + "','" + file + "');";
            writeDatabase(m_folder.file(file.c_str()),
                          "CREATE TABLE XSVXSFP0(SPDM00 TEXT, SL0000 NUMBER, JE0000 NUMBER, SE0000 NUMBER,"
                          " GSDW00 TEXT, YWRY00 TEXT, YWRQ00 DATE);"
                          "INSERT INTO XSVXSFP0 VALUES('P001',1,10.01,1.45,'C1','1000','2004-05-02');"
                          "CREATE VIEW ENDLESS AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N)"
                          " SELECT 'P001' SPDM00, 1 SL0000, 1 JE0000, 0 SE0000, 'C1' GSDW00, '1000' YWRY00,"
                          " '2004-05-02' YWRQ00 FROM N;");
        }
        writeDatabase(m_folder.file("bare.db"), "CREATE TABLE OTHER(V INTEGER);");
        writeDatabase(m_folder.file("host.db"), catalog);
    }

    // The links' pieces, reading the view that never ends where `endless`.
    static GatheredStatement statement(const std::vector<std::pair<std::string, bool>>& links)
    {
        GatheredStatement s = gathered({});
        for (const auto& [link, endless] : links)
            s.pieces.push_back({link, piece(link, endless ? "ENDLESS" : "XSVXSFP0")});
        return s;
    }

    void expectUsable(qelvan::Database& db)
    {
        const qelvan::ResultSet result = run(db, statement({{"E0", false}, {"E1", false}, {"E2", false}}));
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(result.rows[0][2], Cell(30.03));
    }

    qelvan::test::Folder m_folder;
};

TEST_F(Stopping, AFailingPieceFailsTheWholeStatementNamingItsLink)
{
    auto db = qelvan::openEmbeddedDatabase(m_folder.file("host.db"), true);
    const std::string bare = m_folder.file("bare.db");
    const struct {
        const char* link;
        std::string message;
    } cases[] = {
        {"BARE", "数据库链接“BARE”（" + bare + "）出错：没有表或视图 NEW.ENDLESS@BARE"},
        {"GONE", "无法打开数据库链接“GONE”的文件 " + m_folder.file("missing.db") + "：文件不存在"},
        {"NONE", "数据库链接“NONE”不存在：DB_LINKS 中没有这个链接"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        CountingSink sink;
        try {
            // The failing piece first, so that it runs however few cores
            // there are, and the pieces that never end must be stopped.
            dynamic_cast<qelvan::LinkAware&>(*db).streamGathered(
                statement({{c.link, true}, {"E0", true}, {"E1", true}, {"E2", true}}), sink, nullptr);
            ADD_FAILURE() << "no failure";
        } catch (const qelvan::StatementCancelled&) {
            ADD_FAILURE() << "cancelled";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(sink.begun + sink.rows, 0) << "rows of a failed statement";
        expectUsable(*db);
    }
}

TEST_F(Stopping, CancelFromProgressStopsEveryPiece)
{
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only host" : "writable host");
        auto db = qelvan::openEmbeddedDatabase(m_folder.file("host.db"), readOnly);
        const GatheredStatement endless = statement({{"E0", true}, {"E1", true}, {"E2", true}, {"E3", true}});
        // The host's code runs statements of its own from the callback (its
        // progress box pumps the application's events).
        int calls = 0;
        std::vector<qelvan::ResultSet> inner;
        const qelvan::ProgressCallback stopAtTen = [&] {
            if (++calls == 3)
                inner.push_back(db->execute("SELECT COUNT(*) FROM DB_LINKS"));
            return calls < 10;
        };
        CountingSink sink;
        EXPECT_THROW(dynamic_cast<qelvan::LinkAware&>(*db).streamGathered(endless, sink, &stopAtTen),
                     qelvan::StatementCancelled);
        EXPECT_EQ(calls, 10);
        EXPECT_EQ(sink.begun + sink.rows, 0);
        ASSERT_EQ(inner.size(), 1u);
        EXPECT_EQ(inner[0].rows.at(0).at(0), Cell(std::int64_t(6)));

        const qelvan::ProgressCallback throws = []() -> bool { throw std::runtime_error("from the callback"); };
        try {
            run(*db, endless, &throws);
            ADD_FAILURE() << "ran";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "from the callback");
        }
        expectUsable(*db);
    }
}

// The connections a statement's pieces ran on serve the next one: a link
// file replaced in between (the nightly copy) is read as it is now.
TEST_F(Stopping, TheNextStatementReadsReplacedFiles)
{
    auto db = qelvan::openEmbeddedDatabase(m_folder.file("host.db"), true);
    expectUsable(*db);
    writeDatabase(m_folder.file("new.db"),
                  "CREATE TABLE XSVXSFP0(SPDM00 TEXT, SL0000 NUMBER, JE0000 NUMBER, SE0000 NUMBER,"
                  " GSDW00 TEXT, YWRY00 TEXT, YWRQ00 DATE);"
                  "INSERT INTO XSVXSFP0 VALUES('P001',1,0.02,0,'C2','1000','2004-05-31');");
    ASSERT_EQ(std::rename(m_folder.file("new.db").c_str(), m_folder.file("e1.db").c_str()), 0);
    const qelvan::ResultSet result = run(*db, statement({{"E0", false}, {"E1", false}, {"E2", false}}));
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][2], Cell(20.04));
}

} // namespace
