// A branch of this process's own behind its link, through QPSQL and QODBC.
// Its sales table locked by another session, the window's statement waits
// on the company server: after half a second the progress box shows
// although the server has not answered; 取消 stops the statement on the host
// server and on the company server within a second, without an error box,
// and the window goes on. A host process killed meanwhile leaves nothing
// running either (client_connection_check_interval, scripts/postgres). The
// company server ending the link's session mid-statement is named; the host
// server ending the window's session is recovered from.

#include "OwnLink.h"
#include "PluginDriver.h"

#include "DrillDown.h"
#include "SummaryGrid.h"
#include "YearComparison.h"
#include "grid/GridModel.h"

#include <qelvan/backends.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace qelvan::test;

constexpr const char* kWindowConnection = "qelvan-pg-cancel-window";

class PostgresBranch : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (serverFolder().isEmpty())
            GTEST_SKIP() << "no PostgreSQL servers (scripts/postgres start)";
        own = std::make_unique<OwnLink>();
        windowSessions = QStringLiteral("qelvan-window-") + own->pid;
        if (QLatin1String(GetParam()) == QLatin1String("QODBC")) {
            if (psqlOdbcDriver().isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
                GTEST_SKIP() << "psqlODBC or Qt's ODBC driver is not installed (scripts/setup)";
            window = connectOdbcWithoutDataSource(
                QString::fromLatin1(kWindowConnection), demoDatabase(),
                QStringLiteral("SET search_path TO %1,public;SET application_name TO '%2'").arg(own->schema, windowSessions));
        } else {
            window = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QString::fromLatin1(kWindowConnection));
            window.setHostName(serverFolder());
            window.setPort(setting("QELVAN_TEST_PG_PORT").toInt());
            window.setUserName(setting("QELVAN_TEST_PG_USER"));
            window.setDatabaseName(demoDatabase());
            window.setConnectOptions(own->connectOptions(windowSessions));
            window.open();
        }
        ASSERT_TRUE(window.isOpen()) << window.lastError().text().toStdString();
        session.add("VUQ", qelvan::wrapQtSqlConnection(kWindowConnection));
    }

    void TearDown() override
    {
        window = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(kWindowConnection));
        own.reset();
    }

    struct Cancelled {
        qint64 boxAfterMs = -1;       ///< from the command to the box
        qint64 returnedAfterMs = -1;  ///< from 取消 to the command's end
    };

    // Runs `command`, whose statement waits on the lock; `act` runs once,
    // from inside the statement, as soon as the progress box shows. Returns
    // the milliseconds from the command to the box, or -1.
    static qint64 whenTheBoxShows(const std::function<void()>& command, const std::function<void(QDialog&)>& act)
    {
        qint64 shownAfterMs = -1;
        QElapsedTimer clock;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("QueryProgressBox") || shownAfterMs >= 0)
                return;
            shownAfterMs = clock.elapsed();
            poll.stop();
            act(*box);
        });
        clock.start();
        poll.start();
        command();
        return shownAfterMs;
    }

    // Clicks 取消 as soon as the box of `command` shows.
    static Cancelled cancelWhenTheBoxShows(const std::function<void()>& command)
    {
        Cancelled result;
        QElapsedTimer sinceCancel;
        result.boxAfterMs = whenTheBoxShows(command, [&](QDialog& box) {
            sinceCancel.start();
            box.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        });
        if (sinceCancel.isValid())
            result.returnedAfterMs = sinceCancel.elapsed();
        return result;
    }

    std::unique_ptr<OwnLink> own;
    QString windowSessions;
    QSqlDatabase window;
    qelvan::SimpleSession session;
};

TEST_P(PostgresBranch, CancelStopsTheStatementOnBothServersAndTheWindowGoesOn)
{
    PluginDriver driver(QDate(2004, 5, 12));
    ASSERT_TRUE(driver.call(session, parameters("135021000000"), [&](TFm_Main& w, Tdm& data) {
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("金额公司")));
        ASSERT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        const int rows = w.dbg_xstgjfp2->model()->rowCount();
        ASSERT_GT(rows, 3);
        w.dbg_xstgjfp2->view()->setCurrentIndex(w.dbg_xstgjfp2->model()->index(0, 0));

        own->lockSales();
        const std::pair<const char*, std::function<void()>> commands[] = {
            {"明细", [&] { w.commands->action(QStringLiteral("drillDownAction"))->trigger(); }},
            {"与上年同期比较", [&] { w.commands->action(QStringLiteral("yearComparisonAction"))->trigger(); }},
            {"查询", [&] { w.SB_locate->click(); }},
        };
        for (const auto& [name, command] : commands) {
            SCOPED_TRACE(name);
            w.StatusBar1->clearMessage();
            const Cancelled c = cancelWhenTheBoxShows(command);
            EXPECT_GE(c.boxAfterMs, 500);
            EXPECT_LT(c.boxAfterMs, 2000);
            EXPECT_GE(c.returnedAfterMs, 0);
            EXPECT_LT(c.returnedAfterMs, 1000);
            // The user's own choice: no error box, the status bar says so.
            EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
            EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("查询已取消"));
            // Nothing of ours runs on either server a second later.
            EXPECT_TRUE(within(1000, [&] { return OwnLink::busy(own->host, windowSessions).isEmpty(); }))
                << OwnLink::busy(own->host, windowSessions).join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(within(1000, [&] { return OwnLink::busy(own->company, own->companySessions).isEmpty(); }))
                << OwnLink::busy(own->company, own->companySessions).join(QLatin1Char('\n')).toStdString();
            driver.boxes.clear();
        }
        EXPECT_FALSE(data.qry_xstgjfp1->active());

        // The lock gone, the next query works.
        own->unlockSales();
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("金额公司")));
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        EXPECT_EQ(w.dbg_xstgjfp2->model()->rowCount(), rows);
    }));
}

