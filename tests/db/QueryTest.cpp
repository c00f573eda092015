// Query over the default session: binding of declared fields, the cursor,
// reopening with another statement.

#include "db/DataSource.h"
#include "db/Query.h"

#include <qelvan/backends.h>

#include <gtest/gtest.h>

namespace {

using qelvan::DatabaseError;
using qelvan::db::FieldDef;
using qelvan::db::FieldType;
using qelvan::db::Query;

// Each test gets an embedded in-memory database registered as VUQ in m_session, which is made the
// default session. Column E has no declared type and holds only NULLs, for the all-NULL binding
// case.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = qelvan::openEmbeddedDatabase(":memory:");
        db->execute("CREATE TABLE S(SPDM00 VARCHAR(8), SL0000 REAL, N INTEGER, NOTE VARCHAR(10), E)");
        db->execute("INSERT INTO S VALUES('P1', 1.5, 1, NULL, NULL), ('P2', 2.5, 2, 'two', NULL),"
                    " ('P3', NULL, 3, 'three', NULL)");
        m_session.add("VUQ", std::move(db));
        // Query finds its database by name through the default session, so this must be set before
        // any open.
        qelvan::db::setDefaultSession(&m_session);
        m_query.setDatabaseName("VUQ");
    }
    void TearDown() override
    {
        // Both globals are cleared so they do not point at this fixture's members after it is
        // destroyed.
        qelvan::db::setDefaultWatch(nullptr);
        qelvan::db::setDefaultSession(nullptr);
    }

    // close comes first because open on an already open query does nothing; clearing the list
    // before append makes the new text replace the old one.
    void reopen(const QString& statement)
    {
        m_query.close();
        m_query.sql().clear();
        m_query.sql().append(statement);
        m_query.open();
    }

    // Turns the outcome into one string, either the DatabaseError text or "opened", so case tables
    // can compare outcomes directly.
    std::string openError(const QString& statement)
    {
        try {
            reopen(statement);
        } catch (const DatabaseError& e) {
            return e.what();
        }
        return "opened";
    }

    qelvan::SimpleSession m_session;
    Query m_query;
};

TEST_F(QueryTest, ReadsFieldsByNameWithNullAsEmptyOrZero)
{
    // P3's SL0000 is NULL, which is needed for the reads at moveTo(2).
    reopen("SELECT SPDM00, SL0000, N, NOTE FROM S ORDER BY SPDM00");
    EXPECT_EQ(m_query.recordCount(), 3);
    EXPECT_EQ(m_query.fieldCount(), 4);
    // Field lookup ignores case: "sl0000" finds SL0000.
    EXPECT_EQ(m_query.fieldType(m_query.fieldIndex("sl0000")), FieldType::Float);
    EXPECT_EQ(m_query.fieldType(m_query.fieldIndex("N")), FieldType::Integer);

    EXPECT_EQ(m_query.asString("SPDM00"), "P1");
    // A NULL text reads as "" while isNull still reports it.
    EXPECT_EQ(m_query.asString("note"), "");
    EXPECT_TRUE(m_query.isNull("NOTE"));
    EXPECT_EQ(m_query.asFloat("SL0000"), 1.5);
    // A float read as text is formatted without trailing zeros, 1.5 giving "1.5".
    EXPECT_EQ(m_query.asString("SL0000"), "1.5");
    m_query.moveTo(2);
    // On P3 the NULL float reads as 0.0 through asFloat and as "" through asString.
    EXPECT_EQ(m_query.asFloat("SL0000"), 0.0);
    EXPECT_EQ(m_query.asString("SL0000"), "");
    EXPECT_EQ(m_query.asString("N"), "3");
    // text and number take a row index and a column index: row 1, column 3 is P2's NOTE.
    EXPECT_EQ(m_query.text(1, 3), "two");
    EXPECT_EQ(m_query.number(1, 1), 2.5);
    EXPECT_THROW(m_query.asFloat("NOTE"), DatabaseError);   // 'three' is no number
    try {
        m_query.asString("NOPE");
        ADD_FAILURE() << "read an unknown field";
    } catch (const DatabaseError& e) {
        // An unknown field name raises DatabaseError whose message quotes the name as given.
        EXPECT_STREQ(e.what(), "查询结果中没有字段“NOPE”");
    }
}

