// The embedded backend: links through DB_LINKS, read-only access, column types.

#include "TestDatabases.h"

#include <qelvan/backends.h>

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using qelvan::Cell;
using qelvan::ColumnType;
using qelvan::DatabaseError;
using qelvan::test::errorOf;
using qelvan::test::writeDatabase;

std::int64_t single(qelvan::Database& db, const std::string& statement)
{
    const auto result = db.execute(statement);
    EXPECT_EQ(result.rows.size(), 1u);
    return std::get<std::int64_t>(result.rows.at(0).at(0));
}

int attachLimit()
{
    sqlite3* raw = nullptr;
    sqlite3_open(":memory:", &raw);
    const int limit = sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, -1);
    sqlite3_close(raw);
    return limit;
}

class Links : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeDatabase(m_folder.file("host.db"),
                      "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);"
                      "INSERT INTO DB_LINKS VALUES('Lnk1','sales/one.db');"
                      "INSERT INTO DB_LINKS VALUES('LNK2','" + m_other.file("two.db") + "');"
                      "INSERT INTO DB_LINKS VALUES('GONE','missing.db');"
                      "INSERT INTO DB_LINKS VALUES('JUNK','junk.db');"
                      "INSERT INTO DB_LINKS VALUES('TORN','torn.db');"
                      "INSERT INTO DB_LINKS VALUES('WORN','worn.db');");
        QDir(QString::fromStdString(m_folder.path())).mkdir("sales");
        writeDatabase(m_folder.file("sales/one.db"), "CREATE TABLE T(V INTEGER); INSERT INTO T VALUES(1);");
        writeDatabase(m_other.file("two.db"), "CREATE TABLE T(V INTEGER); INSERT INTO T VALUES(2);");
        QFile junk(QString::fromStdString(m_folder.file("junk.db")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        // A database whose header is sound and whose catalogue page is not.
        writeDatabase(m_folder.file("torn.db"), "CREATE TABLE T(V INTEGER);");
        QFile torn(QString::fromStdString(m_folder.file("torn.db")));
        ASSERT_TRUE(torn.open(QIODevice::ReadWrite));
        torn.seek(100);
        torn.write(QByteArray(64, '\xff'));
        torn.close();
        // One whose catalogue is sound and whose table is not: found while reading.
        writeDatabase(m_folder.file("worn.db"),
                      "CREATE TABLE T(V INTEGER); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c"
                      " WHERE x<5000) INSERT INTO T SELECT x FROM c;");
        QFile worn(QString::fromStdString(m_folder.file("worn.db")));
        ASSERT_TRUE(worn.open(QIODevice::ReadWrite));
        worn.seek(4096);
        worn.write(QByteArray(8192, '\x5a'));
    }

    qelvan::test::Folder m_folder;
    qelvan::test::Folder m_other;
};

TEST_F(Links, ResolveThroughTheCatalogRelativeToTheHostFolder)
{
    auto db = qelvan::openEmbeddedDatabase(m_folder.file("host.db"), true);
    EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@LNK1"), 1);
    EXPECT_EQ(single(*db, "SELECT V FROM new.t@lnk2"), 2);
    EXPECT_EQ(single(*db, "SELECT A.V*10+B.V FROM NEW.T@lnk1 A, T@Lnk2 B"), 12);
}

