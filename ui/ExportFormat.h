#pragma once
// The file formats rows can be exported to, each described once: the window's
// export commands, those of the windows opened from it, their keys and the
// save dialog all come from this list, so a new format is one entry here
// (and its writer).

#include "export/TableSnapshot.h"

#include <QKeySequence>
#include <QString>

#include <vector>

namespace qelvan::ui {

struct ExportFormat {
    QString id;          ///< names its command: "export" + id + "Action"
    QString label;       ///< the file type as users call it: "Excel", "CSV"
    QString extension;   ///< without the dot; added to a name typed without one
    QString filter;      ///< the save dialog's filter, "Excel 工作簿 (*.xlsx)"
    QKeySequence key;    ///< of its command, wherever rows are exported
    /// Writes the snapshot to `path`; throws exporting::ExportError.
    void (*write)(const exporting::TableSnapshot& snapshot, const QString& path);

    /// "导出到" + label: the save dialog's caption.
    QString dialogCaption() const;
    /// The dialog caption and "...": the command's menu text.
    QString commandCaption() const;
    /// The object name of its command's action, "exportExcelAction".
    QString actionName() const;
};

/// Every format, in menu order: the workbook, then CSV.
const std::vector<ExportFormat>& exportFormats();

} // namespace qelvan::ui
