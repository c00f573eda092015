// The summary service: a company by code and link, the summary opened in the
// window's own query with its totals, the sales lines behind a row, and the
// values no output may see refused with the product and column named.

#include "RecordingDatabase.h"

#include "SalesStatements.h"
#include "SalesSummary.h"
#include "qelvan_dm.h"

#include "db/Query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using qelvan::Cell;
using qelvan::sales::Company;
using qelvan::sales::CompanyScope;
using qelvan::sales::ResolvedScope;
using qelvan::sales::Summary;
using qelvan::sales::SummaryService;
using qelvan::test::RecordingDatabase;
using qelvan::test::summaryRows;
using qelvan::test::textRows;
namespace sales = qelvan::sales;

namespace {

// The fixture registers a RecordingDatabase as "VUQ" in a session and makes that session the
// default, so queries naming that database reach the recorder.
class SalesSummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, because afterwards `db` is empty and the
        // session owns the recorder.
        auto db = std::make_unique<RecordingDatabase>();
        vuq = db.get();
        session.add("VUQ", std::move(db));
        qelvan::db::setDefaultSession(&session);
    }
    // The default is cleared before the session member that SetUp installed is destroyed.
    void TearDown() override { qelvan::db::setDefaultSession(nullptr); }

    // This helper summarises company 135021030000 on the given link, named 甲, from 2004-05-10 to
    // 2004-05-12, into qry_xstgjfp1.
    Summary summarise(const char* link = "LNK1")
    {
        return service.summarise(*data.qry_xstgjfp1, {Company{QStringLiteral("135021030000"), QLatin1String(link)}},
                                 QStringLiteral("甲"), QDate(2004, 5, 10), QDate(2004, 5, 12));
    }

    qelvan::SimpleSession session;
    RecordingDatabase* vuq = nullptr;
    Tdm data;
    // `data` is declared before `service`, so qry_temp exists when the service is built; members
    // initialise in declaration order.
    SummaryService service{*data.qry_temp};
};

TEST_F(SalesSummaryTest, OneCompanyByCodeAndLinkWithItsRowsAndTotals)
{
    // The recorder answers any statement containing "@LNK1" with these rows. The second row has a
    // null price.
    vuq->answer("@LNK1", summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"},
                                      {"10000002", 0.1, 0.2, 0.3, Cell(), -0.1, "乙烟"}}));
    const Summary summary = summarise();
    EXPECT_EQ(summary.rows, data.qry_xstgjfp1);   // the rows on screen, not a copy
    EXPECT_EQ(summary.productCount(), 2);
    ASSERT_EQ(summary.companies.size(), 1u);
    EXPECT_EQ(summary.companies[0].link, QStringLiteral("LNK1"));
    EXPECT_EQ(summary.name, QStringLiteral("甲"));
    // Each total adds the two rows: 2+0.1 is 2.1, 234+0.2 is 234.2, 34+0.3 is 34.3 and 200-0.1 is
    // 199.9. The null price does not stop them.
    EXPECT_DOUBLE_EQ(summary.totals.quantity, 2.1);
    EXPECT_DOUBLE_EQ(summary.totals.amount, 234.2);
    EXPECT_DOUBLE_EQ(summary.totals.tax, 34.3);
    EXPECT_DOUBLE_EQ(summary.totals.net, 199.9);

    // The lines query names "VUQ", so its statement reaches the recorder too.
    qelvan::db::Query lines;
    lines.setDatabaseName(QStringLiteral("VUQ"));
    service.openSalesLines(lines, summary, QStringLiteral("10000002"));
    EXPECT_EQ(service.salesLineFields(summary).join(QLatin1Char(',')),
              QStringLiteral("CKRQ00,SL0000,DJIA00,JE0000,BHSJE0,SE0000"));
    // With its link given, one company needs no lookup. Only the summary and then the lines reach
    // the database.
    const std::vector<std::string> expected{
        sales::summaryStatement(QStringLiteral("135021030000"), QStringLiteral("LNK1"), summary.start, summary.end)
            .toStdString(),
        sales::salesLinesStatement(QStringLiteral("135021030000"), QStringLiteral("LNK1"), summary.start,
                                   summary.end, QStringLiteral("10000002"))
            .toStdString(),
    };
    EXPECT_EQ(vuq->statements, expected);
}

