#include "db/GroupedSums.h"

#include "db/DecimalSum.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <new>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
void setKey(sqlite3_context* ctx, std::string_view key)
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
        // The keys stay as they are until the statement ends.
        sqlite3_result_text(ctx, rest, int(size), SQLITE_STATIC);
    } else if (kind == 'b') {
        sqlite3_result_blob(ctx, rest, int(size), SQLITE_STATIC);
    } else {
        sqlite3_result_null(ctx);
    }
}

// The groups in a table of open addressing: a slot holds a key's hash and
// its group, the keys' bytes lie one after another, the sums in blocks that
// never move. A row costs a hash, a probe or two and the additions.
class Groups {
public:
    explicit Groups(int sums) : m_sums(sums), m_slots(1024) {}

    int sums() const { return m_sums; }
    size_t size() const { return m_keyEnds.size(); }
    std::string_view key(size_t group) const
    {
        const size_t begin = group ? m_keyEnds[group - 1] : 0;
        return std::string_view(m_keyBytes).substr(begin, m_keyEnds[group] - begin);
    }
    ExactSum* sumsOf(size_t group) const
    {
        return m_blocks[group / kBlock].get() + (group % kBlock) * size_t(m_sums);
    }

    // The group of `key`, made when new.
    size_t groupOf(std::string_view key)
    {
        const size_t hash = std::hash<std::string_view>()(key);
        size_t at = hash & (m_slots.size() - 1);
        for (; m_slots[at].group; at = (at + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[at];
            if (slot.hash == hash && this->key(slot.group - 1) == key)
                return slot.group - 1;
        }
        const size_t group = size();
        if (group % kBlock == 0)
            m_blocks.emplace_back(new ExactSum[kBlock * size_t(m_sums)]);
        m_keyBytes.append(key);
        m_keyEnds.push_back(m_keyBytes.size());
        m_slots[at] = {hash, group + 1};
        if (size() * 2 > m_slots.size())
            grow();
        return group;
    }

    std::string scratch;   // the row's key, reused

private:
    static constexpr size_t kBlock = 1024;   // groups a block of sums
    struct Slot {
        size_t hash = 0;
        size_t group = 0;   // one more than the group's index; 0: empty
    };

    void grow()
    {
        std::vector<Slot> slots(m_slots.size() * 2);
        for (const Slot& slot : m_slots) {
            if (!slot.group)
                continue;
            size_t at = slot.hash & (slots.size() - 1);
            while (slots[at].group)
                at = (at + 1) & (slots.size() - 1);
            slots[at] = slot;
        }
        m_slots.swap(slots);
    }

    int m_sums;
    std::vector<Slot> m_slots;   // a power of two, at most half full
    std::string m_keyBytes;
    std::vector<size_t> m_keyEnds;
    std::vector<std::unique_ptr<ExactSum[]>> m_blocks;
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
        if (!*slot)
            *slot = new Groups(argc - 1);
        Groups& groups = **slot;
        encodeKey(argv[0], groups.scratch);
        ExactSum* sums = groups.sumsOf(groups.groupOf(groups.scratch));
        for (int i = 0; i < groups.sums(); ++i)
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
        groups = new (std::nothrow) Groups(0);   // no rows: no keys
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
    return !cursor->groups || cursor->row >= cursor->groups->size();
}

int groupedColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int column)
{
    const auto* cursor = static_cast<const Cursor*>(base);
    const Groups& groups = *cursor->groups;
    if (column == kKeyColumn)
        setKey(ctx, groups.key(cursor->row));
    else if (column <= groups.sums())
        groups.sumsOf(cursor->row)[column - 1].setResult(ctx);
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
