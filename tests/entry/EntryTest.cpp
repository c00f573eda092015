/*
 * Exercises qelvan::entry::showdll, the blocking call a host makes to run the window modally over
 * its own. Its argument is an array of twelve counted strings: the company code, seven other
 * values, then height, width, top and left. The EntryTest fixture registers a RecordingDatabase as
 * "VUQ" in a SimpleSession and records message requests instead of showing boxes. call() arms a
 * zero-delay timer that fires inside the modal run, optionally inspects Fm_Main, then presses Exit
 * so showdll returns. After each call the globals Fm_Main, dm and dll_params show what was
 * created, released or kept. Free tests check parameter parsing, window placement, code-page
 * decoding and the refusal of malformed counted strings.
 */
#include "../data/RecordingDatabase.h"

#include "Entry.h"
#include "Parameters.h"
#include "WindowGeometry.h"

#include "DatePicker.h"
#include "qelvan_dm.h"
#include "qelvan_main.h"

#include "app/Application.h"
#include "app/MessageBox.h"

#include "CommonFunc.h"

#include <qelvan/counted_string.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <climits>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

using qelvan::CountedStringArray;
using qelvan::app::Application;
using qelvan::test::RecordingDatabase;
using qelvan::test::textRows;

namespace {

std::vector<std::string> params(const std::string& code, const std::string& height, const std::string& width,
                                const std::string& top, const std::string& left)
{
    // Index 0 is the code and indexes 1–7 are filler. Indexes 8 to 11 are height, width, top and
    // left, the order the entry reads geometry in, so params("A1","300","400","7","9") asks for a
    // 400×300 window at left 9, top 7.
    return {code, "u1", "u2", "u3", "u4", "u5", "u6", "u7", height, width, top, left};
}

class EntryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Application::instance().ensureGuiApplication(); }

    void SetUp() override
    {
        auto db = std::make_unique<RecordingDatabase>();
        vuq = db.get();
        session.add("VUQ", std::move(db));
        // Message requests are collected in boxes rather than shown, so no box blocks the test.
        // TearDown clears the hook again.
        qelvan::app::setMessageHook([this](const qelvan::app::MessageRequest& r) { boxes.push_back(r); });
    }
    void TearDown() override { qelvan::app::setMessageHook({}); }

    // Calls the entry; `during` runs inside the modal run, then Exit is pressed.
    // Returns whether the window ran.
    bool call(const char* const* array, std::int32_t highIndex, const std::function<void(TFm_Main&)>& during = {},
              WId hostWindow = 0)
    {
        ran = false;
        QTimer inside;   // local, so a call that never runs its window leaves no timer behind
        inside.setSingleShot(true);
        // The timer only fires once showdll's modal run processes events. If no window exists at
        // that point, ran stays false and nothing is pressed.
        QObject::connect(&inside, &QTimer::timeout, [&] {
            if (!Fm_Main)
                return;
            ran = true;
            if (during)
                during(*Fm_Main);
            // Exit ends the modal run. Without it showdll would not return and the test would
            // hang.
            Fm_Main->Sb_Exit->click();
        });
        inside.start(0);
        qelvan::entry::showdll(hostWindow, &session, array, highIndex);
        return ran;
    }
    bool call(const CountedStringArray& array, const std::function<void(TFm_Main&)>& during = {}, WId host = 0)
    {
        return call(array.data(), array.highIndex(), during, host);
    }

    // Looks for any top-level widget still named "Fm_Main", which would be a window that was never
    // released.
    static bool anyWindowLeft()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Fm_Main"))
                return true;
        return false;
    }

    qelvan::SimpleSession session;
    RecordingDatabase* vuq = nullptr;
    std::vector<qelvan::app::MessageRequest> boxes;
    bool ran = false;   // whether the latest call's window ran
};

