#pragma once
// The database contract between a host and the plug-in.
//
// A host hands the plug-in a Session in which it has made the database "VUQ"
// available. The plug-in only runs SELECT statements through Database::execute
// and never closes, commits or writes anything. A host may implement both
// interfaces itself (see docs/embedding.md) or use the bundled backends in
// <qelvan/backends.h>.

#include <qelvan/export.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qelvan {

/// What a result column holds. Unknown: the backend could not tell (for
/// example a column whose every value is NULL); it binds to any field type.
enum class ColumnType { Unknown, Text, Integer, Float };

struct Column {
    std::string name;   ///< as the statement names it, e.g. "SL0000"
    ColumnType type = ColumnType::Unknown;
};

/// One cell: NULL, an integer, a floating-point number or UTF-8 text.
using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

/// One cell as a result is being read (Database::stream): like Cell, but a
/// text points into the database's own buffer and lives only for the call
/// it is handed to.
using CellView = std::variant<std::monostate, std::int64_t, double, std::string_view>;

/// The view of a cell held in a ResultSet.
inline CellView viewOf(const Cell& cell)
{
    switch (cell.index()) {
    case 1: return std::get<std::int64_t>(cell);
    case 2: return std::get<double>(cell);
    case 3: return std::string_view(std::get<std::string>(cell));
    default: return {};
    }
}

/// A whole result, read in full: the row count is always exact.
struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;

    /// Index of the column named `name` (ASCII case-insensitive), or -1.
    QELVAN_EXPORT int columnIndex(std::string_view name) const;
};

/// Every failure of a database or a session. what() is the database's own
/// message, in UTF-8, as the user will read it in the error box.
class QELVAN_EXPORT DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~DatabaseError() override;
};

/// Takes a result row by row as the database reads it (Database::stream).
class QELVAN_EXPORT ResultSink {
public:
    virtual ~ResultSink();
    /// The result's columns, once, before the first row. A type the database
    /// cannot tell before reading the values is Unknown here.
    virtual void begin(const std::vector<Column>& columns) = 0;
    /// One row: a cell per column, valid only during the call.
    virtual void row(const CellView* cells) = 0;
};

/// An open database. Implementations need not be thread-safe: the plug-in
/// calls them only from the host's user-interface thread.
class QELVAN_EXPORT Database {
public:
    virtual ~Database();
    /// Runs one statement (UTF-8 text) and returns its whole result.
    /// Throws DatabaseError carrying the database's message on any failure.
    virtual ResultSet execute(std::string_view statement) = 0;
    /// Runs one statement and hands its result to `sink` row by row, so a
    /// large result is never held in full twice. The default runs execute()
    /// and hands its rows over; the bundled backends read row by row. Throws
    /// as execute() does; an exception of the sink propagates.
    virtual void stream(std::string_view statement, ResultSink& sink);
};

/// Called again and again on the calling thread while a statement runs (see
/// Cancellable): true to go on, false to stop the statement.
using ProgressCallback = std::function<bool()>;

/// The failure of a statement that its progress callback stopped. what() is
/// "查询已取消" (the query was cancelled).
class QELVAN_EXPORT StatementCancelled : public DatabaseError {
public:
    StatementCancelled();
    ~StatementCancelled() override;
};

/// A second, optional interface of a Database: statements that report
/// progress while they run and can be stopped, so the plug-in can keep its
/// window responsive and offer to cancel a long query without a thread of
/// its own. The plug-in looks for it with dynamic_cast; a Database without
/// it runs every statement to its end, as before. It adds nothing to
/// Database itself: existing implementations compile and work unchanged.
class QELVAN_EXPORT Cancellable {
public:
    virtual ~Cancellable();
    /// Runs `statement` as Database::execute does, and while it runs calls
    /// `progress` on the calling thread, often enough that the window stays
    /// responsive (every few milliseconds of work; how often exactly is the
    /// backend's matter, and it may not be called at all for a short
    /// statement). When `progress` returns false the statement is stopped
    /// and StatementCancelled is thrown; an exception thrown by `progress`
    /// stops the statement too and is passed on. The database stays usable.
    virtual ResultSet executeWithProgress(std::string_view statement, const ProgressCallback& progress) = 0;
    /// The same, handing the rows to `sink` as Database::stream does. The
    /// default runs executeWithProgress() and hands its rows over.
    virtual void streamWithProgress(std::string_view statement, ResultSink& sink, const ProgressCallback& progress);
};

/// The SQL a database reads. Oracle: the statements exactly as the window
/// writes them (a host's own Database, Oracle through ODBC). PostgreSQL and
/// Embedded: the bundled backends on PostgreSQL (Qt SQL) and on SQLite, which
/// take the same Oracle dialect but run some statements better in another
/// shape that gives the same rows (see docs/postgresql.md).
enum class SqlDialect { Oracle, PostgreSQL, Embedded };