// The company server ends the link's session while the summary waits on it
// (a restart, a DBA): the box names the link and says the server ended the
// connection, without the statement the link sent or the link's options.
TEST_P(PostgresBranch, ACompanyServerEndingTheQueryIsNamedAndTheWindowGoesOn)
{
    PluginDriver driver(QDate(2004, 5, 12));
    ASSERT_TRUE(driver.call(session, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
        own->lockSales();
        const qint64 ended = whenTheBoxShows([&] { PluginDriver::query(w, QStringLiteral("金额公司")); }, [&](QDialog&) {
            ask(own->company, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                             "WHERE application_name = '%1'").arg(own->companySessions));
        });
        EXPECT_GE(ended, 0);
        ASSERT_EQ(driver.boxes.size(), 1u);
        const QString text = driver.boxes[0].text;
        EXPECT_EQ(driver.boxes[0].icon, qelvan::app::MessageIcon::Error);
        EXPECT_TRUE(text.startsWith(QStringLiteral("数据库链接“%1”的服务器中断了连接").arg(own->link)))
            << text.toStdString();
        for (const char* secret : {"remote SQL", "SELECT", "xsvxsfp0", "fetch_size", "use_remote_estimate"})
            EXPECT_FALSE(text.contains(QLatin1String(secret), Qt::CaseInsensitive)) << secret << ": " << text.toStdString();

        own->unlockSales();
        driver.boxes.clear();
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("金额公司")));
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        EXPECT_GT(w.dbg_xstgjfp2->model()->rowCount(), 3);
    }));
}

// The host server ends the window's session (a restart, a DBA): through
// either driver the connection is opened again and the query runs again.
TEST_P(PostgresBranch, AnEndedSessionIsOpenedAgainThroughEitherDriver)
{
    PluginDriver driver(QDate(2004, 5, 12));
    ASSERT_TRUE(driver.call(session, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("金额公司")));
        const int rows = w.dbg_xstgjfp2->model()->rowCount();
        ASSERT_GT(rows, 3);
        EXPECT_EQ(ask(own->host, QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                "WHERE application_name = '%1'").arg(windowSessions)),
                  QStringList{QStringLiteral("1")});
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("单价公司")));
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        EXPECT_GT(w.dbg_xstgjfp2->model()->rowCount(), 3);
    }));
}

INSTANTIATE_TEST_SUITE_P(Drivers, PostgresBranch, ::testing::Values("QPSQL", "QODBC"),
                         [](const auto& info) { return std::string(info.param); });

// A host process killed while its statement waits: the host server notices
// the closed connection within client_connection_check_interval and ends the
// statement, and with it the link's statement on the company server.
TEST(PostgresKilledHost, NothingKeepsRunningOnEitherServer)
{
    if (serverFolder().isEmpty())
        GTEST_SKIP() << "no PostgreSQL servers (scripts/postgres start)";
    OwnLink own;
    const QString application = QStringLiteral("qelvan-killed-") + own.pid;
    own.lockSales();

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGAPPNAME"), application);
    environment.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=%1,public").arg(own.schema));
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-h"), serverFolder(), QStringLiteral("-p"),
                setting("QELVAN_TEST_PG_PORT"), QStringLiteral("-U"), setting("QELVAN_TEST_PG_USER"),
                QStringLiteral("-d"), demoDatabase(), QStringLiteral("-c"),
                QStringLiteral("SELECT count(*) FROM \"new@%1\".xsvxsfp0").arg(own.link.toLower())});
    ASSERT_TRUE(host.waitForStarted(5000));
    // Both servers at work: the host's statement, the link's waiting on the lock.
    EXPECT_TRUE(within(5000, [&] { return !OwnLink::busy(own.company, own.companySessions).isEmpty(); }));
    ASSERT_FALSE(OwnLink::busy(own.host, application).isEmpty());

    host.kill();   // SIGKILL: no goodbye to the server
    host.waitForFinished(5000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(within(3000, [&] { return OwnLink::busy(own.host, application).isEmpty(); }))
        << OwnLink::busy(own.host, application).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(within(3000, [&] { return OwnLink::busy(own.company, own.companySessions).isEmpty(); }))
        << OwnLink::busy(own.company, own.companySessions).join(QLatin1Char('\n')).toStdString();
    RecordProperty("seconds_until_idle", QString::number(clock.elapsed() / 1000.0).toStdString());
}

} // namespace
