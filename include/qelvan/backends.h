#pragma once
// The bundled database backends. Link the library `qelvan_db` to use them.

#include <qelvan/session.h>

#include <memory>
#include <string>

namespace qelvan {

/// Opens an SQLite database file with the Oracle dialect the plug-in's
/// statements use: TRUNC(date), TO_DATE(text, 'YYYY-MM-DD'), and remote
/// objects written SCHEMA.OBJECT@LINK, resolved through the link catalog
/// table DB_LINKS(DB_LINK, FILE_NAME) kept in this database (a relative
/// FILE_NAME is taken from this database's folder). Each statement reads the
/// catalog and opens its links' files as they are then, read-only, for that
/// statement alone. `readOnly` opens the file itself read-only as well, and
/// afresh for each statement. Only regular files are opened, and no file is
/// left behind (see docs/embedding.md for WAL-mode files).
/// Throws DatabaseError when the file cannot be opened or is not a regular file.
QELVAN_EXPORT std::unique_ptr<Database> openEmbeddedDatabase(const std::string& path, bool readOnly = false);

/// Wraps an already open Qt SQL connection (QSqlDatabase::database(connectionName)),
/// e.g. the ODBC driver to an Oracle server. Statements are passed through
/// unchanged to any server but PostgreSQL. On PostgreSQL (QPSQL, or QODBC
/// with psqlODBC) remote objects SCHEMA.OBJECT@LINK read the foreign schema
/// "schema@link" and TRUNC and TO_DATE are called by orafce's schema
/// (oracle.TRUNC); nothing is sent but the statement (docs/postgresql.md).
/// A statement with a progress callback (Cancellable) runs on a thread of
/// its own while the calling thread waits, on PostgreSQL and ODBC, so that
/// the server can be asked to stop it (docs/embedding.md). The connection
/// stays the caller's: it is never closed here, but one found closed or
/// broken (its server restarted) is opened again once with its own
/// parameters. Throws DatabaseError when no open connection has that name.
QELVAN_EXPORT std::unique_ptr<Database> wrapQtSqlConnection(const std::string& connectionName);

} // namespace qelvan
