#pragma once
// The order in which a grid shows the rows of a result: view row -> source
// row and back, and the stable sort that produces it. Widget-free; cells
// come from a function, so any result (or a hand-made table) can be sorted.

#include "db/RowStore.h"

#include <Qt>

#include <functional>
#include <vector>

namespace qelvan::grid {

class RowOrder {
public:
    /// Rows 0 .. count-1 in the result's own order.
    static RowOrder identity(int count);
    /// `order[v]` is the source row shown at view row v; a permutation.
    explicit RowOrder(std::vector<int> order = {});

    int size() const { return int(m_order.size()); }
    bool empty() const { return m_order.empty(); }
    /// -1 when out of range.
    int sourceRow(int viewRow) const;
    int viewRow(int sourceRow) const;
    const std::vector<int>& sourceRows() const { return m_order; }

private:
    std::vector<int> m_order;     // view row -> source row
    std::vector<int> m_inverse;   // source row -> view row
};

/// The cell of one source row in the column being sorted.
using CellOf = std::function<db::CellRef(int sourceRow)>;

/// Rows 0 .. count-1 sorted stably by their cells: NULLs first, then numbers,
/// then texts (the last two only meet in untyped columns); texts compare as
/// people read them, digits by value ("商品2" before "商品10"). Descending
/// reverses the comparison, so equal cells keep the result's order.
RowOrder sortedRows(int count, const CellOf& cellOf, Qt::SortOrder order);

} // namespace qelvan::grid
