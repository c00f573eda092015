/*
 * Holds a column's declared spec and emits changed() only when a setter actually alters the width
 * or display format; a currency column without a format reports the currency default pattern as
 * its effective format.
 */
#include "grid/GridColumn.h"

#include "format/NumberFormat.h"

namespace qelvan::grid {

GridColumn::GridColumn(const ColumnSpec& spec, QObject* parent) : QObject(parent), m_spec(spec)
{
    setObjectName(spec.objectName);
}

QString GridColumn::effectiveDisplayFormat() const
{
    if (m_spec.displayFormat.isEmpty() && m_spec.kind == ColumnKind::Currency)
        return format::currencyDefaultPattern();
    return m_spec.displayFormat;
}

void GridColumn::setWidth(int width)
{
    // Equal values return early, so listeners redraw nothing.
    if (width == m_spec.width)
        return;
    m_spec.width = width;
    emit changed();
}

void GridColumn::setDisplayFormat(const QString& format)
{
    if (format == m_spec.displayFormat)
        return;
    m_spec.displayFormat = format;
    emit changed();
}

} // namespace qelvan::grid
