#pragma once
// Cells of a hand-made table as a stored result hands them out: texts as
// UTF-16 views of strings kept here.

#include "db/RowStore.h"

#include <QString>

#include <vector>

namespace qelvan::grid::test {

class StoredCells {
public:
    explicit StoredCells(const std::vector<Cell>& cells) : m_cells(cells)
    {
        for (const Cell& c : cells)
            m_texts.push_back(c.index() == 3 ? QString::fromStdString(std::get<std::string>(c)) : QString());
    }

    db::CellRef operator()(int row) const { return refOf(m_cells[size_t(row)], m_texts[size_t(row)]); }

    static db::CellRef refOf(const Cell& cell, const QString& text)
    {
        switch (cell.index()) {
        case 1: return std::get<std::int64_t>(cell);
        case 2: return std::get<double>(cell);
        case 3: return QStringView(text);
        default: return {};
        }
    }

private:
    std::vector<Cell> m_cells;
    std::vector<QString> m_texts;
};

} // namespace qelvan::grid::test
