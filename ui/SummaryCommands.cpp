#include "SummaryCommands.h"

#include "SaveTable.h"
#include "SummaryGrid.h"
#include "SummarySnapshot.h"
#include "WindowCommand.h"

#include "CommonFunc.h"

#include "db/Query.h"
#include "export/TableExport.h"

#include <QAction>
#include <QWidget>

namespace qelvan::ui {

SummaryCommands::SummaryCommands(QWidget& window, SummaryGrid& grid, const db::Query& summary,
                                 std::function<ShownSummary()> shown)
    : QObject(&window), m_window(window), m_grid(grid), m_summary(summary), m_shown(std::move(shown))
{
    exportExcelAction = addCommand(QStringLiteral("导出到Excel..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                                   &SummaryCommands::exportToExcel);
    exportCsvAction = addCommand(QStringLiteral("导出到CSV..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                                 &SummaryCommands::exportToCsv);
    copySelectedAction = addCommand(QStringLiteral("复制选中行"), QKeySequence::Copy,
                                    &SummaryCommands::copySelectedRows);
    copyAllAction = addCommand(QStringLiteral("复制全部行"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                               &SummaryCommands::copyAllRows);
    m_grid.addContextAction(exportExcelAction);
    m_grid.addContextAction(exportCsvAction);
    m_grid.setCopyHandler([this](grid::CopyScope scope) {
        (scope == grid::CopyScope::All ? copyAllAction : copySelectedAction)->trigger();
    });
}

QAction* SummaryCommands::addCommand(const QString& text, const QKeySequence& key,
                                     void (SummaryCommands::*handler)())
{
    return addWindowCommand(m_window, *this, text, key, [this, handler] { (this->*handler)(); });
}

bool SummaryCommands::rowsToWorkOn() const
{
    if (!m_summary.isEmpty())
        return true;
    MsgInfo(exporting::noRowsMessage());
    return false;
}

void SummaryCommands::exportToExcel() { exportRows(ExportFormat::Workbook); }
void SummaryCommands::exportToCsv() { exportRows(ExportFormat::Csv); }

void SummaryCommands::exportRows(ExportFormat format)
{
    if (!rowsToWorkOn())
        return;
    const ShownSummary shown = m_shown();
    saveTable(m_window, format == ExportFormat::Workbook ? TableFileFormat::Workbook : TableFileFormat::Csv,
              shown.company, shown.start, shown.end, [&] { return summarySnapshot(m_grid, shown); });
}

void SummaryCommands::copySelectedRows()
{
    if (rowsToWorkOn())
        m_grid.copySelectedRows();
}

void SummaryCommands::copyAllRows()
{
    if (rowsToWorkOn())
        m_grid.copyAllRows();
}

} // namespace qelvan::ui
