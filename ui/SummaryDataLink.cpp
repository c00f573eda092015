#include "SummaryDataLink.h"

#include "db/Query.h"
#include "grid/DataGrid.h"

#include <algorithm>

namespace qelvan::ui {

SummaryDataLink::SummaryDataLink(QString name, db::Query& query, const grid::DataGrid& grid)
    : DataLink(std::move(name)), m_query(query), m_grid(grid), m_order(&grid.rowOrder())
{
}

// The grid's own order, read where it is: the query's rows do not change
// while a report prepared over them is shown (the preview is modal).
int SummaryDataLink::rows() const
{
    return m_query.active() ? int(m_order->size()) : 0;
}

void SummaryDataLink::first()
{
    m_order = &m_grid.rowOrder();
    m_queryMoved = false;
    m_eof = rows() == 0;
    m_position = m_eof ? -1 : 0;
}

void SummaryDataLink::next()
{
    if (m_eof)
        return;
    if (m_position + 1 < rows())
        ++m_position;
    else
        m_eof = true;
}

bool SummaryDataLink::eof() const { return m_eof; }

int SummaryDataLink::currentRow() const { return m_position; }

int SummaryDataLink::rowCount() { return rows(); }

void SummaryDataLink::seek(int row)
{
    if (row < 0 || row >= rows())
        return;
    m_position = row;
    m_eof = false;
}

void SummaryDataLink::finishWalk()
{
    const int count = rows();
    if (count == 0)
        return;
    m_position = count - 1;
    m_eof = true;
    // The end state of a walk over every row, reached at once: the grid
    // follows the query to the last row instead of through every row. A
    // walk of several rows arrives there from the row before it, so the grid
    // follows even when the query already stood on the last row.
    if (!m_queryMoved) {
        m_queryMoved = true;
        const int last = sourceRow();
        if (count > 1 && m_query.recNo() == last)
            m_query.moveTo((*m_order)[size_t(count - 2)]);
        m_query.moveTo(last);
    }
}

int SummaryDataLink::sourceRow() const
{
    const std::vector<int>& order = *m_order;
    return m_position >= 0 && m_position < int(order.size()) ? order[size_t(m_position)] : -1;
}

int SummaryDataLink::fieldIndex(const QString& field) const { return m_query.fieldIndex(field); }

QVariant SummaryDataLink::value(int field) const
{
    return m_query.value(sourceRow(), field);
}

} // namespace qelvan::ui
