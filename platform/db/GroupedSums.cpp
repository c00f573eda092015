#include "db/GroupedSums.h"

#include "db/DecimalSum.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qelvan::db {

namespace {

constexpr int kMostSums = 8;
// The type SQLite's pointer passing checks: SQL itself can neither make nor
// read such a value, so GROUPED_SUMS reads only what SUMS_BY made.
constexpr const char* kGroupsType = "qelvan.grouped_sums";

// A key as GROUP BY compares it, as bytes: its storage class first, a
// number that is a whole number as the integer it equals. True for a whole
// double, which is shown as a double where it came first.
bool appendKey(sqlite3_value* key, std::string& out)
{
    switch (sqlite3_value_type(key)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 whole = sqlite3_value_int64(key);
        out += 'i';
        out.append(reinterpret_cast<const char*>(&whole), sizeof whole);
        return false;
    }
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(key);
        // Within ±2^63 a whole double converts exactly; GROUP BY puts it
        // with the integer of its value.
        if (real == std::nearbyint(real) && real >= -9223372036854775808.0 && real < 9223372036854775808.0) {
            const sqlite3_int64 whole = sqlite3_int64(real);
            out += 'i';
            out.append(reinterpret_cast<const char*>(&whole), sizeof whole);
            return true;
        }
        out += 'r';
        out.append(reinterpret_cast<const char*>(&real), sizeof real);
        return false;
    }
    case SQLITE_TEXT:
        out += 't';
        out.append(reinterpret_cast<const char*>(sqlite3_value_text(key)), size_t(sqlite3_value_bytes(key)));
        return false;
    case SQLITE_BLOB: {
        out += 'b';
        const int bytes = sqlite3_value_bytes(key);
        if (bytes > 0)
            out.append(static_cast<const char*>(sqlite3_value_blob(key)), size_t(bytes));
        return false;
    }
    default:
        out += 'n';
        return false;
    }
}

