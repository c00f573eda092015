/*
 * Tests of the main window built on the fixture. Each test first gives the recording database its
 * answers (companies() and vuq->answer), then opens the window, because its show event already
 * reads the company list. It then drives the window with clicks, key events or a modal run, and
 * checks what came out: grid rows and footers, statements recorded since a given count, and the
 * message requests the hook collected in boxes. Geometry, pixel colours and icon cache keys are
 * read straight from the live widgets.
 */
#include "WindowFixture.h"

#include <QAccessible>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QSet>
#include <QToolButton>

#include <cstdlib>

#include <functional>

using namespace qelvan::test;

namespace {

// An empty subclass gives these TEST_F cases their own suite name over the shared fixture.
class WindowTest : public WindowFixture {};

TEST_F(WindowTest, DeclaredComponentsCarryTheirNamesAndCaptions)
{
    TFm_Main& w = open();
    struct Component {
        const char* name;
        const char* className;
        const char* caption;
    };
    const Component tree[] = {
        {"Panel2", "QFrame", nullptr},          {"SB_locate", "QToolButton", "查询"},
        {"SP_print", "QToolButton", "打印"},    {"Sb_Exit", "QToolButton", "退出"},
        {"StatusBar1", "QStatusBar", nullptr},  {"Panel4", "QFrame", nullptr},
        {"Label1", "QLabel", "起始时间"},       {"Label2", "QLabel", "终止时间"},
        {"Label3", "QLabel", "公司名称"},       {"dtp_qssj", "QDateEdit", nullptr},
        {"dtp_zzsj", "QDateEdit", nullptr},     {"cob_gsmc", "QComboBox", nullptr},
        {"gjpanel", "QFrame", nullptr},         {"dbg_xstgjfp2", "qelvan::grid::DataGrid", nullptr},
    };
    EXPECT_EQ(w.objectName(), QLatin1String("Fm_Main"));
    for (const Component& c : tree) {
        SCOPED_TRACE(c.name);
        // findChild searches all descendants by object name. ASSERT_NE leaves the whole test, so
        // no components after a missing one are checked.
        QWidget* widget = w.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(c.className));
        // qobject_cast is null for other classes, so captions are compared only for buttons and
        // labels, and the null captions of frames, pickers and the grid are never read.
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), QString::fromUtf8(c.caption));
        }
    }
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(w.font().pixelSize(), 12);
    // The panels are painted in their colour (right of the buttons, below the pickers).
    EXPECT_EQ(w.Panel2->grab().toImage().pixelColor(w.Panel2->width() - 2, 15), QColor(98, 151, 168));
    EXPECT_EQ(w.Panel4->grab().toImage().pixelColor(w.Panel4->width() - 2, 32), QColor(98, 151, 168));
    // ...without palettes of their own, so each new window shares the style's cache.
    EXPECT_FALSE(w.testAttribute(Qt::WA_SetPalette));
    EXPECT_FALSE(w.Panel2->testAttribute(Qt::WA_SetPalette));
    // Only the query button is meant to be text-only; print and exit carry pictures.
    EXPECT_TRUE(w.SB_locate->icon().isNull());
    EXPECT_FALSE(w.SP_print->icon().isNull());
    EXPECT_FALSE(w.Sb_Exit->icon().isNull());
    // ...and with the same button pictures, for the same reason.
    TFm_Main next(*data);
    EXPECT_EQ(next.SP_print->icon().cacheKey(), w.SP_print->icon().cacheKey());
    EXPECT_EQ(next.Sb_Exit->icon().cacheKey(), w.Sb_Exit->icon().cacheKey());
    // The palette is resolved when the widget is polished, so both combo boxes are polished before
    // their palette keys are compared.
    next.cob_gsmc->ensurePolished();
    w.cob_gsmc->ensurePolished();
    EXPECT_EQ(next.cob_gsmc->palette().cacheKey(), w.cob_gsmc->palette().cacheKey());
    EXPECT_FALSE(w.cob_gsmc->isEditable());
}

