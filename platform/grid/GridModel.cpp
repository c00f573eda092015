/*
 * Presents a db::Query's rows as a read-only table model, reading and formatting each cell on
 * demand through a RowOrder that maps view rows to source rows. Attaching a query, directly or by
 * following a DataSource, connects its open, close, current-row and destruction signals; reload
 * then resolves each column's field index, rebuilds the order (sorted when a sort column is set)
 * and recomputes the footer sums. Sorting and closing-row changes go through applyOrder, which
 * remaps persistent indexes. Query moves are mapped to view rows by key, by linear search at first
 * and then through a KeyIndex, while moveQueryTo suppresses the echo of its own moves.
 */
#include "grid/GridModel.h"

#include <QDateTime>

#include "grid/CompensatedSum.h"
#include "grid/TabSeparatedText.h"

#include "db/CellText.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "format/NumberFormat.h"
#include "format/SpreadsheetText.h"

#include <QStringList>

#include <algorithm>

namespace qelvan::grid {
namespace {

bool isNumber(const db::CellRef& cell)
{
    return std::holds_alternative<double>(cell) || std::holds_alternative<std::int64_t>(cell);
}

// Anything else gives 0; callers here check isNumber first where the kind matters.
double numberOf(const db::CellRef& cell)
{
    if (const double* d = std::get_if<double>(&cell))
        return *d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&cell))
        return static_cast<double>(*i);
    return 0.0;
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Drops every connection to the query and the source before the members go away.
GridModel::~GridModel()
{
    for (const auto& c : m_queryConnections)
        disconnect(c);
    disconnect(m_sourceConnection);
}

void GridModel::setDataSource(db::DataSource* source)
{
    // The old source's link is cut first, so only the current source can re-attach the model.
    disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection = connect(source, &db::DataSource::dataSetChanged, this, &GridModel::attach);
    // Attaches at once to the query the source holds now; a null source detaches and empties the
    // grid.
    attach(source ? source->dataSet() : nullptr);
}

db::DataSource* GridModel::dataSource() const { return m_source; }
db::Query* GridModel::query() const { return m_query; }

void GridModel::attach(db::Query* query)
{
    for (const auto& c : m_queryConnections)
        disconnect(c);
    m_queryConnections.clear();
    m_query = query;
    if (query) {
        m_queryConnections.push_back(connect(query, &db::Query::opened, this, &GridModel::reload));
        m_queryConnections.push_back(connect(query, &db::Query::closed, this, &GridModel::reload));
        m_queryConnections.push_back(connect(query, &db::Query::currentRowChanged, this, &GridModel::onQueryRowChanged));
        // A destroyed query detaches the model, which then resets to no rows.
        m_queryConnections.push_back(connect(query, &QObject::destroyed, this, [this] { attach(nullptr); }));
    }
    // The reset runs for a null query too, so detaching clears rows and footers.
    reload();
    // A query that is already open has a current row the grid should show.
    if (queryReady())
        onQueryRowChanged(m_query->recNo());
}

// The condition for reading anything from the query: null or inactive gives no rows, fields or
// footers.
bool GridModel::queryReady() const { return m_query && m_query->active(); }

GridColumn* GridModel::addColumn(const ColumnSpec& spec)
{
    const int at = static_cast<int>(m_columns.size());
    // The per-column vectors m_fields and m_sums grow in step with m_columns so they keep one
    // entry per column; m_patterns grows later, in patternOf.
    beginInsertColumns({}, at, at);
    auto* column = new GridColumn(spec, this);
    m_columns.push_back(column);
    m_fields.push_back(-1);
    m_sums.push_back(0.0);
    resolveFields();
    endInsertColumns();

    // at is the column's index when it was added; columns are only appended, so it stays its
    // index. A change refreshes header, cells and footers but not row order or sums.
    connect(column, &GridColumn::changed, this, [this, at] {
        const int c = at;
        emit headerDataChanged(Qt::Horizontal, c, c);
        // Skipped without rows, where index(rowCount() - 1, c) would be invalid.
        if (!m_order.empty())
            emit dataChanged(index(0, c), index(rowCount() - 1, c));
        emit footersChanged();
    });
    // Recomputed so a new sum column shows its total at once.
    computeFooters();
    emit footersChanged();
    return column;
}

GridColumn* GridModel::column(const QString& name) const
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : m_columns[static_cast<size_t>(i)];
}

