// Links that lead nowhere and connections that break: each gets a message
// naming the link or the server, and the window stays open and keeps working.

#include "PluginDriver.h"
#include "app/ErrorBox.h"
#include "PostgresServers.h"

#include "DrillDown.h"
#include "ModalWindow.h"
#include "SummaryGrid.h"
#include "TableWindow.h"
#include "grid/GridModel.h"

#include <qelvan/backends.h>

#include <QAction>
#include <QTableView>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace qelvan::test;

constexpr const char* kWindowConnection = "qelvan-pg-fault-window";

class PostgresFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (serverFolder().isEmpty())
            GTEST_SKIP() << "no PostgreSQL servers (scripts/postgres start)";
        admin = connectPsql(QStringLiteral("qelvan-pg-fault-admin"), demoDatabase());
        ASSERT_TRUE(admin.isOpen()) << admin.lastError().text().toStdString();
        // Tests run side by side on one database: this process's companies
        // and links carry its own number.
        const QString pid = QString::number(::getpid());
        schema = QStringLiteral("qelvan_fault_") + pid;
        down = QStringLiteral("DOWN") + pid;
        unimported = QStringLiteral("BARE") + pid;
        empty = QStringLiteral("VOID") + pid;
        const QString downServer = down.toLower(), bareServer = unimported.toLower(), emptyServer = empty.toLower();
        for (const QString& statement : {
                 QStringLiteral("CREATE SCHEMA %1").arg(schema),
                 QStringLiteral("CREATE TABLE %1.xttgssz0 AS SELECT * FROM public.xttgssz0").arg(schema),
                 QStringLiteral("INSERT INTO %1.xttgssz0 VALUES ('135021040000', '无此链接', 'Z1', 'Z1', 'NOLINK'), "
                                "('135021050000', '服务器停机', 'Z1', 'Z1', '%2'), "
                                "('135021060000', '未导入', 'Z1', 'Z1', '%3'), "
                                "('135021070000', '缺视图', 'Z1', 'Z1', '%4')")
                     .arg(schema, down, unimported, empty),
                 // Nothing listens on this port in the servers' folder.
                 QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '%2', port '1', "
                                "dbname 'sales', extensions 'orafce')")
                     .arg(downServer, serverFolder()),
                 QStringLiteral("CREATE USER MAPPING FOR PUBLIC SERVER %1 OPTIONS (user 'qelvan')").arg(downServer),
                 QStringLiteral("CREATE SCHEMA \"new@%1\"").arg(downServer),
                 QStringLiteral("CREATE FOREIGN TABLE \"new@%1\".xsvgjfp0 (spdm00 VARCHAR(8), sl0000 NUMERIC, "
                                "djia00 NUMERIC, gsdw00 VARCHAR(12), ywry00 VARCHAR(4), ckrq00 TIMESTAMP(0)) "
                                "SERVER %1 OPTIONS (schema_name 'new')")
                     .arg(downServer),
                 QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '%2', port '1')")
                     .arg(bareServer, serverFolder()),
                 // Imported, but without the sales views.
                 QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '%2', port '1')")
                     .arg(emptyServer, serverFolder()),
                 QStringLiteral("CREATE SCHEMA \"new@%1\"").arg(emptyServer),
             }) {
            QString error;
            ask(admin, statement, &error);
            ASSERT_TRUE(error.isEmpty()) << statement.toStdString() << ": " << error.toStdString();
        }
        // The host's own companies come first, and the link's sessions carry
        // this process's name; set for every session of the connection, so
        // that a reopened one has them too.
        window = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QString::fromLatin1(kWindowConnection));
        window.setHostName(serverFolder());
        window.setPort(setting("QELVAN_TEST_PG_PORT").toInt());
        window.setUserName(setting("QELVAN_TEST_PG_USER"));
        window.setDatabaseName(demoDatabase());
        window.setConnectOptions(
            QStringLiteral("options='-c search_path=%1,public -c postgres_fdw.application_name=qelvan-fault-%2'")
                .arg(schema, pid));
        ASSERT_TRUE(window.open()) << window.lastError().text().toStdString();
        session.add("VUQ", qelvan::wrapQtSqlConnection(kWindowConnection));
    }

    void TearDown() override
    {
        if (admin.isOpen() && !schema.isEmpty()) {
            ask(admin, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
            for (const QString& link : {down, empty})
                ask(admin, QStringLiteral("DROP SCHEMA IF EXISTS \"new@%1\" CASCADE").arg(link.toLower()));
            for (const QString& server : {down.toLower(), unimported.toLower(), empty.toLower()})
                ask(admin, QStringLiteral("DROP SERVER IF EXISTS %1 CASCADE").arg(server));
        }
        window = QSqlDatabase();
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(kWindowConnection));
        QSqlDatabase::removeDatabase(QStringLiteral("qelvan-pg-fault-admin"));
    }

    int gridRows(TFm_Main& w) const { return w.dbg_xstgjfp2->model()->rowCount(); }

    QString schema, down, unimported, empty;
    QSqlDatabase admin;
    QSqlDatabase window;
    qelvan::SimpleSession session;
};