// At QT_SCALE_FACTOR=2 the buttons asked for 32 pixels and got the 16-pixel
// picture, blown up and blurred. Now the picture is drawn for the pixels it
// is shown at, in the same two looks (normal, and grey when disabled).
TEST_F(WindowTest, ButtonPicturesAreDrawnForTheScreensPixels)
{
    TFm_Main& w = open();
    for (QToolButton* button : {w.SP_print, w.Sb_Exit}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QIcon icon = button->icon();
        for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
            SCOPED_TRACE(ratio);
            // The expected side in device pixels: 16 at 1.0, 24 at 1.5, 32 at 2.0, 48 at 3.0.
            const int side = int(16 * ratio);
            const QImage active = icon.pixmap(QSize(16, 16), ratio, QIcon::Active).toImage();
            const QImage disabled = icon.pixmap(QSize(16, 16), ratio, QIcon::Disabled).toImage();
            ASSERT_EQ(active.size(), QSize(side, side));
            ASSERT_EQ(disabled.size(), QSize(side, side));
            EXPECT_EQ(active.devicePixelRatio(), ratio);
            // Drawn, not scaled: only the picture's own few colours, no blends of them.
            QSet<QRgb> colours;
            int drawn = 0;
            bool grey = true;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const QRgb p = active.pixel(x, y);
                    // Pixels left transparent are skipped; every drawn one must be fully opaque,
                    // since a partial alpha would be a blended edge.
                    if (qAlpha(p) == 0)
                        continue;
                    EXPECT_EQ(qAlpha(p), 255);
                    colours.insert(p);
                    ++drawn;
                    const QRgb d = disabled.pixel(x, y);
                    // A disabled pixel counts as grey when its channels nearly agree. The stroke
                    // (128,128,128) scores 0, while the printer's blue (0,0,192) would score 192.
                    // Transparent disabled pixels pass.
                    grey = grey && (qAlpha(d) == 0 || std::abs(qRed(d) - qGreen(d)) + std::abs(qGreen(d) - qBlue(d)) < 60);
                }
            // The printer is painted in seven colours and the door in six; scaling a small picture
            // up would add in-between shades and exceed eight.
            EXPECT_LE(colours.size(), 8);
            // At least a third must be opaque, e.g. more than 85 of 256 pixels at ratio 1, so an
            // almost empty picture fails.
            EXPECT_GT(drawn, side * side / 3);
            EXPECT_TRUE(grey);
        }
    }
}

// What a screen reader reads: each control's Chinese caption, the window's
// own name in place of its invisible caption, and each label names the field
// beside it.
TEST_F(WindowTest, ControlsCarryTheirChineseCaptionsAsAccessibleNames)
{
    TFm_Main& w = open();
    struct Control {
        QWidget* widget;
        const char* name;
    };
    const Control controls[] = {
        {&w, "商品销售汇总"},
        {w.SB_locate, "查询"},
        {w.SP_print, "打印"},
        {w.Sb_Exit, "退出"},
        {w.dtp_qssj, "起始时间"},
        {w.dtp_zzsj, "终止时间"},
        {w.cob_gsmc, "公司名称"},
        {w.dbg_xstgjfp2, "商品销售汇总"},
        {w.dbg_xstgjfp2->view(), "商品销售汇总"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        EXPECT_EQ(c.widget->accessibleName(), QString::fromUtf8(c.name));
        // On Linux a combo box reads out its current item and takes its
        // caption from the label that names it.
        if (c.widget == w.cob_gsmc)
            continue;
        // The combo box was skipped above, so every interface checked here must exist and report
        // the same name as accessibleName.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.name));
    }
    const std::pair<QLabel*, QWidget*> labels[] = {
        {w.Label1, w.dtp_qssj}, {w.Label2, w.dtp_zzsj}, {w.Label3, w.cob_gsmc}};
    for (const auto& [label, field] : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->buddy(), field);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        bool labelled = false;
        // The field is labelled if any Label relation points back to the label object.
        for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
            labelled = labelled || other->object() == label;
        EXPECT_TRUE(labelled);
    }
}

TEST_F(WindowTest, SmallClientAreaKeepsBarHeightsAndGivesTheRestToTheGrid)
{
    TFm_Main& w = open(QSize(300, 200));
    // Lets the pending layout run before the geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(w.Panel2->geometry(), QRect(0, 0, 300, 30));
    EXPECT_EQ(w.Panel4->geometry(), QRect(0, 30, 300, 35));
    // The two bars keep 30 and 35 pixels (top 65) and the status bar 19 (top 181), so the grid
    // panel gets 200 - 65 - 19 = 116.
    EXPECT_EQ(w.gjpanel->geometry(), QRect(0, 65, 300, 116));
    EXPECT_EQ(w.StatusBar1->geometry(), QRect(0, 181, 300, 19));
    // The grid's geometry is relative to gjpanel, so it fills that panel from its origin.
    EXPECT_EQ(w.dbg_xstgjfp2->geometry(), QRect(0, 0, 300, 116));
}

TEST_F(WindowTest, GridShowsNoRowsBeforeAnyQuery)
{
    open();
    EXPECT_EQ(gridRows(), 0);
    // Four empty footer texts joined by '|' give three bars.
    EXPECT_EQ(footers(), QStringLiteral("|||"));
}

