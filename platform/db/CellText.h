#pragma once
// How a cell reads as text, as a number and as a variant: a stored cell
// (db/RowStore.h), or one as a database hands it over.

#include "db/RowStore.h"

#include <qelvan/session.h>

#include <QString>
#include <QVariant>

namespace qelvan::db {

/// NULL reads as "", numbers in decimal (up to 15 significant digits).
QString cellText(const CellRef& cell);

/// NULL reads as 0. Text must hold a number (C locale); otherwise throws
/// DatabaseError "'%s' is not a valid floating point value".
double cellNumber(const CellRef& cell);

/// The raw value for models and reports: double, qint64 or QString; NULL is
/// an invalid QVariant.
QVariant cellVariant(const CellRef& cell);

/// The same for a cell as a database hands it over (UTF-8 text).
QString cellText(const CellView& cell);
double cellNumber(const CellView& cell);
QVariant cellVariant(const CellView& cell);

inline QString cellText(const Cell& cell) { return cellText(viewOf(cell)); }
inline double cellNumber(const Cell& cell) { return cellNumber(viewOf(cell)); }
inline QVariant cellVariant(const Cell& cell) { return cellVariant(viewOf(cell)); }

} // namespace qelvan::db
