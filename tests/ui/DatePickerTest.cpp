/*
 * Drives the main window's two date pickers from the keyboard. It checks which keys open the
 * calendar, step a field, move between fields, reach the window's commands or move focus, and that
 * a query takes the date a picker shows. DatePickerKeys fixes today at 2026-05-12, opens the
 * window, waits until it is active and puts Tab focus on the start picker. The key tests rely on
 * that setup, since key clicks go to the focused widget of the active window. The last test builds
 * the same setup itself on WindowFixture after calling companies().
 */
#include "WindowFixture.h"

#include "SalesStatements.h"
#include "SummaryCommands.h"
#include "WindowKeys.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QTableView>
#include <QLineEdit>
#include <QTest>

using namespace qelvan::test;

namespace {

// The window shown and active, the start picker focused on its first field
// (as Tab brings the user there).
class DatePickerKeys : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        today = QDate(2026, 5, 12);
        TFm_Main& w = open();
        w.activateWindow();
        // Without an active window, focus changes and key clicks do not land where the tests
        // expect.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        focusStart();
    }

    void focusStart()
    {
        window->dtp_qssj->setFocus(Qt::TabFocusReason);
        // Asserting here stops a test early if focus can't be put on the picker.
        ASSERT_EQ(QApplication::focusWidget(), window->dtp_qssj);
    }

    // The calendar pops up as its own top-level window, and its visibility is how the tests see
    // whether the calendar is open.
    QWidget* calendarPopup() const { return window->dtp_qssj->calendarWidget()->window(); }

    void closeCalendar()
    {
        // Escape is sent only when the popup is open, so a case that failed before Return does not
        // leave it open for the next case.
        if (calendarPopup()->isVisible())
            QTest::keyClick(window->dtp_qssj->calendarWidget(), Qt::Key_Escape);
    }
};

TEST_F(DatePickerKeys, F4AndAltDownOpenTheCalendarAndEnterThereSetsTheDate)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"F4", Qt::Key_F4, Qt::NoModifier}, {"Alt+Down", Qt::Key_Down, Qt::AltModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusStart();
        // Each case starts from the 12th, so Right in the calendar gives the 13th.
        window->dtp_qssj->setDate(today);
        QTest::keyClick(window->dtp_qssj, c.key, c.modifiers);
        ASSERT_TRUE(calendarPopup()->isVisible());
        // Opening the calendar alone must not change the date.
        EXPECT_EQ(window->dtp_qssj->date().toString(Qt::ISODate), QStringLiteral("2026-05-12"));
        // The keyboard is in the calendar: the arrows move the day, Enter
        // takes it and closes.
        QWidget* keys = QApplication::focusWidget();
        // Checking that focus is inside the calendar makes sure the Right and Return below go to
        // the calendar and not to the picker's text.
        ASSERT_TRUE(keys && window->dtp_qssj->calendarWidget()->isAncestorOf(keys));
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Return);
        EXPECT_FALSE(calendarPopup()->isVisible());
        EXPECT_EQ(window->dtp_qssj->date().toString(Qt::ISODate), QStringLiteral("2026-05-13"));
        closeCalendar();
    }
}

TEST_F(DatePickerKeys, NoOtherKeyCombinationChangesTheDateOrOpensTheCalendar)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Alt+Up", Qt::Key_Up, Qt::AltModifier},
        {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier},
        {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier},
        {"Meta+Down", Qt::Key_Down, Qt::MetaModifier},
        {"Ctrl+Alt+Down", Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier},
        {"PageUp", Qt::Key_PageUp, Qt::NoModifier},
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier},
        {"Alt+PageDown", Qt::Key_PageDown, Qt::AltModifier},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier},
        {"Alt+F4 is the window manager's", Qt::Key_F4, Qt::AltModifier},
        {"Shift+F4", Qt::Key_F4, Qt::ShiftModifier},
        {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
        {"Alt+Right", Qt::Key_Right, Qt::AltModifier},
    };
    // The pointers are cast to QWidget so the braced list has one element type, then cast back to
    // DatePicker for its date calls.
    for (QWidget* field : {static_cast<QWidget*>(window->dtp_qssj), static_cast<QWidget*>(window->dtp_zzsj)}) {
        auto* picker = static_cast<qelvan::ui::DatePicker*>(field);
        for (const Case& c : cases) {
            SCOPED_TRACE(picker->objectName().toStdString() + " " + c.name);
            picker->setFocus(Qt::TabFocusReason);
            // Each combination starts from today, so any change shows up as a date other than
            // 2026-05-12.
            picker->setDate(today);
            QTest::keyClick(picker, c.key, c.modifiers);
            EXPECT_EQ(picker->date().toString(Qt::ISODate), QStringLiteral("2026-05-12"));
            EXPECT_FALSE(picker->calendarWidget()->window()->isVisible());
        }
    }
}

