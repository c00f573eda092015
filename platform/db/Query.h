#pragma once
// A query over the default session: statement lines, open/close, a current
// row, fields read by name, and persistent field definitions that bind by
// column name when the query opens. Data-aware controls reach it through a
// DataSource (db/DataSource.h).

#include "db/RowStore.h"

#include <qelvan/session.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qelvan::db {

class RowStore;

/// The session queries resolve their database names through. The entry sets
/// it to the host's session; it is not owned here.
void setDefaultSession(Session* session);
Session* defaultSession();

enum class FieldType { String, Float, Integer };

/// Declared before opening; the query refuses to open when its result lacks
/// the column ("查询结果中没有字段“BHSJE0”") or holds the other kind of value
/// ("查询结果中字段“SL0000”的类型不符：应为数值，实为文本"): the user reads
/// these in the error box, so they are said in Chinese and name the column.
struct FieldDef {
    QString componentName;   ///< e.g. "qry_xstgjfp1SL0000"
    QString columnName;      ///< e.g. "SL0000"
    FieldType type = FieldType::String;
    int size = 0;            ///< declared text length; not checked on open
};

/// Watches the statements of a query while they run: told when one starts
/// and when it has ended (however it ended), and asked again and again in
/// between, on the same thread, whether to go on. Only databases that report
/// progress (qelvan::Cancellable) are watched.
class StatementWatch {
public:
    virtual ~StatementWatch() = default;
    virtual void started() = 0;
    /// False stops the statement: the query's open() then fails with
    /// StatementCancelled and the query stays closed.
    virtual bool proceed() = 0;
    virtual void finished() noexcept = 0;
};

/// The watch of every statement a query runs (null: none), as the default
/// session is the session of every query: the window sets it to its
/// progress box for its life, so the statements of its commands are watched
/// as well. Not owned.
void setDefaultWatch(StatementWatch* watch);
StatementWatch* defaultWatch();

/// Whether a watched statement runs on this thread now: the window's
/// commands then come from inside its wait (keys the host posts), where a
/// preview, a chart or a file dialog would open nested in it.
bool watchedStatementRunning();
/// Throws DatabaseError "正在查询，请等查询结束后再试", as a second query
/// is refused, when a watched statement runs on this thread.
void refuseWhileAStatementRuns();

class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject* owner = nullptr);
    ~Query() override;

    void setDatabaseName(const QString& name);
    QString databaseName() const;

    /// What the database it runs on reads (qelvan::dialectOf), so that its
    /// statement can take the shape that database runs best. Throws
    /// DatabaseError as open() does when there is no such database.
    SqlDialect dialect() const;

    /// Statement lines, joined with line breaks when the query opens.
    QStringList& sql();
    const QStringList& sql() const;

    /// Makes `statement` the query's statement: sql() becomes its
    /// asOneStatement(), and open() runs it piece by piece through the
    /// database's LinkAware where the database has it (the statement as
    /// one where it has not). Changing sql() afterwards drops it.
    void setGathered(GatheredStatement statement);

    /// What `link` reaches as the query's database resolves it (see
    /// LinkAware::linkTarget): an answer for every link, its plain name
    /// (plainLinkName) where the database cannot resolve links or does not
    /// know this one. Throws DatabaseError as open() does.
    std::string linkTarget(const QString& link) const;
    /// Asks the query's database to get ready for `links`, where it can
    /// (LinkAware::prepareLinks). Throws DatabaseError as open() does.
    void prepareLinks(const QStringList& links) const;

    /// Persistent fields; with none, every result column is exposed.
    void addField(const FieldDef& def);
    const std::vector<FieldDef>& fieldDefs() const;

    /// Runs the statement through the default session, watched by the
    /// default watch, and reads the result in full, row by row into a
    /// compact store (numbers side by side, texts written once), then moves
    /// to the first row. On any error the query stays closed and the
    /// DatabaseError propagates. Opening an open query is a no-op.
    void open();
    /// Closes the query, then opens it on rows worked out elsewhere (merged
    /// from other queries) instead of running its statement; fields bind as
    /// open() binds them, with the same errors.
    void openResult(ResultSet result);
    /// Discards the result. A no-op when closed.
    void close();
    bool active() const;

    /// Exact row count; 0 when closed.
    int recordCount() const;
    bool isEmpty() const;

    /// Current row (0-based, -1 when closed or empty) and navigation; eof()
    /// is true past the last row and on an empty or closed query. Stepping
    /// past the last row stays on it, as a dataset cursor does; moveTo clamps
    /// into the rows. currentRowChanged is sent on open and on each move.
    int recNo() const;
    bool eof() const;
    void first();
    void next();
    void moveTo(int row);

    /// Exposed fields, in the order of the definitions (or of the result).
    int fieldCount() const;
    QString fieldName(int field) const;
    FieldType fieldType(int field) const;
    int fieldIndex(const QString& name) const;   ///< -1 when not exposed

    /// Values of the current row. Throws DatabaseError ("Field '%s' not
    /// found") for an unknown name. NULL text reads as "", NULL number as 0.
    QString asString(const QString& field) const;
    double asFloat(const QString& field) const;
    bool isNull(const QString& field) const;

    /// Any row, without moving: for grids and reports. Out of range (or
    /// closed), the cell is NULL. A text stays valid while the result is open.
    CellRef cell(int row, int field) const;
    /// The cell as cellVariant() reads it, a text sharing the result's copy
    /// instead of copying it: it stays valid after the query closes, for as
    /// long as it is held.
    QVariant value(int row, int field) const;
    /// A text cell's text shared as value() shares it; other cells as
    /// cellText() reads them.
    QString text(int row, int field) const;
    double number(int row, int field) const;
    /// The number of any row, NULL and text reading as 0: for sums.
    double numberOrZero(int row, int field) const;

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);

private:
    void adopt(RowStore rows);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qelvan::db