// Object names are tried across all columns before any field name, which then matches
// case-insensitively; e.g. a column named "amount" wins over another whose field is "AMOUNT".
int GridModel::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->objectName() == name)
            return static_cast<int>(i);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void GridModel::resolveFields()
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_fields[i] = queryReady() ? m_query->fieldIndex(m_columns[i]->fieldName()) : -1;
}

void GridModel::reload()
{
    beginResetModel();
    resolveFields();
    if (!queryReady())
        m_order = RowOrder();
    else if (m_sortColumn >= 0)
        m_order = sortedOrder(m_sortColumn, m_sortOrder);
    else
        m_order = RowOrder::identity(m_query->recordCount());
    // The key index follows the view order, which has just been rebuilt.
    invalidateKeys();
    endResetModel();
    computeFooters();
    emit footersChanged();
}

void GridModel::computeFooters()
{
    // Every column starts at 0, so columns without a sum hold 0.
    m_sums.assign(m_columns.size(), 0.0);
    m_footersValid = queryReady();
    if (!m_footersValid)
        return;
    // Every sum in one pass over the rows.
    std::vector<size_t> summed;
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c]->summary() == Summary::Sum && m_fields[c] >= 0)
            summed.push_back(c);
    if (summed.empty())
        return;
    // One accumulator per summed column, filled in the single pass below.
    std::vector<CompensatedSum> sums(summed.size());
    const int rows = m_query->recordCount();
    for (int r = 0; r < rows; ++r)
        for (size_t k = 0; k < summed.size(); ++k)
            sums[k].add(m_query->numberOrZero(r, m_fields[summed[k]]));
    for (size_t k = 0; k < summed.size(); ++k)
        m_sums[summed[k]] = sums[k].value();
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // The order is empty while no query is ready, so the grid shows no rows.
    return parent.isValid() ? 0 : m_order.size();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

namespace {

// Only the shown text changes: the value, and with it the order the column
// sorts in, stays the database's text.
QString shownDateTime(QStringView text, const QString& pattern)
{
    // Only the first 19 characters are parsed, with a space or a 'T' between date and time; the
    // match holds only when the text ends there or goes on with '.', whose fraction is not part of
    // the parsed time. E.g. "2004-05-10 09:15:00.250" is reformatted, "2004-05-10 09:15:00Z" is
    // shown as it is.
    for (const QString& form : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")}) {
        const QDateTime when = QDateTime::fromString(text.left(19).toString(), form);
        if (when.isValid() && (text.size() == 19 || text.at(19) == QLatin1Char('.')))
            return when.toString(pattern);
    }
    return text.toString();
}

} // namespace

QString GridModel::displayText(int viewRow, int column) const
{
    // Out-of-range cells and a closed query show nothing.
    if (viewRow < 0 || viewRow >= rowCount() || column < 0 || column >= columnCount() || !queryReady())
        return {};
    const int field = m_fields[static_cast<size_t>(column)];
    if (field < 0)
        return {};
    const db::CellRef cell = m_query->cell(m_order.sourceRow(viewRow), field);
    // Text values are reformatted only in Text columns with a pattern; a text value in a number
    // column is shown unformatted.
    if (const QStringView* text = std::get_if<QStringView>(&cell)) {
        const GridColumn* col = m_columns[static_cast<size_t>(column)];
        if (col->kind() == ColumnKind::Text && !col->displayFormat().isEmpty())
            return shownDateTime(*text, col->displayFormat());
        return text->toString();
    }
    // A value that is neither text nor number shows as empty.
    if (!isNumber(cell))
        return {};

    const format::NumberPattern& pattern = patternOf(column);
    // Without a pattern, integers print through QString::number rather than as doubles, which
    // keeps digits beyond a double's 53-bit precision exact; doubles use the general form.
    if (pattern.text().isEmpty()) {
        if (const std::int64_t* i = std::get_if<std::int64_t>(&cell))
            return QString::number(*i);
        return format::formatGeneral(numberOf(cell));
    }
    return pattern.format(numberOf(cell));
}

