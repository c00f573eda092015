#pragma once
// Rows as tab-separated text for the clipboard: a header line of captions,
// then one line per row. A tab or line break inside a text would start a new
// cell or row in whatever the text is pasted into, so each becomes a blank.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace qelvan::grid {

/// The text of one cell: (row, column) -> display text.
using CellTextOf = std::function<QString(int row, int column)>;

QString tabSeparatedText(const QStringList& captions, const std::vector<int>& rows, const CellTextOf& textOf);

} // namespace qelvan::grid
