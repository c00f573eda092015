#pragma once
// A modal window of rows over the plug-in's window: a heading that says what
// the rows are, a data grid over a query of the window's own (sortable by
// header click, copyable from its menu and with Ctrl+C), and the window's
// exports, in every export format, through the same path as the summary's.
// The sales lines of a product and the comparison with last year use it.

#include "export/TableSnapshot.h"
#include "grid/GridColumn.h"

#include <QDate>
#include <QDialog>
#include <QList>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;

namespace qelvan::db {
class DataSource;
class Query;
}
namespace qelvan::grid {
class DataGrid;
}

namespace qelvan::ui {

struct ExportFormat;

/// What an export of the rows is titled and named by.
struct TableExportNames {
    QString title;       ///< the file's heading
    QString company;     ///< also names the sheet
    QString dateRange;   ///< as the heading shows it
    QString fileLabel;   ///< proposed file name, before the dates
    QDate start;
    QDate end;
    /// Adjusts the snapshot before it is written (totals that are not sums).
    std::function<void(exporting::TableSnapshot&)> finish;
};

class TableWindow : public QDialog {
    Q_OBJECT
public:
    /// Owned by `owner`, whose font it takes; `columns` over rows().
    TableWindow(QWidget& owner, const QString& caption, const std::vector<grid::ColumnSpec>& columns);
    ~TableWindow() override;

    /// The query the grid shows; the window owns it. Open it (or open it on
    /// a merged result) before the window runs.
    db::Query& rows() { return *m_rows; }
    grid::DataGrid& grid() { return *m_grid; }
    void setHeading(const QString& text);
    void setExportNames(TableExportNames names);

    /// Saves the rows as shown in `format`; without rows it only says so.
    void exportRows(const ExportFormat& format);

    QLabel* heading;
    /// One per export format, on its key and in the grid's menu, each named
    /// by ExportFormat::actionName(), with a button of its own.
    QList<QAction*> exportActions;
    QPushButton* closeButton;

private:

    db::Query* m_rows;
    db::DataSource* m_source;
    grid::DataGrid* m_grid;
    TableExportNames m_names;
};

} // namespace qelvan::ui