// Failures name the link and its file, and an object as the statement
// writes it, never the name the engine reads it under.
TEST_F(Links, FailuresNameTheLinkItsFileAndTheObjectAsWritten)
{
    auto db = qelvan::openEmbeddedDatabase(m_folder.file("host.db"), true);
    const std::string one = m_folder.file("sales/one.db");
    const std::pair<const char*, std::string> cases[] = {
        {"SELECT V FROM NEW.T@LNK9", "数据库链接“LNK9”不存在：DB_LINKS 中没有这个链接"},
        {"SELECT V FROM NEW.T@GONE",
         "无法打开数据库链接“GONE”的文件 " + m_folder.file("missing.db") + "：文件不存在"},
        {"SELECT V FROM NEW.T@JUNK",
         "数据库链接“JUNK”的文件 " + m_folder.file("junk.db") + " 不是数据库"},
        {"SELECT SUM(V) FROM NEW.T@WORN",
         "读取数据库文件时出错：数据库文件已损坏（" + m_folder.file("host.db") + "、数据库链接“WORN”的文件 "
             + m_folder.file("worn.db") + "）"},
        {"SELECT V FROM NEW.T@TORN",
         "无法打开数据库链接“TORN”的文件 " + m_folder.file("torn.db") + "：数据库文件已损坏"},
        {"SELECT V FROM NEW.NOPE@LNK1", "数据库链接“LNK1”（" + one + "）出错：没有表或视图 NEW.NOPE@LNK1"},
        {"SELECT A.V FROM new.t@Lnk1 A, X.NOPE@lnk1 B",
         "数据库链接“LNK1”（" + one + "）出错：没有表或视图 X.NOPE@lnk1"},
        {"SELECT NOPE FROM NEW.T@LNK1", "no such column: NOPE"},
    };
    for (const auto& [statement, message] : cases) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(errorOf(*db, statement), message);
    }
    // The failures leave the connection usable.
    EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@LNK1"), 1);
}

// A company's database is read as it comes. Its views could read the
// engine's own information (pragma_database_list put the host's file paths
// into the error box; pragma_table_list names every table of the host):
// with the schema untrusted they get an error and read nothing. Defensive
// mode keeps even a host opened for writing from having its structure
// written behind the engine's back. Plain views, and those on TRUNC, work.
TEST_F(Links, ACompanysViewsCannotReadTheEnginesInformation)
{
    writeDatabase(m_folder.file("host.db"), "INSERT INTO DB_LINKS VALUES('SPY','spy.db');");
    writeDatabase(m_folder.file("spy.db"),
                  "CREATE TABLE S(V TEXT); INSERT INTO S VALUES('2004-05-12 10:00:00');"
                  "CREATE VIEW FILES AS SELECT file AS V FROM pragma_database_list;"
                  "CREATE VIEW TABLES AS SELECT name AS V FROM pragma_table_list;"
                  "CREATE VIEW DAYS AS SELECT TRUNC(V) AS V, UPPER('a') U FROM S;");
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only host" : "host open for writing");
        auto db = qelvan::openEmbeddedDatabase(m_folder.file("host.db"), readOnly);
        const std::string spy = m_folder.file("spy.db");
        EXPECT_EQ(errorOf(*db, "SELECT V FROM NEW.FILES@SPY"),
                  "数据库链接“SPY”（" + spy + "）出错：视图不能使用 pragma_database_list");
        EXPECT_EQ(errorOf(*db, "SELECT V FROM NEW.TABLES@SPY"),
                  "数据库链接“SPY”（" + spy + "）出错：视图不能使用 pragma_table_list");
        EXPECT_EQ(db->execute("SELECT V, U FROM NEW.DAYS@SPY").rows.at(0).at(0), Cell(std::string("2004-05-12")));
        // Asked directly, the statement is the host's own, as ever.
        EXPECT_EQ(db->execute("SELECT COUNT(*) FROM pragma_database_list").rows.size(), 1u);
        if (!readOnly) {
            db->execute("PRAGMA writable_schema=ON");
            EXPECT_EQ(errorOf(*db, "UPDATE sqlite_master SET sql=sql"), "table sqlite_master may not be modified");
        }
    }
}

TEST_F(Links, HostWithoutCatalogReportsTheLink)
{
    writeDatabase(m_folder.file("bare.db"), "CREATE TABLE X(A);");
    auto db = qelvan::openEmbeddedDatabase(m_folder.file("bare.db"), true);
    EXPECT_EQ(errorOf(*db, "SELECT * FROM T@LNK1"), "无法解析数据库链接“LNK1”：no such table: main.DB_LINKS");
}