TEST_F(EntryTest, GeometryParametersPlaceTheClientArea)
{
    QWidget host;
    host.show();
    QRect geometry;
    bool frameless = false;
    QWindow* owner = nullptr;
    const bool shown = call(CountedStringArray(params("A1", "300", "400", "7", "9")),
                          [&](TFm_Main& w) {
                              geometry = w.geometry();
                              frameless = w.windowFlags() & Qt::FramelessWindowHint;
                              owner = w.windowHandle()->transientParent();
                          },
                          host.winId());
    ASSERT_TRUE(shown);
    // Left 9 and top 7 become x and y, and width 400 and height 300 are kept as given.
    EXPECT_EQ(geometry, QRect(9, 7, 400, 300));
    EXPECT_TRUE(frameless);
    EXPECT_EQ(owner, host.windowHandle());
    // Once the call returns, both globals must be cleared and no window may remain.
    EXPECT_EQ(Fm_Main, nullptr);
    EXPECT_EQ(dm, nullptr);
    EXPECT_FALSE(anyWindowLeft());
}

// The host owns its client area: every positive size and position is kept,
// also a small window or one hanging off the screen. Only sizes of zero or
// less, sizes no screen arrangement could show and windows wholly off every
// screen are replaced, and whatever the values the window is drawn and
// modal over the host.
TEST_F(EntryTest, GeometryIsKeptAsGivenUnlessNoWindowCouldShowIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    ASSERT_GE(screen.width(), 800);
    ASSERT_GE(screen.height(), 600);
    const QSize designed(780, 490);
    const QPoint corner = screen.topLeft();
    struct Case {
        const char* height;
        const char* width;
        const char* top;
        const char* left;
        QRect expected;
    };
    // Each case gives height, width, top, left. "-0" and INT_MIN both fall back to the designed
    // 780×490, and "-100" replaces only the width. Sizes too large for any screen give the whole
    // available area. A window wholly off the screen is pulled back until it touches the edge: top
    // -5000 becomes the screen's top, and left 7 is kept.
    const Case cases[] = {
        {"300", "400", "7", "9", QRect(corner + QPoint(9, 7), QSize(400, 300))},
        {"40", "100", "7", "9", QRect(corner + QPoint(9, 7), QSize(100, 40))},
        {"490", "780", "100", "100", QRect(corner + QPoint(100, 100), designed)},   // past the screen's edge
        {"120", "200", "-60", "-150", QRect(corner + QPoint(-150, -60), QSize(200, 120))},
        {"0", "0", "0", "0", QRect(corner, designed)},
        {"-0", "-2147483648", "10", "10", QRect(corner + QPoint(10, 10), designed)},
        {"300", "-100", "7", "9", QRect(corner + QPoint(9, 7), QSize(designed.width(), 300))},
        {"2147483647", "2147483647", "-2147483648", "-2147483648", screen},
        {"40000", "40000", "0", "0", screen},
        {"490", "780", "2147483647", "2147483647",
         QRect(screen.right() + 1 - 780, screen.bottom() + 1 - 490, 780, 490)},
        {"40", "100", "-5000", "7", QRect(screen.left() + 7, screen.top(), 100, 40)},
    };
    QWidget host;
    host.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.height) + " " + c.width + " " + c.top + " " + c.left);
        QRect geometry;
        bool exposed = false;
        bool modal = false;
        ASSERT_TRUE(call(CountedStringArray(params("A1", c.height, c.width, c.top, c.left)),
                         [&](TFm_Main& w) {
                             QElapsedTimer waited;
                             waited.start();
                             // The window may be shown before it is exposed, so the test waits up
                             // to two seconds for exposure before reading its state.
                             while (!w.windowHandle()->isExposed() && waited.elapsed() < 2000)
                                 QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                             exposed = w.windowHandle()->isExposed();
                             modal = QApplication::activeModalWidget() == &w;
                             geometry = w.geometry();
                         },
                         host.winId()));
        EXPECT_TRUE(exposed);
        EXPECT_TRUE(modal);
        EXPECT_EQ(geometry, c.expected);
    }
}