/// A third, optional interface of a Database, found like Cancellable with
/// dynamic_cast: the dialect it reads, so that the plug-in can send a
/// statement in the shape that server runs best (on PostgreSQL a summary that
/// the company's server groups before the rows cross the link). Without it,
/// every statement goes as the window writes it.
class QELVAN_EXPORT DialectAware {
public:
    virtual ~DialectAware();
    virtual SqlDialect dialect() const = 0;
};

/// The dialect `db` reads: its own answer, or Oracle.
inline SqlDialect dialectOf(const Database& db)
{
    const auto* aware = dynamic_cast<const DialectAware*>(&db);
    return aware ? aware->dialect() : SqlDialect::Oracle;
}

/// One piece of a statement over several database links: a statement that
/// reads through one link only, so that it can run where that link leads.
struct LinkPiece {
    std::string link;        ///< the one link its remote objects name, upper case ("LNK1")
    std::string statement;   ///< in the plug-in's (Oracle) dialect, like every statement it sends
    /// The companies it reads as a message names them to the clerk (their
    /// short names, joined by "、"); empty: the codes its statement selects.
    std::string companies = {};
};

/// A statement over several links in two steps: the pieces, each of which
/// can run where its link leads, and `outer`, run on the database itself,
/// which reads all the pieces' rows as the relation QELVAN_PIECES (joined
/// there to local tables and grouped again).
struct GatheredStatement {
    /// The relation `outer` reads the pieces' rows from.
    static constexpr std::string_view piecesName = "QELVAN_PIECES";

    std::vector<LinkPiece> pieces;   ///< at least one; each gives `columns`
    std::vector<Column> columns;     ///< the pieces' columns in order, with their types
    std::string outer;               ///< Oracle dialect, names QELVAN_PIECES once

    /// The one statement giving the same rows: `outer` with QELVAN_PIECES
    /// replaced by "(" + the pieces joined by " UNION ALL " + ")". What a
    /// database without LinkAware is sent.
    QELVAN_EXPORT std::string asOneStatement() const;
};

/// A fourth optional interface of a Database, found with dynamic_cast like
/// the others: how it resolves database links, and a statement over several
/// links run piece by piece where the links lead (every company server
/// working at the same time, however many links there are). A database
/// without it is sent GatheredStatement::asOneStatement() and its link names
/// compare as Oracle compares them (case and surrounding blanks aside).
class QELVAN_EXPORT LinkAware {
public:
    virtual ~LinkAware();
    /// What `link` reaches as this database resolves link names (a file, a
    /// server): two links with the same answer read the same database.
    /// Empty for a link it does not know. Throws DatabaseError when it
    /// cannot tell.
    virtual std::string linkTarget(std::string_view link) = 0;
    /// Gets ready to reach `links` (connections opened ahead of the first
    /// statement that needs them). May return before they are ready and
    /// never blocks the caller for long; a statement run meanwhile waits for
    /// what it needs. A no-op where there is nothing to prepare.
    virtual void prepareLinks(const std::vector<std::string>& links) = 0;
    /// Runs `statement` and hands the rows of its outer statement to `sink`
    /// as Database::stream does; they are the rows asOneStatement() gives.
    /// `progress` (may be null) is called on the calling thread while it
    /// runs, as Cancellable's is: false stops every piece on every link and
    /// throws StatementCancelled. A piece that fails fails the whole
    /// statement with a DatabaseError naming its link: never the rows of
    /// some pieces, never an empty result for a failure.
    virtual void streamGathered(const GatheredStatement& statement, ResultSink& sink,
                                const ProgressCallback* progress) = 0;
};

/// The name `link` is compared by where the database cannot resolve it:
/// upper case, without surrounding blanks, as Oracle and the embedded
/// engine read link names.
QELVAN_EXPORT std::string plainLinkName(std::string_view link);

/// Maps database names such as "VUQ" to open databases owned by the host.
class QELVAN_EXPORT Session {
public:
    virtual ~Session();
    /// The database registered under `name`. Throws DatabaseError naming the
    /// database when the session has none by that name. The reference stays
    /// valid while the session lives and the host keeps the database open.
    virtual Database& database(std::string_view name) = 0;
};

/// A ready Session: a name-to-database map that owns what it is given.
class QELVAN_EXPORT SimpleSession final : public Session {
public:
    SimpleSession();
    ~SimpleSession() override;
    SimpleSession(const SimpleSession&) = delete;
    SimpleSession& operator=(const SimpleSession&) = delete;

    /// Registers (or replaces) `db` under `name` (names compare case-insensitively).
    void add(std::string name, std::unique_ptr<Database> db);
    Database& database(std::string_view name) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qelvan