// A company without a link is reached by no statement: it is left out, named.
TEST_F(SalesSummaryTest, ACompanyWithoutALinkIsLeftOut)
{
    // An empty link and a blank link both count as having no link.
    for (const char* link : {"", "  "}) {
        SCOPED_TRACE(link);
        const ResolvedScope resolved =
            service.resolve(CompanyScope::one(Company{QStringLiteral("135021030000"), QLatin1String(link),
                                                      QStringLiteral("甲")}));
        EXPECT_TRUE(resolved.companies.empty());
        ASSERT_EQ(resolved.leftOut.size(), 1u);
        EXPECT_EQ(resolved.leftOut[0].name, QStringLiteral("甲"));
        // With nothing left to read, summarise throws invalid_argument.
        EXPECT_THROW(service.summarise(*data.qry_xstgjfp1, resolved, QDate(2004, 5, 10), QDate(2004, 5, 12)),
                     std::invalid_argument);
    }
    EXPECT_TRUE(vuq->statements.empty());
}

// A failing lookup and a bad link leave the rows on screen as they were; a
// failing summary leaves none.
TEST_F(SalesSummaryTest, FailuresKeepOrCloseTheRowsAsTheWindowNeeds)
{
    vuq->answer("@LNK1", summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"}}));
    summarise();
    // Rules match by text in the statement: this one fails the company-list lookup, and the next
    // fails anything on LNK2.
    vuq->fail("SELECT GSJC00,GSDM00,DBLINK", "ORA-03113: end-of-file on communication channel");
    vuq->fail("@LNK2", "ORA-02019: connection description for remote database not found");

    // The failing lookup throws before the rows on screen are touched, so one record remains.
    EXPECT_THROW(service.resolve(CompanyScope::headOfficeOf(QStringLiteral("135021000000"))), qelvan::DatabaseError);
    EXPECT_EQ(data.qry_xstgjfp1->recordCount(), 1);
    // The bad link is refused before any statement runs, and the rows stay as they were.
    EXPECT_THROW(summarise("LNK1 A,XTTGSSZ0 --"), sales::LinkNameError);
    EXPECT_EQ(data.qry_xstgjfp1->recordCount(), 1);
    // A failing summary closes the rows instead of leaving old ones shown.
    EXPECT_THROW(summarise("LNK2"), qelvan::DatabaseError);
    EXPECT_FALSE(data.qry_xstgjfp1->active());
}

TEST_F(SalesSummaryTest, ValuesAndTotalsThatAreNotFiniteAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<qelvan::test::SummaryRow> rows;
        const char* message;
    };
    // Messages name the product by code, adding its name when it has one. In the last case,
    // 1e308+1e308 for the net overflows only once the second product is added, so that product is
    // the one named.
    const Case cases[] = {
        {"infinite amount", {{"10000001", 1, inf, 0, 1.0, 1, "中华"}}, "商品“10000001 中华”的金额(含税)为无穷大，不是有效的数值，无法汇总"},
        {"negative infinite tax, no name", {{"10000001", 1, 1, -inf, 1.0, 1, ""}}, "商品“10000001”的税额为负无穷大，不是有效的数值，无法汇总"},
        {"price not a number", {{"10000001", 1, 1, 0, nan, 1, "中华"}}, "商品“10000001 中华”的单价不是有效的数值，无法汇总"},
        {"net total past the largest double",
         {{"10000001", 1, 1, 0, 1.0, 1e308, "中华"}, {"10000002", 1, 1, 0, 1.0, 1e308, "红塔山"}},
         "加上商品“10000002 红塔山”后，金额(不含税)的合计超出了可以计算的范围，无法汇总"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rules are cleared for each case, so only that case's rows answer.
        vuq->clearRules();
        vuq->answer("@LNK1", summaryRows(c.rows));
        try {
            summarise();
            ADD_FAILURE() << "accepted";
        } catch (const sales::SummaryValueError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // Every refusal also leaves the rows closed.
        EXPECT_FALSE(data.qry_xstgjfp1->active());
    }
}

// 全部公司: the list's companies as the company table holds them, each by
// code and link and once; those without a link stay out of the statement
// and are named in the summary.
TEST_F(SalesSummaryTest, AllCompaniesOfTheListByCodeAndLinkEachOnce)
{
    // The list holds a duplicate, a null link and an empty link.
    vuq->answer("SELECT GSJC00,GSDM00,DBLINK",
                textRows({"GSJC00", "GSDM00", "DBLINK"},
                         {{std::string("甲"), std::string("135021000000"), std::string("LNK1")},
                          {std::string("乙"), std::string("135021030000"), std::string("LNK2")},
                          {std::string("丙"), std::string("135021060000"), Cell()},
                          {std::string("甲"), std::string("135021000000"), std::string("LNK1")},
                          {std::string("甲"), std::string("135021040000"), std::string("LNK1")},
                          {std::string("丁"), std::string("135021070000"), std::string()}}));
    vuq->answer("@LNK1", summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"}}));

    // The head office code holds a quote, to reach the lookup's quoting.
    const ResolvedScope listed = service.resolve(CompanyScope::headOfficeOf(QStringLiteral("13'5")));
    auto codes = [](const std::vector<Company>& companies) {
        QStringList list;
        for (const Company& c : companies)
            list << c.name + QLatin1Char('/') + c.code + QLatin1Char('@') + c.link;
        return list.join(QLatin1Char(' '));
    };
    // List order is kept and the duplicate is dropped. Both 甲 companies stay, told apart by code.
    EXPECT_EQ(codes(listed.companies), QStringLiteral("甲/135021000000@LNK1 乙/135021030000@LNK2 甲/135021040000@LNK1"));
    // The companies without a link are kept in list order, with an empty link.
    EXPECT_EQ(codes(listed.leftOut), QStringLiteral("丙/135021060000@ 丁/135021070000@"));

    const Summary summary = service.summarise(*data.qry_xstgjfp1, listed, QDate(2004, 5, 10), QDate(2004, 5, 12));
    // The name counts only the three companies that are read.
    EXPECT_EQ(summary.name, QStringLiteral("全部公司（3家）"));
    EXPECT_EQ(codes(summary.companies), codes(listed.companies));
    EXPECT_EQ(codes(summary.leftOut), codes(listed.leftOut));
    EXPECT_EQ(summary.productCount(), 1);
    EXPECT_DOUBLE_EQ(summary.totals.amount, 234);
    // The service issues exactly the lookup and then one summary statement in the Oracle dialect.
    const std::vector<std::string> expected{
        sales::listedCompaniesStatement(QStringLiteral("13'5")).toStdString(),
        sales::summaryStatement(listed.companies, summary.start, summary.end, qelvan::SqlDialect::Oracle).toStdString(),
    };
    EXPECT_EQ(vuq->statements, expected);
    EXPECT_EQ(service.salesLineFields(summary).first(), QStringLiteral("GSJC00"));

    // A scope holding only left-out companies throws, and the previous summary's record stays.
    EXPECT_THROW(service.summarise(*data.qry_xstgjfp1, ResolvedScope{{}, listed.leftOut, listed.name}, summary.start,
                                   summary.end),
                 std::invalid_argument);
    EXPECT_EQ(data.qry_xstgjfp1->recordCount(), 1);
}

} // namespace
