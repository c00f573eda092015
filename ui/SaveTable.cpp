#include "SaveTable.h"

#include "app/BusyCursor.h"
#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "export/TableExport.h"


namespace qelvan::ui {

void saveTable(QWidget& owner, TableFileFormat format, const QString& label, const QDate& start, const QDate& end,
               const std::function<exporting::TableSnapshot()>& snapshot)
{
    const bool workbook = format == TableFileFormat::Workbook;
    const QString extension = workbook ? QStringLiteral("xlsx") : QStringLiteral("csv");

    app::FileDialogRequest request;
    request.mode = app::FileDialogMode::Save;
    request.owner = &owner;
    request.caption = workbook ? QStringLiteral("导出到Excel") : QStringLiteral("导出到CSV");
    request.proposedName = exporting::proposedFileName(label, start, end, extension);
    request.filter = workbook ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)");
    const QString path = app::askFileName(request);
    if (path.isEmpty())
        return;

    const exporting::TableSnapshot rows = snapshot();
    try {
        const app::BusyCursor busy;
        if (workbook)
            exporting::writeXlsx(rows, path);
        else
            exporting::writeCsv(rows, path);
    } catch (const exporting::ExportError& e) {
        app::showError(e.message());
    }
}

} // namespace qelvan::ui