// The nightly copy of a company's database replaces the link's file between
// two statements, and another program re-points the catalog: the next
// statement reads the new file through the new catalog.
TEST_F(Links, EachStatementReadsTheCurrentFileAndCatalog)
{
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only host" : "writable host");
        writeDatabase(m_folder.file("sales/one.db"), "DELETE FROM T; INSERT INTO T VALUES(4088);");
        writeDatabase(m_folder.file("host.db"), "UPDATE DB_LINKS SET FILE_NAME='sales/one.db' WHERE DB_LINK='Lnk1';");
        auto db = qelvan::openEmbeddedDatabase(m_folder.file("host.db"), readOnly);
        EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@LNK1"), 4088);

        writeDatabase(m_folder.file("sales/copy.db"), "CREATE TABLE T(V INTEGER); INSERT INTO T VALUES(4088000);");
        ASSERT_EQ(std::rename(m_folder.file("sales/copy.db").c_str(), m_folder.file("sales/one.db").c_str()), 0);
        EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@LNK1"), 4088000);

        // Written in place, also in WAL mode, where a file nobody writes is
        // read as immutable: the links stay attached between statements, but
        // never over a change.
        writeDatabase(m_folder.file("sales/one.db"), "UPDATE T SET V=4088001;");
        EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@LNK1"), 4088001);
        writeDatabase(m_folder.file("sales/one.db"), "PRAGMA journal_mode=WAL; UPDATE T SET V=4088002;");
        EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@LNK1"), 4088002);
        writeDatabase(m_folder.file("sales/one.db"), "UPDATE T SET V=4088003;");
        EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@LNK1"), 4088003);
        writeDatabase(m_folder.file("sales/one.db"), "PRAGMA journal_mode=DELETE;");

        writeDatabase(m_folder.file("host.db"),
                      "UPDATE DB_LINKS SET FILE_NAME='" + m_other.file("two.db") + "' WHERE DB_LINK='Lnk1';");
        EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@LNK1"), 2);
    }
}

TEST_F(Links, AreReadOnlyAndSoIsAReadOnlyHost)
{
    auto writable = qelvan::openEmbeddedDatabase(m_folder.file("host.db"), false);
    EXPECT_NE(errorOf(*writable, "INSERT INTO NEW.T@LNK1 VALUES(5)").find("readonly"), std::string::npos);
    EXPECT_EQ(single(*writable, "SELECT COUNT(*) FROM T@LNK1"), 1);

    auto readOnly = qelvan::openEmbeddedDatabase(m_folder.file("host.db"), true);
    EXPECT_NE(errorOf(*readOnly, "CREATE TABLE X(A)").find("readonly"), std::string::npos);
}

TEST(EmbeddedLinks, AnyNumberOfLinksBeyondTheAttachLimit)
{
    qelvan::test::Folder folder;
    const int limit = attachLimit();
    const int count = limit + 3;
    std::string catalog = "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);";
    for (int i = 0; i < count; ++i) {
        const std::string name = "l" + std::to_string(i) + ".db";
        writeDatabase(folder.file(name.c_str()),
                      "CREATE TABLE T(V INTEGER); INSERT INTO T VALUES(" + std::to_string(i) + ");");
        catalog += "INSERT INTO DB_LINKS VALUES('L" + std::to_string(i) + "','" + name + "');";
    }
    writeDatabase(folder.file("host.db"), catalog);
    auto db = qelvan::openEmbeddedDatabase(folder.file("host.db"), true);

    auto link = [](int i) { return "NEW.T@L" + std::to_string(i); };
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(single(*db, "SELECT V FROM " + link(i)), i);

    // A statement that needs as many links as can be attached, mixing
    // attached and detached ones.
    std::string all = "SELECT SUM(V) FROM (SELECT V FROM " + link(0);
    for (int i = 1; i < limit; ++i)
        all += " UNION ALL SELECT V FROM " + link(i * 3 % count);
    all += ")";
    std::int64_t sum = 0;
    for (int i = 0; i < limit; ++i)
        sum += i * 3 % count;
    EXPECT_EQ(single(*db, all), sum);

    std::string tooMany = "SELECT 1 FROM " + link(0);
    for (int i = 1; i <= limit; ++i)
        tooMany += ", " + link(i) + " X" + std::to_string(i);
    EXPECT_EQ(errorOf(*db, tooMany), "语句用到 " + std::to_string(limit + 1) + " 个数据库链接，最多只能同时打开 "
                                         + std::to_string(limit) + " 个");
}

