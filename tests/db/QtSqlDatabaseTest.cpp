// The Qt SQL backend on the in-memory SQLite driver.

#include <qelvan/backends.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using qelvan::Cell;
using qelvan::ColumnType;
using qelvan::DatabaseError;

// Each test registers a fresh in-memory SQLite connection with Qt under kName and fills table S
// with two rows; wrapQtSqlConnection then finds the connection by that name.
class QtSqlBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
        // ":memory:" gives each test its own empty database, because TearDown drops the
        // registration.
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE S(SPDM00 VARCHAR(8), SL0000 REAL, N INTEGER, NOTE VARCHAR(10))"));
        // P1's NOTE is NULL, so the reading of NULL cells is covered.
        ASSERT_TRUE(q.exec("INSERT INTO S VALUES('P1', 1.5, 1, NULL), ('P2', 2.5, 2, 'two')"));
    }
    // Dropping the name lets the next SetUp register kName again.
    void TearDown() override { QSqlDatabase::removeDatabase(kName); }

    static constexpr const char* kName = "qt-sql-backend-test";
};

TEST_F(QtSqlBackend, ReadsWholeResultsWithTypesAndNulls)
{
    auto db = qelvan::wrapQtSqlConnection(kName);
    // The window SUM adds both rows, 1.5 + 2.5 = 4.0, and repeats it on each row.
    const auto result = db->execute("SELECT SPDM00, SL0000, N, NOTE, SUM(SL0000) OVER () T FROM S ORDER BY SPDM00");
    ASSERT_EQ(result.columns.size(), 5u);
    // Declared VARCHAR, REAL and INTEGER columns map to Text, Float and Integer, and the computed
    // sum reads as Float.
    const ColumnType types[] = {ColumnType::Text, ColumnType::Float, ColumnType::Integer, ColumnType::Text,
                                ColumnType::Float};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(result.columns[i].type, types[i]) << result.columns[i].name;
    ASSERT_EQ(result.rows.size(), 2u);
    // A NULL cell compares equal to a default-constructed Cell.
    EXPECT_EQ(result.rows[0], (std::vector<Cell>{std::string("P1"), 1.5, std::int64_t(1), Cell(), 4.0}));
    EXPECT_EQ(result.rows[1][3], Cell(std::string("two")));
}

TEST_F(QtSqlBackend, ErrorsCarryTheDriverTextAndTheConnectionStaysOpen)
{
    {
        auto db = qelvan::wrapQtSqlConnection(kName);
        try {
            db->execute("SELECT * FROM NOPE");
            ADD_FAILURE() << "ran";
        } catch (const DatabaseError& e) {
            // The message is SQLite's own text, without any prefix added.
            EXPECT_STREQ(e.what(), "no such table: NOPE");
        }
        // Passed through unchanged: no link rewriting on this backend.
        EXPECT_THROW(db->execute("SELECT * FROM NEW.S@LNK1"), DatabaseError);
    }
    // The wrapper is gone but the host's connection remains open: wrapping does not take ownership
    // of it.
    EXPECT_TRUE(QSqlDatabase::database(kName, false).isOpen());
    // An unknown connection name fails when the wrapper is made, not on the first statement.
    EXPECT_THROW(qelvan::wrapQtSqlConnection("no-such-connection"), DatabaseError);
}

// Through Qt's SQLite driver the statement is stopped inside SQLite, as in
// the embedded backend; the connection stays the host's and open.
TEST_F(QtSqlBackend, TheProgressCallbackStopsAStatementOnTheSqliteDriver)
{
    auto db = qelvan::wrapQtSqlConnection(kName);
    // The Qt wrapper also implements Cancellable; a reference dynamic_cast throws if it does not.
    auto& cancellable = dynamic_cast<qelvan::Cancellable&>(*db);
    int calls = 0;
    // The recursive CTE never ends by itself, so only the callback's false on its 50th call stops
    // it.
    EXPECT_THROW(cancellable.executeWithProgress(
                     "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N) SELECT COUNT(*) FROM N",
                     [&] { return ++calls < 50; }),
                 qelvan::StatementCancelled);
    // Exactly 50 calls: the callback is not asked again once it has returned false.
    EXPECT_EQ(calls, 50);
    // After a cancel the same connection runs further statements, with or without a callback.
    EXPECT_EQ(cancellable.executeWithProgress("SELECT COUNT(*) FROM S", [] { return true; }).rows.size(), 1u);
    EXPECT_EQ(db->execute("SELECT COUNT(*) FROM S").rows.at(0).at(0), Cell(std::int64_t(2)));
    // Neither later statement reached the first callback.
    EXPECT_EQ(calls, 50);
    EXPECT_TRUE(QSqlDatabase::database(kName, false).isOpen());
}

// The host's timers and slots run inside the progress callback while the
// window waits; a statement they start on the same connection (through this
// wrapper or another one) is refused instead of running beside the first,
// which carries on.
TEST_F(QtSqlBackend, RefusesASecondStatementWhileOneRuns)
{
    auto db = qelvan::wrapQtSqlConnection(kName);
    // A second wrapper over the same Qt connection, to show that the refusal is per connection and
    // not per wrapper.
    auto other = qelvan::wrapQtSqlConnection(kName);
    auto& cancellable = dynamic_cast<qelvan::Cancellable&>(*db);
    std::vector<std::string> refusals;
    int calls = 0;
    const auto result = cancellable.executeWithProgress(
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3000000) SELECT COUNT(*) FROM N",
        [&] {
            // Only the first two progress calls try nested statements, once through each wrapper,
            // giving 2 x 2 = 4 refusals.
            if (++calls <= 2) {
                for (qelvan::Database* nested : {db.get(), other.get()}) {
                    try {
                        nested->execute("SELECT COUNT(*) FROM S");
                        refusals.push_back("ran");
                    } catch (const DatabaseError& e) {
                        refusals.push_back(e.what());
                    }
                }
            }
            return true;
        });
    // The outer statement still completes with its full count despite the refused nested attempts.
    EXPECT_EQ(result.rows.at(0).at(0), Cell(std::int64_t(3000000)));
    ASSERT_EQ(refusals.size(), 4u);
    for (const std::string& r : refusals)
        EXPECT_EQ(r, std::string("数据库连接“") + kName + "”正在执行另一条语句，不能同时执行这一条");
    // Once the first statement has finished, the other wrapper runs statements normally.
    EXPECT_EQ(other->execute("SELECT COUNT(*) FROM S").rows.at(0).at(0), Cell(std::int64_t(2)));
}

} // namespace
