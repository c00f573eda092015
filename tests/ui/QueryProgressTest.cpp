// A long query: after half a second a modal box over the window, answering
// while the statement runs on the window's thread; 取消 or Esc stops it and
// leaves the summary closed, as after any failed query.

#include "WindowFixture.h"

#include "QueryProgress.h"
#include "SummaryCommands.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace qelvan::test {
namespace {

class QueryProgressTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        auto db = std::make_unique<SlowDatabase>();
        slow = db.get();
        vuq = slow;
        session.add("VUQ", std::move(db));
        companies();
        vuq->answer("@LNK1", summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"}}));
    }

    // Clicks Query; `whileBoxShows` runs once from inside the statement, as
    // soon as the progress box is up. Returns whether the box came.
    bool queryWithBox(const std::function<void(QDialog&)>& whileBoxShows)
    {
        bool came = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (came || !box || box->objectName() != QLatin1String("QueryProgressBox"))
                return;
            came = true;
            poll.stop();
            shownAfterMs = clock.elapsed();
            whileBoxShows(*box);
        });
        // Ends the statement should the box never come, so a fault cannot hang the test.
        QTimer::singleShot(5000, [&] { slow->duration = std::chrono::milliseconds(0); });
        poll.start();
        clock.start();
        window->SB_locate->click();
        return came;
    }

    SlowDatabase* slow = nullptr;
    QElapsedTimer clock;
    qint64 shownAfterMs = -1;
};

TEST_F(QueryProgressTest, CancelStopsTheQueryAndLeavesTheSummaryClosed)
{
    TFm_Main& w = open();
    vuq->answer("NEW.XSVXSFP0@LNK1", summaryRows({{"10000001", 2, 234, 34, 117.0, 200, "甲烟"}}));
    slow->duration = std::chrono::milliseconds(0);
    w.SB_locate->click();   // a first, quick query fills the grid
    ASSERT_EQ(gridRows(), 1);

    slow->duration = std::chrono::milliseconds(-1);
    QString text;
    bool modal = false;
    bool windowBlocked = false;
    ASSERT_TRUE(queryWithBox([&](QDialog& box) {
        for (const QLabel* label : box.findChildren<QLabel*>())
            text += label->text() + QLatin1Char('|');
        modal = box.windowModality() == Qt::ApplicationModal && box.isVisible();
        windowBlocked = QApplication::activeModalWidget() == &box && box.parentWidget() == &w;
        QPushButton* cancel = box.findChild<QPushButton*>(QStringLiteral("cancelButton"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
        cancel->click();
    }));
    EXPECT_GE(shownAfterMs, 500);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^正在查询，请稍候……\\|已用时 \\d+ 秒\\|$")).match(text).hasMatch())
        << text.toStdString();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(windowBlocked);
    // Cancelling is the user's own choice: no error box; the status bar says it.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("查询已取消"));
    EXPECT_FALSE(data->qry_xstgjfp1->active());
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The window goes on: the next query runs to its end.
    boxes.clear();
    slow->duration = std::chrono::milliseconds(0);
    w.SB_locate->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(gridRows(), 1);
    EXPECT_EQ(w.StatusBar1->currentMessage(), QString());
}

// A server takes a moment to stop: the box stays, says so and cannot be
// cancelled twice, so nothing else can be clicked until the statement ended.
TEST_F(QueryProgressTest, TheBoxStaysUntilTheDatabaseHasStopped)
{
    open();
    slow->stopping = std::chrono::milliseconds(300);
    QElapsedTimer sinceCancel;
    QString textWhileStopping;
    bool buttonWhileStopping = true;
    QTimer watch;
    ASSERT_TRUE(queryWithBox([&](QDialog& box) {
        box.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        sinceCancel.start();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!shown || shown->objectName() != QLatin1String("QueryProgressBox") || sinceCancel.elapsed() < 100)
                return;
            watch.stop();
            textWhileStopping = shown->findChildren<QLabel*>().value(0)->text();
            buttonWhileStopping = shown->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isEnabled();
        });
        watch.start(10);
    }));
    EXPECT_GE(sinceCancel.elapsed(), 300);
    EXPECT_EQ(textWhileStopping, QStringLiteral("正在取消查询……"));
    EXPECT_FALSE(buttonWhileStopping);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QueryProgressTest, EscapeCancelsAsWell)
{
    open();
    ASSERT_TRUE(queryWithBox([](QDialog& box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &escape);
    }));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(window->StatusBar1->currentMessage(), QStringLiteral("查询已取消"));
    EXPECT_EQ(gridRows(), 0);
}

TEST_F(QueryProgressTest, AQuickQueryShowsNoBoxAndALongOneEndsWithIt)
{
    open();
    for (const int ms : {100, 1500}) {
        SCOPED_TRACE(ms);
        boxes.clear();
        slow->duration = std::chrono::milliseconds(ms);
        bool came = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* box = QApplication::activeModalWidget())
                came = came || box->objectName() == QLatin1String("QueryProgressBox");
        });
        poll.start(5);
        window->SB_locate->click();
        EXPECT_EQ(came, ms > 500);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(gridRows(), 1);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A command's statement cancelled (明细 here) leaves the rows and their
// summary on screen: no error box, the status bar says 查询已取消 until the
// selection changes, and then says again whose rows are shown.
TEST_F(QueryProgressTest, ACancelledCommandLeavesTheRowsAndTheStatusSaysWhoseTheyAre)
{
    TFm_Main& w = open();
    slow->duration = std::chrono::milliseconds(0);
    w.SB_locate->click();
    ASSERT_EQ(gridRows(), 1);
    const QString shown = w.summaryStatus->text();
    ASSERT_FALSE(shown.isEmpty());

    slow->duration = std::chrono::milliseconds(-1);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != QLatin1String("QueryProgressBox"))
            return;
        poll.stop();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &escape);
    });
    poll.start(5);
    QTimer::singleShot(5000, [&] { slow->duration = std::chrono::milliseconds(0); });
    w.dbg_xstgjfp2->view()->setCurrentIndex(w.dbg_xstgjfp2->model()->index(0, 0));
    w.commands->action(QStringLiteral("drillDownAction"))->trigger();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("查询已取消"));
    EXPECT_EQ(gridRows(), 1);
    ASSERT_NE(w.summary(), nullptr);

    w.dtp_qssj->setDate(today.addDays(-1));
    EXPECT_EQ(w.StatusBar1->currentMessage(), QString());
    EXPECT_TRUE(w.summaryStatus->isVisible());
    EXPECT_EQ(w.summaryStatus->text(), shown + QStringLiteral("（不是当前所选的公司或日期，按“查询”更新）"));
}

// The commands on the shown rows (sales lines, last year) run queries of
// their own while the window is open: they get the box too.
TEST_F(QueryProgressTest, QueriesOfTheWindowsCommandsAreWatchedToo)
{
    open();
    db::Query lines;
    lines.setDatabaseName(QStringLiteral("VUQ"));
    lines.sql().append(QStringLiteral("SELECT * FROM NEW.XSVGJFP0@LNK1"));
    bool came = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (came || !box || box->objectName() != QLatin1String("QueryProgressBox"))
            return;
        came = true;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &escape);
    });
    poll.start(5);
    QTimer::singleShot(5000, [&] { slow->duration = std::chrono::milliseconds(0); });
    EXPECT_THROW(lines.open(), StatementCancelled);
    EXPECT_TRUE(came);
    EXPECT_FALSE(lines.active());

    window.reset();   // and once the window is gone, nothing is watched
    EXPECT_EQ(db::defaultWatch(), nullptr);
}

} // namespace
} // namespace qelvan::test
