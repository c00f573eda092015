#pragma once
// The window's commands beyond its four buttons, declared in one table: copy
// the selected or all rows, export them in each format, 明细, 与上年同期比较 and
// 图表. The table makes each command's key (anywhere in the window), the
// grid's context menu and double-click, and the help list; a test checks
// that no two commands, and no command and a key the window keeps, share a
// key. Every command runs on the summary of the rows on screen, guarded, so
// a failure shows in the error box and the window stays open; without rows
// each only says so.

#include "SummaryCommand.h"

#include <QObject>

#include <vector>

class QAction;

namespace qelvan::ui {

/// The table, in the order of the grid's menu.
std::vector<SummaryCommand> summaryCommands();

/// The help list: one line per kept key group and per command, its caption
/// and key(s) ("明细　Ctrl+D").
QString commandHelp(const std::vector<SummaryCommand>& commands);

/// The table made into actions of a window.
class SummaryCommands : public QObject {
    Q_OBJECT
public:
    using SummaryOnScreen = std::function<const sales::Summary*()>;

    /// `window` owns the actions and carries their keys; `grid` shows the
    /// rows of the summary `shown` gives (null: none); `service` must
    /// outlive the window.
    SummaryCommands(QWidget& window, grid::DataGrid& grid, const sales::SummaryService& service,
                    SummaryOnScreen shown);

    /// The action named so in the table; null when there is none.
    QAction* action(const QString& name) const;
    /// All of them, in the table's order.
    const QList<QAction*>& actions() const { return m_actions; }
    /// commandHelp of the table.
    const QString& help() const { return m_help; }

private:
    void run(const SummaryCommand& command, int row) const;

    QWidget& m_window;
    grid::DataGrid& m_grid;
    const sales::SummaryService& m_service;
    SummaryOnScreen m_shown;
    QList<QAction*> m_actions;
    QString m_help;
};

} // namespace qelvan::ui
