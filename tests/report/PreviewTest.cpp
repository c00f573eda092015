/*
 * Drives the real preview window through Report::showReport. Each test hands a lambda to the
 * fixture's preview(), which PreviewLog runs on the window while it is open, then checks that
 * exactly one window was shown. The fixture loads the default template over a 200-row summary link
 * and clears zoom and variables first, because the zoom chosen in one preview carries into the
 * next. File dialogs are answered through app::setFileDialogHook, which is reset after each test.
 * MessageLog catches message boxes so a test can count them and read their text.
 */
#include "ReportFixture.h"

#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "report/ReportHooks.h"

#include "app/FileDialog.h"
#include "report/Variables.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace qelvan;
using namespace qelvan::report;
using namespace qelvan::report::test;

namespace {

class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last zoom is kept for the process (see the first test), so without this reset a
        // test's starting zoom would depend on the tests run before it.
        resetPreviewZoom();
        clearVariables();
        setSummaryVariables();
        report.addDataLink(link.get());
        ASSERT_TRUE(report.loadFromFile(defaultTemplatePath()));
    }
    // Clearing the hook after each test keeps a lambda that captured that test's locals from
    // answering a later dialog.
    void TearDown() override { app::setFileDialogHook({}); }

    // Shows the report once, handing the open preview to `drive`.
    void preview(const std::function<void(PreviewWindow&)>& drive)
    {
        // The log is set up before showReport so drive runs on the window that call shows; shown()
        // counts those windows.
        PreviewLog log(drive);
        ASSERT_TRUE(report.showReport());
        ASSERT_EQ(log.shown(), 1);
    }

    // Declared before report, so it is destroyed after report, which was handed link.get() in
    // SetUp.
    std::unique_ptr<TableDataLink> link = summaryLink(200);
    Report report;
};

TEST_F(Preview, OpensAtTheZoomLastChosenInThisProcess)
{
    preview([](PreviewWindow& w) {
        EXPECT_EQ(w.zoom(), (PreviewZoom{PreviewZoom::Mode::Percent, 100}));
        EXPECT_EQ(w.currentPage(), 0);
        // The first preview opens at 100 % on page 0, and two zoomIn steps go 100 → 125 → 150.
        w.zoomIn();
        w.zoomIn();
        EXPECT_EQ(w.effectivePercent(), 150);
    });
    preview([](PreviewWindow& w) {
        // The next preview starts at the 150 % left by the previous one, and the zoom box shows
        // it.
        EXPECT_EQ(w.zoom(), (PreviewZoom{PreviewZoom::Mode::Percent, 150}));
        EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("zoomBox"))->currentText(), QStringLiteral("150%"));
        // The whole-page zoom is remembered as a mode, and the box shows it by name rather than as
        // a percentage.
        w.findChild<QAction*>(QStringLiteral("zoomWholePage"))->trigger();
    });
    preview([](PreviewWindow& w) {
        EXPECT_EQ(w.zoom().mode, PreviewZoom::Mode::WholePage);
        EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("zoomBox"))->currentText(), QStringLiteral("整页"));
    });
}

// Page 1 shows having read page 1's rows only; the others are read when shown.
TEST_F(Preview, ShowsPageOneHavingLaidOutOnlyPageOne)
{
    // CountingLink records the rows it is asked for, so the test can see how far layout has read.
    CountingLink counting(QStringLiteral("frDBDataSet1"), summaryFields());
    addSummaryRows(counting, 200);
    report.addDataLink(&counting);
    preview([&](PreviewWindow& w) {
        ASSERT_GE(w.pageCount(), 3);
        const int firstPageRows = textsOn(w.report().page(0), QStringLiteral("code")).size();
        ASSERT_GT(firstPageRows, 0);
        // Rows count from 0, so when page 1 holds n rows, exactly n were read and the last was row
        // n − 1.
        EXPECT_EQ(counting.read.size(), size_t(firstPageRows));
        EXPECT_EQ(*counting.read.rbegin(), firstPageRows - 1);
        // The footer already gives the total page count while only page 1's rows have been read.
        EXPECT_EQ(textsOn(w.report().page(0), QStringLiteral("pageNumber")),
                  QStringList{QStringLiteral("第 1 页  共 %1 页").arg(w.pageCount())});
        w.goToPage(w.pageCount() - 1);
        EXPECT_EQ(*counting.read.rbegin(), 199);
        // Row 199 is the last of 200. Fewer than 200 recorded reads means reaching the last page
        // did not read every row.
        EXPECT_LT(counting.read.size(), 200u);
    });
    // counting lives on this test's stack, so it is taken off the report before the test ends.
    report.removeDataLink(&counting);
}