TEST_F(PostgresFaults, LinksThatLeadNowhereAreNamedAndTheWindowKeepsWorking)
{
    struct Case {
        const char* company;
        QString message;   // the start of what the box says
    };
    const Case cases[] = {
        {"无此链接", QStringLiteral("数据库链接“NOLINK”不存在：数据库中没有名为 nolink 的外部服务器")},
        // Where the server is, not every option of the link (extensions=orafce, ...).
        {"服务器停机", QStringLiteral("无法连接数据库链接“%1”的服务器（host=%2, port=1, dbname=sales）：").arg(down, serverFolder())},
        {"未导入", QStringLiteral("数据库链接“%1”的远程模式没有导入：数据库中没有模式 \"new@%2\"")
                       .arg(unimported, unimported.toLower())},
        // The view as the statement writes it, not as PostgreSQL reads it.
        {"缺视图", QStringLiteral("数据库链接“%1”出错：relation \"NEW.XSVGJFP0@%1\" does not exist").arg(empty)},
    };
    PluginDriver driver(QDate(2024, 3, 15));
    ASSERT_TRUE(driver.call(session, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.company);
            driver.boxes.clear();
            ASSERT_TRUE(PluginDriver::query(w, QString::fromUtf8(c.company)));
            ASSERT_EQ(driver.boxes.size(), 1u);
            EXPECT_EQ(driver.boxes[0].icon, qelvan::app::MessageIcon::Error);
            EXPECT_TRUE(driver.boxes[0].text.startsWith(c.message)) << driver.boxes[0].text.toStdString();
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(gridRows(w), 0);
        }
        // The same window, a company whose link works.
        driver.boxes.clear();
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("江州城区营销部")));
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        EXPECT_GT(gridRows(w), 5);
    }));
}

// A session ended under the window (a server restarted, a DBA ended it) is
// opened again and the query runs again, unseen; a host server that cannot
// be reached again is named in Chinese.
TEST_F(PostgresFaults, EndedSessionsAreOpenedAgainAndTheQueryRunsAgain)
{
    PluginDriver driver(QDate(2024, 3, 15));
    QStringList companies;
    ASSERT_TRUE(driver.call(session, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
        for (int i = 0; i < w.cob_gsmc->count(); ++i)
            companies << w.cob_gsmc->itemText(i);
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("江州城区营销部")));
        ASSERT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        const int rows = gridRows(w);
        ASSERT_GT(rows, 5);

        // The company server ends the link's session: the next summary opens a new one.
        auto option = [&](const char* name) {
            return ask(admin, QStringLiteral("SELECT option_value FROM pg_options_to_table((SELECT srvoptions "
                                             "FROM pg_foreign_server WHERE srvname = 'lnk1')) WHERE option_name = '%1'")
                                  .arg(QLatin1String(name)))
                .value(0);
        };
        const QString port = option("port"), database = option("dbname");
        {
            QSqlDatabase remote = connectPsql(QStringLiteral("qelvan-pg-fault-company"), database, port.toInt());
            ASSERT_TRUE(remote.isOpen());
            const QStringList ended =
                ask(remote, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                           "WHERE application_name = 'qelvan-fault-%1'")
                                .arg(::getpid()));
            EXPECT_EQ(ended, QStringList{QStringLiteral("true")});
        }
        QSqlDatabase::removeDatabase(QStringLiteral("qelvan-pg-fault-company"));
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("江州城区营销部")));
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        EXPECT_EQ(gridRows(w), rows);

        // The host server ends the window's own session, as a restart does
        // (the driver closed the connection for good, and every later query
        // said "No open database connection named ..."): opened again, and
        // the lookup and the summary run again on the new session.
        const QString before = ask(window, QStringLiteral("SELECT pg_backend_pid()")).value(0);
        ask(admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(before));
        ASSERT_TRUE(PluginDriver::query(w, QStringLiteral("江州城区营销部")));
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        EXPECT_EQ(gridRows(w), rows);
        const QString after = ask(window, QStringLiteral("SELECT pg_backend_pid()")).value(0);
        EXPECT_FALSE(after.isEmpty());
        EXPECT_NE(after, before);

        // Once more, with the lines of a product: the command runs again as well.
        ask(admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(after));
        int lineRows = -1;
        qelvan::ui::setModalHook([&](QDialog& dialog) {
            lineRows = dynamic_cast<qelvan::ui::TableWindow&>(dialog).rows().recordCount();
        });
        w.dbg_xstgjfp2->view()->setCurrentIndex(w.dbg_xstgjfp2->model()->index(0, 0));
        w.commands->action(QStringLiteral("drillDownAction"))->trigger();
        qelvan::ui::setModalHook({});
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        EXPECT_GT(lineRows, 0);
    }));

    // Ended between two calls (the host server restarted while the host
    // waited): the next call opens with its company list filled.
    ask(admin, QStringLiteral("SELECT pg_terminate_backend(%1)")
                   .arg(ask(window, QStringLiteral("SELECT pg_backend_pid()")).value(0)));
    PluginDriver next(QDate(2024, 3, 15));
    QStringList listed;
    ASSERT_TRUE(next.call(session, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
        for (int i = 0; i < w.cob_gsmc->count(); ++i)
            listed << w.cob_gsmc->itemText(i);
    }));
    EXPECT_TRUE(next.boxes.empty()) << next.boxes.front().text.toStdString();
    EXPECT_GT(companies.size(), 5);
    EXPECT_EQ(listed, companies);
}

