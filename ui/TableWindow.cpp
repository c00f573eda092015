/*
 * Builds the modal rows window. The constructor wires a query of its own through a data source
 * into a grid, adds one guarded command per export format as a key, a context-menu entry and a
 * button, then sizes and places the window over its owner. Callers open rows(), set the heading
 * and export names, then run it. exportRows hands saveTable a function that builds a snapshot of
 * the grid as shown and lets the names' finish adjust it.
 */
#include "TableWindow.h"

#include "ExportFormat.h"
#include "ModalWindow.h"
#include "SaveTable.h"
#include "SummarySnapshot.h"
#include "WindowCommand.h"

#include "CommonFunc.h"

#include "db/DataSource.h"
#include "db/Query.h"
#include "export/TableExport.h"
#include "grid/DataGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelvan::ui {

// The query, data source and grid are children of the window, so they go with it; the destructor
// detaches the grid first.
TableWindow::TableWindow(QWidget& owner, const QString& caption, const std::vector<grid::ColumnSpec>& columns)
    : QDialog(&owner),
      m_rows(new db::Query(this)),
      m_source(new db::DataSource(this)),
      m_grid(new grid::DataGrid(this))
{
    setWindowTitle(caption);
    // A window does not inherit its owner's font on its own.
    setFont(owner.font());
    m_rows->setDatabaseName(QStringLiteral("VUQ"));
    m_source->setDataSet(m_rows);
    m_grid->setObjectName(QStringLiteral("grid"));
    for (const grid::ColumnSpec& spec : columns)
        m_grid->addColumn(spec);
    m_grid->setDataSource(m_source);

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    for (const ExportFormat& format : exportFormats()) {
        QAction* action = addWindowCommand(*this, *this, format.commandCaption(), format.key,
                                           [this, &format] { exportRows(format); });
        action->setObjectName(format.actionName());
        m_grid->addContextAction(action);
        exportActions.append(action);
        auto* button = new QPushButton(format.commandCaption(), this);
        button->setAutoDefault(false);
        // The button only triggers the action, so the button, the key and the menu entry all run
        // the same guarded command.
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttons->addWidget(button);
    }
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Over the plug-in's window, a little inside it, never smaller than the
    // columns need to be read.
    int declared = 0;
    for (const grid::ColumnSpec& spec : columns)
        declared += spec.width;
    // With columns summing to 800 in a 700 by 300 owner, the window is 840 by 360: the columns'
    // width plus 40 wins, and 360 is the floor on height.
    resize(qMax(declared + 40, owner.width() - 60), qMax(360, owner.height() - 60));
    placeOver(*this, owner);
}

TableWindow::~TableWindow()
{
    // The grid lets go of the query before the query goes.
    m_grid->setDataSource(nullptr);
}

void TableWindow::setHeading(const QString& text)
{
    heading->setText(text);
}

void TableWindow::setExportNames(TableExportNames names)
{
    m_names = std::move(names);
}

void TableWindow::exportRows(const ExportFormat& format)
{
    // Checks the window's query, so an empty result only says so and saveTable is never reached.
    if (m_rows->isEmpty()) {
        MsgInfo(exporting::noRowsMessage());
        return;
    }
    saveTable(*this, format, m_names.fileLabel, m_names.start,
              m_names.end, [this] {
                  exporting::TableSnapshot snapshot =
                      gridSnapshot(*m_grid, m_names.title, m_names.company, m_names.dateRange);
                  if (m_names.finish)
                      m_names.finish(snapshot);
                  return snapshot;
              });
}

} // namespace qelvan::ui