// While a statement runs, its progress callback handles the application's
// events (the query's progress box), so a host's timer may run a statement
// of its own on the same database then. SQLite forbids using a connection
// from inside its own progress callback: such a statement used to detach a
// link the running one read (it failed, unseen, and every later statement
// on that link failed with "database L0 is already in use"), and could
// close a read-only host whose file had been replaced under the running
// statement. It runs on a connection of its own, and all results are right.
TEST(EmbeddedLinks, AStatementStartedWhileAnotherRunsGetsAConnectionOfItsOwn)
{
    qelvan::test::Folder folder;
    const int limit = attachLimit();
    std::string catalog = "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);";
    for (int i = 0; i <= limit; ++i) {
        const std::string name = "l" + std::to_string(i) + ".db";
        writeDatabase(folder.file(name.c_str()), "CREATE TABLE T(V INTEGER); INSERT INTO T VALUES(" + std::to_string(i) + ");");
        catalog += "INSERT INTO DB_LINKS VALUES('L" + std::to_string(i) + "','" + name + "');";
    }
    writeDatabase(folder.file("host.db"), catalog);
    const std::string outer = "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 300000)"
                              " SELECT SUM(X) + (SELECT V FROM NEW.T@L1) FROM C";
    const std::int64_t expected = std::int64_t(300000) * 300001 / 2 + 1;
    // Every link but the running statement's.
    std::string others = "SELECT SUM(V) FROM (SELECT V FROM NEW.T@L0";
    for (int i = 2; i <= limit; ++i)
        others += " UNION ALL SELECT V FROM NEW.T@L" + std::to_string(i);
    others += ")";
    const std::int64_t othersSum = std::int64_t(limit) * (limit + 1) / 2 - 1;

    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only host" : "writable host");
        auto db = qelvan::openEmbeddedDatabase(folder.file("host.db"), readOnly);
        auto& cancellable = dynamic_cast<qelvan::Cancellable&>(*db);
        const std::int64_t links = single(*db, "SELECT COUNT(*) FROM DB_LINKS");
        std::vector<std::int64_t> inner;
        int calls = 0;
        const qelvan::ProgressCallback progress = [&] {
            if (++calls == 2) {
                inner.push_back(single(*db, others));
                // The host's file replaced meanwhile (the nightly copy).
                const QString host = QString::fromStdString(folder.file("host.db"));
                QFile::remove(host + ".new");
                EXPECT_TRUE(QFile::copy(host, host + ".new"));
                writeDatabase(folder.file("host.db.new"), "INSERT INTO DB_LINKS VALUES('NEW','new.db');");
                EXPECT_EQ(::rename(QFile::encodeName(host + ".new").constData(), QFile::encodeName(host).constData()), 0);
                inner.push_back(single(*db, "SELECT COUNT(*) FROM DB_LINKS"));
                inner.push_back(single(*db, "SELECT V FROM NEW.T@L1"));
            }
            return true;
        };
        const qelvan::ResultSet result = cancellable.executeWithProgress(outer, progress);
        ASSERT_GT(calls, 2);
        EXPECT_EQ(std::get<std::int64_t>(result.rows.at(0).at(0)), expected);
        // Opened for it, the statement's connection reads the file now there.
        EXPECT_EQ(inner, (std::vector<std::int64_t>{othersSum, links + 1, 1}));
        // And the database goes on as before, on every link.
        EXPECT_EQ(std::get<std::int64_t>(db->execute(outer).rows.at(0).at(0)), expected);
        EXPECT_EQ(single(*db, others), othersSum);
        EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@L1"), 1);
    }
}