TEST_F(QueryTest, CursorWalksTheRowsAndSignalsEachMove)
{
    std::vector<int> moves;
    QObject::connect(&m_query, &Query::currentRowChanged, [&](int row) { moves.push_back(row); });
    // Before the first open the query is at eof with recNo -1.
    EXPECT_TRUE(m_query.eof());
    EXPECT_EQ(m_query.recNo(), -1);

    reopen("SELECT SPDM00 FROM S ORDER BY SPDM00");
    QStringList seen;
    for (m_query.first(); !m_query.eof(); m_query.next())
        seen << m_query.asString("SPDM00");
    EXPECT_EQ(seen, QStringList({"P1", "P2", "P3"}));
    EXPECT_EQ(m_query.recNo(), 2);   // stepping off the end stays on the last row
    // moveTo past the last of three rows ends on row 2, and eof reads false again.
    m_query.moveTo(7);
    EXPECT_EQ(m_query.recNo(), 2);
    EXPECT_FALSE(m_query.eof());
    m_query.first();
    // The signal fires only when the row actually changes: staying on row 2 after stepping off the
    // end or after moveTo(7) adds nothing, and one 0 comes from reaching the first row after
    // opening.
    EXPECT_EQ(moves, std::vector<int>({0, 1, 2, 0}));

    reopen("SELECT SPDM00 FROM S WHERE 0");
    // An empty result still counts as open; it is empty and at eof, and reading a field gives "".
    EXPECT_TRUE(m_query.active());
    EXPECT_TRUE(m_query.isEmpty());
    EXPECT_TRUE(m_query.eof());
    EXPECT_EQ(m_query.asString("SPDM00"), "");
}

TEST_F(QueryTest, ReopeningWithAnotherStatementDiscardsTheOldResult)
{
    int opened = 0, closed = 0;
    QObject::connect(&m_query, &Query::opened, [&] { ++opened; });
    QObject::connect(&m_query, &Query::closed, [&] { ++closed; });

    reopen("SELECT SPDM00 FROM S");
    m_query.next();
    // open on an open query is ignored, so the cursor stays on row 1.
    m_query.open();   // already open: nothing happens
    EXPECT_EQ(m_query.recNo(), 1);

    // Reopening resets the cursor to 0 and replaces the columns, so SPDM00 is no longer found.
    reopen("SELECT NOTE, N FROM S WHERE N = 2");
    EXPECT_EQ(m_query.recordCount(), 1);
    EXPECT_EQ(m_query.recNo(), 0);
    EXPECT_EQ(m_query.fieldCount(), 2);
    EXPECT_EQ(m_query.fieldIndex("SPDM00"), -1);
    EXPECT_EQ(m_query.asString("NOTE"), "two");
    // opened is counted twice, but closed only once: the first reopen closed a query that was not
    // yet open, which emits nothing.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 1);

    // A failed open leaves the query closed with the new statement.
    EXPECT_EQ(openError("SELECT * FROM NOPE"), "no such table: NOPE");
    EXPECT_FALSE(m_query.active());
    EXPECT_EQ(m_query.recordCount(), 0);
    // The failed statement stays in sql(), so the query can be inspected or opened again.
    EXPECT_EQ(m_query.sql(), QStringList("SELECT * FROM NOPE"));
}

