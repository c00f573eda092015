#pragma once
// Saving rows of a grid in one of the export formats: the one path the
// window's exports and those of the windows opened from it take.

#include "export/TableSnapshot.h"

#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace qelvan::ui {

struct ExportFormat;

/// Asks for a file through the file-dialog seam, owned by `owner` and
/// proposing "<label>_<start>_<end>" with the format's extension; adds that
/// extension when the chosen name has none; then writes what `snapshot`
/// makes. A failure shows in the error box; cancelling writes nothing and
/// makes no snapshot.
void saveTable(QWidget& owner, const ExportFormat& format, const QString& label, const QDate& start,
               const QDate& end, const std::function<exporting::TableSnapshot()>& snapshot);

} // namespace qelvan::ui