TEST_F(EntryTest, BadGeometryReachesTheHostAfterCleanup)
{
    // A good first call sets dll_params, and the failed call below must leave them untouched.
    ASSERT_TRUE(call(CountedStringArray(params("FIRST", "400", "700", "0", "0"))));
    const QStringList before = dll_params;

    QWidget outer;
    // A binding to an outer window is in effect before the call. After the failure it must be in
    // effect again, showing that the call restored what it found.
    const qelvan::app::WindowBinding hostOfHost(outer.winId());
    QWidget host;
    try {
        // Text such as "12a" raises std::invalid_argument out of showdll. The message must name
        // the bad text, and the error must not be turned into a message box.
        call(CountedStringArray(params("SECOND", "12a", "700", "0", "0")), {}, host.winId());
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("12a"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(dll_params, before);
    EXPECT_EQ(Fm_Main, nullptr);
    EXPECT_EQ(dm, nullptr);
    EXPECT_FALSE(anyWindowLeft());
    EXPECT_EQ(Application::instance().windowHandle(), outer.winId());
    EXPECT_TRUE(boxes.empty());

    EXPECT_TRUE(call(CountedStringArray(params("THIRD", "400", "700", "0", "0"))));
    EXPECT_EQ(dll_params.value(0), QStringLiteral("THIRD"));
}

TEST_F(EntryTest, ElementsAfterTheTwelfthAreNeitherReadNorCopied)
{
    const CountedStringArray twelve(params("A1", "40", "100", "7", "9"));
    std::vector<const char*> longer(twelve.data(), twelve.data() + twelve.size());
    // Reading these would crash the test.
    longer.push_back(reinterpret_cast<const char*>(std::uintptr_t(8)));
    longer.push_back(reinterpret_cast<const char*>(std::uintptr_t(16)));

    ASSERT_TRUE(call(longer.data(), std::int32_t(longer.size() - 1)));
    EXPECT_EQ(dll_params.size(), 12);
}

TEST_F(EntryTest, EachCallWorksWithItsOwnParameters)
{
    // Each canned answer is given for a statement containing that text, so each company code gets
    // its own list entry.
    vuq->answer("GSDM00='甲01'", textRows({"GSJC00", "GSDM00", "DBLINK"}, {{std::string("甲公司"), std::string("甲01"), qelvan::Cell()}}));
    vuq->answer("GSDM00='乙02'", textRows({"GSJC00", "GSDM00", "DBLINK"}, {{std::string("乙公司"), std::string("乙02"), qelvan::Cell()}}));
    CountedStringArray first;
    for (const std::string& p : params("甲01", "40", "100", "7", "9"))
        first.append(p);
    CountedStringArray second;
    for (const char* p : {"乙02", "", "v2", "v3", "v4", "v5", "v6", "v7", "41", "101", "8", "10"})
        second.append(p);   // "" becomes a null element

    QString firstList;
    QString secondList;
    ASSERT_TRUE(call(first, [&](TFm_Main& w) { firstList = w.cob_gsmc->currentText(); }));
    const size_t firstStatements = vuq->statements.size();
    ASSERT_TRUE(call(second, [&](TFm_Main& w) { secondList = w.cob_gsmc->currentText(); }));

    EXPECT_EQ(firstList, QStringLiteral("甲公司"));
    EXPECT_EQ(secondList, QStringLiteral("乙公司"));
    // Statements issued during the second call must not mention the first call's company code, so
    // no parameters carry over between calls.
    for (size_t i = firstStatements; i < vuq->statements.size(); ++i)
        EXPECT_EQ(vuq->statements[i].find("甲01"), std::string::npos) << vuq->statements[i];
    EXPECT_EQ(dll_params, QStringList({QStringLiteral("乙02"), QString(), "v2", "v3", "v4", "v5", "v6", "v7", "41",
                                       "101", "8", "10"}));
}

TEST_F(EntryTest, BadArgumentsAreRejectedBeforeAnythingIsCreated)
{
    const CountedStringArray twelve(params("A1", "40", "100", "7", "9"));
    const CountedStringArray eleven(std::vector<std::string>(11, "1"));
    struct Case {
        const char* name;
        const char* const* array;
        std::int32_t highIndex;
        bool withSession;
    };
    // Each case has to throw std::invalid_argument before a window exists: a null array, fewer
    // than twelve elements, a high index below 11 (10 or -1), or a null session.
    const Case cases[] = {
        {"null array", nullptr, 11, true},
        {"eleven elements", eleven.data(), eleven.highIndex(), true},
        {"high index short of the array", twelve.data(), 10, true},
        {"negative high index", twelve.data(), -1, true},
        {"null session", twelve.data(), twelve.highIndex(), false},
    };
    const QStringList before = dll_params;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran = false;
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, [&] { ran = Fm_Main != nullptr; });
        inside.start(0);
        EXPECT_THROW(qelvan::entry::showdll(0, c.withSession ? &session : nullptr, c.array, c.highIndex),
                     std::invalid_argument);
        // showdll threw without running its loop, so the pending timer is run here. It must find
        // no window.
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran);
    }
    EXPECT_TRUE(vuq->statements.empty());
    EXPECT_EQ(dll_params, before);
}

