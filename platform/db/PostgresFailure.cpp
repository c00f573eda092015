#include "db/PostgresFailure.h"

#include "db/QtSqlConnection.h"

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

bool mentions(const std::string& message, const std::string& quotedName)
{
    return message.find("\"" + quotedName + "\"") != std::string::npos;
}

// The server's words without the statement a link sent to its server
// (postgres_fdw's "remote SQL command: ..." context, and the LINE marker
// that quotes it): the clerk cannot use it, and it shows the company's
// own schema and tables.
std::string withoutRemoteStatement(const std::string& message)
{
    std::string kept;
    size_t start = 0;
    bool skipCaret = false;
    while (start < message.size()) {
        size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        const std::string line = message.substr(start, end - start);
        start = end + 1;
        if (line.find("remote SQL command:") != std::string::npos)
            break;
        const bool caret = skipCaret && line.find_first_not_of(" \t") != std::string::npos
            && line[line.find_first_not_of(" \t")] == '^';
        skipCaret = line.rfind("LINE ", 0) == 0;
        if (skipCaret || caret)
            continue;
        kept += (kept.empty() ? "" : "\n") + line;
    }
    return kept;
}

// Whether the failure is a lost connection: PostgreSQL's class 08 and the
// administrator's and server's shutdowns (57P01-57P03), as the QPSQL driver
// appends the code, or libpq's and the server's words.
bool connectionEnded(const std::string& message)
{
    for (const char* sign : {"(08000)", "(08003)", "(08006)", "(57P01)", "(57P02)", "(57P03)",
                             "terminating connection", "server closed the connection", "no connection to the server",
                             "could not receive data from server", "connection to server was lost"})
        if (message.find(sign) != std::string::npos)
            return true;
    return false;
}

// The first line of the server's words without the host's own "ERROR:":
// what the company's server said when it ended the session.
std::string firstWords(const std::string& message)
{
    std::string line = message.substr(0, message.find('\n'));
    for (const char* prefix : {"ERROR:", " "})
        while (line.rfind(prefix, 0) == 0)
            line.erase(0, std::string(prefix).size());
    return line;
}

} // namespace

std::string explainPostgresFailure(QSqlDatabase& db, const std::string& serverWords, const PostgresRewrite& rewrite)
{
    // The server's words, with the remote objects as the statement wrote them.
    std::string named;
    const std::string serverMessage = namesAsWritten(withoutRemoteStatement(serverWords), rewrite, &named);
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
        // Where the server is, and nothing else of its options.
        const auto options = ask(db, "SELECT coalesce((SELECT string_agg(option_name || '=' || option_value, ', ' "
                                     "ORDER BY array_position(ARRAY['host', 'port', 'dbname'], option_name::text)) "
                                     "FROM pg_options_to_table(srvoptions) "
                                     "WHERE option_name IN ('host', 'port', 'dbname')), '') "
                                     "FROM pg_foreign_server WHERE srvname = " + literal(server));
        if (!options)
            return serverMessage;
        if (options->empty())
            return "数据库链接“" + link + "”不存在：数据库中没有名为 " + server + " 的外部服务器";
        if (mentions(serverWords, server) && serverWords.find("connect") != std::string::npos)
            return "无法连接数据库链接“" + link + "”的服务器（" + options->front() + "）：" + serverMessage;
    }
    // The host is there, so a lost connection is a link's: its server ended
    // the session (a restart, a DBA) while the statement ran.
    if (!rewrite.links.empty() && connectionEnded(serverWords)) {
        std::string links;
        for (const std::string& link : rewrite.links)
            links += (links.empty() ? "“" : "或“") + link + "”";
        return "数据库链接" + links + "的服务器中断了连接：" + firstWords(serverMessage);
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

std::string inTheClerksWords(const std::string& message)
{
    struct Label {
        const char* written;
        const char* shown;
    };
    static const Label labels[] = {
        {"ERROR:  ", ""}, {"错误:  ", ""}, {"FATAL:  ", ""}, {"致命错误:  ", ""},
        {"DETAIL:  ", "详细信息："}, {"描述:  ", "详细信息："}, {"HINT:  ", "提示："}, {"提示:  ", "提示："},
        {"CONTEXT:  ", "上下文："}, {"上下文:  ", "上下文："},
    };
    std::string out;
    size_t start = 0;
    while (start <= message.size()) {
        size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        std::string line = message.substr(start, end - start);
        // The labels stand at a line's start, or after our own sentence's colon.
        for (const Label& label : labels) {
            const size_t at = line.find(label.written);
            if (at == 0 || (at != std::string::npos && at >= 3 && line.compare(at - 3, 3, "：") == 0)) {
                line.replace(at, std::string(label.written).size(), label.shown);
                break;
            }
        }
        // "... (08001)": the state code is no part of the sentence.
        if (line.size() >= 7 && line.back() == ')' && line[line.size() - 7] == '(') {
            bool code = true;
            for (size_t i = line.size() - 6; i < line.size() - 1; ++i)
                code = code && ((line[i] >= '0' && line[i] <= '9') || (line[i] >= 'A' && line[i] <= 'Z'));
            if (code) {
                line.erase(line.size() - 7);
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
            }
        }
        if (!line.empty())
            out += (out.empty() ? "" : "\n") + line;
        if (end == message.size())
            break;
        start = end + 1;
    }
    // Our own sentences begin in Chinese; the server's in its language.
    if (!out.empty() && static_cast<unsigned char>(out.front()) < 0x80)
        out = "数据库服务器报告错误：" + out;
    return out;
}

} // namespace qelvan::db
