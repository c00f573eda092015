/*
 * Builds each export format's captions and action name from its fields, and holds the one list of
 * formats. For example, label "CSV" gives the caption "导出到CSV" and the menu text "导出到CSV...", and
 * id "Csv" gives "exportCsvAction".
 */
#include "ExportFormat.h"

#include "export/TableExport.h"

namespace qelvan::ui {

QString ExportFormat::dialogCaption() const
{
    return QStringLiteral("导出到") + label;
}

QString ExportFormat::commandCaption() const
{
    return dialogCaption() + QStringLiteral("...");
}

QString ExportFormat::actionName() const
{
    return QStringLiteral("export") + id + QStringLiteral("Action");
}

const std::vector<ExportFormat>& exportFormats()
{
    // The local static is built on the first call, so references to it stay valid for the rest of
    // the run.
    static const std::vector<ExportFormat> formats{
        {QStringLiteral("Excel"), QStringLiteral("Excel"), QStringLiteral("xlsx"),
         QStringLiteral("Excel 工作簿 (*.xlsx)"), QKeySequence(Qt::CTRL | Qt::Key_E), &exporting::writeXlsx},
        {QStringLiteral("Csv"), QStringLiteral("CSV"), QStringLiteral("csv"), QStringLiteral("CSV 文件 (*.csv)"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), &exporting::writeCsv},
    };
    return formats;
}

} // namespace qelvan::ui
