/*
 * Implements Query: it finds its database through the default session, streams the statement's
 * rows into a RowStore, then adopt() binds the exposed fields to result columns and installs the
 * rows as the open result. open() takes one of two routes: a plain unwatched stream, or a watched
 * stream that reports progress to the default watch and is guarded by a per-thread flag so watched
 * statements never nest. A statement set through setGathered runs through the database's LinkAware
 * only while sql() still holds its text. Once open, the cursor and cell readers map each field
 * index to a stored column through Impl::columns.
 */
#include "db/Query.h"

#include "db/CellText.h"
#include "db/RowStore.h"

#include <algorithm>
#include <optional>

namespace qelvan::db {

namespace {

// As the error box names the kinds of value to the user.
QString typeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("文本");
    case FieldType::Float: return QStringLiteral("数值");
    case FieldType::Integer: return QStringLiteral("整数");
    }
    // Reached only for a value outside the three enumerators.
    return QStringLiteral("未知");
}

// The field a result column makes when no fields are declared. A column of
// unknown type (all NULL) shows as empty text.
FieldType fieldTypeOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer: return FieldType::Integer;
    case ColumnType::Float: return FieldType::Float;
    default: return FieldType::String;
    }
}

// Whether a declared field accepts the column's values: an all-NULL column fits any field, and an
// Integer column also fits a Float field, but a Float column does not fit an Integer field.
bool binds(FieldType field, ColumnType column)
{
    switch (column) {
    case ColumnType::Unknown: return true;
    case ColumnType::Text: return field == FieldType::String;
    case ColumnType::Integer: return field == FieldType::Integer || field == FieldType::Float;
    case ColumnType::Float: return field == FieldType::Float;
    }
    return false;
}

DatabaseError fieldNotFound(const QString& name)
{
    return DatabaseError(QStringLiteral("查询结果中没有字段“%1”").arg(name).toStdString());
}

} // namespace

struct Query::Impl {
    QString databaseName;
    QStringList sql;
    // Set with the statement text it stands for: run only while sql() still is that text.
    std::optional<GatheredStatement> gathered;
    // The joined text sql() had when setGathered ran; open() compares it with the current join to
    // decide whether the gathered statement still applies.
    QString gatheredText;
    std::vector<FieldDef> defs;

    bool active = false;
    // The exposed fields' columns, in field order; names and types per field.
    RowStore rows;
    std::vector<QString> names;
    std::vector<FieldType> types;
    // Per exposed field, the column it reads in rows; with field definitions these are positions
    // among the kept columns, not in the raw result.
    std::vector<int> columns;
    int row = 0;
    bool eof = true;

    // Back to the closed state; the store is replaced so its memory goes with it.
    void reset()
    {
        active = false;
        rows = RowStore();
        names.clear();
        types.clear();
        columns.clear();
        row = 0;
        eof = true;
    }

    CellRef current(const QString& field, int index) const
    {
        // An unknown name throws before the active check, so it fails even on a closed query.
        if (index < 0)
            throw fieldNotFound(field);
        if (!active || rows.rowCount() == 0)
            return {};
        return rows.cell(row, columns[size_t(index)]);
    }
};

Query::Query(QObject* owner) : QObject(owner), d(std::make_unique<Impl>()) {}
Query::~Query() = default;

void Query::setDatabaseName(const QString& name) { d->databaseName = name; }
QString Query::databaseName() const { return d->databaseName; }
QStringList& Query::sql() { return d->sql; }
const QStringList& Query::sql() const { return d->sql; }
void Query::addField(const FieldDef& def) { d->defs.push_back(def); }
const std::vector<FieldDef>& Query::fieldDefs() const { return d->defs; }

namespace {

Database& databaseNamed(const QString& name)
{
    Session* session = defaultSession();
    if (!session)
        throw DatabaseError("没有可用的数据库会话");
    return session->database(name.toStdString());
}

} // namespace

SqlDialect Query::dialect() const
{
    return dialectOf(databaseNamed(d->databaseName));
}

void Query::setGathered(GatheredStatement statement)
{
    // The text is taken before the statement is moved into gathered; sql() becomes that single
    // line so its join in open() equals gatheredText until someone edits it.
    d->gatheredText = QString::fromStdString(statement.asOneStatement());
    d->sql = QStringList{d->gatheredText};
    d->gathered = std::move(statement);
}

