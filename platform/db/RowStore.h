#pragma once
// A query's result, held compactly while a window shows it. Each column keeps
// one 8-byte slot per row, side by side: the number itself (double or
// integer), or where its text is. Texts are decoded once, as they arrive, to
// the UTF-16 the toolkit shows, and written into large blocks, each with its
// length in front; equal texts share one copy as long as a column repeats
// itself (a column whose texts are nearly all different, such as product
// codes, stops looking for equal ones). A column whose rows hold different
// kinds of value (NULLs among numbers, say) adds a byte per row saying
// which. Storage grows in blocks, never by copying what it holds, so filling
// it never needs twice its size.
//
// It is filled as the database reads the rows (it is a ResultSink), so a
// large result is never held in another form first.

#include <qelvan/session.h>

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace qelvan::db {

/// A stored cell: NULL, an integer, a floating-point number, or a text in
/// UTF-16 that stays valid as long as the result it was read from. A NUL in
/// a text is stored as U+FFFD, so every output shows the text alike.
using CellRef = std::variant<std::monostate, std::int64_t, double, QStringView>;

/// Elements in blocks of up to 65536: the last block grows as a vector does,
/// full blocks never move, so growing never copies more than one block.
template <typename T>
class BlockVector {
public:
    static constexpr size_t kShift = 16;
    static constexpr size_t kBlock = size_t(1) << kShift;

    size_t size() const { return m_size; }
    const T& operator[](size_t i) const { return m_blocks[i >> kShift][i & (kBlock - 1)]; }
    void push_back(const T& value)
    {
        if ((m_size & (kBlock - 1)) == 0)
            m_blocks.emplace_back();
        m_blocks.back().push_back(value);
        ++m_size;
    }
    size_t bytes() const
    {
        size_t total = 0;
        for (const std::vector<T>& block : m_blocks)
            total += block.capacity() * sizeof(T);
        return total;
    }

private:
    std::vector<std::vector<T>> m_blocks;
    size_t m_size = 0;
};

class RowStore final : public ResultSink {
public:
    RowStore();
    ~RowStore() override;
    RowStore(RowStore&&) noexcept;
    RowStore& operator=(RowStore&&) noexcept;

    void begin(const std::vector<Column>& columns) override;
    void row(const CellView* cells) override;
    /// After the last row: a column of unknown type takes the type of its
    /// first value (as ResultSet's columns do), and what only helped filling
    /// the store is freed.
    void finish();
    /// Keeps the columns listed, in that order, and frees the others.
    void keepColumns(const std::vector<int>& columns);

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    const std::vector<Column>& columns() const { return m_columns; }
    /// Index of the column named `name` (ASCII case-insensitive), or -1.
    int columnIndex(std::string_view name) const;

    /// In range only. A text stays valid as long as the store.
    CellRef cell(int row, int column) const;
    /// In range only, as cellVariant() reads the cell, but a text is not
    /// copied: it shares the store's copy and stays valid after the store
    /// is gone, for as long as it is held.
    QVariant value(int row, int column) const;
    /// In range only: a text cell's text, shared as value() shares it; a
    /// null text for any other cell.
    QString text(int row, int column) const;
    /// The cell as a number: NULL and text read as 0.
    double number(int row, int column) const;

    /// Bytes taken by the blocks (rows, kinds and texts), for tests.
    size_t bytes() const;

private:
    struct Storage;
    std::vector<Column> m_columns;
    std::vector<Storage> m_data;
    int m_rows = 0;
};

} // namespace qelvan::db
