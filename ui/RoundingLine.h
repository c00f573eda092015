#pragma once
// The sales lines behind a product row as the drill-down shows them. Each
// line's amounts are shown to the cent while the product's row sums them
// unrounded, so the shown lines can miss the row by a few cents. As
// bookkeepers close such a list, the lines keep their amounts to the cent
// and a last line 尾差 carries the rounding difference, so that the lines as
// shown add up to the footers and the footers equal the summary's row.
// Widget-free, so it is tested on its own.

#include "SalesSummary.h"

#include <qelvan/session.h>

#include <QString>

namespace qelvan::db {
class Query;
}

namespace qelvan::ui {

/// "尾差"
QString roundingLineCaption();

/// `lines` (open, the fields of SummaryService::salesLineFields) as rows for
/// the drill-down: the amount columns JE0000, SE0000 and BHSJE0 rounded to
/// the cent as the grid rounds them, every other cell as it is; then, when
/// those cents do not add up to the product's `row` rounded to the cent in
/// some amount column, a 尾差 line: the caption in the date column, the
/// difference in each amount column (0 where that column adds up), NULL
/// elsewhere. No 尾差 line when nothing differs, nor when a difference is
/// larger than rounding the lines can make (the lines have changed since
/// the summary): the footers then add up the lines as they are.
ResultSet linesAddingUpToTheRow(const db::Query& lines, const sales::SummaryTotals& row);

} // namespace qelvan::ui
