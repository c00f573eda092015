/*
 * Tests the PostgreSQL side of a statement gathered from several database links: rewriting one
 * piece for its branch, building the host statement around `qelvan.gather`, and turning a gather
 * failure into a message for the clerk. `twoLinks` builds the fixture, which has two pieces on two
 * links, their column list, and an outer statement that reads the pieces as `QELVAN_PIECES`. Each
 * test copies that fixture before changing it, so the tests share no state. `gatherStatement`
 * passes the links, pieces and column list as quoted literals, and it throws `DatabaseError` for
 * anything that could leave those literals.
 */
#include "db/GatheredOnPostgres.h"

#include <qelvan/session.h>

#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace qelvan;
using namespace qelvan::db;

// The two pieces have the same two columns. Their `GSDW00` conditions hold the company codes that
// failure messages list when a piece has no `companies` text, as
// `FailuresNameTheLinkAndItsCompanies` expects.
GatheredStatement twoLinks()
{
    GatheredStatement s;
    s.pieces = {{"LNK1", "SELECT A.SPDM00,SUM(SL0000) SL0000 FROM  NEW.XSVXSFP0@LNK1 A WHERE A.GSDW00 IN "
                         "('135021020000','135021000000') GROUP BY A.SPDM00"},
                {"LNK2", "SELECT A.SPDM00,SUM(SL0000) SL0000 FROM  NEW.XSVGJFP0@LNK2 A WHERE A.GSDW00='135021030000' "
                         "GROUP BY A.SPDM00"}};
    s.columns = {{"SPDM00", ColumnType::Text}, {"SL0000", ColumnType::Float}};
    s.outer = "SELECT A.SPDM00,SUM(A.SL0000) SL0000,B.SPMC00 FROM QELVAN_PIECES A,GSTJYGL1 B WHERE A.SPDM00=B.SPDM00 "
              "GROUP BY A.SPDM00,B.SPMC00";
    return s;
}

