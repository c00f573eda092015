#pragma once
// The report's view of the summary: the rows of the query in the order the
// grid shows them (the user may have sorted by a column). The report reads
// the rows by position without moving the query; when its walk is done the
// query moves once, to the last row, and the grid follows it there.

#include "report/DataLink.h"

#include <vector>

namespace qelvan::db {
class Query;
}
namespace qelvan::grid {
class DataGrid;
}

namespace qelvan::ui {

class SummaryDataLink : public report::DataLink {
public:
    /// Both must outlive the link; the grid gives the order, the query the rows.
    SummaryDataLink(QString name, db::Query& query, const grid::DataGrid& grid);

    /// The grid's order as it is; a closed query has no rows.
    void first() override;
    void next() override;
    bool eof() const override;
    int currentRow() const override;
    int rowCount() override;
    void seek(int row) override;
    /// Moves the query to the last row once per walk.
    void finishWalk() override;
    int fieldIndex(const QString& field) const override;
    QVariant value(int field) const override;
    using DataLink::value;

private:
    int sourceRow() const;
    int rows() const;

    db::Query& m_query;
    const grid::DataGrid& m_grid;
    const std::vector<int>* m_order;   // the grid's own, source row per position
    int m_position = -1;
    bool m_eof = true;
    bool m_queryMoved = false;
};

} // namespace qelvan::ui
