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
        // The session's own search path: the statements name orafce's functions themselves.
        host = connectPsql(QStringLiteral("pushdown-host"), demoDatabase());
        ASSERT_TRUE(host.isOpen()) << host.lastError().text().toStdString();
    }

    QString plan(const QString& statement)
    {
        const std::string rewritten = qelvan::db::rewriteForPostgres(statement.toStdString()).statement;
        return ask(host, QStringLiteral("EXPLAIN (VERBOSE) ") + QString::fromStdString(rewritten))
            .join(QLatin1Char('\n'));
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

// Each case pairs a company code with the link and view its summary reads, and with the date
// column that view filters on.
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
        // The window's statement runs as it is: only the remote object is
        // renamed, and orafce's functions named by their schema.
        QString expected = statement;
        // Only the remote object is renamed, e.g. for LNK1 "NEW.XSVXSFP0@LNK1" becomes
        // "\"new@lnk1\".XSVXSFP0"; the rest of the window's text must match character for
        // character.
        expected.replace(QStringLiteral("NEW.%1@%2").arg(QString::fromLatin1(c.view).toUpper(), QLatin1String(c.link)),
                         QStringLiteral("\"new@%1\".%2").arg(QString::fromLatin1(c.link).toLower(),
                                                            QString::fromLatin1(c.view).toUpper()));
        expected.replace(QStringLiteral("TRUNC("), QStringLiteral("oracle.TRUNC("));
        expected.replace(QStringLiteral("TO_DATE("), QStringLiteral("oracle.TO_DATE("));
        EXPECT_EQ(QString::fromStdString(rewritten), expected);

        const QString plan = this->plan(statement);
        // Without the dot-matches-newline option, the capture stops at the end of the line, so it
        // holds just the first Remote SQL statement of the plan.
        const QRegularExpressionMatch remote = QRegularExpression(QStringLiteral("Remote SQL: (.*)")).match(plan);
        ASSERT_TRUE(remote.hasMatch()) << plan.toStdString();
        const QString remoteSql = remote.captured(1);
        const QString date = QLatin1String(c.dateColumn);
        // Each condition must appear literally in the SQL sent across the link, so the rows are
        // filtered by the company's server rather than after they arrive. The day bounds appear
        // there as timestamp literals compared with oracle.trunc of the date column.
        for (const QString& condition :
             {QStringLiteral("gsdw00 = '%1'").arg(QLatin1String(c.code)), QStringLiteral("ywry00 = '1000'"),
              QStringLiteral("oracle.trunc(%1) >= '2024-02-15 00:00:00'").arg(date),
              QStringLiteral("oracle.trunc(%1) <= '2024-03-15 00:00:00'").arg(date)})
            EXPECT_TRUE(remoteSql.contains(condition)) << condition.toStdString() << "\n" << plan.toStdString();

        // The foreign server's name is the link in lower case, so "LNK2" looks up server "lnk2".
        QSqlDatabase& db = companyOf(QString::fromLatin1(c.link).toLower());
        ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        // The same remote SQL is explained on the company's own database to see how that server
        // would run it.
        const QString remotePlan = ask(db, QStringLiteral("EXPLAIN ") + remoteSql).join(QLatin1Char('\n'));
        // "Index Scan on" also matches a Bitmap Index Scan, so either way of using the view's _day
        // index passes, while any sequential scan fails.
        EXPECT_TRUE(remotePlan.contains(
            QRegularExpression(QStringLiteral("Index Scan (using|on) %1_day").arg(QLatin1String(c.view)))))
            << remotePlan.toStdString();
        EXPECT_FALSE(remotePlan.contains(QStringLiteral("Seq Scan"))) << remotePlan.toStdString();
        // The handle is released and the name removed so the next case's companyOf can add
        // "pushdown-company" again for another server.
        company = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("pushdown-company"));
    }
}

// The summary as the window sends it on PostgreSQL: the company's server
// sums the lines, and a row per product crosses the link.
TEST_F(PostgresPushdown, TheCompanyServerSumsTheSummaryForADayAMonthAndAYear)
{
    struct Case {
        const char* code;
        const char* link;
        const char* view;
    } cases[] = {
        {"135021020000", "LNK1", "xsvxsfp0"},   // statement A
        {"135021030000", "LNK2", "xsvgjfp0"},   // statement B
    };
    const QDate end(2024, 3, 15);
    for (const Case& c : cases) {
        // From a single end date this gives three windows: one day (2024-03-15), a month
        // (2024-02-16 to 2024-03-15) and a year (2023-03-16 to 2024-03-15).
        for (const QDate& start : {end, end.addMonths(-1).addDays(1), end.addYears(-1).addDays(1)}) {
            SCOPED_TRACE(std::string(c.code) + " from " + start.toString(Qt::ISODate).toStdString());
            const QString plan = this->plan(qelvan::sales::summaryStatement(
                QLatin1String(c.code), QLatin1String(c.link), start, end, qelvan::SqlDialect::PostgreSQL));
            // The verbose plan names an aggregate relation only when the grouping and sums run on
            // the company's server.
            EXPECT_TRUE(plan.contains(QStringLiteral("Relations: Aggregate on (\"new@%1\".%2 a)")
                                          .arg(QString::fromLatin1(c.link).toLower(), QLatin1String(c.view))))
                << plan.toStdString();
            const QRegularExpressionMatch remote =
                QRegularExpression(QStringLiteral("Remote SQL: (SELECT spdm00, sum\\(.*)")).match(plan);
            ASSERT_TRUE(remote.hasMatch()) << plan.toStdString();
            EXPECT_TRUE(remote.captured(1).endsWith(QStringLiteral("GROUP BY 1"))) << plan.toStdString();
            EXPECT_TRUE(remote.captured(1).contains(QStringLiteral("gsdw00 = '%1'").arg(QLatin1String(c.code))))
                << plan.toStdString();
        }
    }
    // The lines of a product (明细): every condition, the product's too, on
    // the company's server; only the lines shown cross the link.
    const QString lines = plan(qelvan::sales::salesLinesStatement(QStringLiteral("135021020000"), QStringLiteral("LNK1"),
                                                                 end.addMonths(-1), end, QStringLiteral("11010101")));
    // The lines statement has no grouping, so only its filters are checked. The product code must
    // be among them too, not applied on the host after the rows arrive.
    const QRegularExpressionMatch remote = QRegularExpression(QStringLiteral("Remote SQL: (.*)")).match(lines);
    ASSERT_TRUE(remote.hasMatch()) << lines.toStdString();
    for (const char* condition : {"spdm00 = '11010101'", "gsdw00 = '135021020000'", "ywry00 = '1000'", "oracle.trunc(ywrq00) >="})
        EXPECT_TRUE(remote.captured(1).contains(QLatin1String(condition))) << condition << "\n" << lines.toStdString();
}

} // namespace
