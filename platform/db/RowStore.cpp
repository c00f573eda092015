#include "db/RowStore.h"

#include "db/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace qelvan::db {

namespace {

// The kinds are CellView's alternatives, in its order.
enum Kind : std::uint8_t { Null = 0, Integer = 1, Real = 2, Text = 3 };

// Texts written one after another into blocks of up to 1 MiB, each with its
// length in front. A location is (block + 1) << 32 | offset, so none is 0.
class TextArena {
public:
    std::uint64_t add(std::string_view text)
    {
        const size_t need = sizeof(std::uint32_t) + text.size();
        size_t block;
        size_t offset;
        if (need > kBlock) {
            // A text larger than a block has one of its own.
            m_blocks.push_back(std::unique_ptr<char[]>(new char[need]));
            m_reserved += need;
            block = m_blocks.size() - 1;
            offset = 0;
        } else {
            if (!m_hasCurrent || m_used + need > m_currentSize) {
                // Blocks grow from 4 KiB, so a small result stays small.
                m_currentSize = m_hasCurrent ? std::min(kBlock, m_currentSize * 2) : kFirstBlock;
                while (m_currentSize < need)
                    m_currentSize *= 2;
                m_blocks.push_back(std::unique_ptr<char[]>(new char[m_currentSize]));
                m_reserved += m_currentSize;
                m_current = m_blocks.size() - 1;
                m_hasCurrent = true;
                m_used = 0;
            }
            block = m_current;
            offset = m_used;
            m_used += need;
        }
        char* at = m_blocks[block].get() + offset;
        const std::uint32_t length = std::uint32_t(text.size());
        std::memcpy(at, &length, sizeof length);
        if (!text.empty())
            std::memcpy(at + sizeof length, text.data(), text.size());
        return (std::uint64_t(block) + 1) << 32 | std::uint64_t(offset);
    }

    std::string_view at(std::uint64_t location) const
    {
        const char* p = m_blocks[size_t(location >> 32) - 1].get() + (location & 0xffffffffu);
        std::uint32_t length;
        std::memcpy(&length, p, sizeof length);
        return std::string_view(p + sizeof length, length);
    }

    size_t bytes() const { return m_reserved; }

private:
    static constexpr size_t kBlock = size_t(1) << 20;
    static constexpr size_t kFirstBlock = 4096;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_current = 0;
    size_t m_currentSize = 0;
    bool m_hasCurrent = false;
    size_t m_used = 0;
    size_t m_reserved = 0;
};

// Finds a text already written, while filling: open addressing over the
// texts' locations. Given up when a column turns out not to repeat itself.
class Sharing {
public:
    /// The location of an equal text, or 0; `hash` is the text's.
    std::uint64_t find(const TextArena& arena, std::string_view text, size_t hash) const
    {
        if (m_slots.empty())
            return 0;
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const std::uint64_t location = m_slots[i];
            if (location == 0)
                return 0;
            if (arena.at(location) == text)
                return location;
        }
    }

    void insert(const TextArena& arena, std::uint64_t location, size_t hash)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow(arena);
        place(location, hash);
        ++m_count;
    }

private:
    void place(std::uint64_t location, size_t hash)
    {
        size_t i = hash & (m_slots.size() - 1);
        while (m_slots[i] != 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = location;
    }

    void grow(const TextArena& arena)
    {
        std::vector<std::uint64_t> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
        for (std::uint64_t location : old)
            if (location != 0)
                place(location, std::hash<std::string_view>()(arena.at(location)));
    }

    std::vector<std::uint64_t> m_slots;
    size_t m_count = 0;
};

// Texts seen before a column is judged, and the share of new ones above
// which it stops looking for equal texts.
constexpr size_t kJudgeAfter = 4096;
constexpr double kMostlyNew = 0.9;

} // namespace

struct RowStore::Storage {
    Kind uniform = Null;   // every row's kind while they agree
    bool mixed = false;
    BlockVector<std::uint8_t> kinds;   // per row, once they differ
    BlockVector<std::uint64_t> slots;  // number bits, or a text's location
    TextArena texts;
    std::unique_ptr<Sharing> sharing = std::make_unique<Sharing>();
    size_t textsSeen = 0;
    size_t textsNew = 0;

    Kind kindOf(size_t row) const { return mixed ? Kind(kinds[row]) : uniform; }

