/*
 * Checks how the main window fills its company combo box cob_gsmc from the company table, and what
 * it does when that table can't be read. It also checks that the date pickers are reset on each
 * show. Each case scripts the fake database vuq with answers keyed by statement prefix and sets
 * the company code in dll_params[0]. It then opens the window and compares the statements run, the
 * combo items and the CompanyScope stored as each item's data.
 */
#include "WindowFixture.h"

#include "CompanyScope.h"
#include "SalesStatements.h"

using namespace qelvan::test;

namespace {

class CompanyListTest : public WindowFixture {
protected:
    // Item texts of the combo in order, so a whole list can be compared in one expectation.
    QStringList items() const
    {
        QStringList names;
        for (int i = 0; i < window->cob_gsmc->count(); ++i)
            names << window->cob_gsmc->itemText(i);
        return names;
    }
};

TEST_F(CompanyListTest, ListFollowsTheHeadOffice)
{
    // The probe runs first for code A1, and whether it returns rows decides what follows: attached
    // when it does, own when it is empty.
    const std::string probe =
        "SELECT SJZBDM FROM XTTGSSZ0 WHERE SJZBDM IN (SELECT ZBDM00 FROM XTTGSSZ0 WHERE GSDM00='A1')";
    const std::string attached =
        "SELECT GSJC00,GSDM00,DBLINK FROM XTTGSSZ0 WHERE SJZBDM IN (SELECT ZBDM00 FROM XTTGSSZ0 WHERE GSDM00='A1')";
    const std::string own = "SELECT GSJC00,GSDM00,DBLINK FROM XTTGSSZ0 WHERE GSDM00='A1'";
    // Rows of the company table: each short name with a code and link of its own.
    const auto names = [](std::vector<std::string> values) {
        // Codes are given by position (C0, C1 and so on), so two items with the same name still
        // carry different codes for the scope check to tell apart.
        qelvan::ResultSet rows = textRows({"GSJC00", "GSDM00", "DBLINK"}, {});
        for (size_t i = 0; i < values.size(); ++i)
            rows.rows.push_back({values[i], "C" + std::to_string(i), std::string("LNK1")});
        return rows;
    };

    struct Case {
        const char* name;
        qelvan::ResultSet probeRows;
        qelvan::ResultSet listRows;
        std::vector<std::string> statements;
        QStringList items;
    };
    // A head office's list of two or more ends with 全部公司.
    const Case cases[] = {
        {"head office with three attached", names({"Z9", "Z9", "Z9"}), names({"甲", "乙", "丙"}), {probe, attached},
         {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("全部公司")}},
        {"head office with the same name twice", names({"Z9", "Z9"}), names({"甲", "甲"}), {probe, attached},
         {QStringLiteral("甲"), QStringLiteral("甲"), QStringLiteral("全部公司")}},
        {"head office with one attached", names({"Z9"}), names({"甲"}), {probe, attached}, {QStringLiteral("甲")}},
        {"lone company", names({}), names({"松岭"}), {probe, own}, {QStringLiteral("松岭")}},
        {"unknown code", names({}), names({}), {probe, own}, {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rules and the statement log are cleared per case, so one case's answers and statements
        // don't leak into the next.
        vuq->clearRules();
        vuq->statements.clear();
        vuq->answer("SELECT SJZBDM", c.probeRows);
        vuq->answer("SELECT GSJC00", c.listRows);
        // The window reads the company code from here, and it must match the 'A1' in the expected
        // statements.
        dll_params[0] = QStringLiteral("A1");
        open();
        // Example: the lone company gets no probe rows, so only probe and then own run.
        EXPECT_EQ(vuq->statements, c.statements);
        EXPECT_EQ(items(), c.items);
        EXPECT_EQ(window->cob_gsmc->currentIndex(), 0);
        // For the unknown code the own query returns nothing, yet one empty item is expected, and
        // value(0) of that list is an empty string.
        EXPECT_EQ(window->cob_gsmc->currentText(), c.items.value(0));
        // Only the item added is 全部公司, not a company of that name; each
        // other item is its own company, whatever its name.
        using qelvan::sales::CompanyScope;
        for (int i = 0; i < window->cob_gsmc->count(); ++i) {
            const CompanyScope scope = window->cob_gsmc->itemData(i).value<CompanyScope>();
            // Only the last item of a list of two or more is the added one: for three attached
            // that is index 3, while a single-item list has none.
            const bool all = c.items.size() > 1 && i == c.items.size() - 1;
            EXPECT_EQ(scope.kind() == CompanyScope::Kind::HeadOffice, all) << i;
            // The empty item of the unknown code has no company code to compare.
            if (!all && !c.items.value(i).isEmpty()) {
                EXPECT_EQ(scope.company().code, QStringLiteral("C%1").arg(i)) << i;
            }
        }
        EXPECT_TRUE(boxes.empty());
        // Dropping the window makes the next case open a new one against its own rules.
        window.reset();
    }
}

TEST_F(CompanyListTest, UnreachableCompanyTableStillOpensTheWindow)
{
    // Every statement touching XTTGSSZ0 fails with this message, the probe included.
    vuq->fail("XTTGSSZ0", "ORA-12541: TNS:no listener");
    TFm_Main& w = open();

    ASSERT_EQ(boxes.size(), 1u);
    // The box shows the database message with a full stop added.
    EXPECT_EQ(boxes[0].text, QStringLiteral("ORA-12541: TNS:no listener."));
    EXPECT_EQ(boxes[0].icon, qelvan::app::MessageIcon::Error);
    EXPECT_FALSE(windowVisibleAtBox[0]);   // the box comes first
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.cob_gsmc->count(), 0);
    EXPECT_EQ(w.dtp_qssj->date(), today);

    // No statement may be sent when no company is chosen, so the statement count is compared
    // before and after the click.
    const size_t before = vuq->statements.size();
    w.SB_locate->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("请选择公司名称！"));
    EXPECT_EQ(boxes[1].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(vuq->statements.size(), before);
}

TEST_F(CompanyListTest, PickersStartAtTodayOnEveryShow)
{
    TFm_Main& w = open();
    EXPECT_EQ(w.dtp_qssj->date(), QDate(2004, 5, 12));
    EXPECT_EQ(w.dtp_zzsj->date(), QDate(2004, 5, 12));
    w.dtp_qssj->setDate(QDate(2004, 1, 1));
    w.dtp_zzsj->setDate(QDate(2004, 2, 1));
    // The dates are changed and the window hidden, so the next show has to reset them rather than
    // keep the user's choice.
    w.hide();

    today = QDate(2004, 6, 1);
    w.show();
    // value() also carries the time of day, so the whole date-time both pickers get on showing is
    // checked, not only the new date.
    EXPECT_EQ(w.dtp_qssj->value(), QDateTime(QDate(2004, 6, 1), QTime(15, 48, 21, 152)));
    EXPECT_EQ(w.dtp_zzsj->value(), QDateTime(QDate(2004, 6, 1), QTime(15, 48, 21, 152)));
}

} // namespace
