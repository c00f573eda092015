/*
 * Asks for a path, then takes the snapshot and writes it under a busy cursor; an export error is
 * reported in the error box.
 */
#include "SaveTable.h"

#include "ExportFormat.h"

#include "app/BusyCursor.h"
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "export/TableExport.h"

namespace qelvan::ui {

void saveTable(QWidget& owner, const ExportFormat& format, const QString& label, const QDate& start,
               const QDate& end, const std::function<exporting::TableSnapshot()>& snapshot)
{
    app::FileDialogRequest request;
    request.mode = app::FileDialogMode::Save;
    request.owner = &owner;
    request.caption = format.dialogCaption();
    request.proposedName = exporting::proposedFileName(label, start, end, format.extension);
    request.filter = format.filter;
    const QString path = app::askFileName(request);
    // An empty path means the dialog was cancelled, so no snapshot is taken.
    if (path.isEmpty())
        return;

    // Taken outside the try, so anything the snapshot throws propagates; `busy` is destroyed
    // before the catch runs.
    const exporting::TableSnapshot rows = snapshot();
    try {
        const app::BusyCursor busy;
        format.write(rows, path);
    } catch (const exporting::ExportError& e) {
        app::showError(e.message());
    }
}

} // namespace qelvan::ui
