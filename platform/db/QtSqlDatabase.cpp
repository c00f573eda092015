// The Qt SQL backend: any open QSqlDatabase connection. Statements go to the
// server unchanged, except on PostgreSQL, where remote objects are renamed to
// the foreign schemas the links are imported into and orafce's functions are
// named by their schema (db/PostgresDialect.h). A statement that reports
// progress runs on a thread of its own, so that the server can be asked to
// stop it while the driver waits (db/ServerCancel.h).

#include <qelvan/backends.h>

#include "db/AsciiText.h"
#include "db/GatheredOnPostgres.h"
#include "db/PostgresDialect.h"
#include "db/PostgresFailure.h"
#include "db/QtSqlConnection.h"
#include "db/ResultCollector.h"
#include "db/ServerCancel.h"
#include "db/SqliteProgress.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

namespace qelvan {

namespace {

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

// Without a way to stop the server (db/ServerCancel.h), a driver blocks in
// exec() with no callback; progress is asked between fetched rows only.
constexpr int kRowsBetweenProgress = 256;
// How often the waiting thread asks for progress while the server works.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// A cancel request that reached the server before the statement did stops
// nothing; it is sent again until the statement ends.
constexpr auto kCancelAgain = std::chrono::milliseconds(250);

// Records whether a result has begun reaching its sink: until then a
// statement may run again on a reopened connection without the sink
// seeing it twice.
class WatchedSink final : public ResultSink {
public:
    explicit WatchedSink(ResultSink& sink) : m_sink(sink) {}
    void begin(const std::vector<Column>& columns) override
    {
        m_begun = true;
        m_sink.begin(columns);
    }
    void row(const CellView* cells) override { m_sink.row(cells); }
    bool begun() const { return m_begun; }

private:
    ResultSink& m_sink;
    bool m_begun = false;
};

// Runs one statement to its end on the calling thread. `stop`, when given,
// is asked between fetched rows; true stops the statement (StatementCancelled).
// `cancel`, when given, learns the statement's handle.
void runQuery(QSqlDatabase& db, std::string_view statement, ResultSink& sink, const std::function<bool()>& stop,
              db::ServerCancel* cancel)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Decimal columns would otherwise arrive as text.
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    struct Release {
        db::ServerCancel* cancel;
        ~Release()
        {
            if (cancel)
                cancel->statementDone();
        }
    } release{cancel};
    const QString text = QString::fromUtf8(statement.data(), qsizetype(statement.size()));
    bool ran = false;
    if (cancel && cancel->needsPrepare()) {
        if (query.prepare(text)) {
            cancel->statementReady(query);
            ran = !(stop && stop()) && query.exec();
        }
    } else {
        ran = query.exec(text);
    }
    if (stop && stop())
        throw StatementCancelled();
    if (!ran)
        throw DatabaseError(db::errorText(query.lastError()));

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
        for (int i = 0; i < count; ++i) {
            const QVariant value = query.value(i);
            // A driver hands no value at all (not a null one) for a number
            // it could not convert: a NUMERIC past a double's range, valid
            // on the server. Shown as a blank it would drop out of the
            // totals unsaid; as not a number it is refused like an infinity.
            if (!value.isValid() && columns[size_t(i)].type == ColumnType::Float)
                row[size_t(i)] = std::numeric_limits<double>::quiet_NaN();
            else
                row[size_t(i)] = cellOf(value, texts[size_t(i)]);
        }
        sink.row(row.data());
        if (stop && ++rows % kRowsBetweenProgress == 0 && stop())
            throw StatementCancelled();
    }
    if (query.lastError().isValid())
        throw DatabaseError(db::errorText(query.lastError()));
}

// A statement that 取消 gave up waiting for: the server has not ended it
// (its network gone, a cancel request that cannot reach it), and it keeps
// the connection until it does. Nothing else may use the connection
// meanwhile; the window is not held for it.
struct StatementInFlight {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;       ///< nobody waits for its rows any more
    std::atomic<bool> stopping{false};
    std::exception_ptr failure;
    std::unique_ptr<db::ServerCancel> cancel;
    std::thread worker;

    bool givenUp()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return abandoned;
    }
    void giveUp()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        abandoned = true;
    }

    bool waitFor(std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return ended.wait_for(lock, time, [&] { return done; });
    }
};

