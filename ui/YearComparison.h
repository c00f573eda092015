#pragma once
// 与上年同期比较: the shown summary beside the same days a year earlier.
// Ctrl+Y or the grid's context menu run the window's own summary statement
// for the company and days the rows were queried for, and again for those
// days moved back one year (29 February to 28 February), and show per
// product both quantities and amounts, the changes and the changes in
// percent, with totals, in a modal window over the plug-in's window.

#include "ShownSummary.h"

#include "grid/GridColumn.h"

#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace qelvan::db {
class Query;
}
namespace qelvan::grid {
class DataGrid;
}

namespace qelvan::ui {

class YearComparison : public QObject {
    Q_OBJECT
public:
    /// `window` owns the command and carries its shortcut, also offered in
    /// `grid`'s menu; `summary` is the window's summary query, which tells
    /// whether a summary was queried; `shown` what it was queried for.
    YearComparison(QWidget& window, grid::DataGrid& grid, const db::Query& summary,
                   std::function<ShownSummary()> shown);

    /// Before any summary it only asks for one.
    void compare();

    QAction* action;   ///< 与上年同期比较, Ctrl+Y

private:
    QWidget& m_window;
    const db::Query& m_summary;
    std::function<ShownSummary()> m_shown;
};

/// The comparison grid's columns, codes and names as the summary grid has them.
std::vector<grid::ColumnSpec> comparisonColumns();

/// "请先查询！"
QString queryFirstMessage();

} // namespace qelvan::ui
