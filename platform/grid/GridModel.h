#pragma once
// The rows of a query as a table, in the order the grid shows them.
//
// The model keeps no copy of the data: every cell is read from the query and
// formatted when it is displayed, each column's pattern parsed once. ValueRole gives the raw value (a double,
// an integer or the text; invalid for NULL). Footers sum the raw numbers of
// every row. Sorting only reorders an index of source rows in memory; the
// query and its database never see it. The model is read-only.

#include "grid/GridColumn.h"
#include "grid/KeyIndex.h"
#include "grid/RowOrder.h"

#include "format/NumberFormat.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

namespace qelvan::db {
class DataSource;
class Query;
} // namespace qelvan::db

namespace qelvan::grid {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ValueRole = Qt::UserRole + 1 };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    /// The model follows whatever query the source is linked to, now and later.
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    db::Query* query() const;

    /// Columns are owned by the model (children of it, findable by name).
    GridColumn* addColumn(const ColumnSpec& spec);
    const std::vector<GridColumn*>& columns() const { return m_columns; }
    /// By object name or field name; nullptr when there is none.
    GridColumn* column(const QString& name) const;
    int columnIndex(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// The text a cell shows; "" for NULL, for a field the query lacks, or
    /// out of range.
    QString displayText(int viewRow, int column) const;
    /// The header line and the given rows (in view order), tab-separated
    /// display texts, one line each. Text values that a spreadsheet would
    /// run as a formula get a leading apostrophe (format/SpreadsheetText.h).
    QString tabSeparatedText(const std::vector<int>& viewRows) const;

    /// Source row of each view row, in view order.
    const std::vector<int>& rowOrder() const { return m_order.sourceRows(); }
    int sourceRow(int viewRow) const;
    int viewRow(int sourceRow) const;

    /// Sorts by a column (stable; NULLs first ascending); -1 restores the
    /// query's order. The sort survives reopening the query.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    /// Header-click behaviour: a new column sorts ascending, the same one again reverses.
    void toggleSort(int column);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    /// The last `count` rows of the result stay last, in their own order,
    /// whatever the sort: a closing line (a rounding difference) that the
    /// rows above add up to. 0, the default: every row sorts.
    void setClosingRows(int count);

    /// The footer text as shown: the sum in the footer format; "" for
    /// columns without a sum and while the query is closed.
    QString footerText(int column) const;
    QString footerText(const QString& columnName) const;

    /// The field whose value the grid matches when the query moves on its own.
    void setKeyFieldName(const QString& field);
    /// The view row the grid should highlight for a source row: the first row
    /// (in view order) whose key equals that row's; the row itself without a
    /// key field; -1 when out of range.
    int followingViewRow(int sourceRow) const;

    /// Moves the query to the row shown at viewRow, without echoing the move
    /// back through followRow.
    void moveQueryTo(int viewRow);

signals:
    void footersChanged();
    /// The query's current row moved other than through moveQueryTo.
    void followRow(int viewRow);

private:
    void attach(db::Query* query);
    void reload();
    void resolveFields();
    void computeFooters();
    void applyOrder(RowOrder order);
    RowOrder sortedOrder(int column, Qt::SortOrder order) const;
    void onQueryRowChanged(int row);
    int keyField() const;
    bool queryReady() const;
    const format::NumberPattern& patternOf(int column) const;
    int firstEqualViewRow(int field, const db::CellRef& key) const;
    void invalidateKeys();

    QPointer<db::DataSource> m_source;
    QPointer<db::Query> m_query;
    QMetaObject::Connection m_sourceConnection;
    std::vector<QMetaObject::Connection> m_queryConnections;

    std::vector<GridColumn*> m_columns;
    std::vector<int> m_fields;   // query field index per column, -1 when absent
    RowOrder m_order;
    std::vector<double> m_sums;  // per column
    bool m_footersValid = false;

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_closingRows = 0;

    mutable std::vector<format::NumberPattern> m_patterns;   // per column

    QString m_keyField;
    // Built once the query has moved on its own a few times since the rows
    // or their order changed (something walks it); until then a search
    // from the top finds the row.
    static constexpr int kFollowsBeforeIndex = 4;
    mutable KeyIndex m_keys;
    mutable bool m_keysValid = false;
    mutable int m_followsUnindexed = 0;

    bool m_movingQuery = false;
};

} // namespace qelvan::grid
