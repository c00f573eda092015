/*
 * Holds one process-wide default Session and StatementWatch as plain global pointers, with no
 * locking; each stays null until its setter runs.
 */
#include "db/Query.h"

namespace qelvan::db {

namespace {
Session* g_defaultSession = nullptr;
StatementWatch* g_defaultWatch = nullptr;
} // namespace

// Stores the pointer as given, never freeing the previous one; passing nullptr clears the default.
void setDefaultSession(Session* session) { g_defaultSession = session; }
Session* defaultSession() { return g_defaultSession; }

void setDefaultWatch(StatementWatch* watch) { g_defaultWatch = watch; }
StatementWatch* defaultWatch() { return g_defaultWatch; }

} // namespace qelvan::db
