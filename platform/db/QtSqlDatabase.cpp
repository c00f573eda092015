// The Qt SQL backend: any open QSqlDatabase connection. Statements go to the
// server unchanged, except on PostgreSQL, where remote objects are renamed to
// the foreign schemas the links are imported into (db/PostgresDialect.h).

#include <qelvan/backends.h>

#include "db/PostgresDialect.h"
#include "db/PostgresFailure.h"
#include "db/SqliteProgress.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace qelvan {

namespace {

std::string errorText(const QSqlError& error)
{
    // The server's own words when the driver has them.
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return (text.isEmpty() ? error.text() : text).toStdString();
}

ColumnType typeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ColumnType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnType::Float;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return ColumnType::Text;
    default:
        return ColumnType::Unknown;
    }
}

// Dates take the embedded backend's text form, so both backends read alike.
Cell cellOf(const QVariant& value)
{
    if (value.isNull())
        return Cell();
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Cell(std::int64_t(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        return v <= qulonglong(INT64_MAX) ? Cell(std::int64_t(v)) : Cell(double(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Cell(value.toDouble());
    case QMetaType::QByteArray:
        return Cell(value.toByteArray().toStdString());
    case QMetaType::QDate:
        return Cell(value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const bool midnight = dt.time() == QTime(0, 0);
        return Cell(dt.toString(midnight ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        .toStdString());
    }
    default:
        return Cell(value.toString().toStdString());
    }
}

// The connection's SQLite handle when the driver is Qt's SQLite driver, or
// null. On Debian that driver links the system's SQLite, the library the
// embedded backend uses, so the handle takes its progress handler.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Other drivers block inside exec() until the server has the first rows,
// with no callback; progress is asked between fetched rows only.
constexpr int kRowsBetweenProgress = 256;

class QtSqlDatabase final : public Database, public Cancellable {
public:
    explicit QtSqlDatabase(QString connectionName) : m_name(std::move(connectionName)) { connection(); }

    ResultSet execute(std::string_view statement) override { return runStatement(statement, nullptr); }

    ResultSet executeWithProgress(std::string_view statement, const ProgressCallback& progress) override
    {
        return runStatement(statement, &progress);
    }

private:
    ResultSet runStatement(std::string_view statement, const ProgressCallback* progress)
    {
        QSqlDatabase db = connection();
        if (db.driver()->dbmsType() != QSqlDriver::PostgreSQL)
            return run(db, statement, progress);

        const db::PostgresRewrite rewrite = db::rewriteForPostgres(statement);
        try {
            if (db::callsOracleDateFunctions(rewrite.statement))
                useOrafce(db);
            return run(db, rewrite.statement, progress);
        } catch (const StatementCancelled&) {
            throw;
        } catch (const DatabaseError& e) {
            throw DatabaseError(db::explainPostgresFailure(db, e.what(), rewrite));
        }
    }

    // orafce's TRUNC and TO_DATE must come before PostgreSQL's own. Checked
    // before each statement that calls them, since the host may have reopened
    // its connection since the last one; set only when the session's path
    // does not already have them first (as a DBA's ALTER ROLE ... SET
    // search_path gives it).
    static void useOrafce(QSqlDatabase& db)
    {
        const ResultSet current = run(db, "SELECT current_setting('search_path')");
        const Cell& value = current.rows.empty() ? Cell() : current.rows.front().front();
        const std::string path = value.index() == 3 ? std::get<std::string>(value) : std::string();
        if (const auto next = db::searchPathWithOrafce(path))
            run(db, "SET search_path TO " + *next);
    }

    static ResultSet run(QSqlDatabase& db, std::string_view statement, const ProgressCallback* progress = nullptr)
    {
        sqlite3* lite = progress ? sqliteHandle(db) : nullptr;
        const db::SqliteProgress watch(lite, lite ? progress : nullptr);
        const bool betweenRows = progress && *progress && !lite;

        QSqlQuery query(db);
        query.setForwardOnly(true);
        // Decimal columns would otherwise arrive as text.
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!query.exec(QString::fromUtf8(statement.data(), qsizetype(statement.size())))) {
            watch.throwIfStopped();
            throw DatabaseError(errorText(query.lastError()));
        }

        ResultSet result;
        const QSqlRecord record = query.record();
        const int count = record.count();
        for (int i = 0; i < count; ++i)
            result.columns.push_back({record.fieldName(i).toStdString(), typeOf(record.field(i).metaType())});
        while (query.next()) {
            std::vector<Cell>& row = result.rows.emplace_back();
            row.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                row.push_back(cellOf(query.value(i)));
            if (betweenRows && result.rows.size() % kRowsBetweenProgress == 0 && !(*progress)())
                throw StatementCancelled();
        }
        if (query.lastError().isValid()) {
            watch.throwIfStopped();
            throw DatabaseError(errorText(query.lastError()));
        }

        for (int i = 0; i < count; ++i) {
            Column& column = result.columns[size_t(i)];
            if (column.type != ColumnType::Unknown)
                continue;
            for (const auto& row : result.rows) {
                const Cell& cell = row[size_t(i)];
                if (cell.index() != 0) {
                    column.type = cell.index() == 1 ? ColumnType::Integer
                                  : cell.index() == 2 ? ColumnType::Float
                                                      : ColumnType::Text;
                    break;
                }
            }
        }
        return result;
    }

    // Looked up on every use and never closed: the connection is the caller's.
    QSqlDatabase connection() const
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.isValid() || !db.isOpen())
            throw DatabaseError("No open database connection named '" + m_name.toStdString() + "'");
        return db;
    }

    QString m_name;
};

} // namespace

std::unique_ptr<Database> wrapQtSqlConnection(const std::string& connectionName)
{
    return std::make_unique<QtSqlDatabase>(QString::fromStdString(connectionName));
}

} // namespace qelvan
