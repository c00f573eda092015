#include "db/SqliteProgress.h"

#include "db/VectorRegisters.h"

#include <sqlite3.h>

namespace qelvan::db {

SqliteProgress::SqliteProgress(sqlite3* db, const ProgressCallback* progress)
    : m_db(db), m_progress(progress && *progress ? progress : nullptr)
{
    if (m_progress)
        sqlite3_progress_handler(m_db, kProgressInstructions, &SqliteProgress::handler, this);
}

SqliteProgress::~SqliteProgress()
{
    if (m_progress)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

int SqliteProgress::handler(void* self)
{
    auto* me = static_cast<SqliteProgress*>(self);
    if (me->m_stopped)
        return 1;
    // Nothing may unwind through SQLite's C frames: an exception is kept and
    // passed on once the step has returned.
    try {
        me->m_stopped = !(*me->m_progress)();
    } catch (...) {
        me->m_error = std::current_exception();
        me->m_stopped = true;
    }
    // The host's code ran: the statement goes on as it started.
    releaseWideRegisters();
    return me->m_stopped ? 1 : 0;
}

void SqliteProgress::throwIfStopped() const
{
    if (m_error)
        std::rethrow_exception(m_error);
    if (m_stopped)
        throw StatementCancelled();
}

} // namespace qelvan::db
