#include "db/GroupedSums.h"

#include "db/DecimalSum.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace qelvan::db {

namespace {

constexpr int kMostSums = 8;
// The type SQLite's pointer passing checks: SQL itself can neither make nor
// read such a value, so GROUPED_SUMS reads only what SUMS_BY made.
constexpr const char* kGroupsType = "qelvan.grouped_sums";

// A key as GROUP BY compares it, as bytes: its storage class first, a
// number that is a whole number as the integer it equals.
void encodeKey(sqlite3_value* key, std::string& out)
{
    out.clear();
    switch (sqlite3_value_type(key)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 whole = sqlite3_value_int64(key);
        out += 'i';
        out.append(reinterpret_cast<const char*>(&whole), sizeof whole);
        return;
    }
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(key);
        // Within ±2^63 a whole double converts exactly; GROUP BY puts it
        // with the integer of its value.
        if (real == std::nearbyint(real) && real >= -9223372036854775808.0 && real < 9223372036854775808.0) {
            const sqlite3_int64 whole = sqlite3_int64(real);
            out += 'I';   // shown as the double it was
            out.append(reinterpret_cast<const char*>(&whole), sizeof whole);
        } else {
            out += 'r';
            out.append(reinterpret_cast<const char*>(&real), sizeof real);
        }
        return;
    }
    case SQLITE_TEXT:
        out += 't';
        out.append(reinterpret_cast<const char*>(sqlite3_value_text(key)), size_t(sqlite3_value_bytes(key)));
        return;
    case SQLITE_BLOB: {
        out += 'b';
        const int bytes = sqlite3_value_bytes(key);
        if (bytes > 0)
            out.append(static_cast<const char*>(sqlite3_value_blob(key)), size_t(bytes));
        return;
    }
    default:
        out += 'n';
    }
}

// The key as the statement gave it, from its bytes.
void setKey(sqlite3_context* ctx, const std::string& key)
{
    const char kind = key[0];
    const char* rest = key.data() + 1;
    const size_t size = key.size() - 1;
    if (kind == 'i' || kind == 'I') {
        sqlite3_int64 whole;
        std::memcpy(&whole, rest, sizeof whole);
        if (kind == 'i')
            sqlite3_result_int64(ctx, whole);
        else
            sqlite3_result_double(ctx, double(whole));
    } else if (kind == 'r') {
        double real;
        std::memcpy(&real, rest, sizeof real);
        sqlite3_result_double(ctx, real);
    } else if (kind == 't') {
        sqlite3_result_text(ctx, rest, int(size), SQLITE_TRANSIENT);
    } else if (kind == 'b') {
        sqlite3_result_blob(ctx, rest, int(size), SQLITE_TRANSIENT);
    } else {
        sqlite3_result_null(ctx);
    }
}

struct Groups {
    int sums = 0;                      // values a key, fixed by the first row
    std::vector<std::string> keys;     // in the order first met
    std::vector<ExactSum> totals;      // `sums` a key
    std::unordered_map<std::string, size_t> index;
    std::string scratch;               // the row's key, reused
};

void destroyGroups(void* groups)
{
    delete static_cast<Groups*>(groups);
}

Groups** groupsOf(sqlite3_context* ctx, bool create)
{
    return static_cast<Groups**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(Groups*)) : 0));
}

void sumsByStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 2 || argc > kMostSums + 1) {
        sqlite3_result_error(ctx, "SUMS_BY 的参数应为一个键和 1 到 8 个数值", -1);
        return;
    }
    try {
        Groups** slot = groupsOf(ctx, true);
        if (!slot) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        if (!*slot) {
            *slot = new Groups;
            (*slot)->sums = argc - 1;
        }
        Groups& groups = **slot;
        encodeKey(argv[0], groups.scratch);
        const auto [at, added] = groups.index.try_emplace(groups.scratch, groups.keys.size());
        if (added) {
            groups.keys.push_back(groups.scratch);
            groups.totals.resize(groups.totals.size() + size_t(groups.sums));
        }
        ExactSum* sums = groups.totals.data() + at->second * size_t(groups.sums);
        for (int i = 0; i < groups.sums; ++i)
            sums[i].add(argv[i + 1]);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void sumsByFinal(sqlite3_context* ctx)
{
    Groups** slot = groupsOf(ctx, false);
    Groups* groups = slot ? *slot : nullptr;
    if (!groups) {
        groups = new (std::nothrow) Groups;   // no rows: no keys
        if (!groups) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    // Handed over: SQLite frees it with the value, whatever ends the statement.
    sqlite3_result_pointer(ctx, groups, kGroupsType, destroyGroups);
}

// GROUPED_SUMS: the columns, the hidden argument last.
constexpr int kKeyColumn = 0;
constexpr int kArgumentColumn = kMostSums + 1;

struct Cursor : sqlite3_vtab_cursor {
    const Groups* groups = nullptr;   // the argument's, alive while the statement runs
    size_t row = 0;
};

int groupedConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**)
{
    const int rc = sqlite3_declare_vtab(
        db, "CREATE TABLE x(KEY TEXT,SUM1,SUM2,SUM3,SUM4,SUM5,SUM6,SUM7,SUM8,SUMS HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    *table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!*table)
        return SQLITE_NOMEM;
    std::memset(*table, 0, sizeof(sqlite3_vtab));
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    return SQLITE_OK;
}

int groupedDisconnect(sqlite3_vtab* table)
{
    sqlite3_free(table);
    return SQLITE_OK;
}

int groupedBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.iColumn == kArgumentColumn && constraint.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            if (!constraint.usable)
                return SQLITE_CONSTRAINT;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            // A row a product sold: thousands, not SQLite's guess of 25, so
            // that what is joined to it is searched, never read once a row.
            info->estimatedRows = 10000;
            info->estimatedCost = 10000;
            return SQLITE_OK;
        }
    }
    // No argument at all: a plan still, so that the scan can say what it lacks.
    info->estimatedCost = 1e99;
    return SQLITE_OK;
}

int groupedOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    auto* opened = new (std::nothrow) Cursor;
    if (!opened)
        return SQLITE_NOMEM;
    *cursor = opened;
    return SQLITE_OK;
}

int groupedClose(sqlite3_vtab_cursor* cursor)
{
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

int groupedFilter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv)
{
    auto* cursor = static_cast<Cursor*>(base);
    cursor->row = 0;
    cursor->groups = argc == 1 ? static_cast<const Groups*>(sqlite3_value_pointer(argv[0], kGroupsType)) : nullptr;
    if (!cursor->groups) {
        sqlite3_free(base->pVtab->zErrMsg);
        base->pVtab->zErrMsg = sqlite3_mprintf("GROUPED_SUMS 的参数只能是 SUMS_BY(...) 的结果");
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int groupedNext(sqlite3_vtab_cursor* base)
{
    ++static_cast<Cursor*>(base)->row;
    return SQLITE_OK;
}

int groupedEof(sqlite3_vtab_cursor* base)
{
    const auto* cursor = static_cast<const Cursor*>(base);
    return !cursor->groups || cursor->row >= cursor->groups->keys.size();
}

int groupedColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int column)
{
    const auto* cursor = static_cast<const Cursor*>(base);
    const Groups& groups = *cursor->groups;
    if (column == kKeyColumn)
        setKey(ctx, groups.keys[cursor->row]);
    else if (column <= groups.sums)
        groups.totals[cursor->row * size_t(groups.sums) + size_t(column - 1)].setResult(ctx);
    else
        sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int groupedRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(static_cast<const Cursor*>(base)->row);
    return SQLITE_OK;
}

sqlite3_module groupedSumsModule()
{
    sqlite3_module module;
    std::memset(&module, 0, sizeof module);
    module.xConnect = groupedConnect;   // no xCreate: eponymous only
    module.xBestIndex = groupedBestIndex;
    module.xDisconnect = groupedDisconnect;
    module.xOpen = groupedOpen;
    module.xClose = groupedClose;
    module.xFilter = groupedFilter;
    module.xNext = groupedNext;
    module.xEof = groupedEof;
    module.xColumn = groupedColumn;
    module.xRowid = groupedRowid;
    return module;
}

const sqlite3_module kGroupedSums = groupedSumsModule();

} // namespace

int registerGroupedSums(sqlite3* connection)
{
    // Not deterministic: its value is a new table each time.
    const int rc = sqlite3_create_function(connection, "SUMS_BY", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                           nullptr, sumsByStep, sumsByFinal);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_create_module_v2(connection, "GROUPED_SUMS", &kGroupedSums, nullptr, nullptr);
}

} // namespace qelvan::db
