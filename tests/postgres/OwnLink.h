#pragma once
// A company of this test process's own, reached through a link of its own,
// so that a test may lock its sales table, end its sessions or fill it with
// odd rows without touching what the other tests read at the same time:
// the sales views in schema fx_<pid> of the first company server's demo
// database, the link FX<pid> (foreign server fx<pid>, its sessions named
// qelvan-fx-<pid> on the company server) imported into "new@fx<pid>", and
// in schema fx_<pid> of the host's demo database the company and product
// tables the window reads when that schema comes first on its path.

#include "PostgresServers.h"
#include "SummaryShapes.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace qelvan::test {

class OwnLink {
public:
    OwnLink()
        : pid(QString::number(::getpid())),
          link(QStringLiteral("FX") + pid),
          schema(QStringLiteral("fx_") + pid),
          companySessions(QStringLiteral("qelvan-fx-") + pid),
          m_hostName(QStringLiteral("own-link-host-") + pid),
          m_companyName(QStringLiteral("own-link-company-") + pid)
    {
        host = connectPsql(m_hostName, demoDatabase());
        require(host.isOpen(), host.lastError().text());
        ask(host, QStringLiteral("SET client_min_messages TO warning"));
        // The demo's first company server and database, as its link LNK1 reaches them.
        for (const QString& option :
             ask(host, QStringLiteral("SELECT unnest(srvoptions) FROM pg_foreign_server WHERE srvname = 'lnk1'"))) {
            if (option.startsWith(QLatin1String("port=")))
                companyPort = option.mid(5).toInt();
            if (option.startsWith(QLatin1String("dbname=")))
                companyDatabase = option.mid(7);
        }
        company = connectPsql(m_companyName, companyDatabase, companyPort);
        require(company.isOpen(), company.lastError().text());
        ask(company, QStringLiteral("SET client_min_messages TO warning"));

        const QString server = link.toLower();
        run(company, {
            QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema),
            QStringLiteral("CREATE SCHEMA %1").arg(schema),
            QStringLiteral("CREATE TABLE %1.xsvxsfp0 (spdm00 VARCHAR(8), sl0000 NUMERIC, je0000 NUMERIC, "
                           "se0000 NUMERIC, gsdw00 VARCHAR(12), ywry00 VARCHAR(4), ywrq00 TIMESTAMP(0))").arg(schema),
            QStringLiteral("CREATE TABLE %1.xsvgjfp0 (spdm00 VARCHAR(8), sl0000 NUMERIC, djia00 NUMERIC, "
                           "gsdw00 VARCHAR(12), ywry00 VARCHAR(4), ckrq00 TIMESTAMP(0))").arg(schema),
            QStringLiteral("INSERT INTO %1.xsvxsfp0 VALUES %2").arg(schema, QString::fromUtf8(shapes::amountRows())),
            QStringLiteral("INSERT INTO %1.xsvgjfp0 VALUES %2").arg(schema, QString::fromUtf8(shapes::priceRows())),
        });
        run(host, {
            QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema),
            QStringLiteral("DROP SCHEMA IF EXISTS \"new@%1\" CASCADE").arg(server),
            QStringLiteral("DROP SERVER IF EXISTS %1 CASCADE").arg(server),
            // As docs/postgresql.md recommends, and named so that its sessions can be found.
            QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '%2', port '%3', "
                           "dbname '%4', extensions 'orafce', fetch_size '10000', use_remote_estimate 'false', "
                           "application_name '%5')")
                .arg(server, serverFolder(), QString::number(companyPort), companyDatabase, companySessions),
            QStringLiteral("CREATE USER MAPPING FOR PUBLIC SERVER %1 OPTIONS (user '%2')")
                .arg(server, setting("QELVAN_TEST_PG_USER")),
            QStringLiteral("CREATE SCHEMA \"new@%1\"").arg(server),
            QStringLiteral("IMPORT FOREIGN SCHEMA %1 FROM SERVER %2 INTO \"new@%2\"").arg(schema, server),
            QStringLiteral("CREATE SCHEMA %1").arg(schema),
            QStringLiteral("CREATE TABLE %1.xttgssz0 (gsdm00 VARCHAR(12), gsjc00 VARCHAR(30), zbdm00 VARCHAR(12), "
                           "sjzbdm VARCHAR(12), dblink VARCHAR(30))").arg(schema),
            QStringLiteral("INSERT INTO %1.xttgssz0 VALUES ('135021000000', '总公司', 'Z1', 'Z1', '%2'), "
                           "('135021020000', '金额公司', NULL, 'Z1', '%2'), ('135021030000', '单价公司', NULL, 'Z1', '%2')")
                .arg(schema, link),
            QStringLiteral("CREATE TABLE %1.gstjygl1 (spdm00 VARCHAR(8), spmc00 VARCHAR(30))").arg(schema),
            QStringLiteral("INSERT INTO %1.gstjygl1 VALUES %2").arg(schema, QString::fromUtf8(shapes::productRows())),
        });
    }

    ~OwnLink()
    {
        unlockSales();
        const QString server = link.toLower();
        if (host.isOpen())
            run(host, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema),
                       QStringLiteral("DROP SCHEMA IF EXISTS \"new@%1\" CASCADE").arg(server),
                       QStringLiteral("DROP SERVER IF EXISTS %1 CASCADE").arg(server)},
                false);
        if (company.isOpen())
            run(company, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema)}, false);
        host = QSqlDatabase();
        company = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_hostName);
        QSqlDatabase::removeDatabase(m_companyName);
    }

    OwnLink(const OwnLink&) = delete;
    OwnLink& operator=(const OwnLink&) = delete;

    /// The connection options (QPSQL) that put this process's company and
    /// product tables first and name the window's session `session`; they
    /// hold for every session the connection opens, a reopened one too.
    QString connectOptions(const QString& session) const
    {
        return QStringLiteral("options='-c search_path=%1,public' application_name=%2").arg(schema, session);
    }

    /// Another session locks the company's stored-amount sales table, as a
    /// long job on the company server would; for ten seconds at most, so
    /// that a test that fails cannot hang.
    void lockSales()
    {
        m_locker = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGAPPNAME"), lockerSession());
        m_locker->setProcessEnvironment(environment);
        m_locker->start(QStringLiteral("psql"),
                        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), serverFolder(),
                         QStringLiteral("-p"), QString::number(companyPort), QStringLiteral("-U"),
                         setting("QELVAN_TEST_PG_USER"), QStringLiteral("-d"), companyDatabase, QStringLiteral("-c"),
                         QStringLiteral("BEGIN; LOCK TABLE %1.xsvxsfp0 IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(10)")
                             .arg(schema)});
        const QString granted = QStringLiteral(
            "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a USING (pid) "
            "WHERE a.application_name = '%1' AND l.mode = 'AccessExclusiveLock' AND l.granted").arg(lockerSession());
        for (int i = 0; i < 250 && ask(company, granted).value(0) != QLatin1String("1"); ++i)
            QThread::msleep(20);
        require(ask(company, granted).value(0) == QLatin1String("1"), QStringLiteral("the lock was not taken"));
    }

    void unlockSales()
    {
        ask(company, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                    "WHERE application_name = '%1'").arg(lockerSession()));
        if (m_locker)
            m_locker->waitForFinished(5000);
        m_locker.reset();
    }

    /// The statements of `application` on `server` that are not idle.
    static QStringList busy(QSqlDatabase& server, const QString& application)
    {
        return ask(server, QStringLiteral("SELECT state || ': ' || query FROM pg_stat_activity "
                                          "WHERE application_name = '%1' AND state <> 'idle'")
                               .arg(application));
    }

    const QString pid;
    const QString link;              ///< "FX<pid>"
    const QString schema;            ///< "fx_<pid>", on the host and on the company server
    const QString companySessions;   ///< the application name of the link's sessions
    QString companyDatabase;
    int companyPort = 0;
    QSqlDatabase host;      ///< the demo host database, for the test's own statements
    QSqlDatabase company;   ///< the company server's database, likewise

private:
    static void require(bool ok, const QString& what)
    {
        if (!ok)
            throw std::runtime_error(what.toStdString());
    }

    static void run(QSqlDatabase& db, const QStringList& statements, bool check = true)
    {
        for (const QString& statement : statements) {
            QString error;
            ask(db, statement, &error);
            if (check && !error.isEmpty())
                throw std::runtime_error(statement.toStdString() + ": " + error.toStdString());
        }
    }

    QString lockerSession() const { return QStringLiteral("qelvan-lock-") + pid; }

    QString m_hostName;
    QString m_companyName;
    std::unique_ptr<QProcess> m_locker;
};

} // namespace qelvan::test
