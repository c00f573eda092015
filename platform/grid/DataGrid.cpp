/*
 * Builds the grid widget from a GridModel, a QTableView showing it and a GridFooter below it, and
 * passes user actions between them. Header clicks sort through the model. A change of current row
 * in the view moves the model's query, and the model's followRow signal moves the view back, with
 * m_following stopping that move from being sent back to the query. Copy commands from the context
 * menu and from Ctrl+C or Ctrl+Shift+C in the rows all go through requestCopy, which hands them to
 * the copy handler when one is set. Declared column widths act as shares of the viewport's width;
 * they are spread again on every viewport resize and after each user drag, with m_stretching
 * silencing the header's resize signals meanwhile.
 */
#include "grid/DataGrid.h"

#include "app/ErrorBox.h"

#include "grid/GridFooter.h"
#include "grid/GridModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace qelvan::grid {

// The footer is built from the view and the model, so m_model and m_view must stay declared, and
// so constructed, before m_footer.
DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent),
      m_model(new GridModel(this)),
      m_view(new QTableView(this)),
      m_footer(new GridFooter(m_view, m_model, this)),
      m_copySelected(new QAction(QStringLiteral("复制选中行"), this)),
      m_copyAll(new QAction(QStringLiteral("复制全部行"), this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    m_view->setObjectName(QStringLiteral("rows"));
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setTabKeyNavigation(false);
    m_view->setCornerButtonEnabled(false);
    m_view->verticalHeader()->hide();
    // Fixed mode keeps every row at the height updateRowHeight sets.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // stretchColumns makes the columns fill the viewport exactly, so there is never anything to
    // scroll sideways.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the view emit customContextMenuRequested, which is connected to showContextMenu below.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(8);
    header->setDefaultAlignment(Qt::AlignCenter);
    // Flat header: window-coloured cells with black captions.
    header->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: palette(window); color: black;"
        " border: none; border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid);"
        " padding: 1px 2px; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer, 0);

    // The view copies only its current cell on Ctrl+C; the keys are taken
    // from it in eventFilter. The shortcuts here are what the menu shows.
    m_copySelected->setShortcut(QKeySequence::Copy);
    // A widget shortcut fires only while a widget holding the action has focus; in the rows,
    // eventFilter handles these keys itself.
    m_copySelected->setShortcutContext(Qt::WidgetShortcut);
    m_copyAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copyAll->setShortcutContext(Qt::WidgetShortcut);
    // Slots run guarded: an exception left in one would unwind through the
    // toolkit's event loop and end the host.
    connect(m_copySelected, &QAction::triggered, this, [this] { app::guarded([this] { requestCopy(CopyScope::Selected); }); });
    connect(m_copyAll, &QAction::triggered, this, [this] { app::guarded([this] { requestCopy(CopyScope::All); }); });

    // The view is watched for copy keys and its viewport for resizes, which restretch the columns.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::onUserResizedSection);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { app::guarded([&] { onHeaderClicked(section); }); });
    connect(m_view, &QWidget::customContextMenuRequested, this, &DataGrid::showContextMenu);
    connect(m_model, &GridModel::followRow, this, &DataGrid::onFollowRow);
    // Fires for the user's moves and also for the programmatic moves made in onFollowRow.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // While onFollowRow runs, the model chose the row itself, so the query is not
                // moved again.
                if (!m_following && current.isValid())
                    app::guarded([&] { m_model->moveQueryTo(current.row()); });
            });
    // Set once here and again in changeEvent whenever the font changes.
    updateRowHeight();
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(db::DataSource* source) { m_model->setDataSource(source); }
db::DataSource* DataGrid::dataSource() const { return m_model->dataSource(); }

GridColumn* DataGrid::addColumn(const ColumnSpec& spec)
{
    GridColumn* column = m_model->addColumn(spec);
    // Restretched so the new column's share is taken from the others at once.
    stretchColumns();
    return column;
}

GridColumn* DataGrid::column(const QString& name) const { return m_model->column(name); }
int DataGrid::columnCount() const { return m_model->columnCount(); }

void DataGrid::setKeyFieldName(const QString& field) { m_model->setKeyFieldName(field); }

QString DataGrid::footerText(const QString& columnName) const { return m_model->footerText(columnName); }
const std::vector<int>& DataGrid::rowOrder() const { return m_model->rowOrder(); }

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// selectedIndexes returns one index per selected cell, so each row repeats once per column; the
// set drops the repeats and sorts them into view order. Two selected rows of three columns give
// six indexes and the rows {2, 5}.
QString DataGrid::selectedRowsText() const
{
    std::set<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    return m_model->tabSeparatedText(std::vector<int>(rows.begin(), rows.end()));
}

