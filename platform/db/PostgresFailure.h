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

} // namespace qelvan::db