TEST_F(EntryTest, CallsFromAnotherThreadAreRefusedBeforeAnythingIsCreated)
{
    const CountedStringArray array(params("A1", "400", "700", "0", "0"));
    const QStringList before = dll_params;
    std::string refused;
    bool otherError = false;
    // std::invalid_argument derives from std::logic_error, so it is caught first. That way only a
    // plain logic error counts as the thread refusal.
    std::thread worker([&] {
        try {
            qelvan::entry::showdll(0, &session, array.data(), array.highIndex());
        } catch (const std::invalid_argument&) {
            otherError = true;
        } catch (const std::logic_error& e) {
            refused = e.what();
        } catch (...) {
            otherError = true;
        }
    });
    worker.join();
    EXPECT_FALSE(otherError);
    EXPECT_NE(refused.find("thread"), std::string::npos) << refused;
    EXPECT_EQ(Fm_Main, nullptr);
    EXPECT_EQ(dm, nullptr);
    EXPECT_FALSE(anyWindowLeft());
    EXPECT_TRUE(vuq->statements.empty());
    EXPECT_EQ(dll_params, before);

    EXPECT_TRUE(call(array));   // the user-interface thread still works
}

TEST_F(EntryTest, NestedCallIsRefusedAndTheRunningWindowCarriesOn)
{
    vuq->answer("GSDM00='OUTER'", textRows({"GSJC00", "GSDM00", "DBLINK"}, {{std::string("外公司"), std::string("OUTER"), qelvan::Cell()}}));
    const CountedStringArray outer(params("OUTER", "400", "700", "0", "0"));
    const CountedStringArray inner(params("INNER", "300", "500", "5", "5"));
    std::string refused;
    TFm_Main* windowAfter = nullptr;
    QStringList paramsAfter;
    size_t statementsBefore = 0;
    QString listAfter;
    // The nested showdll inside the running window must fail with "already running". The outer
    // window, its parameters and its session must stay in use.
    ASSERT_TRUE(call(outer, [&](TFm_Main& w) {
        // Closes whatever window a nested call might show, so a fault does not hang the test.
        QTimer closeInner;
        closeInner.setSingleShot(true);
        QObject::connect(&closeInner, &QTimer::timeout, [&] {
            if (Fm_Main && Fm_Main != &w)
                Fm_Main->Sb_Exit->click();
        });
        closeInner.start(0);
        {
            // A session the host destroys once the nested call is over.
            qelvan::SimpleSession other;
            other.add("VUQ", std::make_unique<RecordingDatabase>());
            try {
                qelvan::entry::showdll(0, &other, inner.data(), inner.highIndex());
            } catch (const std::logic_error& e) {
                refused = e.what();
            }
        }
        // Read right after the refused call: the window pointer and parameters must still be the
        // outer call's.
        windowAfter = Fm_Main;
        paramsAfter = dll_params;
        statementsBefore = vuq->statements.size();
        w.FormShow();   // reads through the outer call's session
        listAfter = w.cob_gsmc->currentText();
    }));
    EXPECT_NE(refused.find("already running"), std::string::npos) << refused;
    EXPECT_NE(windowAfter, nullptr);
    EXPECT_EQ(paramsAfter.value(0), QStringLiteral("OUTER"));
    EXPECT_EQ(paramsAfter.value(8), QStringLiteral("400"));
    // FormShow issued new statements on the outer session's database, not on the destroyed inner
    // one.
    EXPECT_GT(vuq->statements.size(), statementsBefore);
    EXPECT_EQ(listAfter, QStringLiteral("外公司"));
    EXPECT_FALSE(anyWindowLeft());
}

