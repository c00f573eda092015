#pragma once
// One command on the rows the window shows (a copy, an export, 明细, 与上年
// 同期比较, 图表): what the table of commands (SummaryCommands.h) holds of
// it, and what it is given when it runs. A unit that adds a command offers
// a handler taking a CommandContext and gets one line in the table.

#include <QKeySequence>
#include <QString>

#include <functional>

class QWidget;

namespace qelvan::grid {
class DataGrid;
}
namespace qelvan::sales {
struct Summary;
class SummaryService;
}

namespace qelvan::ui {

/// What a command works on when it runs.
struct CommandContext {
    QWidget& window;                        ///< owns what the command opens
    grid::DataGrid& grid;                   ///< shows the rows of `summary`
    const sales::SummaryService& service;   ///< for what the command reads besides the rows
    /// The summary of the rows on screen; null before any query and after
    /// a query that failed (the grid then shows no rows).
    const sales::Summary* summary;
    /// The grid row it is for, in view order: the current row, or the row
    /// double-clicked; -1 when there is none.
    int row;
};

/// Where the grid offers a command, besides its key in the whole window.
enum class GridPlace {
    Menu,           ///< in the context menu, after the copies
    CopySelected,   ///< as the grid's own 复制选中行 (menu, and Ctrl+C in the rows)
    CopyAll,        ///< as the grid's own 复制全部行
};

struct SummaryCommand {
    QString name;      ///< its action's object name
    QString caption;   ///< menu text
    QKeySequence key;
    GridPlace place = GridPlace::Menu;
    bool onDoubleClick = false;   ///< also run on a double-clicked row
    std::function<void(const CommandContext&)> run;
};

} // namespace qelvan::ui
