#pragma once
// The host's Qt SQL connection as the backend sees it: the server it names,
// whether it still works, and opening it again when it does not.

#include <qelvan/session.h>

#include <string>

class QSqlDatabase;
class QSqlError;

namespace qelvan::db {

/// The server's own words for `error` when the driver has them.
std::string errorText(const QSqlError& error);

/// The connection's server as messages name it: “host” 端口 5432 数据库 vuq,
/// or “database” (an ODBC data source, a file) when there is no host.
std::string serverOf(const QSqlDatabase& db);

/// A connection that cannot be opened again; what() names the server.
class ConnectionLost : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

/// Whether a statement failed because the connection is gone: the driver
/// closed it, or (on PostgreSQL, `probe`) a plain SELECT fails too outside
/// a failed transaction.
bool connectionBroken(QSqlDatabase& db, bool probe);

/// Closes the connection and opens it again with its own parameters.
/// Throws ConnectionLost naming the server when it cannot be opened.
void reopen(QSqlDatabase& db);

} // namespace qelvan::db