std::string Query::linkTarget(const QString& link) const
{
    const std::string name = plainLinkName(link.toStdString());
    if (auto* links = dynamic_cast<LinkAware*>(&databaseNamed(d->databaseName))) {
        std::string target = links->linkTarget(name);
        // An empty answer falls back to the plain name, as does a database without LinkAware.
        if (!target.empty())
            return target;
    }
    return name;
}

void Query::prepareLinks(const QStringList& links) const
{
    auto* aware = dynamic_cast<LinkAware*>(&databaseNamed(d->databaseName));
    if (!aware)
        return;
    std::vector<std::string> names;
    for (const QString& link : links)
        names.push_back(link.toStdString());
    aware->prepareLinks(names);
}

namespace {
// Per thread, so a statement watched on one thread does not refuse queries on another.
thread_local bool watchedStatementRuns = false;
const char* const kBusyMessage = "正在查询，请等查询结束后再试";
} // namespace

bool watchedStatementRunning()
{
    return watchedStatementRuns;
}

void refuseWhileAStatementRuns()
{
    if (watchedStatementRuns)
        throw DatabaseError(kBusyMessage);
}

void Query::open()
{
    // Does not rerun; close() first to refresh.
    if (d->active)
        return;
    Database& database = databaseNamed(d->databaseName);
    const QString text = d->sql.join(QLatin1Char('\n'));
    const std::string statement = text.toStdString();
    // A stale gathered statement, once sql() has changed, is ignored and the joined text runs
    // instead.
    const GatheredStatement* gathered = d->gathered && d->gatheredText == text ? &*d->gathered : nullptr;
    auto* links = gathered ? dynamic_cast<LinkAware*>(&database) : nullptr;
    // Row by row into the compact store: the result is never held twice.
    RowStore rows;
    StatementWatch* const watched = defaultWatch();
    auto* cancellable = watched ? dynamic_cast<Cancellable*>(&database) : nullptr;
    // Unwatched only when there is nothing to report progress: no Cancellable database, and not a
    // LinkAware run under a watch.
    if (!cancellable && !(watched && links)) {
        if (links)
            links->streamGathered(*gathered, rows, nullptr);
        else
            database.stream(statement, rows);
    } else {
        // One watched statement at a time: the watch handles the
        // application's events from inside the running one, where a click or
        // key the host posts to the window would start another, nested in
        // it and on the same watch. That one is refused.
        bool& watching = watchedStatementRuns;
        // Thrown before started(), so the watch hears nothing of the refused statement.
        if (watching)
            throw DatabaseError(kBusyMessage);
        StatementWatch& watch = *watched;
        // Its destructor clears the flag and tells the watch the statement ended, also when
        // streaming throws, for example after proceed() returned false.
        struct Finished {
            StatementWatch& watch;
            bool& watching;
            ~Finished()
            {
                watching = false;
                watch.finished();
            }
        };
        watching = true;
        watch.started();
        const Finished finished{watch, watching};
        // Captures the watch by reference; it is only called while this stream runs.
        const ProgressCallback progress = [&watch] { return watch.proceed(); };
        if (links)
            links->streamGathered(*gathered, rows, &progress);
        else
            cancellable->streamWithProgress(statement, rows, progress);
    }
    // If streaming threw, nothing below runs and the query keeps its closed state.
    rows.finish();
    adopt(std::move(rows));
}

void Query::openResult(ResultSet result)
{
    // Emits closed() first when the query was open.
    close();
    RowStore rows;
    rows.begin(result.columns);
    std::vector<CellView> cells(result.columns.size());
    for (const std::vector<Cell>& row : result.rows) {
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = c < row.size() ? viewOf(row[c]) : CellView();
        rows.row(cells.data());
    }
    // Drops the source rows once each of them has been handed to the store.
    result = ResultSet();
    rows.finish();
    adopt(std::move(rows));
}