TEST_F(WindowTest, CellsAndFootersUseTheDeclaredFormats)
{
    companies();
    vuq->answer("NEW.XSVXSFP0@LNK1", summaryRows({
                                         {"10000001", 10, 1234.5, -1234.5, 12.5, 2469, "甲烟"},
                                         {"10000002", 2.5, -0.25, 1231.3, -3.25, -1231.3, "乙烟"},
                                     }));
    TFm_Main& w = open();
    w.SB_locate->click();

    ASSERT_EQ(gridRows(), 2);
    // Money columns carry the currency sign and thousands grouping; the last column has grouping
    // but no sign.
    EXPECT_EQ(gridRow(0), QStringLiteral("10000001|甲烟|￥12.500000|10|￥1,234.50|￥2,469.00|-1,234.50"));
    EXPECT_EQ(gridRow(1), QStringLiteral("10000002|乙烟|-￥3.250000|2.5|-￥0.25|-￥1,231.30|1,231.30"));
    // Quantity 12.5 and tax -3.2 over all rows; no grouping in footers.
    EXPECT_EQ(footers(), QStringLiteral(" 12.50|1234.25|1237.70|-3.20"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowTest, SummaryWithoutNetAmountShowsTheErrorAndNoRows)
{
    companies();
    vuq->answer("NEW.XSVXSFP0@LNK1", summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"}}, false));
    TFm_Main& w = open();
    w.SB_locate->click();

    // The missing field gives exactly one error box, with the test's caption. The grid stays empty
    // and the window stays open.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("查询结果中没有字段“BHSJE0”."));
    EXPECT_EQ(boxes[0].icon, qelvan::app::MessageIcon::Error);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("ui_test"));
    EXPECT_EQ(gridRows(), 0);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowTest, PickersChangeOnlyTheirDateAndShowTheShortDateFormat)
{
    settings.shortDateFormat = QStringLiteral("d.M.yy");
    TFm_Main& w = open();
    // The pickers keep this declared time. Setting only the date, or a full value with another
    // time, changes just the date.
    const QTime declared(15, 48, 21, 152);
    EXPECT_EQ(w.dtp_qssj->value(), QDateTime(QDate(2004, 5, 12), declared));
    w.dtp_zzsj->setDate(QDate(2004, 7, 1));
    EXPECT_EQ(w.dtp_zzsj->value(), QDateTime(QDate(2004, 7, 1), declared));
    w.dtp_zzsj->setValue(QDateTime(QDate(2004, 8, 2), QTime(1, 2, 3)));
    EXPECT_EQ(w.dtp_zzsj->value(), QDateTime(QDate(2004, 8, 2), declared));
    // The widget's own value carries the time too, also when the user steps a field.
    w.dtp_zzsj->stepBy(1);
    EXPECT_EQ(w.dtp_zzsj->dateTime(), QDateTime(QDate(2004, 8, 3), declared));
    // With the short date format d.M.yy, 2004-05-12 is shown as 12.5.04.
    EXPECT_EQ(w.dtp_qssj->text(), QStringLiteral("12.5.04"));
}

TEST_F(WindowTest, EnterAndF5RunTheQueryUnderTheBusyCursor)
{
    companies();
    vuq->answer("@LNK1", summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"}}));
    std::vector<bool> busy;
    // Runs for each executed statement and records whether the wait cursor was set at that moment.
    vuq->onExecute = [&] {
        busy.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    };
    TFm_Main& w = open();
    struct Case {
        QWidget* target;
        int key;
    };
    const Case cases[] = {
        {&w, Qt::Key_Return},      {&w, Qt::Key_F5},          {w.dtp_qssj, Qt::Key_Enter},
        {w.dtp_zzsj, Qt::Key_F5}, {w.cob_gsmc, Qt::Key_Return}, {w.cob_gsmc, Qt::Key_F5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString() + " key " + std::to_string(c.key));
        const size_t before = vuq->statements.size();
        busy.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(c.target, &press);
        // Each key press, whichever widget gets it, runs exactly one statement. The wait cursor is
        // up during it and removed afterwards.
        EXPECT_EQ(statementsSince(before).size(), 1u);   // the summary of the chosen item's company
        EXPECT_EQ(busy, (std::vector<bool>{true}));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(boxes.empty());
    // Escape is sent straight to the window and must not close it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    EXPECT_TRUE(w.isVisible());
}

// 退出 clicked, or reached with Tab and pressed with Enter or Space.
TEST_F(WindowTest, ExitEndsTheModalRun)
{
    const struct {
        const char* name;
        std::function<void(QToolButton&)> press;
    } cases[] = {
        {"click", [](QToolButton& exit) { exit.click(); }},
        {"Enter", [](QToolButton& exit) { QTest::keyClick(&exit, Qt::Key_Return); }},
        {"Space", [](QToolButton& exit) { QTest::keyClick(&exit, Qt::Key_Space); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a new window, which replaces the previous one.
        TFm_Main& w = open();
        w.activateWindow();
        // The keyboard cases need an active window holding the focus, or the key clicks would not
        // reach the exit button.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.Sb_Exit->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w.Sb_Exit);
        // Queued with zero delay, the press runs inside the event loop that exec starts, so it is
        // exit that ends the run.
        QTimer::singleShot(0, &w, [&] { c.press(*w.Sb_Exit); });
        // Exit ends the modal run with Rejected and hides the window.
        EXPECT_EQ(w.exec(), int(QDialog::Rejected));
        EXPECT_FALSE(w.isVisible());
    }
    // None of the three ways to exit may raise a message box.
    EXPECT_TRUE(boxes.empty());
}

} // namespace