// Host and link databases in WAL mode: nothing is left in their folder that
// was not there, whether the host opened its database read-only or not and
// whether or not a writer has them open, and what a writer has only in its
// log is read.
TEST(EmbeddedFiles, WalDatabasesLeaveNoFileBehind)
{
    qelvan::test::Folder folder;
    writeDatabase(folder.file("host.db"), "PRAGMA journal_mode=WAL; CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);"
                                          "INSERT INTO DB_LINKS VALUES('LNK1','link.db'); CREATE TABLE H(V INTEGER);"
                                          "INSERT INTO H VALUES(7);");
    writeDatabase(folder.file("link.db"), "PRAGMA journal_mode=WAL; CREATE TABLE T(V INTEGER); INSERT INTO T VALUES(1);");
    const QDir dir(QString::fromStdString(folder.path()));
    const QStringList before = dir.entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(before, QStringList({"host.db", "link.db"}));

    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only host" : "writable host");
        {
            auto db = qelvan::openEmbeddedDatabase(folder.file("host.db"), readOnly);
            EXPECT_EQ(single(*db, "SELECT V FROM H"), 7);
            EXPECT_EQ(single(*db, "SELECT COUNT(*) FROM NEW.T@LNK1"), 1);
        }
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), before);
    }

    // A writer keeps the link open with a row only in its log.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("link.db").c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_autocheckpoint=0; INSERT INTO T VALUES(2);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        auto db = qelvan::openEmbeddedDatabase(folder.file("host.db"), true);
        EXPECT_EQ(single(*db, "SELECT COUNT(*) FROM NEW.T@LNK1"), 2);
    }
    sqlite3_close(writer);
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), before);
}

// A FIFO, a device or a folder where a database file should be is refused at
// once, naming the file, instead of hanging in open() or reading forever.
TEST(EmbeddedFiles, OnlyRegularFilesAreOpened)
{
    qelvan::test::Folder folder;
    ASSERT_EQ(mkfifo(folder.file("pipe.db").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", folder.file("zero.db").c_str()), 0);
    ASSERT_TRUE(QDir(QString::fromStdString(folder.path())).mkdir("dir.db"));
    writeDatabase(folder.file("host.db"), "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);"
                                          "INSERT INTO DB_LINKS VALUES('PIPE','pipe.db'), ('ZERO','zero.db'),"
                                          " ('DIR','dir.db'), ('NULLDEV','/dev/null');");
    auto db = qelvan::openEmbeddedDatabase(folder.file("host.db"), true);
    const std::pair<const char*, std::string> links[] = {
        {"PIPE", folder.file("pipe.db")},
        {"ZERO", folder.file("zero.db")},
        {"DIR", folder.file("dir.db")},
        {"NULLDEV", "/dev/null"},
    };
    for (const auto& [link, file] : links) {
        SCOPED_TRACE(link);
        EXPECT_EQ(errorOf(*db, std::string("SELECT * FROM NEW.T@") + link),
                  "无法打开数据库链接“" + std::string(link) + "”的文件 " + file + "：不是普通文件");
    }
    for (const char* host : {"pipe.db", "zero.db", "dir.db"}) {
        SCOPED_TRACE(host);
        try {
            qelvan::openEmbeddedDatabase(folder.file(host), true);
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), "无法打开数据库“" + folder.file(host) + "”：不是普通文件");
        }
    }
}