TEST_F(PostgresFaults, AHostServerThatStaysAwayIsNamed)
{
    // A role the server stops letting in stands for a server that does not
    // come back: the session is ended and cannot be opened again.
    const QString role = QStringLiteral("qelvan_gone_") + QString::number(::getpid());
    const QString name = QStringLiteral("qelvan-pg-fault-gone");
    for (const QString& statement : {QStringLiteral("CREATE ROLE %1 LOGIN").arg(role),
                                     QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role),
                                     QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, role)}) {
        QString error;
        ask(admin, statement, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    {
        QSqlDatabase gone = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        gone.setHostName(serverFolder());
        gone.setPort(setting("QELVAN_TEST_PG_PORT").toInt());
        gone.setUserName(role);
        gone.setDatabaseName(demoDatabase());
        gone.setConnectOptions(QStringLiteral("options='-c search_path=%1'").arg(schema));
        ASSERT_TRUE(gone.open()) << gone.lastError().text().toStdString();
    }
    qelvan::SimpleSession goneSession;
    goneSession.add("VUQ", qelvan::wrapQtSqlConnection(name.toStdString()));

    PluginDriver driver(QDate(2024, 3, 15));
    ASSERT_TRUE(driver.call(goneSession, parameters("135021000000"), [&](TFm_Main& w, Tdm&) {
        ASSERT_GT(w.cob_gsmc->count(), 5);
        ask(admin, QStringLiteral("ALTER ROLE %1 NOLOGIN").arg(role));
        ask(admin, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'").arg(role));
        // The company list read again goes to the server.
        qelvan::app::guarded([&] { w.FormShow(); });
        ASSERT_EQ(driver.boxes.size(), 1u);
        EXPECT_EQ(driver.boxes[0].icon, qelvan::app::MessageIcon::Error);
        EXPECT_TRUE(driver.boxes[0].text.startsWith(QStringLiteral("无法连接数据库服务器 “%1” 端口 %2 数据库 %3：")
                                                        .arg(serverFolder(), setting("QELVAN_TEST_PG_PORT"), demoDatabase())))
            << driver.boxes[0].text.toStdString();
        EXPECT_FALSE(driver.boxes[0].text.contains(QStringLiteral("No open database connection")));
        EXPECT_TRUE(w.isVisible());

        // The server back: the next statement opens the connection again.
        driver.boxes.clear();
        ask(admin, QStringLiteral("ALTER ROLE %1 LOGIN").arg(role));
        qelvan::app::guarded([&] { w.FormShow(); });
        EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
    }));
    QSqlDatabase::removeDatabase(name);
    ask(admin, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'").arg(role));
    ask(admin, QStringLiteral("DROP OWNED BY %1").arg(role));
    ask(admin, QStringLiteral("DROP ROLE %1").arg(role));
}

} // namespace