TEST_F(QueryTest, DeclaredFieldsBindByColumnNameOrRefuseToOpen)
{
    // Declared fields bind to result columns by the column name, the second member, and are
    // checked by type when the query opens.
    m_query.addField({"qSPDM00", "SPDM00", FieldType::String, 8});
    m_query.addField({"qSL0000", "SL0000", FieldType::Float, 0});
    struct Case {
        const char* statement;
        const char* outcome;
    } cases[] = {
        {"SELECT SL0000, SPDM00, N FROM S", "opened"},
        {"SELECT N SL0000, SPDM00 FROM S", "opened"},                // integer column, float field
        {"SELECT E SL0000, E SPDM00 FROM S", "opened"},              // all NULL: type unknown
        {"SELECT SPDM00 || 'long text' SPDM00, SL0000 FROM S", "opened"},   // lengths not compared
        {"SELECT SPDM00 FROM S", "查询结果中没有字段“SL0000”"},
        {"SELECT SPDM00, NOTE SL0000 FROM S", "查询结果中字段“SL0000”的类型不符：应为数值，实为文本"},
        {"SELECT SL0000 SPDM00, SL0000 FROM S", "查询结果中字段“SPDM00”的类型不符：应为文本，实为数值"},
        {"SELECT N SPDM00, SL0000 FROM S", "查询结果中字段“SPDM00”的类型不符：应为文本，实为整数"},
    };
    // An integer column may feed a float field, all-NULL columns of unknown type pass, and lengths
    // are not compared. A missing column or a text, float or integer mismatch refuses the open and
    // names the field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(openError(c.statement), c.outcome);
        // A refused open always leaves the query inactive.
        EXPECT_EQ(m_query.active(), std::string(c.outcome) == "opened");
    }

    reopen("SELECT N, SL0000, SPDM00 FROM S ORDER BY N");
    // With declared fields only those are exposed, in declaration order: SPDM00 becomes field 0
    // though it is third in the SELECT, and N is dropped.
    EXPECT_EQ(m_query.fieldCount(), 2);   // N has no declared field
    EXPECT_EQ(m_query.fieldName(0), "SPDM00");
    EXPECT_EQ(m_query.fieldIndex("N"), -1);
    EXPECT_EQ(m_query.text(0, 0), "P1");
    // Field 1 is SL0000, and row 1 in order of N is P2 with 2.5.
    EXPECT_EQ(m_query.number(1, 1), 2.5);

    // Binding runs in one direction only: a Float column is refused for an Integer field.
    Query integers;
    integers.setDatabaseName("VUQ");
    integers.addField({"qN", "N", FieldType::Integer, 0});
    integers.sql() << "SELECT SL0000 N FROM S";
    try {
        integers.open();
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "查询结果中字段“N”的类型不符：应为整数，实为数值");
    }
}

// Rows merged in memory open like a result of the database: declared fields
// bind or refuse the same way, and an open query is replaced, not kept.
TEST_F(QueryTest, OpensOnAResultWorkedOutElsewhere)
{
    reopen("SELECT SPDM00, SL0000 FROM S");
    int opened = 0;
    QObject::connect(&m_query, &Query::opened, [&] { ++opened; });
    qelvan::ResultSet merged;
    merged.columns = {{"SPDM00", qelvan::ColumnType::Text}, {"SL0000", qelvan::ColumnType::Float}};
    merged.rows = {{std::string("M1"), 4.5}};
    // openResult replaces the result that is already open and emits opened once.
    m_query.openResult(merged);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m_query.recordCount(), 1);
    EXPECT_EQ(m_query.asString("SPDM00"), "M1");
    EXPECT_EQ(m_query.asFloat("SL0000"), 4.5);

    // Declared fields are checked on openResult too, and no database name is needed for it.
    Query declared;
    declared.addField({"qSL0000", "SL0000", FieldType::Float, 0});
    merged.columns[1].type = qelvan::ColumnType::Text;
    try {
        declared.openResult(merged);
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "查询结果中字段“SL0000”的类型不符：应为数值，实为文本");
    }
    EXPECT_FALSE(declared.active());
}

