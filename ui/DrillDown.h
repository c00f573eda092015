#pragma once
// 明细: the sales lines behind one product row of the shown summary. Ctrl+D,
// the grid's context menu, or a double-click on a row open a modal window
// over the plug-in's window with the product's lines for the company and
// days the summary was queried for (not the pickers' current values): date
// and time, quantity, for the unit-price view the unit price, then the
// amounts as the summary derives them, with footers that add up to the
// product's summary row. Enter stays with the Query button.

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

class DrillDown : public QObject {
    Q_OBJECT
public:
    /// `window` owns the command and carries its shortcut; `grid` shows the
    /// rows of `summary`; `shown` tells what those rows were queried for.
    DrillDown(QWidget& window, grid::DataGrid& grid, const db::Query& summary, std::function<ShownSummary()> shown);

    /// The lines of the product in the grid's current row; without rows it
    /// only says so.
    void showCurrentProduct();
    /// The lines of the product shown in that row of the grid (view order).
    void showProduct(int viewRow);

    QAction* action;   ///< 明细, Ctrl+D

private:
    QWidget& m_window;
    grid::DataGrid& m_grid;
    const db::Query& m_summary;
    std::function<ShownSummary()> m_shown;
};

/// The detail grid's columns: the date column of the view, the quantity,
/// for the unit-price view its unit price, then the summary grid's amount
/// and tax columns with their captions, formats and sums.
std::vector<grid::ColumnSpec> salesLineColumns(bool storedAmounts);

/// "无记录可供查看明细！"
QString noLinesToShowMessage();

} // namespace qelvan::ui