TEST_F(Preview, NavigatesPages)
{
    preview([](PreviewWindow& w) {
        ASSERT_GE(w.pageCount(), 3);
        w.findChild<QAction*>(QStringLiteral("lastPage"))->trigger();
        EXPECT_EQ(w.currentPage(), w.pageCount() - 1);
        w.findChild<QAction*>(QStringLiteral("nextPage"))->trigger();
        // Next on the last page stays there, and goToPage(-5) is held at page 0.
        EXPECT_EQ(w.currentPage(), w.pageCount() - 1);
        w.findChild<QAction*>(QStringLiteral("previousPage"))->trigger();
        EXPECT_EQ(w.currentPage(), w.pageCount() - 2);
        w.goToPage(-5);
        EXPECT_EQ(w.currentPage(), 0);
    });
}

TEST_F(Preview, FindMovesBetweenMatchesAcrossPages)
{
    preview([](PreviewWindow& w) {
        // Codes 00000015 and 00000150 .. 00000159, on different pages.
        EXPECT_EQ(w.find(QStringLiteral("0000015")), 11);
        const auto first = w.currentMatch();
        ASSERT_TRUE(first);
        EXPECT_EQ(w.report().page(first->page).items[first->item].text, QStringLiteral("00000015"));
        EXPECT_EQ(w.currentPage(), first->page);
        // Ten findNext calls move from the first of the 11 matches to the last.
        for (int i = 1; i < 11; ++i)
            w.findNext();
        const auto last = w.currentMatch();
        ASSERT_TRUE(last);
        EXPECT_NE(last->page, first->page);
        EXPECT_EQ(w.report().page(last->page).items[last->item].text, QStringLiteral("00000159"));
        EXPECT_EQ(w.currentPage(), last->page);
        w.findNext();   // wraps
        EXPECT_EQ(w.currentMatch(), first);
        w.findPrevious();
        EXPECT_EQ(w.currentMatch(), last);

        // From the last page the totals are found there (the totals row and
        // 价税合计 under it); an absent text finds nothing.
        w.goToPage(w.pageCount() - 1);
        // Find starts from the shown page, so on the last page it lands on that page's matches
        // first.
        EXPECT_EQ(w.find(QStringLiteral("合计")), 2);
        EXPECT_EQ(w.currentPage(), w.pageCount() - 1);
        EXPECT_EQ(w.find(QStringLiteral("没有这个")), 0);
        EXPECT_FALSE(w.currentMatch());
    });
}