// The host deletes its main window while the plug-in's window runs: the call
// ends, everything is released, and nothing is shown afterwards.
TEST_F(EntryTest, HostDeletingItsWindowEndsTheCall)
{
    // These are the three states the plug-in can be in when the host deletes its window: the
    // window itself, a message box over it, or the progress box of a running query.
    enum class Open { Window, MessageBox, ProgressBox };
    struct Case {
        const char* name;
        Open open;   // what of ours is up when the host window goes
    };
    const Case cases[] = {
        {"window running", Open::Window},
        {"message box open", Open::MessageBox},
        {"progress box of a query that never ends", Open::ProgressBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A database whose summary runs until it is stopped.
        qelvan::SimpleSession slowSession;
        auto slowDb = std::make_unique<qelvan::test::SlowDatabase>();
        qelvan::test::SlowDatabase& slow = *slowDb;
        // Answers the two list statements so the window can open. The summary then runs until the
        // watchdog sets its duration to zero.
        slow.answer("SELECT SJZBDM", textRows({"SJZBDM"}, {{std::string("Z1")}}));
        slow.answer("SELECT GSJC00", textRows({"GSJC00", "GSDM00", "DBLINK"},
                                              {{std::string("甲"), std::string("A1"), std::string("LNK1")}}));
        slowSession.add("VUQ", std::move(slowDb));

        const WId bindingBefore = Application::instance().windowHandle();
        QPointer<QWidget> host = new QWidget;
        host->show();
        const CountedStringArray array(params("A1", "400", "700", "0", "0"));
        // Shadows the fixture's member, because this case drives showdll directly rather than
        // through call().
        bool ran = false;
        bool exitNeeded = false;
        bool progressShown = false;
        QTimer deleteWhenProgressShows;
        // Polls every 5 ms until the progress box is the modal widget, then deletes the host. The
        // deletion happens while the query is still running.
        QObject::connect(&deleteWhenProgressShows, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("QueryProgressBox"))
                return;
            progressShown = true;
            deleteWhenProgressShows.stop();
            delete host.data();
        });
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, [&] {
            if (!Fm_Main)
                return;
            ran = true;
            if (c.open == Open::ProgressBox)
                deleteWhenProgressShows.start(5);
            else
                QTimer::singleShot(20, [&] { delete host.data(); });
            if (c.open == Open::MessageBox) {
                // The hook is cleared so MsgInfo shows a real modal box, which the host's deletion
                // must then close.
                qelvan::app::setMessageHook({});
                MsgInfo(QStringLiteral("宿主窗口关闭时打开的提示"));
            } else if (c.open == Open::ProgressBox) {
                Fm_Main->SB_locate->click();
            }
        });
        // Ends the window should the call outlive the host window; a fault must not hang.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Fires only if deleting the host did not end the call. It stops the query, closes boxes
        // and presses Exit, and exitNeeded then fails the test.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            exitNeeded = true;
            slow.duration = std::chrono::milliseconds(0);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w))
                    box->close();
            if (Fm_Main)
                Fm_Main->Sb_Exit->click();
        });
        inside.start(0);
        watchdog.start(3000);
        qelvan::entry::showdll(host->winId(), &slowSession, array.data(), array.highIndex());
        // The hook was cleared for the message-box case, so it is restored before the next
        // iteration.
        qelvan::app::setMessageHook([this](const qelvan::app::MessageRequest& r) { boxes.push_back(r); });
        EXPECT_TRUE(ran);
        EXPECT_FALSE(exitNeeded);
        EXPECT_TRUE(host.isNull());
        EXPECT_EQ(Fm_Main, nullptr);
        EXPECT_EQ(dm, nullptr);
        EXPECT_FALSE(anyWindowLeft());
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        // The window binding must be back to what it was before the call, even though the host it
        // was made for is gone.
        EXPECT_EQ(Application::instance().windowHandle(), bindingBefore);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(progressShown, c.open == Open::ProgressBox);
    }
    EXPECT_TRUE(call(CountedStringArray(params("A1", "400", "700", "0", "0"))));   // and the next call works
}