// The key as the statement gave it, from its bytes: a whole number as a
// double where `wholeDouble`.
void setKey(sqlite3_context* ctx, std::string_view key, bool wholeDouble)
{
    const char kind = key[0];
    const char* rest = key.data() + 1;
    const size_t size = key.size() - 1;
    if (kind == 'i') {
        sqlite3_int64 whole;
        std::memcpy(&whole, rest, sizeof whole);
        if (!wholeDouble)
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

// Orders two keys' bytes as ORDER BY orders their values under the BINARY
// collation: NULL, numbers by value, texts, blobs by their bytes.
int compareKeys(std::string_view a, std::string_view b)
{
    const auto rank = [](char kind) { return kind == 'n' ? 0 : kind == 't' ? 2 : kind == 'b' ? 3 : 1; };
    const int ra = rank(a[0]), rb = rank(b[0]);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        const bool realA = a[0] == 'r', realB = b[0] == 'r';
        sqlite3_int64 wholeA = 0, wholeB = 0;
        double x = 0, y = 0;
        std::memcpy(realA ? static_cast<void*>(&x) : &wholeA, a.data() + 1, 8);
        std::memcpy(realB ? static_cast<void*>(&y) : &wholeB, b.data() + 1, 8);
        if (!realA && !realB)
            return wholeA < wholeB ? -1 : wholeA > wholeB;
        if (realA && realB)
            return x < y ? -1 : x > y;
        // A whole number against a double that is not whole or lies past
        // ±2^63 (keys hold no other doubles): never equal.
        const sqlite3_int64 whole = realA ? wholeB : wholeA;
        const double real = realA ? x : y;
        const bool wholeFirst = real >= 9223372036854775808.0
            || (real >= -9223372036854775808.0 && whole <= sqlite3_int64(std::floor(real)));
        return wholeFirst == realB ? -1 : 1;
    }
    const int order = a.substr(1).compare(b.substr(1));
    return order < 0 ? -1 : order > 0;
}

// What GROUPED_SUMS reads: a row a key (or pair of keys) with its sums.
class Groups {
public:
    virtual ~Groups() = default;
    virtual size_t size() const = 0;
    virtual int sums() const = 0;
    // The `which`th key of `group` (0 or 1), as appendKey() wrote it; an
    // empty view where the groups have fewer keys.
    virtual std::string_view key(size_t group, int which) const = 0;
    // True where that key, a whole number, came first as a double.
    virtual bool shownAsDouble(size_t group, int which) const = 0;
    virtual void setSum(size_t group, int sum, sqlite3_context* ctx) const = 0;
    // The groups in the order of their keys, sorted once.
    virtual const std::vector<std::uint32_t>& inKeyOrder() = 0;
    // Called by SQLite as it frees the value: kept for the next statement,
    // or freed.
    virtual void release() = 0;
};

template <class Sum>
class GroupsOf;

// What a connection keeps of its last grouping's memory for the next one:
// a summary run again, or the next range, finds its table, keys and sums
// already in memory instead of taking fresh pages from the system, which
// cost as much as the sums themselves where every line is a product of its
// own. All connections together keep at most kKeptBytes; a connection's goes
// with it.
struct SpareBytes {
    static constexpr size_t kKeptBytes = size_t(64) << 20;
    static std::atomic<size_t> kept;

    // Counts `bytes` as kept, if there is room.
    static bool reserve(size_t bytes)
    {
        size_t now = kept.load();
        do {
            if (bytes > kKeptBytes - now)
                return false;
        } while (!kept.compare_exchange_weak(now, now + bytes));
        return true;
    }
};

std::atomic<size_t> SpareBytes::kept{0};

template <class Sum>
class SpareGroups {
public:
    SpareGroups() = default;
    SpareGroups(const SpareGroups&) = delete;
    SpareGroups& operator=(const SpareGroups&) = delete;
    ~SpareGroups()
    {
        if (m_groups)
            SpareBytes::kept -= m_bytes;
    }

    // Keeps `groups`, emptied, if there is room; else frees them.
    void keep(std::unique_ptr<GroupsOf<Sum>> groups)
    {
        const size_t bytes = groups->bytes();
        if (m_groups || !SpareBytes::reserve(bytes))
            return;
        groups->empty();
        m_groups = std::move(groups);
        m_bytes = bytes;
    }

    // The groups kept, or null.
    GroupsOf<Sum>* take()
    {
        if (m_groups)
            SpareBytes::kept -= m_bytes;
        return m_groups.release();
    }

private:
    std::unique_ptr<GroupsOf<Sum>> m_groups;
    size_t m_bytes = 0;
};

// The groups in a table of open addressing: a slot holds a key's hash and
// its group, the keys' bytes lie one after another, the sums (ExactSum,
// ExactSumAgain) in blocks that never move, each group's made when the
// group is. A row costs a hash, a probe or two and the additions.
template <class Sum>
class GroupsOf final : public Groups {
public:
    GroupsOf(int keys, int sums, SpareGroups<Sum>* home)
        : m_keys(keys), m_sums(sums), m_home(home), m_slots(kFirstSlots)
    {
    }
    ~GroupsOf() override { clear(); }

    size_t size() const override { return m_keyEnds.size(); }
    int sums() const override { return m_sums; }
    std::string_view key(size_t group, int which) const override
    {
        const std::string_view all = keys(group);
        if (m_keys == 1)
            return which == 0 ? all : std::string_view();
        std::uint32_t first;
        std::memcpy(&first, all.data(), sizeof first);
        return which == 0 ? all.substr(sizeof first, first) : all.substr(sizeof first + first);
    }
    bool shownAsDouble(size_t group, int which) const override { return (m_shown[group] >> which) & 1; }
    void setSum(size_t group, int sum, sqlite3_context* ctx) const override { sumsOf(group)[sum].setResult(ctx); }
    const std::vector<std::uint32_t>& inKeyOrder() override
    {
        if (m_order.size() != size()) {
            m_order.resize(size());
            for (size_t group = 0; group < size(); ++group)
                m_order[group] = std::uint32_t(group);
            std::sort(m_order.begin(), m_order.end(), [this](std::uint32_t a, std::uint32_t b) {
                const int first = compareKeys(key(a, 0), key(b, 0));
                return first != 0 ? first < 0 : m_keys == 2 && compareKeys(key(a, 1), key(b, 1)) < 0;
            });
        }
        return m_order;
    }
    void release() override
    {
        std::unique_ptr<GroupsOf> self(this);
        if (m_home)
            m_home->keep(std::move(self));
    }

    Sum* sumsOf(size_t group) const
    {
        return reinterpret_cast<Sum*>(m_blocks[group / kBlock].get()) + (group % kBlock) * size_t(m_sums);
    }

    // The group of the keys `bytes`, made when new, its whole doubles shown
    // as doubles where `shown` has the key's bit (1 the first key, 2 the
    // second).
    size_t groupOf(std::string_view bytes, unsigned char shown)
    {
        const auto hash = std::uint32_t(std::hash<std::string_view>()(bytes));
        size_t at = hash & (m_slots.size() - 1);
        for (; m_slots[at].group; at = (at + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[at];
            if (slot.hash == hash && keys(slot.group - 1) == bytes)
                return slot.group - 1;
        }
        const size_t group = size();
        if (group >= kMostGroups)
            throw std::bad_alloc();
        if (group / kBlock == m_blocks.size())
            m_blocks.emplace_back(new Storage[kBlock * size_t(m_sums)]);
        m_keyBytes.append(bytes);
        m_keyEnds.push_back(m_keyBytes.size());
        m_shown.push_back(shown);
        Sum* sums = sumsOf(group);
        for (int i = 0; i < m_sums; ++i)
            new (sums + i) Sum;
        m_slots[at] = {hash, std::uint32_t(group + 1)};
        if (size() * 2 > m_slots.size())
            grow();
        return group;
    }

    // A sum went past 128 bits: its wide part must be freed with it.
    void holdsWideSums() { m_someWide = true; }

    // Empty again, keeping its memory.
    void empty()
    {
        clear();
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
    }

    // For `keys` and `sums` a group, once empty: blocks made for another
    // count of sums go.
    void resize(int keys, int sums)
    {
        if (sums != m_sums)
            m_blocks.clear();
        m_keys = keys;
        m_sums = sums;
    }

    size_t bytes() const
    {
        return m_slots.capacity() * sizeof(Slot) + m_keyBytes.capacity() + m_keyEnds.capacity() * sizeof(size_t)
            + m_shown.capacity() + m_order.capacity() * sizeof(std::uint32_t) + m_blocks.size() * kBlock * size_t(m_sums) * sizeof(Sum);
    }

    std::string scratch;   // the row's keys, reused

private:
    static constexpr size_t kBlock = 1024;   // groups a block of sums
    static constexpr size_t kFirstSlots = 1024;
    // Eight bytes, so that a table of a hundred thousand products' slots
    // stays in the processor's cache: the hash's low half, which places it
    // in any table of up to 2^32 slots.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t group = 0;   // one more than the group's index; 0: empty
    };
    static constexpr size_t kMostGroups = 0x7fffffff;
    struct Storage {
        alignas(Sum) unsigned char bytes[sizeof(Sum)];
    };

    std::string_view keys(size_t group) const
    {
        const size_t begin = group ? m_keyEnds[group - 1] : 0;
        return std::string_view(m_keyBytes).substr(begin, m_keyEnds[group] - begin);
    }

    void clear()
    {
        if (m_someWide) {
            for (size_t group = 0; group < size(); ++group) {
                Sum* sums = sumsOf(group);
                for (int i = 0; i < m_sums; ++i)
                    sums[i].~Sum();
            }
        }
        m_someWide = false;
        m_keyBytes.clear();
        m_keyEnds.clear();
        m_shown.clear();
        m_order.clear();
    }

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

    int m_keys;
    int m_sums;
    SpareGroups<Sum>* m_home;
    std::vector<Slot> m_slots;   // a power of two, at most half full
    std::string m_keyBytes;
    std::vector<size_t> m_keyEnds;
    std::vector<unsigned char> m_shown;
    std::vector<std::uint32_t> m_order;
    std::vector<std::unique_ptr<Storage[]>> m_blocks;
    bool m_someWide = false;
};

// SQLite's, when it frees the aggregate's value.
void releaseGroups(void* value)
{
    static_cast<Groups*>(value)->release();
}

template <class Sum>
void destroySpare(void* spare)
{
    delete static_cast<SpareGroups<Sum>*>(spare);
}

// The aggregates: SUMS_BY (one key, sums as SUM) and SUMS_AGAIN_BY (two
// keys, sums as SUM_AGAIN).
template <class Sum>
struct Aggregate {
    static constexpr int keys = std::is_same_v<Sum, ExactSum> ? 1 : 2;
    static constexpr const char* name = keys == 1 ? "SUMS_BY" : "SUMS_AGAIN_BY";
    static constexpr const char* misuse = keys == 1 ? "SUMS_BY 的参数应为一个键和 1 到 8 个数值"
                                                    : "SUMS_AGAIN_BY 的参数应为两个键和 1 到 8 个数值";

    static GroupsOf<Sum>** groupsOf(sqlite3_context* ctx, bool create)
    {
        return static_cast<GroupsOf<Sum>**>(
            sqlite3_aggregate_context(ctx, create ? int(sizeof(GroupsOf<Sum>*)) : 0));
    }

    // Groups for `sums` values a key: the connection's spare, or new.
    static GroupsOf<Sum>* newGroups(sqlite3_context* ctx, int sums)
    {
        auto* home = static_cast<SpareGroups<Sum>*>(sqlite3_user_data(ctx));
        if (GroupsOf<Sum>* kept = home ? home->take() : nullptr) {
            kept->resize(keys, sums);
            return kept;
        }
        return new GroupsOf<Sum>(keys, sums, home);
    }

    static void step(sqlite3_context* ctx, int argc, sqlite3_value** argv)
    {
        if (argc < keys + 1 || argc > kMostSums + keys) {
            sqlite3_result_error(ctx, misuse, -1);
            return;
        }
        try {
            GroupsOf<Sum>** slot = groupsOf(ctx, true);
            if (!slot) {
                sqlite3_result_error_nomem(ctx);
                return;
            }
            if (!*slot)
                *slot = newGroups(ctx, argc - keys);
            GroupsOf<Sum>& groups = **slot;
            unsigned char shown = 0;
            if (keys == 1) {
                groups.scratch.clear();
                shown = appendKey(argv[0], groups.scratch) ? 1 : 0;
            } else {
                // The first key's length first, so that the pair reads back.
                std::uint32_t first = 0;
                groups.scratch.assign(sizeof first, '\0');
                shown = appendKey(argv[0], groups.scratch) ? 1 : 0;
                first = std::uint32_t(groups.scratch.size() - sizeof first);
                std::memcpy(groups.scratch.data(), &first, sizeof first);
                shown |= appendKey(argv[1], groups.scratch) ? 2 : 0;
            }
            Sum* sums = groups.sumsOf(groups.groupOf(groups.scratch, shown));
            for (int i = 0; i < groups.sums(); ++i) {
                sums[i].add(argv[i + keys]);
                if (!sums[i].holdsNothingElsewhere())
                    groups.holdsWideSums();
            }
        } catch (const std::bad_alloc&) {
            sqlite3_result_error_nomem(ctx);
        }
    }

    static void final(sqlite3_context* ctx)
    {
        GroupsOf<Sum>** slot = groupsOf(ctx, false);
        GroupsOf<Sum>* groups = slot ? *slot : nullptr;
        if (!groups) {
            try {
                groups = newGroups(ctx, 0);   // no rows: no keys
            } catch (const std::bad_alloc&) {
                sqlite3_result_error_nomem(ctx);
                return;
            }
        }
        // Handed over: SQLite frees it with the value, whatever ends the statement.
        sqlite3_result_pointer(ctx, static_cast<Groups*>(groups), kGroupsType, releaseGroups);
    }

    static int registerOn(sqlite3* connection)
    {
        auto* spare = new (std::nothrow) SpareGroups<Sum>;
        if (!spare)
            return SQLITE_NOMEM;
        // SQLite calls destroySpare even when the registration fails. Not
        // deterministic: its value is a new table each time.
        return sqlite3_create_function_v2(connection, name, -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, spare, nullptr,
                                          step, final, destroySpare<Sum>);
    }
};

// GROUPED_SUMS: the columns, the hidden argument last.
constexpr int kKeyColumn = 0;
constexpr int kSecondKeyColumn = kMostSums + 1;
constexpr int kArgumentColumn = kMostSums + 2;
constexpr int kInKeyOrder = 1;   // the plan's idxNum when it wants the rows ordered by their keys

struct Cursor : sqlite3_vtab_cursor {
    Groups* groups = nullptr;   // the argument's, alive while the statement runs
    const std::vector<std::uint32_t>* order = nullptr;   // null: as made
    size_t row = 0;

    size_t group() const { return order ? (*order)[row] : row; }
};

int groupedConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**)
{
    const int rc = sqlite3_declare_vtab(
        db, "CREATE TABLE x(KEY TEXT,SUM1,SUM2,SUM3,SUM4,SUM5,SUM6,SUM7,SUM8,KEY2 TEXT,SUMS HIDDEN)");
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

// True when the statement orders the rows by KEY, or by KEY and KEY2,
// ascending, under the BINARY collation: the table gives them so.
bool ordersByKeys(sqlite3_index_info* info)
{
    if (info->nOrderBy < 1 || info->nOrderBy > 2)
        return false;
    for (int i = 0; i < info->nOrderBy; ++i) {
        const auto& term = info->aOrderBy[i];
        if (term.desc || term.iColumn != (i == 0 ? kKeyColumn : kSecondKeyColumn))
            return false;
    }
    return true;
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
            // Sorting the keys once costs less than the engine's sort of the
            // rows, which carries every column.
            if (ordersByKeys(info)) {
                info->idxNum = kInKeyOrder;
                info->orderByConsumed = 1;
            }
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

int groupedFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* cursor = static_cast<Cursor*>(base);
    cursor->row = 0;
    cursor->order = nullptr;
    cursor->groups = argc == 1 ? static_cast<Groups*>(sqlite3_value_pointer(argv[0], kGroupsType)) : nullptr;
    if (!cursor->groups) {
        sqlite3_free(base->pVtab->zErrMsg);
        base->pVtab->zErrMsg = sqlite3_mprintf("GROUPED_SUMS 的参数只能是 SUMS_BY(...) 或 SUMS_AGAIN_BY(...) 的结果");
        return SQLITE_ERROR;
    }
    if (idxNum == kInKeyOrder) {
        try {
            cursor->order = &cursor->groups->inKeyOrder();
        } catch (const std::bad_alloc&) {
            return SQLITE_NOMEM;
        }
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
    const size_t group = cursor->group();
    if (column == kKeyColumn || column == kSecondKeyColumn) {
        const int which = column == kKeyColumn ? 0 : 1;
        const std::string_view key = groups.key(group, which);
        if (key.empty())
            sqlite3_result_null(ctx);
        else
            setKey(ctx, key, groups.shownAsDouble(group, which));
    } else if (column <= groups.sums()) {
        groups.setSum(group, column - 1, ctx);
    } else {
        sqlite3_result_null(ctx);
    }
    return SQLITE_OK;
}

int groupedRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(static_cast<const Cursor*>(base)->group());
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
    if (const int rc = Aggregate<ExactSum>::registerOn(connection))
        return rc;
    if (const int rc = Aggregate<ExactSumAgain>::registerOn(connection))
        return rc;
    return sqlite3_create_module_v2(connection, "GROUPED_SUMS", &kGroupedSums, nullptr, nullptr);
}

} // namespace qelvan::db
