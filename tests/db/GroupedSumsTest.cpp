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

using qelvan::test::errorOf;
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

// The rows of `statement` in the order it gives them, each as
// "type:value|..."; the statement gives every value after its typeof().
std::vector<std::string> orderedRowsOf(qelvan::Database& db, const std::string& statement)
{
    std::vector<std::string> rows;
    for (const auto& row : db.execute(statement).rows) {
        std::string line;
        for (size_t c = 0; c + 1 < row.size(); c += 2)
            line += text(row[c]) + ":" + text(row[c + 1]) + "|";
        rows.push_back(line);
    }
    return rows;
}

// The same rows, sorted.
std::vector<std::string> rowsOf(qelvan::Database& db, const std::string& statement)
{
    std::vector<std::string> rows = orderedRowsOf(db, statement);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Keys of every kind GROUP BY tells apart (case, a number against its text,
// a text against the blob of its bytes, NULL) and one it does not (a whole
// double and the integer it equals), values that stay whole, decimals that
// binary fractions miss, and a key whose values are all NULL.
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
          ('大', 2305843009213693952, 39622900307387.41), ('大', 2305843009213693952, 0.01),
          (3.0, 1, 1), (3, 2, 2);
    )");
    const auto db = qelvan::openEmbeddedDatabase(folder.file("t.db"), true);
    const std::vector<std::string> grouped =
        rowsOf(*db, "SELECT typeof(K),K,typeof(SUM(X)),SUM(X),typeof(SUM(Y)),SUM(Y) FROM T GROUP BY K");
    ASSERT_EQ(grouped.size(), 10u);
    EXPECT_EQ(rowsOf(*db, "SELECT typeof(KEY),KEY,typeof(SUM1),SUM1,typeof(SUM2),SUM2 FROM "
                          "GROUPED_SUMS((SELECT SUMS_BY(K,X,Y) FROM T))"),
              grouped);
    // The columns past the values given are NULL; no rows, no keys.
    EXPECT_EQ(rowsOf(*db, "SELECT typeof(SUM3),SUM3 FROM GROUPED_SUMS((SELECT SUMS_BY(K,X,Y) FROM T)) LIMIT 1"),
              std::vector<std::string>{"null:NULL|"});
    EXPECT_TRUE(db->execute("SELECT * FROM GROUPED_SUMS((SELECT SUMS_BY(K,X) FROM T WHERE 0))").rows.empty());
    // SUM's own failures, as SUM says them.
    EXPECT_NE(errorOf(*db, "SELECT SUM1 FROM GROUPED_SUMS((SELECT SUMS_BY(K,X+X) FROM T))").find("integer overflow"),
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
        EXPECT_NE(errorOf(*db, statement).find("GROUPED_SUMS 的参数只能是 SUMS_BY(...) 或 SUMS_AGAIN_BY(...) 的结果"),
                  std::string::npos);
    }
    for (const char* statement : {"SELECT SUMS_BY(K) FROM T", "SELECT SUMS_BY(K,1,2,3,4,5,6,7,8,9) FROM T"}) {
        SCOPED_TRACE(statement);
        EXPECT_NE(errorOf(*db, statement).find("SUMS_BY 的参数应为一个键和 1 到 8 个数值"), std::string::npos);
    }
    for (const char* statement : {"SELECT SUMS_AGAIN_BY(K,K) FROM T", "SELECT SUMS_AGAIN_BY(K,K,1,2,3,4,5,6,7,8,9) FROM T"}) {
        SCOPED_TRACE(statement);
        EXPECT_NE(errorOf(*db, statement).find("SUMS_AGAIN_BY 的参数应为两个键和 1 到 8 个数值"), std::string::npos);
    }
}

// Pairs of keys as GROUP BY groups and ORDER BY orders them, summed again
// as SUM_AGAIN sums: a total alone comes back as it came (SUM would read a
// 17-digit double again as a decimal), several add up exactly. Asked for
// them in key order, the table gives its rows so and the engine sorts
// nothing; the memory a connection keeps from one grouping to the next
// gives the next one no stale keys or sums.
TEST(GroupedSums, SumAgainByPairsOfKeysInTheirOrder)
{
    qelvan::test::Folder folder;
    writeDatabase(folder.file("t.db"), R"(
        CREATE TABLE T(K1, K2, X);
        INSERT INTO T VALUES
          ('P2', '乙', 0.30000000000000004), ('P1', '甲', 81.89999999999999),
          ('P1', '甲', 0.1), ('P1', '甲', 0.2), ('P1', 'a', 7), ('P1', 'A', 8),
          ('P1', NULL, 1), ('P1', NULL, 2), (NULL, 'x', 3), (X'5031', '甲', 4),
          (2, 'n', 5), (2.0, 'n', 6), (1.5, 'n', 7), (-1e300, 'n', 8), (1e300, 'n', 9),
          (9223372036854775807, 'n', 10), (-9223372036854775808, 'n', 11),
          ('P3', 'q', NULL), ('P3', 'q', NULL), ('P4', 'w', 9223372036854775807), ('P4', 'w', 1.5);
    )");
    const auto db = qelvan::openEmbeddedDatabase(folder.file("t.db"), true);
    const std::string grouped = "SELECT typeof(K1),K1,typeof(K2),K2,typeof(SUM_AGAIN(X)),SUM_AGAIN(X) FROM T "
                                "GROUP BY K1,K2 ORDER BY K1,K2";
    const std::string again = "SELECT typeof(KEY),KEY,typeof(KEY2),KEY2,typeof(SUM1),SUM1 FROM "
                              "GROUPED_SUMS((SELECT SUMS_AGAIN_BY(K1,K2,X) FROM T)) ORDER BY KEY,KEY2";
    const std::vector<std::string> expected = orderedRowsOf(*db, grouped);
    ASSERT_EQ(expected.size(), 15u);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(orderedRowsOf(*db, again), expected);
        // Another grouping between, with another count of sums and keys.
        EXPECT_EQ(rowsOf(*db, "SELECT typeof(KEY),KEY,typeof(SUM2),SUM2 FROM "
                              "GROUPED_SUMS((SELECT SUMS_BY(K2,X,X) FROM T WHERE K1='P1'))"),
                  rowsOf(*db, "SELECT typeof(K2),K2,typeof(SUM(X)),SUM(X) FROM T WHERE K1='P1' GROUP BY K2"));
    }
    // Only the keys are sorted, by the table; ordered another way, the
    // engine sorts as it would.
    const auto plan = db->execute("EXPLAIN QUERY PLAN " + again);
    for (const auto& row : plan.rows)
        EXPECT_EQ(std::get<std::string>(row[3]).find("TEMP B-TREE"), std::string::npos) << std::get<std::string>(row[3]);
    std::vector<std::string> descending = expected;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(orderedRowsOf(*db, "SELECT typeof(KEY),KEY,typeof(KEY2),KEY2,typeof(SUM1),SUM1 FROM "
                                 "GROUPED_SUMS((SELECT SUMS_AGAIN_BY(K1,K2,X) FROM T)) ORDER BY KEY DESC,KEY2 DESC"),
              descending);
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