    std::uint64_t addText(std::string_view text)
    {
        ++textsSeen;
        if (!sharing) {
            ++textsNew;
            return texts.add(text);
        }
        const size_t hash = std::hash<std::string_view>()(text);
        if (const std::uint64_t found = sharing->find(texts, text, hash))
            return found;
        ++textsNew;
        const std::uint64_t location = texts.add(text);
        sharing->insert(texts, location, hash);
        if (textsSeen == kJudgeAfter && double(textsNew) > kMostlyNew * double(textsSeen))
            sharing.reset();
        return location;
    }
};

RowStore::RowStore() = default;
RowStore::~RowStore() = default;
RowStore::RowStore(RowStore&&) noexcept = default;
RowStore& RowStore::operator=(RowStore&&) noexcept = default;

void RowStore::begin(const std::vector<Column>& columns)
{
    m_columns = columns;
    m_data.clear();
    m_data.resize(columns.size());
    m_rows = 0;
}

void RowStore::row(const CellView* cells)
{
    const size_t row = size_t(m_rows);
    for (size_t c = 0; c < m_data.size(); ++c) {
        Storage& s = m_data[c];
        const CellView& cell = cells[c];
        const Kind kind = Kind(cell.index());
        std::uint64_t slot = 0;
        switch (kind) {
        case Integer: {
            const std::int64_t v = std::get<std::int64_t>(cell);
            std::memcpy(&slot, &v, sizeof slot);
            break;
        }
        case Real: {
            const double v = std::get<double>(cell);
            std::memcpy(&slot, &v, sizeof slot);
            break;
        }
        case Text: slot = s.addText(std::get<std::string_view>(cell)); break;
        case Null: break;
        }
        s.slots.push_back(slot);
        if (row == 0) {
            s.uniform = kind;
        } else if (!s.mixed && kind != s.uniform) {
            s.mixed = true;
            for (size_t r = 0; r < row; ++r)
                s.kinds.push_back(s.uniform);
        }
        if (s.mixed)
            s.kinds.push_back(kind);
    }
    ++m_rows;
}

void RowStore::finish()
{
    for (size_t c = 0; c < m_data.size(); ++c) {
        Storage& s = m_data[c];
        s.sharing.reset();
        Column& column = m_columns[c];
        if (column.type != ColumnType::Unknown)
            continue;
        for (size_t r = 0; r < size_t(m_rows); ++r) {
            const Kind kind = s.kindOf(r);
            if (kind != Null) {
                column.type = kind == Integer ? ColumnType::Integer
                              : kind == Real  ? ColumnType::Float
                                              : ColumnType::Text;
                break;
            }
            if (!s.mixed)
                break;
        }
    }
}

void RowStore::keepColumns(const std::vector<int>& columns)
{
    std::vector<Column> names;
    std::vector<Storage> data;
    for (int c : columns) {
        names.push_back(std::move(m_columns[size_t(c)]));
        data.push_back(std::move(m_data[size_t(c)]));
    }
    m_columns = std::move(names);
    m_data = std::move(data);
}

int RowStore::columnIndex(std::string_view name) const
{
    const std::string wanted = asciiUpper(name);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (asciiUpper(m_columns[i].name) == wanted)
            return int(i);
    return -1;
}

CellView RowStore::cell(int row, int column) const
{
    const Storage& s = m_data[size_t(column)];
    const std::uint64_t slot = s.slots[size_t(row)];
    switch (s.kindOf(size_t(row))) {
    case Integer: {
        std::int64_t v;
        std::memcpy(&v, &slot, sizeof v);
        return v;
    }
    case Real: {
        double v;
        std::memcpy(&v, &slot, sizeof v);
        return v;
    }
    case Text: return s.texts.at(slot);
    case Null: break;
    }
    return {};
}

double RowStore::number(int row, int column) const
{
    const Storage& s = m_data[size_t(column)];
    const std::uint64_t slot = s.slots[size_t(row)];
    switch (s.kindOf(size_t(row))) {
    case Integer: {
        std::int64_t v;
        std::memcpy(&v, &slot, sizeof v);
        return double(v);
    }
    case Real: {
        double v;
        std::memcpy(&v, &slot, sizeof v);
        return v;
    }
    default: return 0.0;
    }
}

size_t RowStore::bytes() const
{
    size_t total = 0;
    for (const Storage& s : m_data)
        total += s.slots.bytes() + s.kinds.bytes() + s.texts.bytes();
    return total;
}

} // namespace qelvan::db
