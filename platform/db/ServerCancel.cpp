#include "db/ServerCancel.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <dlfcn.h>

#include <initializer_list>

// libpq's and the ODBC API's own names for what is used here (libpq-fe.h, sql.h).
struct pg_conn;
struct pg_cancel;

namespace qelvan::db {

namespace {

// A function of a client library the process has already loaded, or null.
// RTLD_NOLOAD: nothing is loaded here; the library is the driver's own copy.
void* loadedFunction(std::initializer_list<const char*> libraries, const char* name)
{
    for (const char* library : libraries) {
        if (void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD)) {
            void* function = ::dlsym(handle, name);
            ::dlclose(handle);   // the driver keeps it loaded
            if (function)
                return function;
        }
    }
    return nullptr;
}

// The pointer a driver's handle() holds, when its type is `typeName`.
void* handleOf(const QVariant& handle, const char* typeName)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

// PQcancel is made for this: thread-safe, it opens a connection of its own
// to the server and asks it to stop whatever the session is running.
class PostgresCancel final : public ServerCancel {
public:
    using GetCancel = pg_cancel* (*)(pg_conn*);
    using Cancel = int (*)(pg_cancel*, char*, int);
    using FreeCancel = void (*)(pg_cancel*);

    PostgresCancel(pg_cancel* request, Cancel cancel, FreeCancel free) : m_request(request), m_cancel(cancel), m_free(free) {}
    ~PostgresCancel() override { m_free(m_request); }

    void cancel() override
    {
        char error[256];
        m_cancel(m_request, error, int(sizeof error));
    }

private:
    pg_cancel* m_request;
    Cancel m_cancel;
    FreeCancel m_free;
};

// SQLCancel on a statement running on another thread stops it (ODBC 3.x);
// psqlODBC then sends PostgreSQL's cancel request. The statement handle
// exists once the statement is prepared, and must not be used once the
// query frees it: both ends hold the lock.
class OdbcCancel final : public ServerCancel {
public:
    using Cancel = short (*)(void*);

    explicit OdbcCancel(Cancel cancel) : m_cancel(cancel) {}

    bool needsPrepare() const override { return true; }

    void statementReady(const QSqlQuery& query) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_statement = query.result() ? handleOf(query.result()->handle(), "void*") : nullptr;
    }

    void statementDone() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_statement = nullptr;
    }

    void cancel() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_statement)
            m_cancel(m_statement);
    }

private:
    Cancel m_cancel;
    std::mutex m_mutex;
    void* m_statement = nullptr;
};

} // namespace

std::unique_ptr<ServerCancel> ServerCancel::forConnection(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    // The PostgreSQL driver's connection (QPSQL declares PGconn*, whose name is pg_conn*).
    if (void* connection = handleOf(handle, "pg_conn*")) {
        const auto get = reinterpret_cast<PostgresCancel::GetCancel>(loadedFunction({"libpq.so.5"}, "PQgetCancel"));
        const auto cancel = reinterpret_cast<PostgresCancel::Cancel>(loadedFunction({"libpq.so.5"}, "PQcancel"));
        const auto free = reinterpret_cast<PostgresCancel::FreeCancel>(loadedFunction({"libpq.so.5"}, "PQfreeCancel"));
        if (!get || !cancel || !free)
            return nullptr;
        pg_cancel* request = get(static_cast<pg_conn*>(connection));
        return request ? std::make_unique<PostgresCancel>(request, cancel, free) : nullptr;
    }
    if (qstrcmp(driver->metaObject()->className(), "QODBCDriver") == 0) {
        const auto cancel =
            reinterpret_cast<OdbcCancel::Cancel>(loadedFunction({"libodbc.so.2", "libiodbc.so.2"}, "SQLCancel"));
        return cancel ? std::make_unique<OdbcCancel>(cancel) : nullptr;
    }
    return nullptr;
}

} // namespace qelvan::db
