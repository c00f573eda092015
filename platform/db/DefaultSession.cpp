#include "db/Query.h"

namespace qelvan::db {

namespace {
Session* g_defaultSession = nullptr;
} // namespace

void setDefaultSession(Session* session) { g_defaultSession = session; }
Session* defaultSession() { return g_defaultSession; }

} // namespace qelvan::db
