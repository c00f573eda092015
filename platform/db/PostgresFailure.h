#pragma once
// Turns a failed statement on PostgreSQL into a message that names what
// failed: the host's own server, or the link and its foreign server.

#include "db/PostgresDialect.h"

#include <string>

class QSqlDatabase;

namespace qelvan::db {

/// The message for `serverMessage`, the server's own words for a failure of
/// `rewrite`. Asks the server's catalog (SELECT only) which link, if any, is
/// at fault; the server's words are kept where they say more.
std::string explainPostgresFailure(QSqlDatabase& db, const std::string& serverMessage, const PostgresRewrite& rewrite);

/// `message` as the clerk reads it: the server's labels in one language
/// whichever driver passed them on (libpq translates DETAIL to 描述 on a
/// Chinese desktop, the ODBC driver does not): 详细信息：, 提示：, 上下文：,
/// without the leading ERROR; a trailing SQLSTATE such as "(08001)" dropped
/// from the sentence; and where nothing of ours says what failed, the
/// server's words after "数据库服务器报告错误：".
std::string inTheClerksWords(const std::string& message);

} // namespace qelvan::db