TEST_F(QueryTest, SessionProblemsAreDatabaseErrors)
{
    m_query.setDatabaseName("OTHER");
    // A name missing from the session fails the open with a DatabaseError.
    EXPECT_EQ(openError("SELECT 1"), "没有名为“OTHER”的数据库");
    // Matching is case-insensitive, so "vuq" finds VUQ.
    m_query.setDatabaseName("vuq");   // names compare case-insensitively
    EXPECT_EQ(openError("SELECT 1"), "opened");
    m_query.close();
    qelvan::db::setDefaultSession(nullptr);
    // Without a default session the open fails with its own message.
    EXPECT_EQ(openError("SELECT 1"), "没有可用的数据库会话");
}

// The default watch sees each statement start and end and may stop it: the
// query then stays closed, as after any failed open. Databases that cannot
// report progress run their statements unwatched.
TEST_F(QueryTest, AWatchSeesTheStatementAndMayStopIt)
{
    struct Watch : qelvan::db::StatementWatch {
        int starts = 0, asked = 0, ends = 0;
        int stopAfter = 1000000;
        void started() override { ++starts; }
        // Returns false once asked reaches stopAfter, which starts out too high for any statement
        // here to reach.
        bool proceed() override { return ++asked < stopAfter; }
        void finished() noexcept override { ++ends; }
    } watch;
    qelvan::db::setDefaultWatch(&watch);

    // LIMIT 200000 ends the recursion, so the statement completes after one start, one end and at
    // least one proceed call.
    reopen("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N LIMIT 200000) SELECT COUNT(*) C FROM N");
    EXPECT_EQ(m_query.asFloat("C"), 200000.0);
    EXPECT_EQ(watch.starts, 1);
    EXPECT_EQ(watch.ends, 1);
    EXPECT_GT(watch.asked, 0);

    // If asked is 10, stopAfter becomes 13: the next calls raise asked to 11 and 12 and continue,
    // and the third call stops the endless statement.
    watch.stopAfter = watch.asked + 3;
    try {
        reopen("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N) SELECT COUNT(*) C FROM N");
        ADD_FAILURE() << "opened";
    } catch (const qelvan::StatementCancelled& e) {
        EXPECT_STREQ(e.what(), "查询已取消");
    }
    EXPECT_FALSE(m_query.active());
    EXPECT_EQ(m_query.recordCount(), 0);
    // finished is still called after a cancelled statement, so starts and ends stay paired.
    EXPECT_EQ(watch.starts, 2);
    EXPECT_EQ(watch.ends, 2);

    // A Database with no progress support, so the watch is not used for it.
    struct Plain : qelvan::Database {
        qelvan::ResultSet execute(std::string_view) override { return {}; }
    };
    qelvan::SimpleSession plain;
    plain.add("VUQ", std::make_unique<Plain>());
    qelvan::db::setDefaultSession(&plain);
    reopen("SELECT 1");
    EXPECT_TRUE(m_query.active());
    // starts is still 2: the statement on Plain ran unwatched.
    EXPECT_EQ(watch.starts, 2);
    qelvan::db::setDefaultSession(&m_session);
    qelvan::db::setDefaultWatch(nullptr);
}

TEST(DataSource, FollowsItsQueryAndForgetsAFreedOne)
{
    qelvan::db::DataSource source;
    std::vector<Query*> changes;
    QObject::connect(&source, &qelvan::db::DataSource::dataSetChanged, [&](Query* q) { changes.push_back(q); });
    auto* query = new Query;
    source.setDataSet(query);
    EXPECT_EQ(source.dataSet(), query);
    delete query;
    // Deleting the query clears the source's pointer and emits dataSetChanged with nullptr; the
    // deleted pointer is only compared by value afterwards.
    EXPECT_EQ(source.dataSet(), nullptr);
    EXPECT_EQ(changes, std::vector<Query*>({query, nullptr}));
}

} // namespace

