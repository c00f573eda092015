#pragma once
// The servers scripts/postgres starts, reached the two ways a host reaches
// them: Qt's PostgreSQL driver, and ODBC (unixODBC and psqlODBC) with a data
// source written here, as a shop's administrator would write it.

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QVariant>

#include <cstdlib>
#include <functional>
#include <memory>

namespace qelvan::test {

inline QString setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

/// Where the host server listens; empty when no server was started.
inline QString serverFolder() { return setting("QELVAN_TEST_PG_HOST"); }

/// The database holding the demo content (tests/postgres/load-demo).
inline QString demoDatabase() { return QStringLiteral("qelvan_demo"); }

inline QSqlDatabase connectPsql(const QString& name, const QString& database, int port = 0)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(serverFolder());
    db.setPort(port ? port : setting("QELVAN_TEST_PG_PORT").toInt());
    db.setUserName(setting("QELVAN_TEST_PG_USER"));
    db.setDatabaseName(database);
    db.open();
    return db;
}

/// The psqlODBC Unicode driver of the installed package, or empty.
inline QString psqlOdbcDriver()
{
    for (const QString& dir : QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs)) {
        const QString path = QStringLiteral("/usr/lib/%1/odbc/psqlodbcw.so").arg(dir);
        if (QFileInfo::exists(path))
            return path;
    }
    return QFileInfo::exists(QStringLiteral("/usr/lib/odbc/psqlodbcw.so")) ? QStringLiteral("/usr/lib/odbc/psqlodbcw.so")
                                                                          : QString();
}

/// A data source "VUQ" for the host database, in files of its own that
/// unixODBC reads through ODBCSYSINI and ODBCINI (set for this process).
class OdbcDataSource {
public:
    explicit OdbcDataSource(const QString& database)
    {
        QFile drivers(m_dir.filePath(QStringLiteral("odbcinst.ini")));
        drivers.open(QIODevice::WriteOnly);
        QTextStream(&drivers) << "[PostgreSQL Unicode]\nDriver = " << psqlOdbcDriver() << "\n";
        QFile sources(m_dir.filePath(QStringLiteral("odbc.ini")));
        sources.open(QIODevice::WriteOnly);
        QTextStream(&sources) << "[VUQ]\n"
                              << "Driver = PostgreSQL Unicode\n"
                              << "Servername = " << serverFolder() << "\n"
                              << "Port = " << setting("QELVAN_TEST_PG_PORT") << "\n"
                              << "Database = " << database << "\n"
                              << "Username = " << setting("QELVAN_TEST_PG_USER") << "\n";
        sources.close();
        ::setenv("ODBCSYSINI", m_dir.path().toLocal8Bit().constData(), 1);
        ::setenv("ODBCINI", m_dir.filePath(QStringLiteral("odbc.ini")).toLocal8Bit().constData(), 1);
    }

private:
    QTemporaryDir m_dir;
};

inline QSqlDatabase connectOdbc(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    db.setDatabaseName(QStringLiteral("VUQ"));   // the data source name; QODBC adds "DSN="
    db.open();
    return db;
}

/// An ODBC connection to the host database without a data source (the
/// driver and its settings in the connection string, which unixODBC does
/// not cache as it caches the files a process read first); `settings`:
/// statements each session runs first (psqlODBC's ConnSettings).
inline QSqlDatabase connectOdbcWithoutDataSource(const QString& name, const QString& database,
                                                 const QString& settings)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    db.setDatabaseName(QStringLiteral("DRIVER=%1;Servername=%2;Port=%3;Database=%4;Username=%5;ConnSettings={%6}")
                           .arg(psqlOdbcDriver(), serverFolder(), setting("QELVAN_TEST_PG_PORT"), database,
                                setting("QELVAN_TEST_PG_USER"), settings));
    db.open();
    return db;
}

/// The first column of every row; an empty list with `error` set on failure.
inline QStringList ask(QSqlDatabase& db, const QString& statement, QString* error = nullptr)
{
    QSqlQuery q(db);
    QStringList rows;
    if (!q.exec(statement)) {
        if (error)
            *error = q.lastError().text();
        return rows;
    }
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

/// Waits up to `ms` for `done`, asking every 20 ms.
inline bool within(int ms, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace qelvan::test
