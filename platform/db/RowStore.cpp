#include "db/RowStore.h"

#include "db/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <QHash>
#include <QVariant>
#include <QStringDecoder>
#include <string_view>

namespace qelvan::db {

namespace {

// The kinds are CellView's alternatives, in its order.
enum Kind : std::uint8_t { Null = 0, Integer = 1, Real = 2, Text = 3 };

// A number's 8-byte slot holds its bits as they are, integer or double.
template <class Number>
std::uint64_t toSlot(Number value)
{
    static_assert(sizeof(Number) == sizeof(std::uint64_t));
    std::uint64_t slot;
    std::memcpy(&slot, &value, sizeof slot);
    return slot;
}

template <class Number>
Number fromSlot(std::uint64_t slot)
{
    static_assert(sizeof(Number) == sizeof(std::uint64_t));
    Number value;
    std::memcpy(&value, &slot, sizeof value);
    return value;
}

// Texts written one after another into blocks of up to 1 MiB, each as its
// length in UTF-16 units followed by the units. A location is
// (block + 1) << 32 | offset, so none is 0. A text is decoded straight into
// the block (reserve, then commit what the decoding gave) and may be given
// back when an equal one turns out to be there already.
//
// The blocks are the toolkit's own shared text buffers, so a text can be
// handed out as a QString that points into its block and holds it: a page
// of a report laid out from the rows stays readable after the query closes,
// and no text is copied to be read. The store's own hold keeps any holder
// from writing into a block (a write to a shared buffer copies first).
class TextArena {
    using Block = QTypedArrayData<char16_t>;
    struct Release {
        void operator()(Block* block) const
        {
            if (!block->deref())
                Block::deallocate(block);
        }
    };
    using BlockPtr = std::unique_ptr<Block, Release>;

    struct Buffer {
        BlockPtr block;
        char* bytes = nullptr;
    };

    static Buffer allocate(size_t bytes)
    {
        auto [block, data] = Block::allocate(qsizetype((bytes + 1) / sizeof(char16_t)));
        if (!block)
            throw std::bad_alloc();
        return {BlockPtr(block), reinterpret_cast<char*>(data)};
    }

public:
    /// Room for `units` at most; the text is not kept until commit().
    char16_t* reserve(size_t units)
    {
        const size_t need = sizeof(std::uint32_t) + units * sizeof(char16_t);
        if (need > kBlock) {
            // A text larger than a block has one of its own.
            m_blocks.push_back(allocate(need));
            m_reserved += need;
            m_pendingBlock = m_blocks.size() - 1;
            m_pendingOffset = 0;
            m_pendingOwn = true;
        } else {
            if (!m_hasCurrent || m_used + need > m_currentSize) {
                // Blocks grow from 4 KiB, so a small result stays small.
                m_currentSize = m_hasCurrent ? std::min(kBlock, m_currentSize * 2) : kFirstBlock;
                while (m_currentSize < need)
                    m_currentSize *= 2;
                m_blocks.push_back(allocate(m_currentSize));
                m_reserved += m_currentSize;
                m_current = m_blocks.size() - 1;
                m_hasCurrent = true;
                m_used = 0;
            }
            m_pendingBlock = m_current;
            m_pendingOffset = m_used;
            m_pendingOwn = false;
        }
        return reinterpret_cast<char16_t*>(m_blocks[m_pendingBlock].bytes + m_pendingOffset + sizeof(std::uint32_t));
    }

    /// Keeps the reserved text, `units` long, and gives its location.
    std::uint64_t commit(size_t units)
    {
        const std::uint32_t length = std::uint32_t(units);
        std::memcpy(m_blocks[m_pendingBlock].bytes + m_pendingOffset, &length, sizeof length);
        if (!m_pendingOwn)
            m_used += sizeof length + units * sizeof(char16_t);
        return (std::uint64_t(m_pendingBlock) + 1) << 32 | std::uint64_t(m_pendingOffset);
    }

    /// The reserved text as it would be kept, to compare before committing.
    QStringView pending(size_t units) const
    {
        return QStringView(reinterpret_cast<const char16_t*>(m_blocks[m_pendingBlock].bytes + m_pendingOffset
                                                             + sizeof(std::uint32_t)),
                           qsizetype(units));
    }

    QStringView at(std::uint64_t location) const
    {
        const char* p = m_blocks[size_t(location >> 32) - 1].bytes + (location & 0xffffffffu);
        std::uint32_t length;
        std::memcpy(&length, p, sizeof length);
        return QStringView(reinterpret_cast<const char16_t*>(p + sizeof length), qsizetype(length));
    }

