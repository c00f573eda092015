#include "grid/GridModel.h"

#include "grid/CompensatedSum.h"
#include "grid/TabSeparatedText.h"

#include "db/CellText.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "format/NumberFormat.h"
#include "format/SpreadsheetText.h"

#include <QStringList>

namespace qelvan::grid {
namespace {

bool isNumber(const Cell& cell)
{
    return std::holds_alternative<double>(cell) || std::holds_alternative<std::int64_t>(cell);
}

double numberOf(const Cell& cell)
{
    if (const double* d = std::get_if<double>(&cell))
        return *d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&cell))
        return static_cast<double>(*i);
    return 0.0;
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel()
{
    for (const auto& c : m_queryConnections)
        disconnect(c);
    disconnect(m_sourceConnection);
}

void GridModel::setDataSource(db::DataSource* source)
{
    disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection = connect(source, &db::DataSource::dataSetChanged, this, &GridModel::attach);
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
        m_queryConnections.push_back(connect(query, &QObject::destroyed, this, [this] { attach(nullptr); }));
    }
    reload();
    // A query that is already open has a current row the grid should show.
    if (queryReady())
        onQueryRowChanged(m_query->recNo());
}

bool GridModel::queryReady() const { return m_query && m_query->active(); }

GridColumn* GridModel::addColumn(const ColumnSpec& spec)
{
    const int at = static_cast<int>(m_columns.size());
    beginInsertColumns({}, at, at);
    auto* column = new GridColumn(spec, this);
    m_columns.push_back(column);
    m_fields.push_back(-1);
    m_sums.push_back(0.0);
    resolveFields();
    endInsertColumns();

    connect(column, &GridColumn::changed, this, [this, at] {
        const int c = at;
        emit headerDataChanged(Qt::Horizontal, c, c);
        if (!m_order.empty())
            emit dataChanged(index(0, c), index(rowCount() - 1, c));
        emit footersChanged();
    });
    computeFooters();
    emit footersChanged();
    return column;
}

GridColumn* GridModel::column(const QString& name) const
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : m_columns[static_cast<size_t>(i)];
}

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
    m_keysValid = false;
    endResetModel();
    computeFooters();
    emit footersChanged();
}

void GridModel::computeFooters()
{
    m_sums.assign(m_columns.size(), 0.0);
    m_footersValid = queryReady();
    if (!m_footersValid)
        return;
    const int rows = m_query->recordCount();
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const int field = m_fields[c];
        if (m_columns[c]->summary() != Summary::Sum || field < 0)
            continue;
        CompensatedSum sum;
        for (int r = 0; r < rows; ++r)
            sum.add(numberOf(m_query->cell(r, field)));
        m_sums[c] = sum.value();
    }
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_order.size();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString GridModel::displayText(int viewRow, int column) const
{
    if (viewRow < 0 || viewRow >= rowCount() || column < 0 || column >= columnCount() || !queryReady())
        return {};
    const int field = m_fields[static_cast<size_t>(column)];
    if (field < 0)
        return {};
    const Cell& cell = m_query->cell(m_order.sourceRow(viewRow), field);
    if (const std::string* text = std::get_if<std::string>(&cell))
        return QString::fromStdString(*text);
    if (!isNumber(cell))
        return {};

    const GridColumn* col = m_columns[static_cast<size_t>(column)];
    const QString pattern = col->kind() == ColumnKind::Text ? QString() : col->effectiveDisplayFormat();
    if (pattern.isEmpty()) {
        if (const std::int64_t* i = std::get_if<std::int64_t>(&cell))
            return QString::number(*i);
        return format::formatGeneral(numberOf(cell));
    }
    return format::formatFloat(pattern, numberOf(cell));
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
        return db::cellVariant(m_query->cell(m_order.sourceRow(index.row()), field));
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
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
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
    if (field < 0)
        return RowOrder::identity(rows);
    return sortedRows(rows, [this, field](int row) -> const Cell& { return m_query->cell(row, field); }, order);
}

void GridModel::applyOrder(RowOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) {
        const int source = sourceRow(i.row());
        to.append(source < 0 ? QModelIndex() : index(order.viewRow(source), i.column()));
    }
    changePersistentIndexList(from, to);
    m_order = std::move(order);
    m_keysValid = false;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    if (column < -1 || column >= columnCount())
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    if (!queryReady())
        return;
    applyOrder(sortedOrder(column, order));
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
    if (column < 0 || column >= columnCount() || !m_footersValid)
        return {};
    const GridColumn* col = m_columns[static_cast<size_t>(column)];
    if (col->summary() != Summary::Sum)
        return {};
    return format::formatFloat(col->footerFormat(), m_sums[static_cast<size_t>(column)]);
}

QString GridModel::footerText(const QString& columnName) const
{
    return footerText(columnIndex(columnName));
}

void GridModel::setKeyFieldName(const QString& field)
{
    m_keyField = field;
    m_keysValid = false;
}

int GridModel::keyField() const
{
    return queryReady() && !m_keyField.isEmpty() ? m_query->fieldIndex(m_keyField) : -1;
}

int GridModel::followingViewRow(int sourceRow) const
{
    const int own = m_order.viewRow(sourceRow);
    if (!queryReady() || own < 0)
        return -1;
    const int field = keyField();
    if (field < 0)
        return own;
    if (!m_keysValid) {
        m_keys.build(m_order, [this, field](int row) -> const Cell& { return m_query->cell(row, field); });
        m_keysValid = true;
    }
    const int first = m_keys.firstViewRow(m_query->cell(sourceRow, field));
    // A key that matches nothing (NaN) keeps the row itself.
    return first >= 0 ? first : own;
}

void GridModel::onQueryRowChanged(int row)
{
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
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_movingQuery};
    m_movingQuery = true;
    m_query->moveTo(source);
}

} // namespace qelvan::grid
