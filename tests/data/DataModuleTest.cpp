/*
 * Tests the Tdm data module against a RecordingDatabase that answers by statement fragment. The
 * fixture registers that database as VUQ in a SimpleSession and makes it the default session. Tdm
 * is built together with the fixture, before SetUp runs. The tests check the summary query's
 * declared fields, re-opening and failing opens through OpenQuery, the error for a missing column,
 * and that MsgInfo reaches the message hook as a single request.
 */
#include "RecordingDatabase.h"

#include "CommonFunc.h"
#include "qelvan_dm.h"

#include "app/MessageBox.h"
#include "db/Query.h"

#include <gtest/gtest.h>

using qelvan::db::FieldType;
using qelvan::test::RecordingDatabase;
using qelvan::test::summaryRows;
using qelvan::test::textRows;

namespace {

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session owns the database; vuq is a borrowed pointer that stays valid as long as the
        // fixture's session.
        auto db = std::make_unique<RecordingDatabase>();
        vuq = db.get();
        session.add("VUQ", std::move(db));
        qelvan::db::setDefaultSession(&session);
    }
    // Resets the default session so no later test sees this fixture's session after it is
    // destroyed.
    void TearDown() override { qelvan::db::setDefaultSession(nullptr); }

    qelvan::SimpleSession session;
    RecordingDatabase* vuq = nullptr;
    Tdm data;
};

TEST_F(DataModuleTest, SummaryQueryDeclaresTheSummaryRowFieldsInOrder)
{
    struct Expected {
        const char* component;
        const char* column;
        FieldType type;
        int size;
    };
    const Expected expected[] = {
        {"qry_xstgjfp1SPDM00", "SPDM00", FieldType::String, 8}, {"qry_xstgjfp1SL0000", "SL0000", FieldType::Float, 0},
        {"qry_xstgjfp1JE0000", "JE0000", FieldType::Float, 0},  {"qry_xstgjfp1SE0000", "SE0000", FieldType::Float, 0},
        {"qry_xstgjfp1SPMC00", "SPMC00", FieldType::String, 30}, {"qry_xstgjfp1DJIA00", "DJIA00", FieldType::Float, 0},
        {"qry_xstgjfp1BHSJE0", "BHSJE0", FieldType::Float, 0},
    };
    // Seven definitions. Float fields have size 0, and SPMC00 comes fifth here but last in
    // summaryRows results, so the declared order is not the column order.
    const auto& defs = data.qry_xstgjfp1->fieldDefs();
    ASSERT_EQ(defs.size(), std::size(expected));
    for (size_t i = 0; i < defs.size(); ++i) {
        SCOPED_TRACE(expected[i].component);
        EXPECT_EQ(defs[i].componentName, QLatin1String(expected[i].component));
        EXPECT_EQ(defs[i].columnName, QLatin1String(expected[i].column));
        EXPECT_EQ(defs[i].type, expected[i].type);
        EXPECT_EQ(defs[i].size, expected[i].size);
    }
    EXPECT_TRUE(data.qry_temp->fieldDefs().empty());
    EXPECT_FALSE(data.qry_xstgjfp1->active());
    EXPECT_EQ(data.qry_xstgjfp1->databaseName(), QLatin1String("VUQ"));
    EXPECT_EQ(data.qry_temp->databaseName(), QLatin1String("VUQ"));
    EXPECT_EQ(data.ds_xstgjfp1->dataSet(), data.qry_xstgjfp1);
}

TEST_F(DataModuleTest, OpenQueryReplacesTheResultOfAnOpenQuery)
{
    // Rules match by substring, so "SELECT FIRST" gets the two-row answer.
    vuq->answer("FIRST", textRows({"GSJC00"}, {{std::string("甲")}, {std::string("乙")}}));
    vuq->answer("SECOND", textRows({"GSJC00"}, {{std::string("丙")}}));

    OpenQuery(*data.qry_temp, QStringLiteral("SELECT FIRST"));
    ASSERT_EQ(data.qry_temp->recordCount(), 2);
    OpenQuery(*data.qry_temp, QStringLiteral("SELECT SECOND"));

    EXPECT_EQ(data.qry_temp->sql(), QStringList{QStringLiteral("SELECT SECOND")});
    EXPECT_EQ(data.qry_temp->recordCount(), 1);
    EXPECT_EQ(data.qry_temp->asString(QStringLiteral("GSJC00")), QStringLiteral("丙"));
    // Both statements reached the database, so the second open ran its statement again instead of
    // reusing the open result.
    EXPECT_EQ(vuq->statements, (std::vector<std::string>{"SELECT FIRST", "SELECT SECOND"}));
}

TEST_F(DataModuleTest, FailedOpenLeavesTheQueryClosedWithTheNewStatement)
{
    vuq->answer("GOOD", textRows({"GSJC00"}, {{std::string("甲")}}));
    // Any statement containing BAD throws DatabaseError with this text.
    vuq->fail("BAD", "ORA-00942: table or view does not exist");
    OpenQuery(*data.qry_temp, QStringLiteral("SELECT GOOD"));

    EXPECT_THROW(OpenQuery(*data.qry_temp, QStringLiteral("SELECT BAD")), qelvan::DatabaseError);
    EXPECT_FALSE(data.qry_temp->active());
    // The statement text is replaced even though the open failed.
    EXPECT_EQ(data.qry_temp->sql(), QStringList{QStringLiteral("SELECT BAD")});
}

TEST_F(DataModuleTest, SummaryWithoutNetAmountFailsWithFieldNotFound)
{
    // withNet false drops the BHSJE0 column and the net value of 200, while the query still
    // declares BHSJE0.
    vuq->answer("SUMMARY", summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"}}, /*withNet=*/false));
    try {
        OpenQuery(*data.qry_xstgjfp1, QStringLiteral("SELECT SUMMARY"));
        FAIL() << "the open should fail";
    } catch (const qelvan::DatabaseError& e) {
        EXPECT_STREQ(e.what(), "查询结果中没有字段“BHSJE0”");
    }
    EXPECT_FALSE(data.qry_xstgjfp1->active());
    // A failed open leaves no partial records.
    EXPECT_EQ(data.qry_xstgjfp1->recordCount(), 0);
}

TEST(MsgInfo, ShowsEveryLineInOneInformationBox)
{
    std::vector<qelvan::app::MessageRequest> shown;
    // The hook takes the request instead of showing a box; clearing it afterwards restores real
    // boxes for later tests.
    qelvan::app::setMessageHook([&](const qelvan::app::MessageRequest& r) { shown.push_back(r); });
    MsgInfo(QStringLiteral("第一行\n第二行\n第三行"));
    qelvan::app::setMessageHook({});

    // A single request carrying all three lines, with the newlines kept in its text.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(shown[0].text, QStringLiteral("第一行\n第二行\n第三行"));
    EXPECT_EQ(shown[0].icon, qelvan::app::MessageIcon::Information);
    EXPECT_EQ(shown[0].owner, nullptr);   // the host window
}

} // namespace