TEST(EntryParameters, GeometryTextsAreDecimalIntegers)
{
    struct Case {
        const char* text;
        bool valid;
        int value;
    };
    // Leading blanks and one sign are accepted, and the full int range parses. Trailing blanks, an
    // empty text, a lone sign, overflow past INT_MAX, hex and full-width digits are all refused.
    const Case cases[] = {
        {"40", true, 40},        {"  7", true, 7},        {"-9", true, -9},       {"+3", true, 3},
        {"-2147483648", true, INT_MIN}, {"2147483647", true, INT_MAX},
        {"12a", false, 0},       {"", false, 0},          {"7 ", false, 0},       {"-", false, 0},
        {"2147483648", false, 0}, {"0x10", false, 0},     {"１２", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.valid)
            EXPECT_EQ(qelvan::entry::parameterToInt(QString::fromUtf8(c.text), "test"), c.value);
        else
            EXPECT_THROW(qelvan::entry::parameterToInt(QString::fromUtf8(c.text), "test"), std::invalid_argument);
    }
}

TEST(EntryParameters, WindowsArePlacedAsGivenOnAnyScreen)
{
    using qelvan::entry::placeWindow;
    const QSize designed(780, 490);
    // The two screens differ in height and offset, so some cases can show which screen a window is
    // fitted to.
    const QRect first(0, 0, 1920, 1050);       // a panel along its bottom
    const QRect second(1920, 30, 1280, 994);   // a second screen, right of it, below a panel
    const QList<QRect> two{first, second};
    struct Case {
        const char* name;
        qelvan::entry::RequestedGeometry requested;   // left, top, width, height
        QList<QRect> screens;
        QRect placed;
    };
    // A rectangle that touches any screen is kept as given, even across both screens. A height
    // above any screen is cut to the height of the screen it is on (5000 becomes 994). A rectangle
    // wholly off every screen is moved to the nearest edge: left 4000 becomes 3200 - 780. With no
    // screens the request is kept, and sizes are capped at 16777215 with the position pulled back
    // so x + width stays INT_MAX.
    const Case cases[] = {
        {"inside", {2000, 100, 780, 490}, two, QRect(2000, 100, 780, 490)},
        {"small", {9, 7, 100, 40}, two, QRect(9, 7, 100, 40)},
        {"hanging off the right", {3000, 100, 780, 490}, two, QRect(3000, 100, 780, 490)},
        {"under the panel", {2000, 0, 780, 490}, two, QRect(2000, 0, 780, 490)},
        {"across both screens", {1500, 100, 3000, 490}, two, QRect(1500, 100, 3000, 490)},
        {"taller than a screen", {2000, 100, 780, 1040}, two, QRect(2000, 100, 780, 1040)},
        {"taller than the desktop", {2000, 100, 780, 5000}, two, QRect(2000, 100, 780, 994)},
        {"zero and negative sides", {100, 100, 0, -5}, two, QRect(100, 100, 780, 490)},
        {"designed size larger than the screen", {0, 0, 0, 0}, {QRect(0, 0, 640, 480)}, QRect(0, 0, 640, 480)},
        {"wholly off to the right", {4000, 100, 780, 490}, two, QRect(3200 - 780, 100, 780, 490)},
        {"wholly above, off the panel's edge", {2000, -600, 780, 490}, two, QRect(2000, 30, 780, 490)},
        {"wholly off, wider than the nearest screen", {9000, 9000, 3000, 100}, two, QRect(1920, 1024 - 100, 3000, 100)},
        {"extremes", {INT_MIN, INT_MAX, INT_MAX, INT_MIN}, two, QRect(0, 1050 - 490, 1920, 490)},
        {"no screen", {-5, -7, 0, 0}, {}, QRect(-5, -7, 780, 490)},
        {"no screen, small", {-5, -7, 100, 40}, {}, QRect(-5, -7, 100, 40)},
        {"no screen, extremes", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {},
         QRect(INT_MAX - 16777215, INT_MAX - 16777215, 16777215, 16777215)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeWindow(c.requested, designed, c.screens), c.placed);
    }
}

