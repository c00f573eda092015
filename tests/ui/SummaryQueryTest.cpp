/*
 * Tests the window's summary query: the checks made before any statement is sent (end before
 * start, no company, bad links), the statement each kind of company code gets, quote doubling, and
 * what failures and selection changes do to the grid, its footers and the status bar. Each test
 * first sets the fake database's rules with vuq->answer or vuq->fail, then opens the window and
 * clicks SB_locate. It then compares the statements sent since a mark, the boxes shown and the
 * rows in the grid.
 */
#include "WindowFixture.h"

#include "SalesStatements.h"

#include <QLabel>
#include <QStatusBar>

#include <functional>

using namespace qelvan::test;

namespace {

// Adds two rule helpers to WindowFixture; the rules must be in place before open() or a click that
// sends the statement.
class SummaryQueryTest : public WindowFixture {
protected:
    // One summary row through LNK1, so a later failure has something to keep or clear.
    void answerSummary(const char* link = "LNK1")
    {
        // The summary statement names its view with "@" and the link (see the expected text
        // below), so a rule keyed "@LNK2" fits only LNK2's summary.
        vuq->answer(std::string("@") + link, summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"}}));
    }
    /// A head office's list of companies: short name, code and link each.
    void listOf(std::initializer_list<std::vector<qelvan::Cell>> rows)
    {
        // Each row holds GSJC00, GSDM00 and DBLINK in that order. The link cell may be a null or
        // empty Cell, as LinkProblemsStopBeforeTheSummary uses.
        vuq->answer("SELECT SJZBDM", textColumn("SJZBDM", {"Z1"}));
        vuq->answer("SELECT GSJC00", textRows({"GSJC00", "GSDM00", "DBLINK"}, rows));
    }
};

// The first click moves the end back to the start and shows a box without sending anything. The
// second click, with equal dates, passes the check and sends exactly one statement and no new box.
TEST_F(SummaryQueryTest, EndBeforeStartIsCorrectedAndNothingRuns)
{
    companies();
    answerSummary();
    TFm_Main& w = open();
    w.dtp_qssj->setDate(QDate(2004, 5, 12));
    w.dtp_zzsj->setDate(QDate(2004, 5, 11));
    const size_t before = vuq->statements.size();

    w.SB_locate->click();
    // value() compares the whole date-time: only the date part is moved to the start's, and the
    // picker's time stays.
    EXPECT_EQ(w.dtp_zzsj->value(), QDateTime(QDate(2004, 5, 12), QTime(15, 48, 21, 152)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("终止日期不能小于起始日期！"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes[0].icon, qelvan::app::MessageIcon::Information);
    EXPECT_EQ(vuq->statements.size(), before);

    w.SB_locate->click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(statementsSince(before).size(), 1u);
}

TEST_F(SummaryQueryTest, NoCompanyAsksForOne)
{
    TFm_Main& w = open();   // an unknown code: one empty item
    ASSERT_EQ(w.cob_gsmc->currentText(), QString());
    // The mark lets the test ignore statements sent while the window opened.
    const size_t before = vuq->statements.size();
    w.SB_locate->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("请选择公司名称！"));
    EXPECT_EQ(vuq->statements.size(), before);
}

// Code 135021020000 reads NEW.XSVXSFP0, whose amounts are stored. The picker shows the locale's
// 5/12/04, but the statement writes dates as TO_DATE with YYYY-MM-DD.
TEST_F(SummaryQueryTest, StatementForAStoredAmountCompanyIgnoresTheLocaleDateForm)
{
    settings.shortDateFormat = QStringLiteral("M/d/yy");
    companies("LNK1", "135021020000");
    TFm_Main& w = open();
    ASSERT_EQ(w.dtp_qssj->text(), QStringLiteral("5/12/04"));
    const size_t before = vuq->statements.size();
    w.SB_locate->click();

    // Rows are summed per product code and joined to GSTJYGL1 for the name. NULLIF turns a zero
    // quantity into NULL, so DJIA00 is NULL rather than a division by zero. BHSJE0 is the amount
    // less the tax.
    const std::vector<std::string> expected = {
        "SELECT A.SPDM00,SUM(SL0000) SL0000,SUM(JE0000) JE0000,SUM(SE0000) SE0000, "
        "SUM(JE0000)/NULLIF(SUM(SL0000),0) DJIA00,SUM(JE0000)-SUM(SE0000) BHSJE0,B.SPMC00 FROM  NEW.XSVXSFP0@LNK1"
        " A,GSTJYGL1 B WHERE A.SPDM00=B.SPDM00 AND A.GSDW00='135021020000' AND A.YWRY00='1000'"
        " AND TRUNC(A.YWRQ00)>=TO_DATE('2004-05-12','YYYY-MM-DD')"
        " AND TRUNC(A.YWRQ00)<=TO_DATE('2004-05-12','YYYY-MM-DD') GROUP BY A.SPDM00,B.SPMC00",
    };
    EXPECT_EQ(statementsSince(before), expected);
}

TEST_F(SummaryQueryTest, AnyOtherCodeReadsThePriceView)
{
    companies("LNK2", "135021000001");
    TFm_Main& w = open();
    w.SB_locate->click();
    const std::string& summary = vuq->statements.back();
    // rfind(..., 0) == 0 checks a prefix. Here the amount is computed as SL0000*DJIA00*1.17, and
    // the dates filter on CKRQ00 rather than YWRQ00.
    EXPECT_EQ(summary.rfind("SELECT A.SPDM00,SUM(SL0000) SL0000,SUM(SL0000*DJIA00*1.17) JE0000,", 0), 0u) << summary;
    EXPECT_NE(summary.find("FROM  NEW.XSVGJFP0@LNK2 A,GSTJYGL1 B"), std::string::npos) << summary;
    EXPECT_NE(summary.find("TRUNC(A.CKRQ00)>=TO_DATE('2004-05-12','YYYY-MM-DD')"), std::string::npos) << summary;
}

TEST_F(SummaryQueryTest, QuotesInNamesAndCodesAreDoubled)
{
    // dll_params[0] goes into the statement sent at open, so A'1 must appear as 'A''1'.
    dll_params[0] = QStringLiteral("A'1");
    listOf({{std::string("王'记"), std::string("13'5"), std::string("LNK1")}});
    TFm_Main& w = open();
    EXPECT_NE(vuq->statements.back().find("WHERE GSDM00='A''1'"), std::string::npos) << vuq->statements.back();
    const size_t before = vuq->statements.size();
    w.SB_locate->click();

    // The company by its code from the list: no name in any statement.
    const auto sent = statementsSince(before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("A.GSDW00='13''5' AND"), std::string::npos) << sent[0];
}

TEST_F(SummaryQueryTest, LinkProblemsStopBeforeTheSummary)
{
    // In each case the second company's link stops the query before its summary. A first query for
    // 甲 fills the grid, so the test can see that the rows are kept.
    struct Case {
        const char* name;
        qelvan::Cell link;
        bool errorBox;
    };
    const Case cases[] = {
        {"NULL link", qelvan::Cell(), false},
        {"empty link", qelvan::Cell(std::string()), false},
        {"not an identifier", qelvan::Cell(std::string("LNK1 A,XTTGSSZ0 --")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules and boxes are cleared and the window is reset at the end of each pass, so
        // every case opens a fresh window with only its own rules.
        vuq->clearRules();
        boxes.clear();
        listOf({{std::string("甲"), std::string("135021020000"), std::string("LNK1")},
                {std::string("乙"), std::string("135021040000"), c.link}});
        answerSummary();
        TFm_Main& w = open();
        w.SB_locate->click();
        ASSERT_EQ(gridRows(), 1);

        w.cob_gsmc->setCurrentIndex(1);
        const size_t before = vuq->statements.size();
        w.SB_locate->click();
        EXPECT_EQ(statementsSince(before), std::vector<std::string>{});
        EXPECT_EQ(gridRows(), 1);
        // A null or empty link gives no box, only the status bar message. Link text that is not an
        // identifier gives an error box naming it, and the status bar stays empty.
        EXPECT_EQ(boxes.size(), c.errorBox ? 1u : 0u);
        EXPECT_EQ(w.StatusBar1->currentMessage(),
                  c.errorBox ? QString() : QStringLiteral("“乙”没有数据库链接，无法查询"));
        if (c.errorBox) {
            EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("LNK1 A,XTTGSSZ0 --"))) << boxes[0].text.toStdString();
            EXPECT_EQ(boxes[0].icon, qelvan::app::MessageIcon::Error);
        }
        window.reset();
    }
}

// A failing summary empties the grid, leaves four empty footer sums ("|||") and shows the database
// text with a period added, and the window stays open.
TEST_F(SummaryQueryTest, FailuresClearTheGridOnlyWhenTheSummaryFails)
{
    companies();
    answerSummary();
    TFm_Main& w = open();
    w.SB_locate->click();
    ASSERT_EQ(gridRows(), 1);

    vuq->clearRules();
    vuq->fail("@LNK1", "ORA-02019: connection description for remote database not found");
    // The company list is answered again because clearRules removed that rule too.
    companies();
    w.SB_locate->click();
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(footers(), QStringLiteral("|||"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("ORA-02019: connection description for remote database not found."));
    EXPECT_TRUE(w.isVisible());
}

// Changing dates and company sends nothing and keeps both the rows and the footers. processEvents
// lets any queued signal run before the checks.
TEST_F(SummaryQueryTest, ChangingTheSelectionWithoutQueryingKeepsTheGrid)
{
    companies();
    answerSummary();
    TFm_Main& w = open();
    w.SB_locate->click();
    const QString row = gridRow(0);
    const QString sums = footers();
    const size_t before = vuq->statements.size();

    w.dtp_qssj->setDate(QDate(2003, 1, 1));
    w.dtp_zzsj->setDate(QDate(2003, 12, 31));
    w.cob_gsmc->setCurrentIndex(1);
    QApplication::processEvents();

    EXPECT_EQ(vuq->statements.size(), before);
    EXPECT_EQ(gridRows(), 1);
    EXPECT_EQ(gridRow(0), row);
    EXPECT_EQ(footers(), sums);
}

// The status bar names whose rows are on screen; once the selection differs
// from them it says so, and a failed query leaves nothing to name.
TEST_F(SummaryQueryTest, StatusBarSaysWhoseRowsAreShown)
{
    companies();
    answerSummary();
    TFm_Main& w = open();
    EXPECT_EQ(w.summaryStatus->text(), QString());
    w.dtp_qssj->setDate(QDate(2004, 5, 1));
    w.SB_locate->click();
    // The status reads: name, two spaces, the ISO dates joined by 至, two spaces, then the product
    // count.
    const QString shown = QStringLiteral("甲  2004-05-01 至 2004-05-12  1 种商品");
    const QString marked = shown + QStringLiteral("（不是当前所选的公司或日期，按“查询”更新）");
    EXPECT_EQ(w.summaryStatus->text(), shown);

    const struct {
        const char* change;
        std::function<void()> apply;
        QString status;
    } steps[] = {
        {"another company", [&] { w.cob_gsmc->setCurrentIndex(1); }, marked},
        {"back to the shown one", [&] { w.cob_gsmc->setCurrentIndex(0); }, shown},
        {"another start", [&] { w.dtp_qssj->setDate(QDate(2004, 5, 2)); }, marked},
        {"and back", [&] { w.dtp_qssj->setDate(QDate(2004, 5, 1)); }, shown},
        {"another end", [&] { w.dtp_zzsj->setDate(QDate(2004, 5, 13)); }, marked},
        {"queried", [&] { w.SB_locate->click(); }, QStringLiteral("甲  2004-05-01 至 2004-05-13  1 种商品")},
        {"a link that fails", [&] {
             vuq->clearRules();
             companies();
             vuq->fail("@LNK1", "ORA-02019: connection description for remote database not found");
             w.cob_gsmc->setCurrentIndex(1);
             w.SB_locate->click();
         }, QString()},
    };
    // The steps run in order on one window. A step that returns to the shown selection drops the
    // mark, because the comparison is with the rows shown, not with the previous selection.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        EXPECT_EQ(w.summaryStatus->text(), step.status);
    }
    // The last step's failed query left no summary, so the grid is empty and summary() is null.
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(w.summary(), nullptr);
}

// 全部公司 sums the list's companies with a link in one statement, says in
// the status bar which it leaves out, and shows nothing but whole sums.
TEST_F(SummaryQueryTest, AllCompaniesOfTheListInOneStatement)
{
    // 丙 has a null link, so it is left out; only 甲 and 乙 go into the summary statement.
    const qelvan::ResultSet listed =
        textRows({"GSJC00", "GSDM00", "DBLINK"}, {{std::string("甲"), std::string("135021020000"), std::string("LNK1")},
                                                  {std::string("乙"), std::string("135021040000"), std::string("LNK2")},
                                                  {std::string("丙"), std::string("135021060000"), qelvan::Cell()}});
    vuq->answer("SELECT GSJC00,GSDM00,DBLINK", listed);
    vuq->answer("SELECT SJZBDM", textColumn("SJZBDM", {"Z1"}));
    answerSummary("LNK2");
    TFm_Main& w = open();
    // Index 3 comes after the three listed companies.
    ASSERT_EQ(w.cob_gsmc->itemText(3), QStringLiteral("全部公司"));
    w.cob_gsmc->setCurrentIndex(3);
    size_t before = vuq->statements.size();
    w.SB_locate->click();
    const std::vector<qelvan::sales::Company> linked{{QStringLiteral("135021020000"), QStringLiteral("LNK1")},
                                                     {QStringLiteral("135021040000"), QStringLiteral("LNK2")}};
    // Two statements are expected: the list for head office 135021000000, then one summary over
    // both linked companies for today to today.
    EXPECT_EQ(statementsSince(before),
              (std::vector<std::string>{
                  qelvan::sales::listedCompaniesStatement(QStringLiteral("135021000000")).toStdString(),
                  qelvan::sales::summaryStatement(linked, today, today, qelvan::SqlDialect::Oracle).toStdString()}));
    ASSERT_NE(w.summary(), nullptr);
    // The name counts the companies summed: 2, not the 3 listed.
    EXPECT_EQ(w.summary()->name, QStringLiteral("全部公司（2家）"));
    EXPECT_EQ(gridRows(), 1);
    const QString shown = QStringLiteral("全部公司（2家）  2004-05-12 至 2004-05-12  1 种商品  未包括（没有数据库链接）：丙");
    EXPECT_EQ(w.summaryStatus->text(), shown);
    w.cob_gsmc->setCurrentIndex(0);
    EXPECT_EQ(w.summaryStatus->text(), shown + QStringLiteral("（不是当前所选的公司或日期，按“查询”更新）"));
    w.cob_gsmc->setCurrentIndex(3);
    EXPECT_EQ(w.summaryStatus->text(), shown);
    EXPECT_TRUE(boxes.empty());

    // One link that fails fails the whole summary: no partial sums stay.
    vuq->clearRules();
    // LNK1 still answers, but LNK2's failure clears everything.
    vuq->fail("@LNK2", "ORA-12541: TNS:no listener");
    vuq->answer("SELECT GSJC00,GSDM00,DBLINK", listed);
    answerSummary("LNK1");
    w.SB_locate->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("ORA-12541: TNS:no listener."));
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(w.summary(), nullptr);
    EXPECT_EQ(w.summaryStatus->text(), QString());

    // A list whose companies all lack a link queries nothing and says so.
    vuq->clearRules();
    vuq->answer("SELECT GSJC00,GSDM00,DBLINK",
                textRows({"GSJC00", "GSDM00", "DBLINK"}, {{std::string("丙"), std::string("135021060000"), qelvan::Cell()}}));
    before = vuq->statements.size();
    w.SB_locate->click();
    // Only the list statement is sent. The box is at index 1 because the earlier error box was not
    // cleared.
    EXPECT_EQ(statementsSince(before).size(), 1u);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("所列公司都没有数据库链接，无法汇总！"));
    EXPECT_EQ(boxes[1].icon, qelvan::app::MessageIcon::Information);
}

} // namespace
