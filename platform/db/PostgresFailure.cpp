#include "db/PostgresFailure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <vector>

namespace qelvan::db {

namespace {

std::string literal(const std::string& text)
{
    return quotedSql(text, '\'');
}

// The first column of every row, or nothing when the statement fails (the
// connection is gone, or the session is in a failed transaction).
std::optional<std::vector<std::string>> ask(QSqlDatabase& db, const std::string& statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromStdString(statement)))
        return std::nullopt;
    std::vector<std::string> rows;
    while (query.next())
        rows.push_back(query.value(0).toString().toStdString());
    return rows;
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

bool mentions(const std::string& message, const std::string& quotedName)
{
    return message.find("\"" + quotedName + "\"") != std::string::npos;
}

} // namespace

std::string explainPostgresFailure(QSqlDatabase& db, const std::string& serverWords, const PostgresRewrite& rewrite)
{
    // The server's words, with the remote objects as the statement wrote them.
    std::string named;
    const std::string serverMessage = namesAsWritten(serverWords, rewrite, &named);
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT 1"))) {
        // A failed transaction of the host's refuses every statement, but the
        // connection is alive: the server's words say it all.
        if (probe.lastError().text().contains(QStringLiteral("transaction is aborted")))
            return serverMessage;
        return "与数据库服务器 " + serverOf(db) + " 的连接已断开：" + serverMessage;
    }

    for (const std::string& link : rewrite.links) {
        const std::string server = postgresServerName(link);
        const auto options = ask(db, "SELECT array_to_string(srvoptions, ', ') FROM pg_foreign_server WHERE srvname = "
                                         + literal(server));
        if (!options)
            return serverMessage;
        if (options->empty())
            return "数据库链接“" + link + "”不存在：数据库中没有名为 " + server + " 的外部服务器";
        if (mentions(serverWords, server) && serverWords.find("connect") != std::string::npos)
            return "无法连接数据库链接“" + link + "”的服务器（" + options->front() + "）：" + serverMessage;
    }
    for (const auto& [link, schema] : rewrite.schemas) {
        const auto found = ask(db, "SELECT 1 FROM pg_namespace WHERE nspname = " + literal(schema));
        if (found && found->empty())
            return "数据库链接“" + link + "”的远程模式没有导入：数据库中没有模式 " + quotePostgresIdentifier(schema);
    }
    for (const std::string& link : rewrite.links) {
        if (mentions(serverWords, postgresServerName(link)))
            return "数据库链接“" + link + "”出错：" + serverMessage;
    }
    if (!named.empty())
        return "数据库链接“" + named + "”出错：" + serverMessage;
    return serverMessage;
}

} // namespace qelvan::db