// Esc puts the find bar away while the user types what to find; elsewhere
// it closes the preview.
TEST_F(Preview, EscInTheFindBarHidesTheBarAndKeepsThePreview)
{
    preview([](PreviewWindow& w) {
        w.show();
        auto* bar = w.findChild<QWidget*>(QStringLiteral("findBar"));
        auto* text = w.findChild<QLineEdit*>(QStringLiteral("findText"));
        ASSERT_TRUE(bar && text);
        QAction* find = nullptr;
        // The find action is picked out by its standard Find shortcut, which also checks that the
        // shortcut is attached.
        for (QAction* action : w.findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(QKeySequence::Find))
                find = action;
        ASSERT_TRUE(find);
        find->trigger();
        ASSERT_TRUE(bar->isVisible());
        QTest::keyClick(text, Qt::Key_Escape);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_TRUE(w.isVisible());
        // Also after a click on one of the bar's buttons, which takes the focus.
        find->trigger();
        ASSERT_TRUE(bar->isVisible());
        // QList::value gives nullptr when the bar has fewer than two buttons, which the next
        // assertion catches.
        auto* next = bar->findChildren<QPushButton*>().value(1);
        ASSERT_TRUE(next);
        QTest::keyClick(next, Qt::Key_Escape);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_TRUE(w.isVisible());
        // Esc in the page view, outside the bar, closes the preview.
        QTest::keyClick(w.findChild<QScrollArea*>(), Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
}

// The find bar's highlights go with the bar: the page looks as it did
// before the find, and Enter in the bar finds again.
TEST_F(Preview, HidingTheFindBarTakesTheHighlightsAway)
{
    preview([](PreviewWindow& w) {
        w.show();
        auto* view = w.findChild<QScrollArea*>()->widget();
        auto* text = w.findChild<QLineEdit*>(QStringLiteral("findText"));
        QPushButton* hide = nullptr;
        for (QPushButton* button : w.findChild<QWidget*>(QStringLiteral("findBar"))->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("隐藏"))
                hide = button;
        ASSERT_TRUE(view && text && hide);
        w.goToPage(w.pageCount() - 1);   // where the totals are found
        // A picture of the page before any find, kept for comparison.
        const QImage plain = view->grab().toImage();
        w.findChild<QAction*>(QStringLiteral("find"))->trigger();
        text->setText(QStringLiteral("合计"));
        QTest::keyClick(text, Qt::Key_Return);
        ASSERT_GT(w.matchCount(), 0);
        ASSERT_EQ(w.currentPage(), w.pageCount() - 1);
        const QImage found = view->grab().toImage();
        EXPECT_NE(found, plain);

        // Both ways of hiding the bar must clear the matches and restore the page pixel for pixel.
        // Return in the kept text must then bring back the same matches and picture.
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(way == 0 ? "Esc" : "隐藏");
            if (way == 0)
                QTest::keyClick(text, Qt::Key_Escape);
            else
                hide->click();
            EXPECT_EQ(w.matchCount(), 0);
            EXPECT_FALSE(w.currentMatch());
            EXPECT_EQ(view->grab().toImage(), plain);
            w.findChild<QAction*>(QStringLiteral("find"))->trigger();
            QTest::keyClick(text, Qt::Key_Return);   // the text is still there
            EXPECT_GT(w.matchCount(), 0);
            EXPECT_EQ(view->grab().toImage(), found);
        }
    });
}

// 导出PDF on the toolbar asks for a PDF file only, through the same file
// dialog, and writes it as 保存 writes one.
TEST_F(Preview, ExportPdfWritesAPdfFileDirectly)
{
    TempDir dir;
    MessageLog messages;
    // A name without an extension gets .pdf added, .PDF is kept as it is, and any other extension
    // has .pdf added after it.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"汇总", "汇总.pdf"},
        {"汇总.PDF", "汇总.PDF"},
        {"汇总.qrp", "汇总.qrp.pdf"},   // the command writes PDF, whatever the name says
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        preview([&](PreviewWindow& w) {
            app::FileDialogRequest asked;
            app::setFileDialogHook([&](const app::FileDialogRequest& r) {
                asked = r;
                return dir.file(QString::fromUtf8(c.chosen));
            });
            w.findChild<QAction*>(QStringLiteral("exportPdf"))->trigger();
            EXPECT_EQ(asked.mode, app::FileDialogMode::Save);
            EXPECT_EQ(asked.caption, QStringLiteral("导出PDF"));
            EXPECT_EQ(asked.filter, QStringLiteral("PDF 文件 (*.pdf)"));
        });
        QFile written(dir.file(QString::fromUtf8(c.written)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // %PDF- is the header every PDF file starts with.
        EXPECT_TRUE(written.read(5) == "%PDF-");
    }
    EXPECT_TRUE(messages.boxes().empty());

    preview([&](PreviewWindow& w) {
        app::setFileDialogHook([](const app::FileDialogRequest&) { return QString(); });
        // A cancelled dialog returns an empty path, so export reports false and shows no box.
        EXPECT_FALSE(w.exportPdfFile());
    });
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(Preview, SavedReportLoadsBackWithTheSamePages)
{
    TempDir dir;
    const QString saved = dir.file(QStringLiteral("summary.qrp"));
    MessageLog messages;
    preview([&](PreviewWindow& w) {
        app::setFileDialogHook([&](const app::FileDialogRequest& r) {
            EXPECT_EQ(r.mode, app::FileDialogMode::Save);
            return saved;
        });
        ASSERT_TRUE(w.saveFile());
    });

    // Another preview, over a different report, opens the saved one.
    auto other = summaryLink(2);
    // A second link of two rows gives a one-page report, unlike the saved one.
    report.addDataLink(other.get());
    preview([&](PreviewWindow& w) {
        ASSERT_EQ(w.pageCount(), 1);
        app::setFileDialogHook([&](const app::FileDialogRequest& r) {
            EXPECT_EQ(r.mode, app::FileDialogMode::Open);
            return saved;
        });
        w.goToPage(0);
        // Opening the saved file replaces the one-page report, and the shown page stays 0.
        ASSERT_TRUE(w.openFile());
        EXPECT_EQ(w.currentPage(), 0);
    });
    // With the 200-row link back and the report prepared again, the preview's pages should match
    // the ones saved earlier.
    report.addDataLink(link.get());
    ASSERT_TRUE(report.prepare());

    // Opening it again, compare with a fresh preparation of the same rows.
    preview([&](PreviewWindow& w) {
        app::setFileDialogHook([&](const app::FileDialogRequest&) { return saved; });
        // fresh is taken before openFile, so the comparison is between a new preparation and the
        // file.
        const PreparedReport fresh = w.report();
        ASSERT_TRUE(w.openFile());
        EXPECT_TRUE(samePages(w.report(), fresh));
    });
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(Preview, OpeningAForeignOrDamagedFileKeepsThePagesAndSaysWhy)
{
    TempDir dir;
    const QString good = dir.file(QStringLiteral("good.qrp"));
    const QString bad = dir.file(QStringLiteral("bad.qrp"));
    MessageLog messages;
    preview([&](PreviewWindow& w) {
        app::setFileDialogHook([&](const app::FileDialogRequest&) { return good; });
        ASSERT_TRUE(w.saveFile());
    });
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();

    struct Case {
        const char* name;
        QByteArray content;
        // An empty reason means the bare message with no colon.
        const char16_t* reason = u"";
    };
    // The first six bytes are the four-byte tag and two-byte version, as RawFile writes them, and
    // the four appended bytes stand where the style count goes.
    QByteArray hugeCount = bytes.left(6);   // magic and version, then a style count of 50 million
    hugeCount.append("\x02\xfa\xf0\x80", 4);
    const Case cases[] = {
        {"another kind of file", "QRP1 but not really a prepared report"},
        {"empty", QByteArray()},
        {"cut short", bytes.left(bytes.size() / 2)},
        {"one byte more", bytes + 'x'},
        {"huge style count", hugeCount, u"：有 50000000 种样式，最多 4096 种"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        // Each failed open must add exactly one box.
        const size_t before = messages.boxes().size();
        preview([&](PreviewWindow& w) {
            const int pages = w.pageCount();
            app::setFileDialogHook([&](const app::FileDialogRequest&) { return bad; });
            EXPECT_FALSE(w.openFile());
            // A refused file leaves the pages already shown in place.
            EXPECT_EQ(w.pageCount(), pages);
        });
        ASSERT_EQ(messages.boxes().size(), before + 1);
        EXPECT_EQ(messages.boxes().back().text,
                  QStringLiteral("文件 bad.qrp 不是可以打开的报表") + QString::fromUtf16(c.reason));
    }

    // Files the system will not open: the system's reason, in Chinese.
    QDir(dir.file(QString())).mkdir(QStringLiteral("folder.qrp"));
    const struct {
        QString path;
        const char16_t* reason;
    } unreadable[] = {
        {dir.file(QStringLiteral("missing.qrp")), u"文件不存在"},
        {dir.file(QStringLiteral("folder.qrp")), u"这是一个文件夹"},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.path.toStdString());
        preview([&](PreviewWindow& w) {
            app::setFileDialogHook([&](const app::FileDialogRequest&) { return c.path; });
            EXPECT_FALSE(w.openFile());
        });
        // These reasons come from the system with their own wording and name the full path in
        // quotes.
        EXPECT_EQ(messages.boxes().back().text,
                  QStringLiteral("无法打开文件“%1”：%2").arg(c.path, QString::fromUtf16(c.reason)));
    }

    // A cancelled dialog says nothing.
    const size_t before = messages.boxes().size();
    preview([&](PreviewWindow& w) {
        app::setFileDialogHook([&](const app::FileDialogRequest&) { return QString(); });
        EXPECT_FALSE(w.openFile());
    });
    // A cancelled dialog adds no box.
    EXPECT_EQ(messages.boxes().size(), before);
}

// Saving where the system refuses: the engine's box names the file and the
// reason, and nothing is left behind, for both kinds of file.
TEST_F(Preview, SaveWhereTheSystemRefusesSaysWhy)
{
    TempDir dir;
    MessageLog messages;
    // Neither folder exists, so the system refuses both the report save and the PDF save.
    for (const char* name : {"no/such/folder/x.qrp", "no/such/folder/x.pdf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.file(QString::fromUtf8(name));
        preview([&](PreviewWindow& w) {
            app::setFileDialogHook([&](const app::FileDialogRequest&) { return path; });
            EXPECT_FALSE(w.saveFile());
        });
        ASSERT_FALSE(messages.boxes().empty());
        EXPECT_EQ(messages.boxes().back().text, QStringLiteral("无法写入文件“%1”：文件夹不存在").arg(path));
    }
    // Hidden entries count too, so neither a stray temporary file nor a created folder may be left
    // behind.
    EXPECT_TRUE(QDir(dir.file(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(Preview, HelpListsKeysAndButtons)
{
    MessageLog messages;
    preview([](PreviewWindow& w) { w.findChild<QAction*>(QStringLiteral("help"))->trigger(); });
    ASSERT_EQ(messages.boxes().size(), 1u);
    const QString text = messages.boxes()[0].text;
    // The help text must mention each key and toolbar command by its label.
    for (const char* word : {"PageDown", "整页", "页宽", "打开", "保存", "导出PDF", "打印", "查找", "F3", "关闭"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
}

// What a screen reader reads for the widget.
QString accessibleName(QWidget* widget)
{
    // queryAccessibleInterface can return null, which reads here as an empty name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The tests' screen is the smallest the plug-in is made for, 1024 by 768
// (ReportTestMain.cpp). The plug-in's window is the active one when Print
// is pressed: the preview opens centred on it, not on the host and not at
// the screen's corner, inside the screen, wide enough for its toolbar.
TEST_F(Preview, OpensCentredOnTheWindowInUseWithEveryCommandLabelledOnTheToolbar)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The placement checks below depend on this screen size.
    ASSERT_EQ(screen, QRect(0, 0, 1024, 768));
    QWidget host;
    host.setGeometry(0, 0, 1024, 740);
    host.show();
    struct Case {
        const char* name;
        QRect window;
    };
    const Case cases[] = {
        {"over the host's working area", QRect(0, 100, 1024, 600)},
        {"a small window right of centre", QRect(600, 300, 300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A frameless dialog over the host, made active, stands for the plug-in's window, since
        // placement follows the active window.
        QWidget window(&host, Qt::Dialog | Qt::FramelessWindowHint);
        window.setGeometry(c.window);
        window.show();
        window.activateWindow();
        // Placement is read when the preview opens, so the window must really be active first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        preview([&](PreviewWindow& w) {
            const QRect placed = w.geometry();
            EXPECT_TRUE(screen.contains(placed));
            // Centred on the window, as far as the screen allows.
            const auto nearest = [](int centre, int low, int high, int size) {
                return std::clamp(centre, low + size / 2, high - size / 2);
            };
            // A tolerance of 1 allows for halving odd sizes.
            EXPECT_NEAR(placed.center().x(),
                        nearest(c.window.center().x(), screen.left(), screen.right(), placed.width()), 1);
            EXPECT_NEAR(placed.center().y(),
                        nearest(c.window.center().y(), screen.top(), screen.bottom(), placed.height()), 1);
            // The preview must cover at least nine tenths of the screen each way.
            EXPECT_GE(placed.width(), screen.width() * 9 / 10);
            EXPECT_GE(placed.height(), screen.height() * 9 / 10);

            w.show();
            QApplication::processEvents();
            auto* toolbar = w.findChild<QToolBar*>(QStringLiteral("previewToolbar"));
            ASSERT_NE(toolbar, nullptr);
            // qt_toolbar_ext_button is the object name of the overflow button Qt shows when a
            // toolbar's actions do not fit.
            auto* more = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_FALSE(more && more->isVisible()) << "commands behind the overflow arrow";
            for (const ToolbarPlace& place : previewToolbar()) {
                if (place.kind != ToolbarPlace::Kind::Command)
                    continue;
                const PreviewCommandSpec& spec = previewCommand(place.command);
                SCOPED_TRACE(spec.objectName.toStdString());
                auto* action = w.findChild<QAction*>(spec.objectName);
                auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible());
                // Each button must end within the toolbar's contents rather than be cut off.
                EXPECT_LE(button->geometry().right(), toolbar->contentsRect().right());
                EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
                EXPECT_EQ(button->text(), spec.text);
                // Each button must be wide enough for its whole label in its own font.
                EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(spec.text));
                // The tooltip must begin with the table's tip; anything after it is not checked.
                EXPECT_TRUE(action->toolTip().startsWith(spec.tip));
                // A screen reader names each button by the same text the table gives.
                EXPECT_EQ(accessibleName(button), spec.text);
            }
        });
    }
}

TEST_F(Preview, FieldsOfTheToolbarAndTheFindBarCarryTheirNames)
{
    preview([](PreviewWindow& w) {
        // A combo box's accessible name on Linux is its current text; the
        // name set is what other platforms' readers take.
        EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("zoomBox"))->accessibleName(), QStringLiteral("缩放"));
        EXPECT_EQ(accessibleName(w.findChild<QSpinBox*>(QStringLiteral("pageBox"))), QStringLiteral("页码"));
        EXPECT_EQ(accessibleName(w.findChild<QLineEdit*>(QStringLiteral("findText"))), QStringLiteral("查找内容"));
    });
}

} // namespace