void Query::adopt(RowStore rows)
{
    const std::vector<Column>& result = rows.columns();
    std::vector<QString> names;
    std::vector<FieldType> types;
    std::vector<int> columns;
    // No definitions: every column is exposed in result order, typed by fieldTypeOf.
    if (d->defs.empty()) {
        for (size_t i = 0; i < result.size(); ++i) {
            names.push_back(QString::fromStdString(result[i].name));
            types.push_back(fieldTypeOf(result[i].type));
            columns.push_back(int(i));
        }
    } else {
        for (const FieldDef& def : d->defs) {
            const int index = rows.columnIndex(def.columnName.toStdString());
            // Any missing or mismatched column throws before the query's state is touched, so it
            // stays closed.
            if (index < 0)
                throw fieldNotFound(def.columnName);
            const ColumnType actual = result[size_t(index)].type;
            if (!binds(def.type, actual))
                throw DatabaseError(QStringLiteral("查询结果中字段“%1”的类型不符：应为%2，实为%3")
                                        .arg(def.columnName, typeName(def.type), typeName(fieldTypeOf(actual)))
                                        .toStdString());
            names.push_back(def.columnName);
            types.push_back(def.type);
            columns.push_back(index);
        }
        // Columns no field reads are let go.
        std::vector<int> kept;
        // Maps raw column to its position in kept; e.g. fields on columns 3, 1, 3 give kept [3, 1]
        // and columns [0, 1, 0], and a column read by two fields is kept once.
        std::vector<int> position(result.size(), -1);
        for (int& column : columns) {
            if (position[size_t(column)] < 0) {
                position[size_t(column)] = int(kept.size());
                kept.push_back(column);
            }
            column = position[size_t(column)];
        }
        rows.keepColumns(kept);
    }

    d->rows = std::move(rows);
    d->names = std::move(names);
    d->types = std::move(types);
    d->columns = std::move(columns);
    d->row = 0;
    // An empty result opens with eof already set.
    d->eof = d->rows.rowCount() == 0;
    d->active = true;
    emit opened();
    // Sent after opened(); on an empty result it carries -1.
    emit currentRowChanged(recNo());
}

void Query::close()
{
    if (!d->active)
        return;
    // closed() is emitted only when the query was open.
    d->reset();
    emit closed();
}

bool Query::active() const { return d->active; }
int Query::recordCount() const { return d->active ? d->rows.rowCount() : 0; }
bool Query::isEmpty() const { return recordCount() == 0; }

// Closed and empty both give -1, since recordCount() is 0 when closed.
int Query::recNo() const { return isEmpty() ? -1 : d->row; }
bool Query::eof() const { return !d->active || d->eof; }

void Query::first() { moveTo(0); }

void Query::next()
{
    if (eof())
        return;
    // Like a dataset cursor: stepping off the last row sets eof and stays on it.
    if (d->row + 1 >= recordCount()) {
        // No currentRowChanged here: the row stays the same.
        d->eof = true;
        return;
    }
    ++d->row;
    emit currentRowChanged(d->row);
}

void Query::moveTo(int row)
{
    if (isEmpty())
        return;
    // e.g. with 3 rows, moveTo(10) lands on row 2 and moveTo(-5) on row 0.
    const int target = std::clamp(row, 0, recordCount() - 1);
    // Cleared even when the row does not change, so first() after next() stepped off the last row
    // makes the cursor readable again.
    d->eof = false;
    if (target == d->row)
        return;
    d->row = target;
    emit currentRowChanged(target);
}

int Query::fieldCount() const { return int(d->names.size()); }
QString Query::fieldName(int field) const { return d->names.at(size_t(field)); }
FieldType Query::fieldType(int field) const { return d->types.at(size_t(field)); }

int Query::fieldIndex(const QString& name) const
{
    // Case-insensitive and linear; with duplicate names the first exposed one wins.
    for (size_t i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString Query::asString(const QString& field) const { return cellText(d->current(field, fieldIndex(field))); }
double Query::asFloat(const QString& field) const { return cellNumber(d->current(field, fieldIndex(field))); }
// Treats the first alternative of CellRef as NULL, the same one the `{}` from current() holds.
bool Query::isNull(const QString& field) const { return d->current(field, fieldIndex(field)).index() == 0; }

CellRef Query::cell(int row, int field) const
{
    // Same bounds as value() and numberOrZero(): any out-of-range index or a closed query reads as
    // the empty cell.
    if (!d->active || row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return {};
    return d->rows.cell(row, d->columns[size_t(field)]);
}

QVariant Query::value(int row, int field) const
{
    if (!d->active || row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return {};
    return d->rows.value(row, d->columns[size_t(field)]);
}

QString Query::text(int row, int field) const
{
    const CellRef ref = cell(row, field);
    // A text cell is read again through the store so the returned QString shares the result's copy
    // rather than copying the view.
    if (std::holds_alternative<QStringView>(ref))
        return d->rows.text(row, d->columns[size_t(field)]);
    return cellText(ref);
}
double Query::number(int row, int field) const { return cellNumber(cell(row, field)); }

double Query::numberOrZero(int row, int field) const
{
    if (!d->active || row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return 0.0;
    // The store reads the number directly, with NULL and text giving 0.
    return d->rows.number(row, d->columns[size_t(field)]);
}

} // namespace qelvan::db
