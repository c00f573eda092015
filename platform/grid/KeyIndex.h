#pragma once
// Finds the row a grid highlights when its query moves on its own: the first
// row, in the order shown, whose key cell equals the current row's. Built
// once after the rows or their order change, so following a walk over all
// rows stays linear. Widget-free.

#include "grid/RowOrder.h"

#include <QHash>
#include <QString>

#include <unordered_map>

namespace qelvan::grid {

class KeyIndex {
public:
    /// Indexes the key cells of the rows in `order`.
    void build(const RowOrder& order, const CellOf& keyOf);
    void clear();

    /// The first view row whose key equals `key`; -1 when none does. NULL
    /// matches NULL; a NaN matches nothing, not even itself.
    int firstViewRow(const db::CellRef& key) const;

private:
    std::unordered_map<double, int> m_numbers;
    QHash<QString, int> m_texts;
    int m_nullRow = -1;
};

} // namespace qelvan::grid
