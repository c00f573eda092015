/*
 * Builds the table of commands: the two copies, one export per export format, 明细, 与上年同期比较 and 图表.
 * SummaryCommands turns each command into a window action, puts it in the grid's context menu or
 * behind the grid's own copy entries, and hooks a double-click for commands that ask for one. Each
 * run builds a new CommandContext with the summary m_shown reports at that moment and the row
 * given. commandHelp writes the help text from the kept keys and the same table.
 */
#include "SummaryCommands.h"

#include "DrillDown.h"
#include "ExportFormat.h"
#include "SaveTable.h"
#include "SummaryChart.h"
#include "SummarySnapshot.h"
#include "WindowCommand.h"
#include "WindowKeys.h"
#include "YearComparison.h"

#include "CommonFunc.h"
#include "SalesSummary.h"

#include "app/ErrorBox.h"
#include "export/TableExport.h"
#include "grid/DataGrid.h"

#include <QAction>
#include <QStringList>
#include <QTableView>
#include <QWidget>

namespace qelvan::ui {

namespace {

/// False, after saying so, when there are no rows to work on.
bool rowsToWorkOn(const CommandContext& context)
{
    // The guard shared by both copies and every export.
    if (context.summary && context.summary->productCount() > 0)
        return true;
    MsgInfo(exporting::noRowsMessage());
    return false;
}

void copySelectedRows(const CommandContext& context)
{
    if (rowsToWorkOn(context))
        context.grid.copySelectedRows();
}

void copyAllRows(const CommandContext& context)
{
    if (rowsToWorkOn(context))
        context.grid.copyAllRows();
}

void exportRows(const CommandContext& context, const ExportFormat& format)
{
    if (!rowsToWorkOn(context))
        return;
    const sales::Summary& summary = *context.summary;
    // saveTable calls this lambda before it returns, and only once a path has been chosen, so the
    // captured references are still live.
    saveTable(context.window, format, summary.name, summary.start, summary.end,
              [&] { return summarySnapshot(context.grid, summary); });
}

QString keysText(const QList<QKeySequence>& keys)
{
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts << key.toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral("、"));
}

} // namespace

std::vector<SummaryCommand> summaryCommands()
{
    std::vector<SummaryCommand> commands{
        {QStringLiteral("copySelectedAction"), QStringLiteral("复制选中行"), QKeySequence(QKeySequence::Copy),
         GridPlace::CopySelected, false, copySelectedRows},
        {QStringLiteral("copyAllAction"), QStringLiteral("复制全部行"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
         GridPlace::CopyAll, false, copyAllRows},
    };
    for (const ExportFormat& format : exportFormats())
        commands.push_back({format.actionName(), format.commandCaption(), format.key, GridPlace::Menu, false,
                            [&format](const CommandContext& context) { exportRows(context, format); }});
    commands.push_back({QStringLiteral("drillDownAction"), QStringLiteral("明细..."),
                        QKeySequence(Qt::CTRL | Qt::Key_D), GridPlace::Menu, true, showSalesLines});
    commands.push_back({QStringLiteral("yearComparisonAction"), QStringLiteral("与上年同期比较..."),
                        QKeySequence(Qt::CTRL | Qt::Key_Y), GridPlace::Menu, false, compareWithLastYear});
    commands.push_back({QStringLiteral("summaryChartAction"), QStringLiteral("图表..."),
                        QKeySequence(Qt::CTRL | Qt::Key_T), GridPlace::Menu, false, showSummaryChart});
    return commands;
}

QString commandHelp(const std::vector<SummaryCommand>& commands)
{
    QStringList lines{QStringLiteral("快捷键：")};
    for (const KeptKeys& kept : keptKeys())
        lines << kept.what + QStringLiteral("　") + keysText(kept.keys);
    lines << QStringLiteral("以下命令也在表格的右键菜单中：");
    for (const SummaryCommand& command : commands) {
        // Example: "明细..." becomes "明细" followed by a full-width space and the key text, then
        // "，或双击一行".
        QString line = QString(command.caption).remove(QStringLiteral("...")) + QStringLiteral("　") +
                       keysText({command.key});
        if (command.onDoubleClick)
            line += QStringLiteral("，或双击一行");
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

SummaryCommands::SummaryCommands(QWidget& window, grid::DataGrid& grid, const sales::SummaryService& service,
                                 SummaryOnScreen shown)
    : QObject(&window), m_window(window), m_grid(grid), m_service(service), m_shown(std::move(shown))
{
    // A local table: each lambda below captures its command by value, so the actions still work
    // after this vector is gone.
    const std::vector<SummaryCommand> commands = summaryCommands();
    QAction* copySelected = nullptr;
    QAction* copyAll = nullptr;
    for (const SummaryCommand& command : commands) {
        // A key or menu trigger runs the command on the grid's current row.
        QAction* action = addWindowCommand(m_window, *this, command.caption, command.key,
                                           [this, command] { run(command, m_grid.currentRow()); });
        action->setObjectName(command.name);
        m_actions.append(action);
        switch (command.place) {
        case GridPlace::Menu:
            m_grid.addContextAction(action);
            break;
        case GridPlace::CopySelected:
            copySelected = action;
            break;
        case GridPlace::CopyAll:
            copyAll = action;
            break;
        }
        if (command.onDoubleClick)
            connect(m_grid.view(), &QTableView::doubleClicked, this, [this, command](const QModelIndex& index) {
                // A double-click runs the command on the clicked row, through app::guarded.
                app::guarded([&] { run(command, index.row()); });
            });
    }
    // The grid's own copy entries (its menu, Ctrl+C in the rows) check for
    // rows first, as the window's keys do.
    m_grid.setCopyHandler([copySelected, copyAll](grid::CopyScope scope) {
        if (QAction* action = scope == grid::CopyScope::All ? copyAll : copySelected)
            action->trigger();
    });
    // The help text is built once, from the same table that made the actions.
    m_help = commandHelp(commands);
}

QAction* SummaryCommands::action(const QString& name) const
{
    // A linear search by object name; null when no action has that name.
    for (QAction* action : m_actions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void SummaryCommands::run(const SummaryCommand& command, int row) const
{
    // m_shown is called on each run, so the context carries the summary on screen at that moment.
    command.run(CommandContext{m_window, m_grid, m_service, m_shown(), row});
}

} // namespace qelvan::ui
