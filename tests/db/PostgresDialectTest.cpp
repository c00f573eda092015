/*
 * Checks the PostgreSQL rewrite of statements and the matching rewrite of server messages.
 * rewriteForPostgres turns each schema.table@link into a quoted foreign schema named schema@link,
 * lowercased unless the schema was quoted, and qualifies TRUNC and TO_DATE calls with the oracle
 * schema. It also returns the link and foreign schema pairs it made. namesAsWritten takes that
 * returned rewrite and maps names in a server message back to the statement's own spelling.
 * inTheClerksWords reshapes raw server text from either driver into the form shown to users.
 */
#include "db/PostgresDialect.h"
#include "db/PostgresFailure.h"

#include <qelvan/session.h>

#include <gtest/gtest.h>

namespace {

using namespace qelvan::db;

TEST(PostgresDialect, RemoteObjectsReadTheImportedForeignSchemas)
{
    // schemas pairs each link, uppercased and with its domain, with the unquoted foreign schema
    // name; the same link appears once per distinct schema, as L1 does twice here.
    struct Case {
        const char* statement;
        const char* expected;
        std::vector<std::pair<std::string, std::string>> schemas;
    } cases[] = {
        {"SELECT * FROM  NEW.XSVXSFP0@LNK1 A,GSTJYGL1 B", "SELECT * FROM  \"new@lnk1\".XSVXSFP0 A,GSTJYGL1 B",
         {{"LNK1", "new@lnk1"}}},
        {"SELECT * FROM XSVXSFP0@Lnk2", "SELECT * FROM \"@lnk2\".XSVXSFP0", {{"LNK2", "@lnk2"}}},
        // A quoted schema keeps its case; quotes inside are doubled again.
        {"SELECT * FROM \"Sa\"\"les\".\"T\"@L1, new.T@L1",
         "SELECT * FROM \"Sa\"\"les@l1\".\"T\", \"new@l1\".T", {{"L1", "Sa\"les@l1"}, {"L1", "new@l1"}}},
        {"SELECT 'NEW.T@L1' FROM T -- NEW.T@L2\nWHERE A=TO_DATE('2004-05-12','YYYY-MM-DD')",
         "SELECT 'NEW.T@L1' FROM T -- NEW.T@L2\nWHERE A=oracle.TO_DATE('2004-05-12','YYYY-MM-DD')", {}},
        // A link in its domain is a foreign server of the whole dotted name.
        {"SELECT * FROM NEW.T@LNK2.WORLD", "SELECT * FROM \"new@lnk2.world\".T", {{"LNK2.WORLD", "new@lnk2.world"}}},
    };
    // SCOPED_TRACE puts the failing statement into any mismatch report, since all cases share the
    // same two checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const PostgresRewrite r = rewriteForPostgres(c.statement);
        EXPECT_EQ(r.statement, c.expected);
        EXPECT_EQ(r.schemas, c.schemas);
    }
    // Only schema.table@link is accepted: a three-part name before the link raises DatabaseError
    // instead of being rewritten.
    EXPECT_THROW(rewriteForPostgres("SELECT * FROM DB.NEW.T@L1"), qelvan::DatabaseError);
    // An empty dotted part in the link name is refused as well.
    EXPECT_THROW(rewriteForPostgres("SELECT * FROM NEW.T@L1..X"), qelvan::DatabaseError);
}

TEST(PostgresDialect, MessagesNameRemoteObjectsAsWritten)
{
    // The three objects are written in upper case, in mixed case and quoted, so each must be
    // restored with its own spelling.
    const PostgresRewrite r =
        rewriteForPostgres("SELECT * FROM NEW.XSVGJFP0@LNK1 A, new.xsvgjfp0x@Lnk2 B, \"Sales\".\"T\"@L3 C");
    std::string link;
    EXPECT_EQ(namesAsWritten("ERROR:  relation \"new@lnk2.xsvgjfp0x\" does not exist", r, &link),
              "ERROR:  relation \"new.xsvgjfp0x@Lnk2\" does not exist");
    EXPECT_EQ(link, "LNK2");
    // Two names in one message are both restored, one of them unquoted, and the link argument may
    // be left out.
    EXPECT_EQ(namesAsWritten("relation \"new@lnk1.xsvgjfp0\" and Sales@l3.T", r),
              "relation \"NEW.XSVGJFP0@LNK1\" and \"Sales\".\"T\"@L3");
    // Cleared first so the empty result at the next check cannot be left over from the call above.
    link.clear();
    EXPECT_EQ(namesAsWritten("column a.x does not exist", r, &link), "column a.x does not exist");
    EXPECT_EQ(link, "");
}

