/*
 * Gives DataLink default navigation built only on first(), next(), eof() and currentRow().
 * TableDataLink keeps its rows in memory and replaces those defaults with direct indexing. Its
 * position is a row index plus an eof flag. next() counts each call in m_moves, so walking done by
 * the defaults shows up there, while the table's own seek and finishWalk add nothing.
 */
#include "DataLink.h"

#include <algorithm>

namespace qelvan::report {

QVariant DataLink::value(const QString& field) const
{
    const int index = fieldIndex(field);
    return index < 0 ? QVariant() : value(index);
}

int DataLink::rowCount()
{
    int rows = 0;
    for (first(); !eof(); next())
        ++rows;
    return rows;
}

void DataLink::seek(int row)
{
    // Restarts from first() when at eof or already past `row`, because next() only moves forward.
    // A row beyond the last leaves the link at eof on its last row.
    if (eof() || currentRow() > row)
        first();
    while (!eof() && currentRow() < row)
        next();
}

void DataLink::finishWalk()
{
    while (!eof())
        next();
}

TableDataLink::TableDataLink(QString name, QStringList fields)
    : DataLink(std::move(name)), m_fields(std::move(fields))
{
}

void TableDataLink::addRow(std::vector<QVariant> values)
{
    // Pads or cuts to one value per field, so value() can index any field below the field count.
    values.resize(size_t(m_fields.size()));
    m_rows.push_back(std::move(values));
}

void TableDataLink::first()
{
    m_row = 0;
    m_eof = m_rows.empty();
}

void TableDataLink::next()
{
    ++m_moves;
    if (m_row + 1 < int(m_rows.size()))
        ++m_row;
    else
        m_eof = true;
}

bool TableDataLink::eof() const
{
    return m_eof;
}

int TableDataLink::currentRow() const
{
    // Gives -1 only with no rows. After a full walk eof is set but the index stays on the last
    // row.
    return m_rows.empty() ? -1 : m_row;
}

int TableDataLink::rowCount()
{
    return int(m_rows.size());
}

void TableDataLink::seek(int row)
{
    // An out-of-range row is ignored, and position and eof stay as they were.
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_row = row;
    m_eof = false;
}

void TableDataLink::finishWalk()
{
    // max keeps the index at 0 when the table is empty.
    m_row = std::max(0, int(m_rows.size()) - 1);
    m_eof = true;
}

int TableDataLink::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TableDataLink::value(int field) const
{
    if (m_rows.empty() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[size_t(m_row)][size_t(field)];
}

} // namespace qelvan::report