// A statement that never ends (a recursive view through a link) stops when
// its progress callback says so, or throws; the database stays usable, and
// a statement without a callback never calls the last one.
TEST(EmbeddedProgress, TheCallbackStopsAStatementThatNeverEnds)
{
    qelvan::test::Folder folder;
    writeDatabase(folder.file("host.db"), "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);"
                                          "INSERT INTO DB_LINKS VALUES('LNK1','link.db');");
    writeDatabase(folder.file("link.db"), "CREATE VIEW ENDLESS AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL"
                                          " SELECT I + 1 FROM N) SELECT I FROM N; CREATE TABLE T(V INTEGER);"
                                          " INSERT INTO T VALUES(1);");
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only host" : "writable host");
        auto db = qelvan::openEmbeddedDatabase(folder.file("host.db"), readOnly);
        auto& cancellable = dynamic_cast<qelvan::Cancellable&>(*db);
        int calls = 0;
        EXPECT_THROW(cancellable.executeWithProgress("SELECT COUNT(*) FROM NEW.ENDLESS@LNK1",
                                                     [&] { return ++calls < 100; }),
                     qelvan::StatementCancelled);
        EXPECT_EQ(calls, 100);
        try {
            cancellable.executeWithProgress("SELECT MAX(I) FROM NEW.ENDLESS@LNK1",
                                            [] () -> bool { throw std::runtime_error("from the callback"); });
            ADD_FAILURE() << "ran";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "from the callback");
        }
        int goOn = 0;
        const auto result = cancellable.executeWithProgress(
            "SELECT COUNT(*) FROM (SELECT I FROM NEW.ENDLESS@LNK1 LIMIT 100000)", [&] { return ++goOn > 0; });
        EXPECT_EQ(std::get<std::int64_t>(result.rows.at(0).at(0)), 100000);
        EXPECT_GT(goOn, 0);
        calls = 0;
        EXPECT_EQ(single(*db, "SELECT COUNT(*) FROM (SELECT I FROM NEW.ENDLESS@LNK1 LIMIT 100000)"), 100000);
        EXPECT_EQ(single(*db, "SELECT V FROM NEW.T@LNK1"), 1);
        EXPECT_EQ(calls, 0);
    }
    try {
        throw qelvan::StatementCancelled();
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "查询已取消");
    }
}

TEST(EmbeddedDatabase, ColumnTypesComeFromDeclarationsElseFromValues)
{
    qelvan::test::Folder folder;
    writeDatabase(folder.file("t.db"),
                  "CREATE TABLE T(I INTEGER, R REAL, S VARCHAR(8), N NUMBER(12,2), D DATE, U);"
                  "INSERT INTO T VALUES(NULL, NULL, NULL, NULL, NULL, NULL);"
                  "INSERT INTO T VALUES(1, 2.5, 'x', 3, '2004-05-12', 'free');");
    auto db = qelvan::openEmbeddedDatabase(folder.file("t.db"), true);
    const auto result = db->execute(
        "SELECT I, R, S, N, D, U, SUM(R) OVER () SR, S||'y' SY, I+1 I1, NULL Z, COUNT(*) OVER () C FROM T");
    const std::vector<std::pair<std::string, ColumnType>> expected = {
        {"I", ColumnType::Integer}, {"R", ColumnType::Float},    {"S", ColumnType::Text},
        {"N", ColumnType::Float},   {"D", ColumnType::Text},     {"U", ColumnType::Text},
        {"SR", ColumnType::Float},  {"SY", ColumnType::Text},    {"I1", ColumnType::Integer},
        {"Z", ColumnType::Unknown}, {"C", ColumnType::Integer},
    };
    ASSERT_EQ(result.columns.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(result.columns[i].name, expected[i].first);
        EXPECT_EQ(result.columns[i].type, expected[i].second);
    }
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0][2], Cell());
    EXPECT_EQ(result.rows[1][2], Cell(std::string("x")));
    EXPECT_EQ(result.rows[1][1], Cell(2.5));
    EXPECT_EQ(result.columnIndex("sy"), 7);
    EXPECT_EQ(result.columnIndex("nope"), -1);
}