// The column's pattern is parsed again only when its text changes (a new
// format, or the process's currency settings behind a currency column).
const format::NumberPattern& GridModel::patternOf(int column) const
{
    const GridColumn* col = m_columns[static_cast<size_t>(column)];
    // Text columns get an empty pattern, which formats numbers in the general form.
    const QString text = col->kind() == ColumnKind::Text ? QString() : col->effectiveDisplayFormat();
    // Grown lazily, since addColumn does not extend this cache.
    if (m_patterns.size() < m_columns.size())
        m_patterns.resize(m_columns.size());
    format::NumberPattern& pattern = m_patterns[static_cast<size_t>(column)];
    // Reparsed only when the text differs, e.g. after a new format or a changed currency default.
    if (pattern.text() != text)
        pattern = format::NumberPattern(text);
    return pattern;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[static_cast<size_t>(index.column())]->alignment() | Qt::AlignVCenter);
    case ValueRole: {
        const int field = m_fields[static_cast<size_t>(index.column())];
        if (field < 0 || !queryReady())
            return {};
        // The raw value from the query, in the row mapped through the current order.
        return m_query->value(m_order.sourceRow(index.row()), field);
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[static_cast<size_t>(section)]->caption();
    // Captions are always centred, whatever the column's cell alignment.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No editable flag: the model is read-only.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString GridModel::tabSeparatedText(const std::vector<int>& viewRows) const
{
    QStringList captions;
    for (const GridColumn* column : m_columns)
        captions << column->caption();
    // Text pasted into a spreadsheet runs as a formula when it looks like
    // one; numbers ("-￥20.00") are left as they are shown.
    return grid::tabSeparatedText(captions, viewRows, [this](int row, int column) {
        const QString text = displayText(row, column);
        // The raw value's type decides, so a number shown with a leading minus is never quoted.
        const bool isText = data(index(row, column), ValueRole).typeId() == QMetaType::QString;
        return isText ? format::spreadsheetSafeText(text) : text;
    });
}

int GridModel::sourceRow(int viewRow) const { return m_order.sourceRow(viewRow); }
int GridModel::viewRow(int sourceRow) const { return m_order.viewRow(sourceRow); }

RowOrder GridModel::sortedOrder(int column, Qt::SortOrder order) const
{
    const int rows = queryReady() ? m_query->recordCount() : 0;
    const int field = column >= 0 && column < columnCount() ? m_fields[static_cast<size_t>(column)] : -1;
    // A column out of range, -1 or without a field gives the query's own order.
    if (field < 0)
        return RowOrder::identity(rows);
    // The last m_closingRows source rows are kept out of the sort and appended in query order;
    // e.g. 10 rows with 1 closing row sort rows 0 to 8 and put row 9 last. A count at or above the
    // row count sorts nothing.
    const int sorted = std::max(rows - m_closingRows, 0);
    std::vector<int> shown =
        sortedRows(sorted, [this, field](int row) { return m_query->cell(row, field); }, order).sourceRows();
    for (int row = sorted; row < rows; ++row)
        shown.push_back(row);
    return RowOrder(std::move(shown));
}

void GridModel::applyOrder(RowOrder order)
{
    // Persistent indexes such as selection and current are moved to their source rows' new view
    // positions, so they stay on the same data.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) {
        const int source = sourceRow(i.row());
        // A persistent index with no source row becomes invalid.
        to.append(source < 0 ? QModelIndex() : index(order.viewRow(source), i.column()));
    }
    changePersistentIndexList(from, to);
    m_order = std::move(order);
    // The key index depends on view order and is rebuilt on demand.
    invalidateKeys();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // -1 is accepted and restores the query's order.
    if (column < -1 || column >= columnCount())
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // The sort is stored even with no query, so the next reload applies it.
    if (!queryReady())
        return;
    applyOrder(sortedOrder(column, order));
}

