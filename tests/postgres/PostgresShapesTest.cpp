// On PostgreSQL the summary is grouped on the company's server before it
// crosses the link; its rows are the window's statement's, to the cent,
// whatever the product names hold (the same check runs on the embedded
// engine, tests/db).

#include "OwnLink.h"

#include "SalesStatements.h"

#include <qelvan/backends.h>

#include <gtest/gtest.h>

namespace {

using namespace qelvan::test;

TEST(PostgresShapes, GroupedOnTheCompanyServerGivesTheWindowsRowsToTheCent)
{
    if (serverFolder().isEmpty())
        GTEST_SKIP() << "no PostgreSQL servers (scripts/postgres start)";
    OwnLink own;
    const QString name = QStringLiteral("qelvan-pg-shapes-") + own.pid;
    {
        QSqlDatabase window = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        window.setHostName(serverFolder());
        window.setPort(setting("QELVAN_TEST_PG_PORT").toInt());
        window.setUserName(setting("QELVAN_TEST_PG_USER"));
        window.setDatabaseName(demoDatabase());
        window.setConnectOptions(own.connectOptions(name));
        ASSERT_TRUE(window.open()) << window.lastError().text().toStdString();
    }
    {
        const auto db = qelvan::wrapQtSqlConnection(name.toStdString());
        ASSERT_EQ(qelvan::dialectOf(*db), qelvan::SqlDialect::PostgreSQL);
        for (const shapes::Case& c : shapes::kCases) {
            SCOPED_TRACE(std::string(c.code) + " " + c.start.toString(Qt::ISODate).toStdString());
            const QString code = QLatin1String(c.code);
            auto rows = [&](const QString& statement) { return shapes::rowsToTheCent(db->execute(statement.toStdString())); };
            const QStringList window = rows(qelvan::sales::summaryStatement(code, own.link, c.start, c.end));
            EXPECT_EQ(rows(qelvan::sales::summaryStatement(code, own.link, c.start, c.end, qelvan::SqlDialect::PostgreSQL)),
                      window);
            if (&c == &shapes::kCases[0]) {
                EXPECT_EQ(window, shapes::oneDayOfStoredAmounts());
            }
        }
    }
    {
        // SELECT statements only: orafce's functions are named by their
        // schema, so the session's search path was neither read nor set (it
        // used to cost a round trip before every statement).
        QSqlDatabase window = QSqlDatabase::database(name, false);
        EXPECT_EQ(ask(window, QStringLiteral("SELECT current_setting('search_path')")),
                  QStringList{QStringLiteral("%1,public").arg(own.schema)});
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace
