#pragma once
// A streamed result gathered into a ResultSet: what the backends' execute()
// returns, read by the same row loop as their stream().

#include <qelvan/session.h>

namespace qelvan::db {

class ResultCollector final : public ResultSink {
public:
    void begin(const std::vector<Column>& columns) override { m_result.columns = columns; }

    void row(const CellView* cells) override
    {
        std::vector<Cell>& row = m_result.rows.emplace_back();
        row.reserve(m_result.columns.size());
        for (size_t c = 0; c < m_result.columns.size(); ++c) {
            switch (cells[c].index()) {
            case 1: row.emplace_back(std::get<std::int64_t>(cells[c])); break;
            case 2: row.emplace_back(std::get<double>(cells[c])); break;
            case 3: row.emplace_back(std::string(std::get<std::string_view>(cells[c]))); break;
            default: row.emplace_back(); break;
            }
        }
    }

    /// The result, a column of unknown type taking the type of its first value.
    ResultSet take()
    {
        for (size_t c = 0; c < m_result.columns.size(); ++c) {
            Column& column = m_result.columns[c];
            if (column.type != ColumnType::Unknown)
                continue;
            for (const auto& row : m_result.rows) {
                const Cell& cell = row[c];
                if (cell.index() != 0) {
                    column.type = cell.index() == 1 ? ColumnType::Integer
                                  : cell.index() == 2 ? ColumnType::Float
                                                      : ColumnType::Text;
                    break;
                }
            }
        }
        return std::move(m_result);
    }

private:
    ResultSet m_result;
};

} // namespace qelvan::db