// Three lines of 0.1, 0.2 and -0.3 cartons summed to 5.55e-17 and gave an
// average price of 9e16; the server this engine stands in for sums decimals
// exactly, and so does SUM here. The rest is SQLite's own SUM as before.
TEST(EmbeddedDatabase, SumsOfStoredDecimalsAreExact)
{
    qelvan::test::Folder folder;
    writeDatabase(folder.file("t.db"),
                  "CREATE TABLE S(P TEXT, SL0000 REAL, DJIA00 REAL);"
                  "INSERT INTO S VALUES('A', 0.1, 3.5), ('A', 0.2, 3.5), ('A', -0.3, 3.5),"
                  " ('B', 0.1, 12.34), ('B', 0.2, 12.34), ('C', 1e308, 1), ('C', 1e308, 1),"
                  " ('D', 1.0/3, 1), ('D', 1.0/3, 1), ('D', 1.0/3, 1);"
                  "CREATE TABLE W(V);"
                  "INSERT INTO W VALUES(1), (NULL), (9223372036854775807), ('12.5元'), (0.125);");
    auto db = qelvan::openEmbeddedDatabase(folder.file("t.db"), true);
    struct Case {
        const char* select;
        Cell expected;
    };
    const Case cases[] = {
        // The summary's quantity, its amount and its average price.
        {"SUM(SL0000) FROM S WHERE P='A'", Cell(0.0)},
        {"SUM(SL0000*DJIA00*1.17) FROM S WHERE P='A'", Cell(0.0)},
        {"SUM(SL0000*DJIA00*1.17)/NULLIF(SUM(SL0000),0) FROM S WHERE P='A'", Cell()},
        {"SUM(SL0000) FROM S WHERE P='B'", Cell(0.3)},
        {"SUM(SL0000*DJIA00*1.17) FROM S WHERE P='B'", Cell(4.33134)},
        // Nothing to round to: as the values' own digits add up.
        {"SUM(SL0000) FROM S WHERE P='C'", Cell(std::numeric_limits<double>::infinity())},
        {"SUM(SL0000) FROM S WHERE P='D'", Cell(0.9999999999999999)},
        // Whole numbers stay whole and exact; NULLs and no rows as before.
        {"SUM(V) FROM W WHERE typeof(V)='integer' AND V<10", Cell(std::int64_t(1))},
        {"SUM(V) FROM W WHERE V IS NULL", Cell()},
        {"SUM(V) FROM W WHERE 0", Cell()},
        {"SUM(V) FROM W WHERE typeof(V)<>'integer' OR V<10", Cell(13.625)},
        {"SUM(X) FROM (SELECT SUM(SL0000) OVER (ORDER BY rowid ROWS 1 PRECEDING) X FROM S WHERE P='A')",
         Cell(0.3)},   // taken out of the window again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        const auto result = db->execute(std::string("SELECT ") + c.select);
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(result.rows[0][0], c.expected);
    }
    EXPECT_EQ(errorOf(*db, "SELECT SUM(V) FROM W WHERE typeof(V)='integer'"), "integer overflow");
}

TEST(EmbeddedDatabase, RefusesWhatItCannotRun)
{
    qelvan::test::Folder folder;
    writeDatabase(folder.file("t.db"), "CREATE TABLE T(A);");
    EXPECT_THROW(qelvan::openEmbeddedDatabase(folder.file("missing.db")), DatabaseError);
    QFile junk(QString::fromStdString(folder.file("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(qelvan::openEmbeddedDatabase(folder.file("junk.db")), DatabaseError);

    auto db = qelvan::openEmbeddedDatabase(folder.file("t.db"));
    EXPECT_EQ(errorOf(*db, "SELECT * FROM NOPE"), "no such table: NOPE");
    EXPECT_EQ(errorOf(*db, "SELECT 1; SELECT 2"), "一次只能执行一条语句");
    EXPECT_EQ(errorOf(*db, " -- nothing\n"), "没有要执行的语句");
    EXPECT_EQ(db->execute("SELECT 1; -- done\n").rows.size(), 1u);
}

} // namespace
