#include "db/PostgresDialect.h"

#include <qelvan/session.h>

#include <gtest/gtest.h>

namespace {

using namespace qelvan::db;

TEST(PostgresDialect, RemoteObjectsReadTheImportedForeignSchemas)
{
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
         "SELECT 'NEW.T@L1' FROM T -- NEW.T@L2\nWHERE A=TO_DATE('2004-05-12','YYYY-MM-DD')", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const PostgresRewrite r = rewriteForPostgres(c.statement);
        EXPECT_EQ(r.statement, c.expected);
        EXPECT_EQ(r.schemas, c.schemas);
    }
    EXPECT_THROW(rewriteForPostgres("SELECT * FROM DB.NEW.T@L1"), qelvan::DatabaseError);
    EXPECT_THROW(rewriteForPostgres("SELECT * FROM NEW.T@L1.X"), qelvan::DatabaseError);
}

TEST(PostgresDialect, MessagesNameRemoteObjectsAsWritten)
{
    const PostgresRewrite r =
        rewriteForPostgres("SELECT * FROM NEW.XSVGJFP0@LNK1 A, new.xsvgjfp0x@Lnk2 B, \"Sales\".\"T\"@L3 C");
    std::string link;
    EXPECT_EQ(namesAsWritten("ERROR:  relation \"new@lnk2.xsvgjfp0x\" does not exist", r, &link),
              "ERROR:  relation \"new.xsvgjfp0x@Lnk2\" does not exist");
    EXPECT_EQ(link, "LNK2");
    EXPECT_EQ(namesAsWritten("relation \"new@lnk1.xsvgjfp0\" and Sales@l3.T", r),
              "relation \"NEW.XSVGJFP0@LNK1\" and \"Sales\".\"T\"@L3");
    link.clear();
    EXPECT_EQ(namesAsWritten("column a.x does not exist", r, &link), "column a.x does not exist");
    EXPECT_EQ(link, "");
}

TEST(PostgresDialect, SearchPathPutsOrafceBeforePostgresOwnFunctions)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"\"$user\", public", "\"$user\", public, oracle, pg_catalog"},   // pg_catalog would be searched first
        {"qelvan_test, public", "qelvan_test, public, oracle, pg_catalog"},
        {"", "oracle, pg_catalog"},
        {"oracle, public", "public, oracle, pg_catalog"},
        {"pg_catalog, oracle", "oracle, pg_catalog"},
        {"\"a,b\", public", "\"a,b\", public, oracle, pg_catalog"},
        {"oracle, public, pg_catalog", std::nullopt},   // a DBA's setting: nothing to do
        {"\"$user\", public, Oracle, \"pg_catalog\"", std::nullopt},
    };
    for (const auto& [current, expected] : cases) {
        SCOPED_TRACE(current);
        EXPECT_EQ(searchPathWithOrafce(current), expected);
    }
}

} // namespace
