/*
 * Checks that rewriteRemoteObjects replaces each name@link outside string literals, quoted
 * identifiers and comments with "@LINK".name. It drops any schema, uppercases the link and lists
 * each link once in first-seen order. An @ with no name before it, as in @p, is left alone. Link
 * names that are not plain identifiers are refused with a DatabaseError that quotes the offending
 * text.
 */
#include "db/RemoteObjects.h"

#include <qelvan/session.h>

#include <gtest/gtest.h>

namespace {

using qelvan::db::rewriteRemoteObjects;

TEST(RemoteObjects, RewritesLinkedNamesOnlyOutsideLiteralsAndComments)
{
    struct Case {
        const char* statement;
        const char* expected;
        std::vector<std::string> links;
    } cases[] = {
        {"SELECT * FROM  NEW.XSVXSFP0@LNK1 A,GSTJYGL1 B", "SELECT * FROM  \"@LNK1\".XSVXSFP0 A,GSTJYGL1 B", {"LNK1"}},
        {"SELECT * FROM XSVXSFP0@lnk1", "SELECT * FROM \"@LNK1\".XSVXSFP0", {"LNK1"}},
        {"SELECT * FROM \"NEW\".\"T x\"@Lnk_2", "SELECT * FROM \"@LNK_2\".\"T x\"", {"LNK_2"}},
        {"SELECT 1 FROM NEW.A@L1 JOIN NEW.B@l1 ON 1 JOIN C@L2\n", "SELECT 1 FROM \"@L1\".A JOIN \"@L1\".B ON 1 JOIN \"@L2\".C\n",
         {"L1", "L2"}},
        {"SELECT 'it''s NEW.T@L1', \"a@b\" FROM T -- T@L2\n/* NEW.T@L3 */ WHERE X=@p",
         "SELECT 'it''s NEW.T@L1', \"a@b\" FROM T -- T@L2\n/* NEW.T@L3 */ WHERE X=@p", {}},
        {"SELECT @p", "SELECT @p", {}},
        {"SELECT 1.17*X FROM T@L1 WHERE Y='@'", "SELECT 1.17*X FROM \"@L1\".T WHERE Y='@'", {"L1"}},
        // A link in its domain: one name, dots and all.
        {"SELECT * FROM NEW.T@lnk2.World A", "SELECT * FROM \"@LNK2.WORLD\".T A", {"LNK2.WORLD"}},
    };
    // L1 written as L1 and l1 is listed once, and a link with a domain such as LNK2.WORLD is kept
    // whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const auto r = rewriteRemoteObjects(c.statement);
        EXPECT_EQ(r.statement, c.expected);
        EXPECT_EQ(r.links, c.links);
    }
}

TEST(RemoteObjects, RefusesLinkNamesThatAreNotPlainIdentifiers)
{
    // A link must start with a letter, use only letters, digits, _ $ # and single inner dots, and
    // contain no second @; an @ with no link after it gets its own message.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT * FROM T@LNK1..WORLD", "数据库链接名称“LNK1..WORLD”无效，只能由字母、数字和 _ $ # . 组成"},
        {"SELECT * FROM T@LNK1.", "数据库链接名称“LNK1.”无效，只能由字母、数字和 _ $ # . 组成"},
        {"SELECT * FROM T@\"lnk\"", "数据库链接名称“\"lnk\"”无效，只能由字母、数字和 _ $ # . 组成"},
        {"SELECT * FROM T@1LNK", "数据库链接名称“1LNK”无效，只能由字母、数字和 _ $ # . 组成"},
        {"SELECT * FROM T@A@B", "数据库链接名称“A@B”无效，只能由字母、数字和 _ $ # . 组成"},
        {"SELECT * FROM NEW.T@ A", "语句中“T@”之后缺少数据库链接名称"},
    };
    for (const auto& [statement, message] : cases) {
        SCOPED_TRACE(statement);
        try {
            rewriteRemoteObjects(statement);
            ADD_FAILURE() << "accepted";
        } catch (const qelvan::DatabaseError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

} // namespace