// Each piece loses its `@link` suffix, and the link is matched without regard to case (`@lnk1`).
// Suffixes inside literals, quoted names and comments stay. A `TRUNC(col)>=TO_DATE(...)` day range
// becomes `col>=DATE '...'` and `col<DATE '...'+1`, which selects the same rows.
TEST(GatheredOnPostgres, PiecesReadTheBranchsOwnObjectsWithPlainDayConditions)
{
    struct Case {
        const char* piece;
        const char* branch;
    } cases[] = {
        // The statements' own day conditions: the same rows, no orafce, the column's index usable.
        {"SELECT A.SPDM00 FROM  NEW.XSVXSFP0@LNK1 A WHERE A.GSDW00='1' AND TRUNC(A.YWRQ00)>=TO_DATE('2004-05-11',"
         "'YYYY-MM-DD') AND TRUNC(A.YWRQ00)<=TO_DATE('2004-05-13','YYYY-MM-DD') GROUP BY A.SPDM00",
         "SELECT A.SPDM00 FROM  NEW.XSVXSFP0 A WHERE A.GSDW00='1' AND A.YWRQ00>=DATE '2004-05-11' AND "
         "A.YWRQ00<DATE '2004-05-13'+1 GROUP BY A.SPDM00"},
        // Anything else by PostgreSQL's own functions; literals, quoted names and comments untouched.
        {"SELECT TRUNC(B.D), 'NEW.T@LNK1', \"x@y\" FROM XSVGJFP0@lnk1 B -- T@LNK1\nWHERE TO_DATE(B.S,'YYYYMMDD')>B.D",
         "SELECT pg_catalog.date(B.D), 'NEW.T@LNK1', \"x@y\" FROM XSVGJFP0 B -- T@LNK1\nWHERE "
         "pg_catalog.to_date(B.S,'YYYYMMDD')>B.D"},
        {"SELECT * FROM \"Sales\".\"T\"@LNK1", "SELECT * FROM \"Sales\".\"T\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        EXPECT_EQ(pieceForBranch(c.piece), c.branch);
    }
}

TEST(GatheredOnPostgres, TheHostReadsEveryPieceFromGatherWithExactNumbers)
{
    const GatheredStatement s = twoLinks();
    // The whole outer statement goes through, and only its `QELVAN_PIECES A` source is replaced.
    const std::string host = gatherStatement(s, s.outer);
    EXPECT_EQ(host.find("QELVAN_PIECES A"), std::string::npos);
    EXPECT_NE(host.find("FROM (SELECT * FROM qelvan.gather(ARRAY['LNK1','LNK2']::text[],ARRAY['SELECT A.SPDM00,"),
              std::string::npos)
        << host;
    // Each piece travels as a string literal, so its quotes are doubled: `'135021020000'` becomes
    // `''135021020000''`.
    EXPECT_NE(host.find("GSDW00 IN (''135021020000'',''135021000000'')"), std::string::npos) << host;
    // The column list appears twice: as a text argument and as the alias's definition list that a
    // function returning records needs.
    EXPECT_NE(host.find(",'SPDM00 text, SL0000 numeric') AS QELVAN_PIECES(SPDM00 text, SL0000 numeric)) A,GSTJYGL1 B"),
              std::string::npos)
        << host;
    // `asOneStatement` puts the same outer statement over the pieces joined by `UNION ALL`, with
    // no gather.
    EXPECT_EQ(s.asOneStatement(),
              "SELECT A.SPDM00,SUM(A.SL0000) SL0000,B.SPMC00 FROM (" + s.pieces[0].statement + " UNION ALL " +
                  s.pieces[1].statement + ") A,GSTJYGL1 B WHERE A.SPDM00=B.SPDM00 GROUP BY A.SPDM00,B.SPMC00");

    // What could reach the host's statement other than as a literal is refused.
    GatheredStatement twice = s;
    // Links are compared without regard to case, so `lnk1` repeats `LNK1`.
    twice.pieces[1].link = "lnk1";
    GatheredStatement badColumn = s;
    // This name would close the definition list and start another statement.
    badColumn.columns[1].name = "SL0000) x; --";
    GatheredStatement badLink = s;
    badLink.pieces[0].link = "LNK1'";
    for (const GatheredStatement* bad : {&twice, &badColumn, &badLink})
        EXPECT_THROW(gatherStatement(*bad, bad->outer), DatabaseError);
    // Links come back in upper case, and `a'b` is left out of the array.
    EXPECT_EQ(prepareStatement({"lnk1", "LNK2", "a'b"}), "SELECT qelvan.prepare(ARRAY['LNK1','LNK2']::text[])");
}

TEST(GatheredOnPostgres, FailuresNameTheLinkAndItsCompanies)
{
    const GatheredStatement s = twoLinks();
    struct Case {
        std::string server;
        std::string expected;
    } cases[] = {
        {"ERROR:  qelvan_gather: link LNK2: could not establish connection\nDETAIL:  connection to server on socket "
         "\"/x/.s.PGSQL.5\" failed: Connection refused\nCONTEXT:  PL/pgSQL function gather line 131 at RAISE\n",
         "无法连接数据库链接“LNK2”（公司 135021030000）的服务器：connection to server on socket \"/x/.s.PGSQL.5\" "
         "failed: Connection refused"},
        {"ERROR:  qelvan_gather: link LNK1: 分公司的视图出错了\nCONTEXT:  PL/pgSQL function gather",
         "数据库链接“LNK1”（公司 135021020000、135021000000）出错：分公司的视图出错了"},
        {"ERROR:  qelvan_gather: link LNK1: terminating connection due to administrator command",
         "数据库链接“LNK1”（公司 135021020000、135021000000）的服务器中断了连接：terminating connection due to "
         "administrator command"},
        {"ERROR:  qelvan_gather: link LNK2: no answer within 00:00:01 (qelvan.branch_timeout)",
         "数据库链接“LNK2”（公司 135021030000）的服务器没有应答：no answer within 00:00:01 (qelvan.branch_timeout)"},
        {"ERROR:  relation \"gstjygl1\" does not exist", ""},
    };
    // Only failures raised by `qelvan_gather` are explained; any other server error gives an empty
    // string. For a failed connection, the DETAIL line is the reason given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(explainGatherFailure(c.server, s), c.expected);
    }
    // Where the statement knows its companies' short names, the clerk reads those.
    GatheredStatement named = s;
    // When a piece has a `companies` text, it replaces the codes taken from the piece's
    // conditions.
    named.pieces[0].companies = "城关营销部、东区营销部（135021000000）";
    EXPECT_EQ(explainGatherFailure("ERROR:  qelvan_gather: link LNK1: 分公司的视图出错了", named),
              "数据库链接“LNK1”（公司 城关营销部、东区营销部（135021000000））出错：分公司的视图出错了");

    // A message longer than the box is cut, not in the middle of a character.
    std::string longWords;
    // At 3 UTF-8 bytes each, 400 characters make 1200 bytes, past the 800-byte bound checked
    // below.
    for (int i = 0; i < 400; ++i)
        longWords += "错";
    const std::string cut = explainGatherFailure("ERROR:  qelvan_gather: link LNK1: " + longWords, s);
    EXPECT_LT(cut.size(), 800u);
    EXPECT_NE(cut.find("已截断"), std::string::npos);
    // A byte sequence cut in the middle of a character would come back from `QString` changed, so
    // equality shows the cut fell between characters.
    EXPECT_EQ(QString::fromUtf8(cut.c_str()).toUtf8().toStdString(), cut);
}

} // namespace