// Hands rows on until the statement is given up; the sink may be gone then.
class GuardedSink final : public ResultSink {
public:
    GuardedSink(ResultSink& sink, StatementInFlight& flight) : m_sink(sink), m_flight(flight) {}
    void begin(const std::vector<Column>& columns) override
    {
        const std::lock_guard<std::mutex> lock(m_flight.mutex);
        if (m_flight.abandoned)
            throw StatementCancelled();
        m_sink.begin(columns);
    }
    void row(const CellView* cells) override
    {
        const std::lock_guard<std::mutex> lock(m_flight.mutex);
        if (m_flight.abandoned)
            throw StatementCancelled();
        m_sink.row(cells);
    }

private:
    ResultSink& m_sink;
    StatementInFlight& m_flight;
};

// How long 取消 waits for the server to end a statement before it gives
// the window back and leaves the statement to end on its own.
constexpr auto kGiveUpAfter = std::chrono::milliseconds(800);

// The statement on a thread of its own while this thread asks `progress`
// every few milliseconds; when it says stop, the server is asked to cancel
// and this thread waits for the statement to end (still asking `progress`,
// so a box stays painted), for kGiveUpAfter at most: a statement still
// running then is left in `leftRunning`, holding the connection. The
// connection is the statement thread's alone meanwhile: nothing here touches
// it, and the sink is handed rows only there. The exceptions of either
// thread are passed on here.
void runOnItsOwnThread(QSqlDatabase& db, std::string_view statement, ResultSink& sink,
                       const ProgressCallback& progress, std::unique_ptr<db::ServerCancel> serverCancel,
                       std::shared_ptr<StatementInFlight>& leftRunning)
{
    auto flight = std::make_shared<StatementInFlight>();
    flight->cancel = std::move(serverCancel);
    auto guarded = std::make_shared<GuardedSink>(sink, *flight);
    flight->worker = std::thread([flight, guarded, db, text = std::string(statement)]() mutable {
        std::exception_ptr failure;
        try {
            runQuery(db, text, *guarded, [&] { return flight->stopping.load(); }, flight->cancel.get());
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(flight->mutex);
        flight->failure = failure;
        flight->done = true;
        flight->ended.notify_all();
    });

    std::exception_ptr progressFailure;
    auto lastCancel = std::chrono::steady_clock::now();
    auto stoppedAt = lastCancel;
    for (;;) {
        if (flight->waitFor(kPollInterval))
            break;
        bool goOn = false;
        try {
            goOn = progress();
        } catch (...) {
            if (!progressFailure)
                progressFailure = std::current_exception();
        }
        const auto now = std::chrono::steady_clock::now();
        if (!flight->stopping && !goOn) {
            flight->stopping = true;
            flight->cancel->cancel();
            lastCancel = stoppedAt = now;
        } else if (flight->stopping && now - stoppedAt >= kGiveUpAfter) {
            {
                const std::lock_guard<std::mutex> lock(flight->mutex);
                if (!flight->done) {
                    flight->abandoned = true;
                    leftRunning = flight;
                }
            }
            if (leftRunning == flight)
                break;
        } else if (flight->stopping && now - lastCancel >= kCancelAgain) {
            flight->cancel->cancel();
            lastCancel = now;
        }
    }
    if (leftRunning != flight)
        flight->worker.join();
    if (progressFailure)
        std::rethrow_exception(progressFailure);
    if (flight->stopping)
        throw StatementCancelled();
    if (flight->failure)
        std::rethrow_exception(flight->failure);
}

// One statement with the progress the caller asked for, by the best means
// the driver allows.
void run(QSqlDatabase& db, std::string_view statement, ResultSink& sink, const ProgressCallback* progress,
         std::shared_ptr<StatementInFlight>& leftRunning)
{
    if (!progress || !*progress)
        return runQuery(db, statement, sink, {}, nullptr);
    if (sqlite3* lite = sqliteHandle(db)) {
        const db::SqliteProgress watch(lite, progress);
        try {
            runQuery(db, statement, sink, {}, nullptr);
        } catch (const DatabaseError&) {
            watch.throwIfStopped();
            throw;
        }
        return;
    }
    // A host listening for notifications has the driver read the connection
    // on its own thread whenever the socket stirs: no second thread then.
    std::unique_ptr<db::ServerCancel> cancel;
    if (db.driver()->subscribedToNotifications().isEmpty())
        cancel = db::ServerCancel::forConnection(db);
    if (cancel)
        return runOnItsOwnThread(db, statement, sink, *progress, std::move(cancel), leftRunning);
    runQuery(db, statement, sink, [&] { return !(*progress)(); }, nullptr);
}

// A connection serves one statement at a time. A second one started while
// one runs comes from the host's code inside the running one's progress
// callback (its timers and slots run while the window waits), on the
// window's thread, while the first may be on a thread of its own on the same
// connection: it is refused, whichever wrapper of the connection it comes
// through.
class BusyConnection {
public:
    explicit BusyConnection(const QString& name) : m_name(name)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        if (!busy().insert(m_name).second)
            throw DatabaseError("数据库连接“" + m_name.toStdString() + "”正在执行另一条语句，不能同时执行这一条");
    }
    ~BusyConnection()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        busy().erase(m_name);
    }
    BusyConnection(const BusyConnection&) = delete;
    BusyConnection& operator=(const BusyConnection&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::set<QString>& busy()
    {
        static std::set<QString> names;
        return names;
    }
    QString m_name;
};

