/*
 * Shared pieces behind the database interface: ASCII case-insensitive name matching, replay of a
 * finished result set into a sink one row at a time, joining gathered pieces into one statement,
 * and a session that keeps its databases under upper-cased names. Column, link and database names
 * are all compared through asciiUpper.
 */
#include <qelvan/session.h>

#include "db/AsciiText.h"

#include <map>

namespace qelvan {

namespace {

using db::asciiUpper;

// Lengths are compared first, then each byte after asciiUpper, so "Name" and "NAME" match.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    return true;
}

} // namespace

// Scans in order, so when two columns share a name the first wins; -1 when none matches.
int ResultSet::columnIndex(std::string_view name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (equalsIgnoringCase(columns[i].name, name))
            return int(i);
    return -1;
}

DatabaseError::~DatabaseError() = default;
ResultSink::~ResultSink() = default;

namespace {

void handOver(const ResultSet& result, ResultSink& sink)
{
    sink.begin(result.columns);
    // One buffer serves every row: a row shorter than the columns gets empty CellViews, and cells
    // past the column count are not passed on.
    std::vector<CellView> cells(result.columns.size());
    for (const std::vector<Cell>& row : result.rows) {
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = c < row.size() ? viewOf(row[c]) : CellView();
        sink.row(cells.data());
    }
}

} // namespace

void Database::stream(std::string_view statement, ResultSink& sink)
{
    handOver(execute(statement), sink);
}

void Cancellable::streamWithProgress(std::string_view statement, ResultSink& sink, const ProgressCallback& progress)
{
    handOver(executeWithProgress(statement, progress), sink);
}
StatementCancelled::StatementCancelled() : DatabaseError("查询已取消") {}
StatementCancelled::~StatementCancelled() = default;
Cancellable::~Cancellable() = default;
DialectAware::~DialectAware() = default;
LinkAware::~LinkAware() = default;

// The local pieces shadows the member, hence this->pieces. Pieces "A" and "B" give "(A UNION ALL
// B)", which replaces only the first occurrence of piecesName in outer.
std::string GatheredStatement::asOneStatement() const
{
    std::string pieces = "(";
    for (size_t i = 0; i < this->pieces.size(); ++i) {
        if (i > 0)
            pieces += " UNION ALL ";
        pieces += this->pieces[i].statement;
    }
    pieces += ')';
    std::string statement = outer;
    const size_t at = statement.find(piecesName);
    if (at == std::string::npos)
        throw DatabaseError("statement over several links without " + std::string(piecesName));
    statement.replace(at, piecesName.size(), pieces);
    return statement;
}

std::string plainLinkName(std::string_view link)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!link.empty() && blank(link.front()))
        link.remove_prefix(1);
    while (!link.empty() && blank(link.back()))
        link.remove_suffix(1);
    return asciiUpper(link);
}
Database::~Database() = default;
Session::~Session() = default;

struct SimpleSession::Impl {
    std::map<std::string, std::unique_ptr<Database>> databases;   // by upper-case name
};

SimpleSession::SimpleSession() : d(std::make_unique<Impl>()) {}
SimpleSession::~SimpleSession() = default;

// Keys are upper-cased, so adding "main" after "MAIN" replaces the earlier database.
void SimpleSession::add(std::string name, std::unique_ptr<Database> db)
{
    if (!db)
        throw DatabaseError("没有为“" + name + "”提供数据库");
    d->databases[asciiUpper(name)] = std::move(db);
}

Database& SimpleSession::database(std::string_view name)
{
    auto it = d->databases.find(asciiUpper(name));
    if (it == d->databases.end())
        throw DatabaseError("没有名为“" + std::string(name) + "”的数据库");
    return *it->second;
}

} // namespace qelvan
