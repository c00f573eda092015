// The periods beside the pickers: the days each sets from the one clock's
// today, and one click setting both pickers of a window that still opens on
// today.

#include "WindowFixture.h"

#include "PeriodPresets.h"

#include <QLabel>
#include <QTest>

using namespace qelvan::test;
namespace ui = qelvan::ui;

namespace {

QString periodText(const ui::PeriodPreset& preset, const QDate& today)
{
    return preset.start(today).toString(Qt::ISODate) + QLatin1Char(' ') + preset.end(today).toString(Qt::ISODate);
}

// A running period ends today; a past one is whole. Month and year ends,
// a leap February and the first of January, where last month and last
// year are both in the year before.
TEST(PeriodPresets, DaysOfEachPeriod)
{
    const struct {
        QDate today;
        QStringList periods;   // 今天, 本月, 上月, 本季, 本年, 上年
    } cases[] = {
        {QDate(2026, 12, 13),
         {"2026-12-13 2026-12-13", "2026-12-01 2026-12-13", "2026-11-01 2026-11-30", "2026-10-01 2026-12-13",
          "2026-01-01 2026-12-13", "2025-01-01 2025-12-31"}},
        {QDate(2024, 3, 31),
         {"2024-03-31 2024-03-31", "2024-03-01 2024-03-31", "2024-02-01 2024-02-29", "2024-01-01 2024-03-31",
          "2024-01-01 2024-03-31", "2023-01-01 2023-12-31"}},
        {QDate(2025, 1, 1),
         {"2025-01-01 2025-01-01", "2025-01-01 2025-01-01", "2024-12-01 2024-12-31", "2025-01-01 2025-01-01",
          "2025-01-01 2025-01-01", "2024-01-01 2024-12-31"}},
        {QDate(2004, 5, 12),
         {"2004-05-12 2004-05-12", "2004-05-01 2004-05-12", "2004-04-01 2004-04-30", "2004-04-01 2004-05-12",
          "2004-01-01 2004-05-12", "2003-01-01 2003-12-31"}},
        {QDate(2023, 9, 30),
         {"2023-09-30 2023-09-30", "2023-09-01 2023-09-30", "2023-08-01 2023-08-31", "2023-07-01 2023-09-30",
          "2023-01-01 2023-09-30", "2022-01-01 2022-12-31"}},
    };
    QStringList captions;
    for (const ui::PeriodPreset& preset : ui::periodPresets())
        captions << preset.caption;
    EXPECT_EQ(captions, (QStringList{"今天", "本月", "上月", "本季", "本年", "上年"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        QStringList periods;
        for (const ui::PeriodPreset& preset : ui::periodPresets())
            periods << periodText(preset, c.today);
        EXPECT_EQ(periods, c.periods);
    }
}

// The window opens on today; a click on a period sets both pickers from the
// one clock (and queries nothing), as does Enter on one reached with Tab;
// the status bar then says the rows shown are of other days.
TEST_F(WindowFixture, APeriodSetsBothPickersInOneClick)
{
    companies();
    vuq->answer("@LNK1", summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"}}));
    today = QDate(2026, 5, 12);
    TFm_Main& w = open();
    EXPECT_EQ(w.dtp_qssj->date(), today);
    EXPECT_EQ(w.dtp_zzsj->date(), today);
    w.SB_locate->click();
    ASSERT_EQ(w.periodButtons.size(), 6);
    const size_t statements = vuq->statements.size();
    for (QToolButton* button : w.periodButtons) {
        SCOPED_TRACE(button->objectName().toStdString());
        const ui::PeriodPreset& preset = ui::periodPresets()[size_t(w.periodButtons.indexOf(button))];
        EXPECT_EQ(button->text(), preset.caption);
        EXPECT_EQ(button->parentWidget(), w.Panel2);
        button->click();
        EXPECT_EQ(w.dtp_qssj->date(), preset.start(today));
        EXPECT_EQ(w.dtp_zzsj->date(), preset.end(today));
        EXPECT_EQ(w.dtp_qssj->time(), QTime(15, 48, 21, 152));   // the date part only
    }
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.periodButtons[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.periodButtons[1], Qt::Key_Return);
    EXPECT_EQ(w.dtp_qssj->date(), QDate(2026, 5, 1));
    EXPECT_EQ(w.dtp_zzsj->date(), today);
    EXPECT_EQ(vuq->statements.size(), statements);
    EXPECT_TRUE(w.summaryStatus->text().endsWith(QStringLiteral("（不是当前所选的公司或日期，按“查询”更新）")))
        << w.summaryStatus->text().toStdString();

    // Space on 本年, then Enter: the period is set, so Enter queries it (it
    // used to press the button again and query nothing).
    w.periodButtons[4]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.periodButtons[4], Qt::Key_Space);
    EXPECT_EQ(w.dtp_qssj->date(), QDate(2026, 1, 1));
    EXPECT_EQ(vuq->statements.size(), statements);
    QTest::keyClick(w.periodButtons[4], Qt::Key_Return);
    EXPECT_GT(vuq->statements.size(), statements);
    EXPECT_FALSE(w.summaryStatus->text().endsWith(QStringLiteral("（不是当前所选的公司或日期，按“查询”更新）")))
        << w.summaryStatus->text().toStdString();
    EXPECT_TRUE(boxes.empty());
}

} // namespace