void GridModel::setClosingRows(int count)
{
    // Negative counts mean 0; the order is rebuilt only while a sort is active, since otherwise it
    // is the query's own.
    m_closingRows = std::max(count, 0);
    if (queryReady() && m_sortColumn >= 0)
        applyOrder(sortedOrder(m_sortColumn, m_sortOrder));
}

void GridModel::toggleSort(int column)
{
    if (column == m_sortColumn)
        sort(column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        sort(column, Qt::AscendingOrder);
}

QString GridModel::footerText(int column) const
{
    // Footers are empty while no query is ready, as computeFooters left them invalid.
    if (column < 0 || column >= columnCount() || !m_footersValid)
        return {};
    const GridColumn* col = m_columns[static_cast<size_t>(column)];
    if (col->summary() != Summary::Sum)
        return {};
    // Totals use the footer format, not the column's display format.
    return format::formatFloat(col->footerFormat(), m_sums[static_cast<size_t>(column)]);
}

QString GridModel::footerText(const QString& columnName) const
{
    return footerText(columnIndex(columnName));
}

void GridModel::invalidateKeys()
{
    // The follow counter restarts too, so a new order gets linear searches again before an index
    // is built.
    m_keys.clear();
    m_keysValid = false;
    m_followsUnindexed = 0;
}

void GridModel::setKeyFieldName(const QString& field)
{
    m_keyField = field;
    invalidateKeys();
}

int GridModel::keyField() const
{
    // Resolved by name on every call, so it follows the query's current fields.
    return queryReady() && !m_keyField.isEmpty() ? m_query->fieldIndex(m_keyField) : -1;
}

int GridModel::followingViewRow(int sourceRow) const
{
    const int own = m_order.viewRow(sourceRow);
    if (!queryReady() || own < 0)
        return -1;
    const int field = keyField();
    // Without a key field the row follows itself.
    if (field < 0)
        return own;
    const db::CellRef key = m_query->cell(sourceRow, field);
    int first = -1;
    // With the index built, lookups go through it; otherwise the first kFollowsBeforeIndex lookups
    // since the last invalidation scan linearly, and the next one builds the index.
    if (m_keysValid) {
        first = m_keys.firstViewRow(key);
    } else if (++m_followsUnindexed <= kFollowsBeforeIndex) {
        // The query seldom moves on its own (on opening, at the end of a
        // report's walk): a search from the top costs less than an index
        // over every row.
        first = firstEqualViewRow(field, key);
    } else {
        m_keys.build(m_order, [this, field](int row) { return m_query->cell(row, field); });
        m_keysValid = true;
        first = m_keys.firstViewRow(key);
    }
    // A key that matches nothing (NaN) keeps the row itself.
    return first >= 0 ? first : own;
}

// Compares by kind: text keys compare text, number keys compare as doubles so integer 5 matches
// 5.0, and any other key matches the first cell holding the variant's first alternative.
int GridModel::firstEqualViewRow(int field, const db::CellRef& key) const
{
    const auto* keyText = std::get_if<QStringView>(&key);
    const bool keyNumber = isNumber(key);
    const double keyValue = keyNumber ? numberOf(key) : 0.0;
    for (int v = 0; v < m_order.size(); ++v) {
        const db::CellRef cell = m_query->cell(m_order.sourceRow(v), field);
        if (keyText) {
            if (const auto* text = std::get_if<QStringView>(&cell); text && *text == *keyText)
                return v;
        } else if (keyNumber) {
            if (isNumber(cell) && numberOf(cell) == keyValue)
                return v;
        } else if (cell.index() == 0) {
            return v;
        }
    }
    return -1;
}

void GridModel::onQueryRowChanged(int row)
{
    // Moves made by moveQueryTo are not reported back as followRow.
    if (m_movingQuery || !queryReady())
        return;
    const int v = followingViewRow(row);
    if (v >= 0)
        emit followRow(v);
}

void GridModel::moveQueryTo(int viewRow)
{
    const int source = sourceRow(viewRow);
    if (source < 0 || !queryReady())
        return;
    // The guard clears the flag on every exit from this method, including an exception thrown by
    // moveTo.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_movingQuery};
    m_movingQuery = true;
    m_query->moveTo(source);
}

} // namespace qelvan::grid