// orafce's functions are named by their schema in the statement itself, so
// the session's search path is neither read nor set before it.
TEST(PostgresDialect, OracleDateFunctionsAreNamedByOrafcesSchema)
{
    // Each pair is an input statement and its expected rewrite; only bare TRUNC( or TO_DATE(
    // calls, in any case and with blanks before the parenthesis, gain the oracle prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"WHERE TRUNC(A.YWRQ00)>=TO_DATE('2004-05-12','YYYY-MM-DD')",
         "WHERE oracle.TRUNC(A.YWRQ00)>=oracle.TO_DATE('2004-05-12','YYYY-MM-DD')"},
        {"SELECT trunc (x), To_Date(y, 'YYYY')", "SELECT oracle.trunc (x), oracle.To_Date(y, 'YYYY')"},
        // Already qualified, quoted, a column, in a literal or a comment, other functions: left alone.
        {"SELECT oracle.trunc(x), pg_catalog.trunc(1.5), \"TRUNC\"(x), TRUNC FROM T",
         "SELECT oracle.trunc(x), pg_catalog.trunc(1.5), \"TRUNC\"(x), TRUNC FROM T"},
        {"SELECT 'TRUNC(x)' /* TO_DATE(y) */, SUM(a)/NULLIF(SUM(b),0), TRUNCATE(x), XTRUNC(x)",
         "SELECT 'TRUNC(x)' /* TO_DATE(y) */, SUM(a)/NULLIF(SUM(b),0), TRUNCATE(x), XTRUNC(x)"},
        {"SELECT SUM(SL0000) FROM (SELECT TRUNC(A.D) FROM NEW.T@L1 A) A",
         "SELECT SUM(SL0000) FROM (SELECT oracle.TRUNC(A.D) FROM \"new@l1\".T A) A"},
    };
    // The cases include a call inside a subquery whose FROM also holds a linked table, so both
    // rewrites must apply in one pass.
    for (const auto& [statement, expected] : cases) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(rewriteForPostgres(statement).statement, expected);
    }
}

} // namespace

// The server's words as a clerk reads them, whichever driver passed them on.
TEST(PostgresFailure, ServerWordsReadAlikeOnEitherDriverAndInChinese)
{
    // A leading ERROR: or FATAL: is dropped, a trailing code in parentheses such as (08001) is
    // dropped, DETAIL, HINT and the other driver's label become labelled lines of their own, and
    // text that already starts with a link or connection heading keeps that heading.
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"ERROR:  relation \"x\" does not exist", "数据库服务器报告错误：relation \"x\" does not exist"},
        {"ERROR:  a\nDETAIL:  b\nHINT:  c", "数据库服务器报告错误：a\n详细信息：b\n提示：c"},
        {"ERROR:  a\n描述:  b", "数据库服务器报告错误：a\n详细信息：b"},
        {"could not connect to server: No such file or directory (08001)",
         "数据库服务器报告错误：could not connect to server: No such file or directory"},
        {"数据库链接“LNK2”出错：ERROR:  relation \"x\" does not exist\n(42P01)",
         "数据库链接“LNK2”出错：relation \"x\" does not exist"},
        {"无法连接数据库服务器 “h” 端口 5 数据库 d：FATAL:  no such role", "无法连接数据库服务器 “h” 端口 5 数据库 d：no such role"},
    };
    // The raw text is streamed on failure so the mismatching case can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(qelvan::db::inTheClerksWords(c.given), c.shown) << c.given;
}