// Discards rows nobody reads (the links opened ahead of a statement).
class NoRows final : public ResultSink {
public:
    void begin(const std::vector<Column>&) override {}
    void row(const CellView*) override {}
};

class QtSqlDatabase final : public Database, public Cancellable, public DialectAware, public LinkAware {
public:
    explicit QtSqlDatabase(QString connectionName) : m_name(std::move(connectionName))
    {
        const QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.isValid() || !db.isOpen())
            throw DatabaseError("数据库连接“" + m_name.toStdString() + "”没有打开");
        m_postgres = db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    }

    ~QtSqlDatabase() override
    {
        // What still runs (links being opened ahead) is asked to stop and
        // given a moment, so that it does not outlive the host's connection
        // when it need not. A statement the server does not end keeps its
        // thread; it ends with the statement, owning what it uses.
        if (m_inFlight && m_inFlight->worker.joinable()) {
            m_inFlight->stopping = true;
            if (!m_inFlight->givenUp() && m_inFlight->cancel)
                m_inFlight->cancel->cancel();
            if (m_inFlight->waitFor(std::chrono::milliseconds(1000)))
                m_inFlight->worker.join();
            else
                m_inFlight->worker.detach();
        }
    }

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

    SqlDialect dialect() const override { return m_postgres ? SqlDialect::PostgreSQL : SqlDialect::Oracle; }

    // A link is the foreign server of its folded name on PostgreSQL; other
    // servers resolve link names as Oracle does.
    std::string linkTarget(std::string_view link) override
    {
        return m_postgres ? db::postgresServerName(plainLinkName(link)) : plainLinkName(link);
    }

    void prepareLinks(const std::vector<std::string>& links) override
    {
        if (!m_postgres || links.empty() || m_gather == Gather::No)
            return;
        if (m_inFlight) {
            if (!m_inFlight->waitFor(std::chrono::milliseconds(0)))
                return;
            settle();
        }
        QSqlDatabase db = connection();
        if (!db.driver()->subscribedToNotifications().isEmpty())
            return;
        std::unique_ptr<db::ServerCancel> cancel = db::ServerCancel::forConnection(db);
        if (!cancel)
            return;
        // Connections are opened on the host server by the extension, one
        // after the other (dblink connects synchronously), while the clerk
        // picks the dates: on the window's connection, so that the next
        // statement of the session finds them; it waits for the rest.
        auto flight = std::make_shared<StatementInFlight>();
        flight->cancel = std::move(cancel);
        auto found = std::make_shared<std::atomic<int>>(int(m_gather));
        const std::string prepare = db::prepareStatement(links);
        flight->worker = std::thread([flight, found, db, prepare]() mutable {
            try {
                NoRows none;
                const auto stop = [&] { return flight->stopping.load(); };
                if (Gather(found->load()) == Gather::Unknown)
                    found->store(int(askGather(db) ? Gather::Yes : Gather::No));
                if (Gather(found->load()) == Gather::Yes && !stop())
                    runQuery(db, prepare, none, stop, flight->cancel.get());
            } catch (...) {
                // A link that cannot be opened now is named by the statement that needs it.
            }
            const std::lock_guard<std::mutex> lock(flight->mutex);
            flight->done = true;
            flight->ended.notify_all();
        });
        m_inFlight = std::move(flight);
        m_found = std::move(found);
    }

    void streamGathered(const GatheredStatement& statement, ResultSink& sink,
                        const ProgressCallback* progress) override
    {
        if (!m_postgres)
            return runStatement(statement.asOneStatement(), progress, sink);
        if (m_gather == Gather::Unknown) {
            const BusyConnection busy(m_name);
            waitForTheConnection(progress);
            QSqlDatabase db = connection();
            m_gather = askGather(db) ? Gather::Yes : Gather::No;
        }
        if (m_gather == Gather::No)
            return runStatement(statement.asOneStatement(), progress, sink);
        const BusyConnection busy(m_name);
        waitForTheConnection(progress);
        QSqlDatabase db = connection();

        const db::PostgresRewrite outer = db::rewriteForPostgres(statement.outer);
        const std::string host = db::gatherStatement(statement, outer.statement);
        try {
            runAgainIfBroken(db, host, sink, progress);
        } catch (const StatementCancelled&) {
            throw;
        } catch (const db::ConnectionLost&) {
            throw;
        } catch (const DatabaseError& e) {
            std::string named = db::explainGatherFailure(e.what(), statement);
            if (named.empty())
                named = db::explainPostgresFailure(db, e.what(), outer);
            throw DatabaseError(db::inTheClerksWords(named));
        }
    }