TEST_F(DatePickerKeys, ArrowsStepTheSelectedFieldAndLeftRightMoveOneFieldWithinThePicker)
{
    qelvan::ui::DatePicker& start = *window->dtp_qssj;
    start.setDate(today);
    focusStart();
    // Tab focus lands on the first field, the year.
    ASSERT_EQ(start.currentSection(), QDateTimeEdit::YearSection);
    // Each step: the key, then the field selected and the date shown.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDateTimeEdit::Section field;
        const char* date;
    };
    // Read as a walk: year up and down, then Left at the first field stays put and Right moves to
    // the month. A keypad Down still steps the month to April, Ctrl+Right at the last field stays
    // put, Up steps the day to the 13th, and Ctrl+Left moves back one field like Left.
    const Step steps[] = {
        {Qt::Key_Up, Qt::NoModifier, QDateTimeEdit::YearSection, "2027-05-12"},
        {Qt::Key_Down, Qt::NoModifier, QDateTimeEdit::YearSection, "2026-05-12"},
        {Qt::Key_Left, Qt::NoModifier, QDateTimeEdit::YearSection, "2026-05-12"},   // stays inside
        {Qt::Key_Right, Qt::NoModifier, QDateTimeEdit::MonthSection, "2026-05-12"},
        {Qt::Key_Down, Qt::KeypadModifier, QDateTimeEdit::MonthSection, "2026-04-12"},
        {Qt::Key_Right, Qt::NoModifier, QDateTimeEdit::DaySection, "2026-04-12"},
        {Qt::Key_Right, Qt::ControlModifier, QDateTimeEdit::DaySection, "2026-04-12"},   // stays inside
        {Qt::Key_Up, Qt::NoModifier, QDateTimeEdit::DaySection, "2026-04-13"},
        {Qt::Key_Left, Qt::ControlModifier, QDateTimeEdit::MonthSection, "2026-04-13"},
        {Qt::Key_Left, Qt::NoModifier, QDateTimeEdit::YearSection, "2026-04-13"},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        QTest::keyClick(&start, step.key, step.modifiers);
        EXPECT_EQ(start.currentSection(), step.field);
        EXPECT_EQ(start.date().toString(Qt::ISODate), QLatin1String(step.date));
        // Stepping and moving between fields must keep focus in the picker.
        EXPECT_EQ(QApplication::focusWidget(), &start);
        // The whole text of the current field stays selected after every key.
        EXPECT_EQ(start.findChild<QLineEdit*>()->selectedText(), start.sectionText(step.field));
    }
}

