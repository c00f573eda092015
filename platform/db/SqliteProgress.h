#pragma once
// A statement's progress callback on an SQLite connection: SQLite's progress
// handler calls it while the statement runs, on the same thread, and stops
// the statement when it says so.

#include <qelvan/session.h>

#include <exception>

struct sqlite3;

namespace qelvan::db {

/// How many of SQLite's virtual machine instructions run between two calls
/// of the callback: tens of microseconds of work, so a window pumping its
/// events from the callback stays responsive, while the callback itself
/// costs a fraction of a percent (bench/progress).
inline constexpr int kProgressInstructions = 1000;

/// Installs `progress` (null: nothing) on `db` for the life of the object.
class SqliteProgress {
public:
    SqliteProgress(sqlite3* db, const ProgressCallback* progress);
    ~SqliteProgress();
    SqliteProgress(const SqliteProgress&) = delete;
    SqliteProgress& operator=(const SqliteProgress&) = delete;

    /// Call when a step failed: throws StatementCancelled when the callback
    /// stopped the statement, passes on what the callback threw, and does
    /// nothing when the failure was not the callback's.
    void throwIfStopped() const;

private:
    static int handler(void* self);

    sqlite3* m_db;
    const ProgressCallback* m_progress;
    bool m_stopped = false;
    std::exception_ptr m_error;
};

} // namespace qelvan::db