private:
    enum class Gather { Unknown, Yes, No };

    // Whether the session may call the extension's gather (asked once).
    static bool askGather(QSqlDatabase& db)
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        return query.exec(QString::fromLatin1(db::kGatherAvailableStatement)) && query.next() &&
               query.value(0).toBool();
    }

    void runStatement(std::string_view statement, const ProgressCallback* progress, ResultSink& sink)
    {
        const BusyConnection busy(m_name);
        waitForTheConnection(progress);
        QSqlDatabase db = connection();
        if (!m_postgres)
            return runAgainIfBroken(db, statement, sink, progress);

        const db::PostgresRewrite rewrite = db::rewriteForPostgres(statement);
        try {
            runAgainIfBroken(db, rewrite.statement, sink, progress);
        } catch (const StatementCancelled&) {
            throw;
        } catch (const db::ConnectionLost&) {
            throw;
        } catch (const DatabaseError& e) {
            throw DatabaseError(db::inTheClerksWords(db::explainPostgresFailure(db, e.what(), rewrite)));
        }
    }

    // Joins what ran on the connection without the window.
    void settle()
    {
        if (m_inFlight->worker.joinable())
            m_inFlight->worker.join();
        if (m_found && Gather(m_found->load()) != Gather::Unknown)
            m_gather = Gather(m_found->load());
        m_inFlight.reset();
        m_found.reset();
    }

    // The connection free for the next statement: the links being opened
    // ahead are waited for (取消 stops that too), a statement the server has
    // not ended after 取消 for a moment, and then the clerk is told.
    void waitForTheConnection(const ProgressCallback* progress)
    {
        if (!m_inFlight)
            return;
        const bool leftOver = m_inFlight->givenUp();
        const auto started = std::chrono::steady_clock::now();
        auto stoppedAt = started;
        while (!m_inFlight->waitFor(kPollInterval)) {
            const auto now = std::chrono::steady_clock::now();
            if (leftOver && now - started >= kGiveUpAfter)
                throw DatabaseError("上一个查询已取消，但数据库服务器还没有结束它（与服务器之间的网络可能中断了）。"
                                    "它结束之前这个连接不能查询，请稍后再试。");
            if (!leftOver && progress && *progress && !m_inFlight->stopping && !(*progress)()) {
                m_inFlight->stopping = true;
                m_inFlight->cancel->cancel();
                stoppedAt = now;
            }
            if (m_inFlight->stopping && now - stoppedAt >= kGiveUpAfter) {
                m_inFlight->giveUp();
                throw StatementCancelled();
            }
        }
        settle();
    }

    // A connection found broken (the server restarted, or ended the session)
    // is opened again once with its own parameters, and the statement runs
    // again on it if nothing of its result was handed on yet.
    void runAgainIfBroken(QSqlDatabase& db, std::string_view statement, ResultSink& sink,
                          const ProgressCallback* progress)
    {
        WatchedSink watched(sink);
        try {
            run(db, statement, watched, progress, m_inFlight);
        } catch (const StatementCancelled&) {
            throw;
        } catch (const DatabaseError&) {
            if (watched.begun() || !db::connectionBroken(db, m_postgres))
                throw;
            db::reopen(db);
            // The extension's connections were the old session's.
            run(db, statement, watched, progress, m_inFlight);
        }
    }

    // Looked up on every use and never closed: the connection is the
    // caller's. One found closed (a driver closes its connection when the
    // server goes away) is opened again with its own parameters.
    QSqlDatabase connection() const
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.isValid())
            throw DatabaseError("数据库连接“" + m_name.toStdString() + "”已不存在");
        if (!db.isOpen())
            db::reopen(db);
        return db;
    }

    QString m_name;
    bool m_postgres = false;
    Gather m_gather = Gather::Unknown;
    /// What runs on the connection without the window waiting for it.
    std::shared_ptr<StatementInFlight> m_inFlight;
    std::shared_ptr<std::atomic<int>> m_found;   ///< what the links' preparation found out
};

} // namespace

std::unique_ptr<Database> wrapQtSqlConnection(const std::string& connectionName)
{
    return std::make_unique<QtSqlDatabase>(QString::fromStdString(connectionName));
}

} // namespace qelvan
