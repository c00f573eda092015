// The Qt SQL backend: any open QSqlDatabase connection. Statements go to the
// server unchanged, except on PostgreSQL, where remote objects are renamed to
// the foreign schemas the links are imported into (db/PostgresDialect.h).

#include <qelvan/backends.h>

#include "db/PostgresDialect.h"
#include "db/PostgresFailure.h"
#include "db/ResultCollector.h"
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
// A text is written into `text`, which the view points into.
CellView cellOf(const QVariant& value, std::string& text)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return std::int64_t(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        return v <= qulonglong(INT64_MAX) ? CellView(std::int64_t(v)) : CellView(double(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        text.assign(bytes.constData(), size_t(bytes.size()));
        break;
    }
    case QMetaType::QDate:
        text = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const bool midnight = dt.time() == QTime(0, 0);
        text = dt.toString(midnight ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                   .toStdString();
        break;
    }
    default:
        text = value.toString().toStdString();
        break;
    }
    return std::string_view(text);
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

    ResultSet execute(std::string_view statement) override
    {
        db::ResultCollector collector;
        runStatement(statement, nullptr, collector);
        return collector.take();
    }

    ResultSet executeWithProgress(std::string_view statement, const ProgressCallback& progress) override
    {
        db::ResultCollector collector;
        runStatement(statement, &progress, collector);
        return collector.take();
    }

    void stream(std::string_view statement, ResultSink& sink) override { runStatement(statement, nullptr, sink); }

    void streamWithProgress(std::string_view statement, ResultSink& sink, const ProgressCallback& progress) override
    {
        runStatement(statement, &progress, sink);
    }

private:
    void runStatement(std::string_view statement, const ProgressCallback* progress, ResultSink& sink)
    {
        QSqlDatabase db = connection();
        if (db.driver()->dbmsType() != QSqlDriver::PostgreSQL)
            return run(db, statement, sink, progress);

        const db::PostgresRewrite rewrite = db::rewriteForPostgres(statement);
        try {
            if (db::callsOracleDateFunctions(rewrite.statement))
                useOrafce(db);
            run(db, rewrite.statement, sink, progress);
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
        db::ResultCollector collector;
        run(db, "SELECT current_setting('search_path')", collector);
        const ResultSet current = collector.take();
        const Cell& value = current.rows.empty() ? Cell() : current.rows.front().front();
        const std::string path = value.index() == 3 ? std::get<std::string>(value) : std::string();
        if (const auto next = db::searchPathWithOrafce(path)) {
            db::ResultCollector ignored;
            run(db, "SET search_path TO " + *next, ignored);
        }
    }

    static void run(QSqlDatabase& db, std::string_view statement, ResultSink& sink,
                    const ProgressCallback* progress = nullptr)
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

        const QSqlRecord record = query.record();
        const int count = record.count();
        std::vector<Column> columns;
        for (int i = 0; i < count; ++i)
            columns.push_back({record.fieldName(i).toStdString(), typeOf(record.field(i).metaType())});
        sink.begin(columns);
        std::vector<CellView> row(static_cast<size_t>(count));
        std::vector<std::string> texts(static_cast<size_t>(count));
        size_t rows = 0;
        while (query.next()) {
            for (int i = 0; i < count; ++i)
                row[size_t(i)] = cellOf(query.value(i), texts[size_t(i)]);
            sink.row(row.data());
            if (betweenRows && ++rows % kRowsBetweenProgress == 0 && !(*progress)())
                throw StatementCancelled();
        }
        if (query.lastError().isValid()) {
            watch.throwIfStopped();
            throw DatabaseError(errorText(query.lastError()));
        }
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
