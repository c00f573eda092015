/*
 * Helps the Qt SQL backend describe and recover a QSqlDatabase connection: it picks an error's
 * best text, names the server for messages, tells a dead connection from an aborted transaction,
 * and reopens the connection.
 */
#include "db/QtSqlConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace qelvan::db {

std::string errorText(const QSqlError& error)
{
    // Prefers the database's text, then the driver's, then the combined text.
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return (text.isEmpty() ? error.text() : text).toStdString();
}

std::string serverOf(const QSqlDatabase& db)
{
    if (db.hostName().isEmpty())
        return "“" + db.databaseName().toStdString() + "”";
    std::string where = "“" + db.hostName().toStdString() + "”";
    if (db.port() > 0)
        where += " 端口 " + std::to_string(db.port());
    return where + " 数据库 " + db.databaseName().toStdString();
}

bool connectionBroken(QSqlDatabase& db, bool probe)
{
    if (!db.isOpen())
        return true;
    if (!probe)
        return false;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT 1")))
        return false;
    // A failed transaction of the host's refuses every statement, but the
    // connection is alive.
    const QSqlError error = query.lastError();
    // SQLSTATE 25P02 is a failed transaction, so the connection still counts as alive.
    return error.nativeErrorCode() != QLatin1String("25P02")
        && !error.text().contains(QLatin1String("transaction is aborted"));
}

void reopen(QSqlDatabase& db)
{
    // Closing first makes open start a fresh session from the stored parameters.
    db.close();
    if (!db.open())
        throw ConnectionLost("无法连接数据库服务器 " + serverOf(db) + "：" + errorText(db.lastError()));
}

} // namespace qelvan::db