TEST(EntryParameters, CountedStringsAreDecodedFromCodePage936)
{
    CountedStringArray array;
    array.append("江州市公司");
    array.appendNull();
    // A truncated or invalid byte sequence must decode to U+FFFD rather than fail, and the bytes
    // read before it are kept.
    array.appendCp936("\xD6\xD0\x81");   // 中 then a lead byte with nothing after it
    array.appendCp936("\xFF");
    for (int i = 4; i < 12; ++i)
        array.append(std::to_string(i));

    const QStringList texts = qelvan::entry::readParameters(array.data(), array.highIndex());
    EXPECT_EQ(texts.value(0), QStringLiteral("江州市公司"));
    // A null element decodes to a null QString, not an empty one.
    EXPECT_EQ(texts.value(1), QString());
    EXPECT_EQ(texts.value(2), QStringLiteral("中\uFFFD"));
    EXPECT_EQ(texts.value(3), QStringLiteral("\uFFFD"));
    EXPECT_EQ(texts.value(11), QStringLiteral("11"));
}

// A counted string as a host might hand it over, length field and all: the
// bytes, then the terminating NUL, in a block of exactly that size (so a read
// past it is a sanitizer report).
class RawString {
public:
    // The block lays out a reference count of -1 in bytes 0–3, the length field in bytes 4–7, then
    // the bytes and one NUL. text() points at byte 8, so the length sits just before it, and the
    // allocation ends right after the NUL.
    RawString(std::int32_t length, std::string_view bytes)
        : m_block(new char[8 + bytes.size() + 1])
    {
        const std::int32_t refCount = -1;
        std::memcpy(m_block.get(), &refCount, 4);
        std::memcpy(m_block.get() + 4, &length, 4);
        std::memcpy(m_block.get() + 8, bytes.data(), bytes.size());
        m_block[8 + bytes.size()] = '\0';
    }
    const char* text() const { return m_block.get() + 8; }

private:
    std::unique_ptr<char[]> m_block;
};

TEST(EntryParameters, AbsurdLengthsAndNulBytesAreRefused)
{
    struct Case {
        const char* name;
        int index;               // where the bad element goes
        std::int32_t length;     // its length field
        std::string bytes;       // what the host really holds
        const char* message;     // a fragment of the refusal
    };
    // Each case puts one bad element at the given index. A length over the limit, a NUL before the
    // claimed length, a terminator past it, or a negative length must each be refused. The message
    // must name the problem and "parameter N".
    const Case cases[] = {
        {"largest length", 0, 0x7FFFFFFF, "\xBD\xAD\xD6\xDD", "2147483647 bytes"},
        {"length past the limit", 1, 70000, std::string(70000, 'x'), "70000 bytes"},
        {"NUL inside the company code", 0, 7, std::string("\xBD\xAD\xD6\xDD\0\xCA\xD0", 7), "NUL"},
        {"NUL inside a geometry value", 8, 4, std::string("40\0a", 4), "NUL"},
        {"length beyond the text", 9, 1000, "100", "NUL"},
        {"text beyond the length", 10, 1, "12", "not terminated"},
        {"negative length", 11, -5, "9", "negative"},
    };
    const CountedStringArray good(params("A1", "400", "700", "0", "0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawString bad(c.length, c.bytes);
        std::vector<const char*> array(good.data(), good.data() + good.size());
        array[size_t(c.index)] = bad.text();
        try {
            qelvan::entry::readParameters(array.data(), std::int32_t(array.size() - 1));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            EXPECT_NE(what.find("parameter " + std::to_string(c.index)), std::string::npos) << what;
        }
    }
}

TEST_F(EntryTest, NulBytesAreRefusedBeforeAnythingIsCreated)
{
    ASSERT_TRUE(call(CountedStringArray(params("FIRST", "400", "700", "0", "0"))));
    const QStringList before = dll_params;
    const size_t statements = vuq->statements.size();
    CountedStringArray array;
    array.appendCp936(std::string("\xBD\xAD\xD6\xDD\0\xCA\xD0", 7));   // 江州, NUL, 市
    // The empty code is skipped, so the CP936 element plus the eleven remaining values make
    // exactly twelve.
    for (const std::string& p : params("", "400", "700", "0", "0"))
        if (array.size() < 12 && !p.empty())
            array.append(p);
    ASSERT_EQ(array.size(), 12u);
    try {
        call(array);
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("NUL"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ran);
    // The refusal comes before any statement is issued or any parameter is stored.
    EXPECT_EQ(vuq->statements.size(), statements);
    EXPECT_EQ(dll_params, before);
}

} // namespace
