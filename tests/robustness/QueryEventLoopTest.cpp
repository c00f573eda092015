// While a query of the embedded engine runs, its progress box handles the
// application's events from inside the statement, so the host's timers and
// posted events run then too. Whatever the host does meanwhile (runs its own
// statements on the same database, calls showdll, posts events to our
// window or clicks its buttons, closes our window, deletes its own) leaves
// the query's result right, or stops the query cleanly, and crashes nothing.

#include "PluginDriver.h"

#include "SummaryGrid.h"

#include <qelvan/backends.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace qelvan::test;

void exec(const QString& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "");
}

// The company 长查询部 reads a view of kLines sales lines, each of quantity
// 1: its summary takes a few seconds and its total is known. 无尽视图部
// reads a view that never ends.
constexpr int kLines = 3'000'000;

class QueryEventLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        exec(path("vuq.db"),
             "CREATE TABLE XTTGSSZ0(GSDM00 TEXT, GSJC00 TEXT, ZBDM00 TEXT, SJZBDM TEXT, DBLINK TEXT);"
             "INSERT INTO XTTGSSZ0 VALUES ('Z1', '总部', 'Z1', 'Z1', NULL),"
             " ('135021000008', '长查询部', NULL, 'Z1', 'SLOW'), ('135021000007', '无尽视图部', NULL, 'Z1', 'ENDLESS');"
             "CREATE TABLE GSTJYGL1(SPDM00 TEXT, SPMC00 TEXT);"
             "INSERT INTO GSTJYGL1 VALUES ('11010101', '江州(硬)');"
             "CREATE TABLE DB_LINKS(DB_LINK TEXT, FILE_NAME TEXT);"
             "INSERT INTO DB_LINKS VALUES ('SLOW', 'slow.db'), ('ENDLESS', 'endless.db');");
        const auto view = [](const char* limit, const char* company) {
            return std::string("CREATE VIEW XSVGJFP0 AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N")
                + limit + ") SELECT '11010101' SPDM00, 1.0 SL0000, 100.0 DJIA00, '" + company
                + "' GSDW00, '1000' YWRY00, '2024-03-15 10:00:00' CKRQ00 FROM N;";
        };
        exec(path("slow.db"), view((" WHERE I < " + std::to_string(kLines)).c_str(), "135021000008"));
        exec(path("endless.db"), view("", "135021000007"));
        session.add("VUQ", qelvan::openEmbeddedDatabase(path("vuq.db").toStdString(), true));
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Runs `action` once, from a host timer, as soon as the query's progress
    // box shows; true when it ran.
    static bool whileTheBoxShows(const std::function<void()>& action, const std::function<void()>& query)
    {
        bool ran = false;
        QTimer host;
        QObject::connect(&host, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (ran || !box || box->objectName() != QLatin1String("QueryProgressBox"))
                return;
            ran = true;
            action();
        });
        host.start(10);
        query();
        return ran;
    }

    QTemporaryDir dir;
    qelvan::SimpleSession session;
};

TEST_F(QueryEventLoop, TheHostsActionsLeaveTheQuerysResultRight)
{
    PluginDriver driver;
    std::string nested;
    std::vector<std::int64_t> hostCounts;
    QPointer<QObject> hostObject = new QObject;
    int hostEvents = 0;
    ASSERT_TRUE(driver.call(session, parameters("Z1"), [&](TFm_Main& w, Tdm& data) {
        const bool acted = whileTheBoxShows(
            [&] {
                // The host reads its own database, also through a link.
                qelvan::Database& vuq = session.database("VUQ");
                hostCounts.push_back(std::get<std::int64_t>(vuq.execute("SELECT COUNT(*) FROM XTTGSSZ0").rows.at(0).at(0)));
                hostCounts.push_back(std::get<std::int64_t>(
                    vuq.execute("SELECT COUNT(*) FROM (SELECT 1 FROM NEW.XSVGJFP0@SLOW LIMIT 1)").rows.at(0).at(0)));
                // It calls the plug-in again.
                const qelvan::CountedStringArray again(parameters("Z1"));
                try {
                    qelvan::entry::showdll(0, &session, again.data(), again.highIndex());
                } catch (const std::logic_error& e) {
                    nested = e.what();
                }
                // It clicks our buttons and posts keys to our window.
                w.SB_locate->click();
                QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier));
                QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
                // Print, chart and export (the commands its keys reach) would
                // open their windows inside the wait.
                for (QAction* command : w.actions()) {
                    const QKeySequence key = command->shortcut();
                    if (key == QKeySequence(Qt::CTRL | Qt::Key_P) || key == QKeySequence(Qt::CTRL | Qt::Key_T)
                        || key == QKeySequence(Qt::CTRL | Qt::Key_E))
                        command->trigger();
                }
                // And goes about its own business.
                QTimer::singleShot(0, [&] { ++hostEvents; });
                hostObject->deleteLater();
            },
            [&] { ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("长查询部"))); });
        ASSERT_TRUE(acted) << "the query ended before its box showed";
        QCoreApplication::processEvents();
        EXPECT_EQ(data.qry_xstgjfp1->recordCount(), 1);
        EXPECT_EQ(data.qry_xstgjfp1->asFloat(QStringLiteral("SL0000")), kLines);
        EXPECT_EQ(w.dbg_xstgjfp2->footerText(QStringLiteral("dbg_xstgjfp2SL0000")),
                  QStringLiteral(" %1.00").arg(kLines));
        EXPECT_TRUE(w.isVisible());
    }));
    EXPECT_NE(nested.find("already running"), std::string::npos) << nested;
    EXPECT_EQ(hostCounts, (std::vector<std::int64_t>{3, 1}));
    EXPECT_EQ(hostEvents, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hostObject.isNull());
    // What the clicks and keys asked for while the query ran was refused
    // with a word, never run inside it.
    ASSERT_EQ(driver.boxes.size(), 6u);
    for (const auto& box : driver.boxes)
        EXPECT_EQ(box.text.toStdString(), "正在查询，请等查询结束后再试.");
}

// The host closes (hides) the plug-in's window while the box shows: the
// query stops as after 取消, and the call returns, everything released.
TEST_F(QueryEventLoop, TheHostClosingOurWindowStopsTheQuery)
{
    PluginDriver driver;
    bool returned = false;
    ASSERT_TRUE(driver.call(session, parameters("Z1"), [&](TFm_Main& w, Tdm& data) {
        const bool acted = whileTheBoxShows([&] { w.close(); },
                                            [&] { PluginDriver::query(w, QStringLiteral("无尽视图部")); });
        EXPECT_TRUE(acted);
        EXPECT_FALSE(data.qry_xstgjfp1->active());
        returned = true;
    }));
    EXPECT_TRUE(returned);
    EXPECT_EQ(Fm_Main, nullptr);
}

} // namespace
