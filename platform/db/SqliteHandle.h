#pragma once
// Owners for SQLite handles and the few checked calls the layer and the tools
// that write or inspect embedded databases (demo data, benchmarks, tests)
// make on them. Kept out of the public headers. Every failure throws
// DatabaseError with the connection's message.

#include <qelvan/session.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace qelvan::db {

struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};

using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

/// Why a database file could not be opened, as a clerk reads it: the
/// reasons a file gives by their result code, in Chinese; any other with the
/// engine's own text after it.
inline std::string openFailureReason(int rc, sqlite3* db)
{
    switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
        return "文件不存在或无法打开";
    case SQLITE_NOTADB:
        return "文件不是数据库";
    case SQLITE_CORRUPT:
        return "数据库文件已损坏";
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
        return "没有读取这个文件的权限";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "文件正被其他程序锁定";
    case SQLITE_NOMEM:
        return "内存不足";
    case SQLITE_IOERR:
        return "读取文件时出错";
    case SQLITE_FULL:
        return "磁盘已满";
    default:
        return std::string("数据库引擎报告错误（") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + "）";
    }
}

/// "无法打开数据库“path”：" and the reason.
inline DatabaseError openFailure(const std::string& path, const std::string& reason)
{
    return DatabaseError("无法打开数据库“" + path + "”：" + reason);
}

/// Opens `path` with `flags` (SQLITE_OPEN_*; URIs always allowed). Throws
/// DatabaseError naming the file when it cannot be opened.
inline ConnectionHandle openConnection(const std::string& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_URI, nullptr);
    ConnectionHandle connection(raw);
    if (rc != SQLITE_OK)
        throw openFailure(path, openFailureReason(rc, raw));
    return connection;
}

/// Prepares the first statement of `sql`; `tail` (optional) receives the rest.
inline StatementHandle prepare(sqlite3* db, std::string_view sql, const char** tail = nullptr)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &raw, tail);
    StatementHandle stmt(raw);
    if (rc != SQLITE_OK)
        throw DatabaseError(sqlite3_errmsg(db));
    return stmt;
}

/// Moves to the next row: true while there is one.
inline bool step(sqlite3_stmt* stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        throw DatabaseError(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    return false;
}

/// Runs a statement that returns no rows.
inline void run(sqlite3* db, sqlite3_stmt* stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw DatabaseError(sqlite3_errmsg(db));
}

/// Runs one or more statements whose rows, if any, are of no interest.
inline void execute(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

// Parameters are 1-based, as in SQLite; text is copied. (Not named bind: an
// argument from namespace std would find std::bind by argument lookup.)
inline void bindText(sqlite3_stmt* stmt, int index, std::string_view text)
{
    if (sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw DatabaseError(sqlite3_errmsg(sqlite3_db_handle(stmt)));
}
inline void bindNumber(sqlite3_stmt* stmt, int index, double value)
{
    if (sqlite3_bind_double(stmt, index, value) != SQLITE_OK)
        throw DatabaseError(sqlite3_errmsg(sqlite3_db_handle(stmt)));
}
inline void bindTextOrNull(sqlite3_stmt* stmt, int index, std::string_view text)
{
    if (text.empty()) {
        if (sqlite3_bind_null(stmt, index) != SQLITE_OK)
            throw DatabaseError(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    } else {
        bindText(stmt, index, text);
    }
}

/// Runs a prepared insert once and makes it ready for the next bindings.
inline void insertRow(sqlite3_stmt* stmt)
{
    run(sqlite3_db_handle(stmt), stmt);
    sqlite3_reset(stmt);
}

/// A column of the current row as text ("" for NULL).
inline std::string columnText(sqlite3_stmt* stmt, int column)
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return data ? std::string(data, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

} // namespace qelvan::db