// Fills rows with 0 .. rowCount() - 1, which is every row in view order.
QString DataGrid::allRowsText() const
{
    std::vector<int> rows(static_cast<size_t>(m_model->rowCount()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    return m_model->tabSeparatedText(rows);
}

void DataGrid::copySelectedRows() { QApplication::clipboard()->setText(selectedRowsText()); }
void DataGrid::copyAllRows() { QApplication::clipboard()->setText(allRowsText()); }

void DataGrid::setCopyHandler(CopyHandler handler) { m_copyHandler = std::move(handler); }

// A set handler replaces the default copy for both scopes; the grid then copies nothing by itself.
void DataGrid::requestCopy(CopyScope scope)
{
    if (m_copyHandler)
        m_copyHandler(scope);
    else if (scope == CopyScope::All)
        copyAllRows();
    else
        copySelectedRows();
}

// Null and already-added actions are ignored, so each one appears once, in the order it was added.
void DataGrid::addContextAction(QAction* action)
{
    if (action && !m_extraActions.contains(action))
        m_extraActions.append(action);
}

QList<QAction*> DataGrid::contextActions() const
{
    QList<QAction*> actions{m_copySelected, m_copyAll};
    actions += m_extraActions;
    return actions;
}

void DataGrid::showContextMenu(const QPoint& pos)
{
    // exec blocks until the menu closes. The position arrives in viewport coordinates, as it does
    // for any scroll area.
    QMenu menu(this);
    menu.addAction(m_copySelected);
    menu.addAction(m_copyAll);
    if (!m_extraActions.isEmpty()) {
        menu.addSeparator();
        for (QAction* action : m_extraActions)
            menu.addAction(action);
    }
    menu.exec(m_view->viewport()->mapToGlobal(pos));
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        stretchColumns();
    // Accepting ShortcutOverride makes Qt deliver the key to the view as a KeyPress instead of
    // firing a shortcut. Returning true keeps the view's own copy of the current cell from
    // running. The copy runs only on the KeyPress, so one press copies once.
    if (watched == m_view && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // An exact comparison with Ctrl+Shift+C, tested before the platform's Copy keys.
        const bool all = pressed == m_copyAll->shortcut();
        if (all || key->matches(QKeySequence::Copy)) {
            key->accept();
            if (event->type() == QEvent::KeyPress)
                requestCopy(all ? CopyScope::All : CopyScope::Selected);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void DataGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateRowHeight();
    QFrame::changeEvent(event);
}

void DataGrid::updateRowHeight()
{
    // Font height plus 4 pixels of padding: a font 17 pixels high gives 21-pixel rows.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    // Lets the layout ask again for the footer's size hint after the font change.
    m_footer->updateGeometry();
}

// Section edges are rounded from cumulative shares so the widths add up to
// the viewport exactly, whatever the rounding of each share.
void DataGrid::stretchColumns()
{
    const auto& columns = m_model->columns();
    // Negative declared widths count as zero; with no columns, or all shares zero, the sections
    // are left as they are.
    long long total = 0;
    for (const GridColumn* c : columns)
        total += std::max(c->width(), 0);
    if (columns.empty() || total <= 0)
        return;
    const int available = m_view->viewport()->width();
    // resizeSection emits sectionResized; the flag stops onUserResizedSection from taking these
    // widths as the user's.
    m_stretching = true;
    QHeaderView* header = m_view->horizontalHeader();
    long long cumulative = 0;
    int edge = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        cumulative += std::max(columns[i]->width(), 0);
        // Widths 1, 1, 1 over 100 pixels give edges (100+1)/3 = 33, (200+1)/3 = 67 and (300+1)/3 =
        // 100, so the sections are 33, 34 and 33, which add up to exactly 100. long long keeps the
        // product from overflowing.
        const int next = static_cast<int>((available * cumulative + total / 2) / total);
        header->resizeSection(static_cast<int>(i), next - edge);
        edge = next;
    }
    m_stretching = false;
}

// A column the user drags keeps its new share: the current widths become
// the declared ones and everything is stretched again.
void DataGrid::onUserResizedSection(int, int, int)
{
    if (m_stretching)
        return;
    // Held while the widths are written back, so any sectionResized that arrives meanwhile returns
    // at once.
    m_stretching = true;
    const auto& columns = m_model->columns();
    // With a 300-pixel viewport and three 100-pixel sections, dragging the first to 160 stores
    // 160, 100 and 100. The restretch then gives 133, 84 and 83.
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i]->setWidth(m_view->horizontalHeader()->sectionSize(static_cast<int>(i)));
    m_stretching = false;
    stretchColumns();
}

void DataGrid::onHeaderClicked(int section)
{
    m_model->toggleSort(section);
    QHeaderView* header = m_view->horizontalHeader();
    // A sort column below zero means unsorted, and then the indicator is hidden.
    header->setSortIndicatorShown(m_model->sortColumn() >= 0);
    header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
}

void DataGrid::onFollowRow(int viewRow)
{
    m_following = true;
    const QModelIndex target = m_model->index(viewRow, 0);
    // Selects the whole row; the currentRowChanged this emits is ignored, because m_following is
    // set.
    m_view->selectionModel()->setCurrentIndex(
        target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(target);
    m_following = false;
}

} // namespace qelvan::grid
