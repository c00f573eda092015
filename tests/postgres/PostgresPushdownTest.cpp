// A summary through a database link must be filtered on the company's
// server, through its index on (company, clerk, day), not by pulling the
// whole sales view across the link.

#include "PostgresServers.h"

#include "SalesStatements.h"
#include "db/PostgresDialect.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace qelvan::test;

class PostgresPushdown : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (serverFolder().isEmpty())
            GTEST_SKIP() << "no PostgreSQL servers (scripts/postgres start)";
        host = connectPsql(QStringLiteral("pushdown-host"), demoDatabase());
        ASSERT_TRUE(host.isOpen()) << host.lastError().text().toStdString();
        ask(host, QStringLiteral("SET search_path TO public, oracle, pg_catalog"));
    }
    void TearDown() override
    {
        host = QSqlDatabase();
        company = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("pushdown-host"));
        QSqlDatabase::removeDatabase(QStringLiteral("pushdown-company"));
    }

    // The company server and database a link reaches, from the link's own definition.
    QSqlDatabase& companyOf(const QString& server)
    {
        const QStringList options = ask(
            host, QStringLiteral("SELECT unnest(srvoptions) FROM pg_foreign_server WHERE srvname = '%1'").arg(server));
        int port = 0;
        QString database;
        for (const QString& option : options) {
            if (option.startsWith(QLatin1String("port=")))
                port = option.mid(5).toInt();
            if (option.startsWith(QLatin1String("dbname=")))
                database = option.mid(7);
        }
        company = connectPsql(QStringLiteral("pushdown-company"), database, port);
        return company;
    }

    QSqlDatabase host;
    QSqlDatabase company;
};

TEST_F(PostgresPushdown, OneMonthIsFilteredOnTheCompanyServerThroughItsIndex)
{
    struct Case {
        const char* code;
        const char* link;
        const char* view;
        const char* dateColumn;
    } cases[] = {
        {"135021020000", "LNK1", "xsvxsfp0", "ywrq00"},   // stored amounts
        {"135021030000", "LNK2", "xsvgjfp0", "ckrq00"},   // unit prices
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString statement = qelvan::sales::summaryStatement(QLatin1String(c.code), QLatin1String(c.link),
                                                                  QDate(2024, 2, 15), QDate(2024, 3, 15));
        const std::string rewritten = qelvan::db::rewriteForPostgres(statement.toStdString()).statement;
        // The window's statement runs as it is: only the remote object is renamed.
        QString expected = statement;
        expected.replace(QStringLiteral("NEW.%1@%2").arg(QString::fromLatin1(c.view).toUpper(), QLatin1String(c.link)),
                         QStringLiteral("\"new@%1\".%2").arg(QString::fromLatin1(c.link).toLower(),
                                                            QString::fromLatin1(c.view).toUpper()));
        EXPECT_EQ(QString::fromStdString(rewritten), expected);

        const QString plan =
            ask(host, QStringLiteral("EXPLAIN (VERBOSE) ") + QString::fromStdString(rewritten)).join(QLatin1Char('\n'));
        const QRegularExpressionMatch remote = QRegularExpression(QStringLiteral("Remote SQL: (.*)")).match(plan);
        ASSERT_TRUE(remote.hasMatch()) << plan.toStdString();
        const QString remoteSql = remote.captured(1);
        const QString date = QLatin1String(c.dateColumn);
        for (const QString& condition :
             {QStringLiteral("gsdw00 = '%1'").arg(QLatin1String(c.code)), QStringLiteral("ywry00 = '1000'"),
              QStringLiteral("oracle.trunc(%1) >= '2024-02-15 00:00:00'").arg(date),
              QStringLiteral("oracle.trunc(%1) <= '2024-03-15 00:00:00'").arg(date)})
            EXPECT_TRUE(remoteSql.contains(condition)) << condition.toStdString() << "\n" << plan.toStdString();

        QSqlDatabase& db = companyOf(QString::fromLatin1(c.link).toLower());
        ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        const QString remotePlan = ask(db, QStringLiteral("EXPLAIN ") + remoteSql).join(QLatin1Char('\n'));
        EXPECT_TRUE(remotePlan.contains(
            QRegularExpression(QStringLiteral("Index Scan (using|on) %1_day").arg(QLatin1String(c.view)))))
            << remotePlan.toStdString();
        EXPECT_FALSE(remotePlan.contains(QStringLiteral("Seq Scan"))) << remotePlan.toStdString();
        company = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("pushdown-company"));
    }
}

} // namespace
