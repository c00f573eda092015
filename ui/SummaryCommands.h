#pragma once
// The window's commands beyond its four buttons: export the rows shown to a
// workbook or to CSV, copy the selected or all rows. Each is a shortcut of
// the window; the exports are also in the grid's context menu, and the
// grid's own copy commands (menu, Ctrl+C in the rows) come here. Without rows
// they only say so.

#include "ShownSummary.h"

#include <QObject>

#include <functional>

class QAction;
class QKeySequence;
class QWidget;

namespace qelvan::db {
class Query;
}

namespace qelvan::ui {

class SummaryGrid;

class SummaryCommands : public QObject {
    Q_OBJECT
public:
    /// `window` owns the commands and carries their shortcuts; `grid` shows
    /// the rows of `summary`; `shown` tells what those rows were queried for.
    SummaryCommands(QWidget& window, SummaryGrid& grid, const db::Query& summary,
                    std::function<ShownSummary()> shown);

    void exportToExcel();
    void exportToCsv();
    void copySelectedRows();
    void copyAllRows();

    QAction* exportExcelAction;   ///< Ctrl+E
    QAction* exportCsvAction;     ///< Ctrl+Shift+E
    QAction* copySelectedAction;  ///< Ctrl+C
    QAction* copyAllAction;       ///< Ctrl+Shift+C

private:
    enum class ExportFormat { Workbook, Csv };

    QAction* addCommand(const QString& text, const QKeySequence& key, void (SummaryCommands::*handler)());
    void exportRows(ExportFormat format);
    /// False, after saying so, when there are no rows to work on.
    bool rowsToWorkOn() const;

    QWidget& m_window;
    SummaryGrid& m_grid;
    const db::Query& m_summary;
    std::function<ShownSummary()> m_shown;
};

} // namespace qelvan::ui