namespace {

// Answers statements over several links piece by piece, as a backend that
// reaches every link at once would, and records what it was asked.
class PieceByPieceDatabase final : public qelvan::Database, public qelvan::LinkAware {
public:
    // Records the statement and answers with N = 1, so a 1 shows that the whole statement was run
    // in one piece.
    qelvan::ResultSet execute(std::string_view statement) override
    {
        oneStatements.emplace_back(statement);
        return {{{"N", qelvan::ColumnType::Integer}}, {{std::int64_t(1)}}};
    }
    // Only LNKA has a target; any other link gets an empty answer.
    std::string linkTarget(std::string_view link) override { return link == "LNKA" ? "same.db" : ""; }
    void prepareLinks(const std::vector<std::string>& links) override { prepared = links; }
    // Records the piece count and streams a single row with N = 2, a value that only the
    // piece-by-piece path produces.
    void streamGathered(const qelvan::GatheredStatement& statement, qelvan::ResultSink& sink,
                        const qelvan::ProgressCallback*) override
    {
        gathered = statement.pieces.size();
        sink.begin({{"N", qelvan::ColumnType::Integer}});
        const qelvan::CellView two = std::int64_t(2);
        sink.row(&two);
    }
    std::vector<std::string> oneStatements;
    std::vector<std::string> prepared;
    size_t gathered = 0;
};

// Two pieces, each a link with its own statement, then the result columns and an outer statement
// that reads the pieces through QELVAN_PIECES.
qelvan::GatheredStatement twoLinks()
{
    return {{{"LNKA", "SELECT 1 N FROM T@LNKA"}, {"LNKB", "SELECT 1 N FROM T@LNKB"}},
            {{"N", qelvan::ColumnType::Integer}},
            "SELECT SUM(N) N FROM QELVAN_PIECES P"};
}

} // namespace

TEST(GatheredStatement, RunsPieceByPieceWhereTheDatabaseCanAndAsOneStatementElsewhere)
{
    // The one-statement form puts the pieces, joined by UNION ALL and wrapped in parentheses, in
    // place of QELVAN_PIECES and keeps the alias P.
    EXPECT_EQ(twoLinks().asOneStatement(),
              "SELECT SUM(N) N FROM (SELECT 1 N FROM T@LNKA UNION ALL SELECT 1 N FROM T@LNKB) P");

    qelvan::SimpleSession session;
    auto owned = std::make_unique<PieceByPieceDatabase>();
    PieceByPieceDatabase& db = *owned;
    session.add("VUQ", std::move(owned));
    qelvan::db::setDefaultSession(&session);

    Query query;
    query.setDatabaseName("VUQ");
    query.setGathered(twoLinks());
    // setGathered also fills sql() with the one-statement text.
    EXPECT_EQ(query.sql().join('\n').toStdString(), twoLinks().asOneStatement());
    query.open();
    EXPECT_EQ(db.gathered, 2u);
    EXPECT_EQ(query.asFloat("N"), 2);
    // Opening went through streamGathered, so N is 2 and execute was never called.
    EXPECT_TRUE(db.oneStatements.empty());

    // A statement text set afterwards is run as it stands.
    query.close();
    // Replacing the text drops the gathered form, so this open goes to execute.
    query.sql() = QStringList{"SELECT 1 N"};
    query.open();
    EXPECT_EQ(db.oneStatements, std::vector<std::string>{"SELECT 1 N"});

    // The link name is trimmed and uppercased before the database is asked.
    EXPECT_EQ(query.linkTarget(" lnka "), "same.db") << "blanks and case aside, as the engine reads link names";
    // When the database answers empty, the trimmed, uppercased name itself is returned.
    EXPECT_EQ(query.linkTarget(" lnkc\t"), "LNKC") << "a link the database does not know: its plain name";
    // prepareLinks passes the list through to the database unchanged.
    query.prepareLinks({"LNKA", "LNKB"});
    EXPECT_EQ(db.prepared, (std::vector<std::string>{"LNKA", "LNKB"}));

    qelvan::db::setDefaultSession(nullptr);
}