    /// The text at `location` as a QString holding its block.
    QString shared(std::uint64_t location) const
    {
        const Buffer& buffer = m_blocks[size_t(location >> 32) - 1];
        const char* p = buffer.bytes + (location & 0xffffffffu);
        std::uint32_t length;
        std::memcpy(&length, p, sizeof length);
        buffer.block->ref();
        return QString(QString::DataPointer(buffer.block.get(),
                                            reinterpret_cast<char16_t*>(const_cast<char*>(p + sizeof length)),
                                            qsizetype(length)));
    }

    size_t bytes() const { return m_reserved; }

private:
    static constexpr size_t kBlock = size_t(1) << 20;
    static constexpr size_t kFirstBlock = 4096;
    std::vector<Buffer> m_blocks;
    size_t m_current = 0;
    size_t m_currentSize = 0;
    bool m_hasCurrent = false;
    size_t m_used = 0;
    size_t m_reserved = 0;
    size_t m_pendingBlock = 0;
    size_t m_pendingOffset = 0;
    bool m_pendingOwn = false;
};

// Finds a text already written, while filling: open addressing over the
// texts' locations. Given up when a column turns out not to repeat itself.
class Sharing {
public:
    /// The location of an equal text, or 0; `hash` is the text's.
    std::uint64_t find(const TextArena& arena, QStringView text, size_t hash) const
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
                place(location, qHash(arena.at(location)));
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
    BlockVector<std::uint64_t> values;  // number bits, or a text's location
    TextArena texts;
    QStringDecoder decoder{QStringDecoder::Utf8, QStringConverter::Flag::Stateless};
    std::unique_ptr<Sharing> sharing = std::make_unique<Sharing>();
    size_t textsSeen = 0;
    size_t textsNew = 0;

    Kind kindOf(size_t row) const { return mixed ? Kind(kinds[row]) : uniform; }

    std::uint64_t addText(std::string_view utf8)
    {
        ++textsSeen;
        // A UTF-8 text never takes more UTF-16 units than it has bytes.
        char16_t* out = texts.reserve(utf8.size());
        const size_t units =
            size_t(decoder.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(utf8.data(), qsizetype(utf8.size())))
                   - reinterpret_cast<QChar*>(out));
        // A NUL (damaged data) would end the text in the grid and in C
        // libraries but not in a CSV file: it reads U+FFFD everywhere.
        std::replace(out, out + units, u'\0', char16_t(0xFFFD));
        if (!sharing) {
            ++textsNew;
            return texts.commit(units);
        }
        const QStringView text = texts.pending(units);
        const size_t hash = qHash(text);
        if (const std::uint64_t found = sharing->find(texts, text, hash))
            return found;
        ++textsNew;
        const std::uint64_t location = texts.commit(units);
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
        case Integer: slot = toSlot(std::get<std::int64_t>(cell)); break;
        case Real: slot = toSlot(std::get<double>(cell)); break;
        case Text: slot = s.addText(std::get<std::string_view>(cell)); break;
        case Null: break;
        }
        s.values.push_back(slot);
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

CellRef RowStore::cell(int row, int column) const
{
    const Storage& s = m_data[size_t(column)];
    const std::uint64_t slot = s.values[size_t(row)];
    switch (s.kindOf(size_t(row))) {
    case Integer: return fromSlot<std::int64_t>(slot);
    case Real: return fromSlot<double>(slot);
    case Text: return s.texts.at(slot);
    case Null: break;
    }
    return {};
}

QVariant RowStore::value(int row, int column) const
{
    const Storage& s = m_data[size_t(column)];
    const std::uint64_t slot = s.values[size_t(row)];
    switch (s.kindOf(size_t(row))) {
    case Integer: return QVariant::fromValue<qint64>(fromSlot<std::int64_t>(slot));
    case Real: return fromSlot<double>(slot);
    case Text: return s.texts.shared(slot);
    case Null: break;
    }
    return {};
}

QString RowStore::text(int row, int column) const
{
    const Storage& s = m_data[size_t(column)];
    if (s.kindOf(size_t(row)) != Text)
        return {};
    return s.texts.shared(s.values[size_t(row)]);
}

double RowStore::number(int row, int column) const
{
    const Storage& s = m_data[size_t(column)];
    const std::uint64_t slot = s.values[size_t(row)];
    switch (s.kindOf(size_t(row))) {
    case Integer: return double(fromSlot<std::int64_t>(slot));
    case Real: return fromSlot<double>(slot);
    default: return 0.0;
    }
}

size_t RowStore::bytes() const
{
    size_t total = 0;
    for (const Storage& s : m_data)
        total += s.values.bytes() + s.kinds.bytes() + s.texts.bytes();
    return total;
}

} // namespace qelvan::db
