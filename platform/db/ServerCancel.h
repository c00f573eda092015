#pragma once
// Stopping a statement that a Qt SQL driver is running. Qt's PostgreSQL and
// ODBC drivers block inside exec() until the server answers, so the
// statement runs on a thread of its own (QtSqlDatabase) and the waiting
// thread stops it through the server: PostgreSQL's cancel request on the
// driver's connection, ODBC's SQLCancel on the statement. Both are made to
// be called from another thread than the one running the statement.
//
// The client libraries are not linked: the driver has loaded its own
// (libpq, unixODBC), and their functions are looked up in it when a
// connection of that driver asks to be cancelled. Without them no
// ServerCancel is made and statements run as before, unstoppable until
// their first rows arrive.

#include <QSqlDatabase>

#include <memory>
#include <mutex>

class QSqlQuery;

namespace qelvan::db {

class ServerCancel {
public:
    /// For the connection's driver, or null when it has no way to stop a
    /// running statement that we know of. Call before the statement runs,
    /// on the thread that owns the connection.
    static std::unique_ptr<ServerCancel> forConnection(const QSqlDatabase& db);

    virtual ~ServerCancel() = default;

    /// Whether the statement must be prepared before it runs, so that it
    /// has a handle to cancel while exec() blocks (ODBC).
    virtual bool needsPrepare() const { return false; }
    /// The statement's thread tells when the statement has a handle (after
    /// prepare) and when it is done with it (before the query goes).
    virtual void statementReady(const QSqlQuery&) {}
    virtual void statementDone() {}

    /// From the waiting thread: asks the server to stop the statement. May
    /// be asked again (a request that reached the server before the
    /// statement did stops nothing).
    virtual void cancel() = 0;
};

} // namespace qelvan::db