// The window's commands run from a picker as from anywhere in the window:
// its text took the desktop's editing keys first (on X11 Ctrl+E and
// Ctrl+Shift+E, the end of the line, so the exports did nothing there;
// offscreen Ctrl+Y), whichever of them the platform has. Before any query
// each command only says so. The copy key stays the picker's.
TEST_F(DatePickerKeys, TheWindowsCommandKeysWorkInAPicker)
{
    // The print key plus each summary command except the copy key, which a picker keeps for
    // itself.
    std::vector<QKeySequence> keys{qelvan::ui::printKey()};
    for (const qelvan::ui::SummaryCommand& command : qelvan::ui::summaryCommands())
        if (command.key != QKeySequence(QKeySequence::Copy))
            keys.push_back(command.key);
    // Seven keys in all, so the test fails if a command is added to the list or goes missing from
    // it.
    ASSERT_EQ(keys.size(), 7u);
    for (qelvan::ui::DatePicker* picker : {window->dtp_qssj, window->dtp_zzsj}) {
        for (const QKeySequence& key : keys) {
            SCOPED_TRACE(picker->objectName().toStdString() + " " + key.toString().toStdString());
            picker->setFocus(Qt::TabFocusReason);
            picker->setDate(today);
            // Cleared per key, so only the box that key gives is counted.
            boxes.clear();
            QTest::keySequence(picker, key);
            ASSERT_EQ(boxes.size(), 1u);
            // With no query run yet, each command only reports, with one of these two texts.
            EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("无记录")) ||
                        boxes[0].text == QStringLiteral("请先查询！"))
                << boxes[0].text.toStdString();
            // The key must not have edited the picker's date.
            EXPECT_EQ(picker->date(), today);
        }
    }
    boxes.clear();
    window->dtp_qssj->setFocus(Qt::TabFocusReason);
    window->dtp_qssj->setSelectedSection(QDateTimeEdit::YearSection);
    // The clipboard is cleared first, so the expected text can only come from this copy.
    QApplication::clipboard()->clear();
    QTest::keySequence(window->dtp_qssj, QKeySequence::Copy);
    EXPECT_TRUE(boxes.empty());
    // Copy takes the selected year field and shows no command box.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2026"));
}

// The fields first, then the rows, then the buttons: 打印, 退出 and the
// periods, and round to the start date again.
TEST_F(DatePickerKeys, TabGoesToTheNextControlInOnePress)
{
    // Six fixed controls, then the period buttons, then the start picker again to close the round;
    // a size of 13 means six period buttons.
    QList<QWidget*> order{window->dtp_qssj, window->dtp_zzsj, window->cob_gsmc, window->dbg_xstgjfp2->view(),
                          window->SP_print, window->Sb_Exit};
    for (QToolButton* button : window->periodButtons)
        order << button;
    order << window->dtp_qssj;
    ASSERT_EQ(order.size(), 13);
    // Forward: each control is focused, one Tab is sent, and the next control in order must then
    // have focus.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE(order[i]->objectName().toStdString());
        order[i]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(order[i], Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i + 1]);
    }
    // Backward from the last entry, the start picker, so Shift+Tab there must reach the last
    // period button.
    for (qsizetype i = order.size() - 1; i > 0; --i) {
        SCOPED_TRACE(order[i]->objectName().toStdString() + " backwards");
        order[i]->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(order[i], Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), order[i - 1]);
    }
}

// The query button takes no focus, so nothing settles what was typed into a
// picker before the query runs: the click does, and the query uses the date
// the picker shows once it has, whatever was half typed.
TEST_F(WindowFixture, TheQueryUsesTheDateThePickersShow)
{
    companies();
    // today is set after companies() and before open(), so both pickers start at 2026-05-12.
    today = QDate(2026, 5, 12);
    TFm_Main& w = open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        const char* name;
        const char* typed;   // into the day field of 2026-05-12
        const char* used;
    };
    const Case cases[] = {
        {"a day typed whole", "07", "2026-05-07"},
        {"half a day typed (it showed 2026-05-3 and queried the 12th)", "3", "2026-05-03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qelvan::ui::DatePicker& start = *w.dtp_qssj;
        start.setDate(today);
        start.setFocus(Qt::TabFocusReason);
        // Typing starts with the day field of 2026-05-12 selected, so the typed digits replace the
        // day.
        start.setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(&start, QLatin1String(c.typed));
        // A mouse click on a button that takes no focus leaves focus in the picker, so the click
        // itself has to commit the typed text.
        QTest::mouseClick(w.SB_locate, Qt::LeftButton);
        // Both the shown text and the date must already be the committed value, which for "3" is
        // 2026-05-03.
        EXPECT_EQ(start.text(), QLatin1String(c.used));
        EXPECT_EQ(start.date().toString(Qt::ISODate), QLatin1String(c.used));
        ASSERT_FALSE(vuq->statements.empty());
        // The last statement is the summary for company 135021020000 over link LNK1, running from
        // the typed date to today, the untouched end picker.
        EXPECT_EQ(vuq->statements.back(),
                  qelvan::sales::summaryStatement(QStringLiteral("135021020000"), QStringLiteral("LNK1"),
                                                  QDate::fromString(QLatin1String(c.used), Qt::ISODate), today)
                      .toStdString());
    }
}

} // namespace
