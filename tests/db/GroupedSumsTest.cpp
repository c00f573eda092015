// Sums by key without sorting (SUMS_BY and GROUPED_SUMS) against the
// engine's own GROUP BY with SUM on the same rows.

#include "TestDatabases.h"

#include <qelvan/backends.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace {

using qelvan::DatabaseError;
using qelvan::test::writeDatabase;

std::string text(const qelvan::Cell& cell)
{
    if (const auto* whole = std::get_if<std::int64_t>(&cell))
        return std::to_string(*whole);
    if (const auto* real = std::get_if<double>(&cell)) {
        char digits[32];
        return std::string(digits, std::to_chars(digits, digits + sizeof digits, *real).ptr);
    }
    if (const auto* chars = std::get_if<std::string>(&cell))
        return *chars;
    return "NULL";
}

// Each row as "type:value|...", sorted; the statement gives every value
// after its typeof().
std::vector<std::string> rowsOf(qelvan::Database& db, const std::string& statement)
{
    std::vector<std::string> rows;
    for (const auto& row : db.execute(statement).rows) {
        std::string line;
        for (size_t c = 0; c + 1 < row.size(); c += 2) {
            line += text(row[c]) + ":" + text(row[c + 1]) + "|";
        }
        rows.push_back(line);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::string failureOf(qelvan::Database& db, const std::string& statement)
{
    try {
        db.execute(statement);
    } catch (const DatabaseError& e) {
        return e.what();
    }
    return "ran";
}

// Keys of every kind GROUP BY tells apart (case, a number against its text,
// a text against the blob of its bytes, NULL), values that
// stay whole, decimals that binary fractions miss, and a key whose values
// are all NULL.
TEST(GroupedSums, GroupAsGroupByWithSumDoes)
{
    qelvan::test::Folder folder;
    writeDatabase(folder.file("t.db"), R"(
        CREATE TABLE T(K, X, Y);
        INSERT INTO T VALUES
          ('P1', 1, 0.1), ('P1', 2, 0.2), ('P1', 3, -0.3),
          ('p1', 5, 1.17),
          (1, 7, NULL), (1, 8, 2.5), ('1', 9, 0.35), (X'31', 10, 0.1 * 3.5),
          (2.5, 0.1, 0.2), (2.5, 0.2, 0.7),
          (NULL, 11, 1), (NULL, 12, NULL),
          ('Q', NULL, NULL), ('Q', NULL, NULL),
          ('大', 2305843009213693952, 39622900307387.41), ('大', 2305843009213693952, 0.01);
    )");
    const auto db = qelvan::openEmbeddedDatabase(folder.file("t.db"), true);
    const std::vector<std::string> grouped =
        rowsOf(*db, "SELECT typeof(K),K,typeof(SUM(X)),SUM(X),typeof(SUM(Y)),SUM(Y) FROM T GROUP BY K");
    ASSERT_EQ(grouped.size(), 9u);
    EXPECT_EQ(rowsOf(*db, "SELECT typeof(KEY),KEY,typeof(SUM1),SUM1,typeof(SUM2),SUM2 FROM "
                          "GROUPED_SUMS((SELECT SUMS_BY(K,X,Y) FROM T))"),
              grouped);
    // The columns past the values given are NULL; no rows, no keys.
    EXPECT_EQ(rowsOf(*db, "SELECT typeof(SUM3),SUM3 FROM GROUPED_SUMS((SELECT SUMS_BY(K,X,Y) FROM T)) LIMIT 1"),
              std::vector<std::string>{"null:NULL|"});
    EXPECT_TRUE(db->execute("SELECT * FROM GROUPED_SUMS((SELECT SUMS_BY(K,X) FROM T WHERE 0))").rows.empty());
    // SUM's own failures, as SUM says them.
    EXPECT_NE(failureOf(*db, "SELECT SUM1 FROM GROUPED_SUMS((SELECT SUMS_BY(K,X+X) FROM T))").find("integer overflow"),
              std::string::npos);
}

// Nothing but SUMS_BY's value reaches the table, and a wrong call fails with
// a message instead of giving rows.
TEST(GroupedSums, RefusesWhatSumsByDidNotMake)
{
    qelvan::test::Folder folder;
    writeDatabase(folder.file("t.db"), "CREATE TABLE T(K, X); INSERT INTO T VALUES('A', 1);");
    const auto db = qelvan::openEmbeddedDatabase(folder.file("t.db"), true);
    for (const char* statement : {"SELECT * FROM GROUPED_SUMS", "SELECT * FROM GROUPED_SUMS('A')", "SELECT * FROM GROUPED_SUMS(NULL)",
                                  "SELECT * FROM GROUPED_SUMS((SELECT MAX(X) FROM T))",
                                  "SELECT * FROM GROUPED_SUMS((SELECT SUMS_BY(K,X) FROM T) || '')"}) {
        SCOPED_TRACE(statement);
        EXPECT_NE(failureOf(*db, statement).find("GROUPED_SUMS 的参数只能是 SUMS_BY(...) 的结果"), std::string::npos);
    }
    for (const char* statement : {"SELECT SUMS_BY(K) FROM T", "SELECT SUMS_BY(K,1,2,3,4,5,6,7,8,9) FROM T"}) {
        SCOPED_TRACE(statement);
        EXPECT_NE(failureOf(*db, statement).find("SUMS_BY 的参数应为一个键和 1 到 8 个数值"), std::string::npos);
    }
}

// 取消 stops the grouping as it stops any statement, and the connection
// goes on.
TEST(GroupedSums, StopsWhenTheProgressCallbackSaysSo)
{
    qelvan::test::Folder folder;
    writeDatabase(folder.file("host.db"), "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);"
                                          "INSERT INTO DB_LINKS VALUES('LNK1','link.db');");
    writeDatabase(folder.file("link.db"), "CREATE VIEW ENDLESS AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL"
                                          " SELECT I + 1 FROM N) SELECT I % 100 K, I * 0.01 X FROM N;");
    auto db = qelvan::openEmbeddedDatabase(folder.file("host.db"), true);
    auto& cancellable = dynamic_cast<qelvan::Cancellable&>(*db);
    int calls = 0;
    EXPECT_THROW(cancellable.executeWithProgress(
                     "SELECT KEY,SUM1 FROM GROUPED_SUMS((SELECT SUMS_BY(A.K,A.X) FROM NEW.ENDLESS@LNK1 A))",
                     [&] { return ++calls < 20; }),
                 qelvan::StatementCancelled);
    EXPECT_EQ(calls, 20);
    const auto rows =
        db->execute("SELECT KEY,SUM1 FROM GROUPED_SUMS((SELECT SUMS_BY(A.K,A.X) FROM "
                    "(SELECT * FROM NEW.ENDLESS@LNK1 LIMIT 1000) A)) WHERE KEY=7")
            .rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], qelvan::Cell(45.7));   // 0.07 + 1.07 + ... + 9.07
}

} // namespace
