#include "db/EmbeddedDatabase.h"

#include "db/AsciiText.h"
#include "db/DatabaseFile.h"
#include "db/DecimalSum.h"
#include "db/GroupedSums.h"
#include "db/LinkAttachments.h"
#include "db/OracleDialect.h"
#include "db/RemoteObjects.h"
#include "db/ResultCollector.h"
#include "db/SqliteProgress.h"
#include "db/VectorRegisters.h"

#include <qelvan/backends.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <filesystem>
#include <optional>

namespace qelvan::db {

namespace {

bool contains(const std::string& upperText, const char* word) { return upperText.find(word) != std::string::npos; }

// SQLite's affinity rules, with dates (stored as ISO text) read as text and
// the remaining numeric declarations (NUMBER, DECIMAL) as floating point.
ColumnType declaredType(const char* decl)
{
    if (!decl || !*decl)
        return ColumnType::Unknown;
    const std::string t = asciiUpper(decl);
    if (contains(t, "INT"))
        return ColumnType::Integer;
    if (contains(t, "CHAR") || contains(t, "CLOB") || contains(t, "TEXT") || contains(t, "BLOB"))
        return ColumnType::Text;
    if (contains(t, "REAL") || contains(t, "FLOA") || contains(t, "DOUB"))
        return ColumnType::Float;
    if (contains(t, "DATE") || contains(t, "TIME"))
        return ColumnType::Text;
    return ColumnType::Float;
}

// True when only blanks, semicolons and comments follow.
bool onlyTrailingNoise(const char* p, const char* end)
{
    while (p < end) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ';' || *p == '\f') {
            ++p;
        } else if (p + 1 < end && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            const char* close = p + 2;
            while (close + 1 < end && !(close[0] == '*' && close[1] == '/'))
                ++close;
            if (close + 1 >= end)
                return true;   // an unterminated comment runs to the end
            p = close + 2;
        } else {
            return false;
        }
    }
    return true;
}

// The engine's names of remote objects ("@LNK1.XSVXSFP0", as SQLite writes
// them in its messages) and how the statement wrote each.
struct WrittenName {
    std::string engine;
    std::string written;
    std::string link;
};

bool isNamePart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
           || c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// An error of a statement that reads links, in the user's terms: each remote
// object as the statement wrote it, and the link and file it was read from.
std::string explainFailure(std::string message, std::vector<WrittenName> names, const LinkAttachments& links)
{
    // Longest first, so "@L.T" cannot replace the start of "@L.TX".
    std::sort(names.begin(), names.end(),
              [](const WrittenName& a, const WrittenName& b) { return a.engine.size() > b.engine.size(); });
    std::string link;
    for (const WrittenName& name : names) {
        for (auto at = message.find(name.engine); at != std::string::npos; at = message.find(name.engine, at)) {
            const auto after = at + name.engine.size();
            if (after < message.size() && isNamePart(message[after])) {
                at = after;
                continue;
            }
            message.replace(at, name.engine.size(), name.written);
            at += name.written.size();
            if (link.empty())
                link = name.link;
        }
    }
    // A view of a company's database that uses what reads the engine's own
    // information names nothing: it is the link's, when the statement reads
    // one only.
    const bool unsafe = message.rfind("unsafe use of ", 0) == 0;
    if (link.empty() && unsafe && !names.empty()
        && std::all_of(names.begin(), names.end(), [&](const WrittenName& n) { return n.link == names[0].link; }))
        link = names[0].link;
    if (link.empty())
        return message;
    // What a link's database lacks, or what its views may not use, is the
    // failure a clerk meets when a company's database is not what its link
    // promised: said in Chinese.
    static const std::pair<std::string_view, std::string_view> lacks[] = {
        {"no such table: ", "没有表或视图 "},
        {"no such column: ", "没有列 "},
        {"unsafe use of virtual table ", "视图不能使用 "},
        {"unsafe use of ", "视图不能使用 "},
    };
    for (const auto& [english, chinese] : lacks)
        if (message.compare(0, english.size(), english) == 0) {
            message = std::string(chinese) + message.substr(english.size());
            break;
        }
    if (unsafe)
        message.erase(std::remove(message.begin(), message.end(), '"'), message.end());
    return "数据库链接“" + link + "”（" + links.fileOf(link) + "）出错：" + message;
}

// A damaged or unreadable file found while a statement ran. The engine does
// not say which of the files it read, so each is named.
std::optional<std::string> fileFailure(sqlite3* db, const std::string& host, const std::vector<WrittenName>& names,
                                       const LinkAttachments& links)
{
    const int code = sqlite3_errcode(db) & 0xFF;
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB && code != SQLITE_IOERR)
        return std::nullopt;
    std::string files = host;
    std::vector<std::string> named;
    for (const WrittenName& name : names) {
        if (std::find(named.begin(), named.end(), name.link) != named.end())
            continue;
        named.push_back(name.link);
        files += "、数据库链接“" + name.link + "”的文件 " + links.fileOf(name.link);
    }
    return "读取数据库文件时出错：" + engineFileReason(code) + "（" + files + "）";
}

} // namespace

namespace {

// ":memory:", "" (a temporary database) and "file:" URIs are SQLite's own
// names, not paths: they are opened as they are, once.
bool isPlainFile(const std::string& path)
{
    return !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0;
}

} // namespace

EmbeddedDatabase::EmbeddedDatabase(const std::string& path, bool readOnly)
    : m_path(isPlainFile(path) ? std::filesystem::absolute(std::filesystem::u8path(path)).lexically_normal().u8string()
                               : path),
      m_readOnly(readOnly),
      m_reopen(readOnly && isPlainFile(path))
{
    if (m_reopen)
        m_openedState = fileState(m_path);
    m_connection = open();
    m_links = std::make_unique<LinkAttachments>(m_connection.get());
}

EmbeddedDatabase::~EmbeddedDatabase() = default;

ConnectionHandle EmbeddedDatabase::open() const
{
    DatabaseFile file;
    file.kind = FileKind::Regular;
    if (isPlainFile(m_path)) {
        file = inspectDatabaseFile(m_path);
        if (file.kind == FileKind::NotRegular)
            throw openFailure(m_path, "不是普通文件");
    }
    const std::string name = m_readOnly && isPlainFile(m_path) ? readOnlyUri(m_path, file) : m_path;
    const int flags = (m_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &opened, flags, nullptr);
    ConnectionHandle connection(opened);
    if (rc != SQLITE_OK)
        throw openFailure(m_path, openFailureReason(rc, opened));
    sqlite3* raw = connection.get();
    // A company's database is read as it comes, from whoever wrote it: its
    // views, triggers and indexes may use only what reads their own rows
    // (not the engine's information: the files attached, their tables, its
    // settings), and nothing may write the structure of a file behind the
    // engine's back. Both hold for the links attached to this connection.
    if (sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK
        || sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK)
        throw openFailure(m_path, openFailureReason(sqlite3_errcode(raw), raw));
    sqlite3_extended_result_codes(raw, 0);
    sqlite3_busy_timeout(raw, 2000);
    if (const int frc = registerOracleFunctions(raw))
        throw openFailure(m_path, std::string("无法登记 Oracle 函数（") + sqlite3_errstr(frc) + "）");
    if (const int src = registerDecimalSum(raw))
        throw openFailure(m_path, std::string("无法登记 SUM 函数（") + sqlite3_errstr(src) + "）");
    if (const int grc = registerGroupedSums(raw))
        throw openFailure(m_path, std::string("无法登记 SUMS_BY 函数（") + sqlite3_errstr(grc) + "）");
    try {
        // SQLite reads the file lazily; a file that is no database fails here.
        StatementHandle probe = prepare(raw, "SELECT 1 FROM main.sqlite_master LIMIT 1");
        run(raw, probe.get());
    } catch (const DatabaseError&) {
        throw openFailure(m_path, openFailureReason(sqlite3_errcode(raw), raw));
    }
    return connection;
}

ResultSet EmbeddedDatabase::execute(std::string_view statement)
{
    ResultCollector collector;
    runStatement(statement, nullptr, collector);
    return collector.take();
}

ResultSet EmbeddedDatabase::executeWithProgress(std::string_view statement, const ProgressCallback& progress)
{
    ResultCollector collector;
    runStatement(statement, &progress, collector);
    return collector.take();
}

void EmbeddedDatabase::stream(std::string_view statement, ResultSink& sink)
{
    runStatement(statement, nullptr, sink);
}

void EmbeddedDatabase::streamWithProgress(std::string_view statement, ResultSink& sink,
                                          const ProgressCallback& progress)
{
    runStatement(statement, &progress, sink);
}

std::string EmbeddedDatabase::linkTarget(std::string_view link)
{
    std::string file;
    try {
        file = connectionLinks().resolve(plainLinkName(link));
    } catch (const DatabaseError&) {
        return {};
    }
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::u8path(file), error);
    return error ? file : resolved.u8string();
}

void EmbeddedDatabase::prepareLinks(const std::vector<std::string>&) {}

namespace {

// A failure of one piece, as the whole statement's: it names the piece's link
// where the engine's message does not already.
std::string pieceFailure(const std::string& link, const std::string& message)
{
    if (message.find("“" + link + "”") != std::string::npos)
        return message;
    return "数据库链接“" + link + "”出错：" + message;
}

std::string quotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

void bindCell(sqlite3_stmt* insert, int index, const Cell& cell)
{
    int rc = SQLITE_OK;
    if (const auto* whole = std::get_if<std::int64_t>(&cell))
        rc = sqlite3_bind_int64(insert, index, *whole);
    else if (const auto* real = std::get_if<double>(&cell))
        rc = sqlite3_bind_double(insert, index, *real);
    else if (const auto* text = std::get_if<std::string>(&cell))
        rc = sqlite3_bind_text(insert, index, text->data(), int(text->size()), SQLITE_STATIC);
    else
        rc = sqlite3_bind_null(insert, index);
    if (rc != SQLITE_OK)
        throw DatabaseError(sqlite3_errmsg(sqlite3_db_handle(insert)));
}

// The pieces' rows as the temporary table the outer statement reads, on the
// connection that runs it, for as long as the object lives. A temporary
// table lives apart from the host's file, so a read-only host is read-only
// still. A text column is declared TEXT, as the pieces' are; the others
// have no type, so that each value keeps its own (a whole-number SUM stays
// whole, as it would in one statement).
class PiecesTable {
public:
    PiecesTable(sqlite3* db, const GatheredStatement& statement, const std::vector<ResultSet>& rows) : m_db(db)
    {
        const std::string table = "temp." + std::string(GatheredStatement::piecesName);
        execute(m_db, "DROP TABLE IF EXISTS " + table);
        std::string create = "CREATE TEMP TABLE " + std::string(GatheredStatement::piecesName) + "(";
        std::string insert = "INSERT INTO " + table + " VALUES(";
        for (size_t c = 0; c < statement.columns.size(); ++c) {
            const Column& column = statement.columns[c];
            create += (c ? "," : "") + quotedName(column.name) + (column.type == ColumnType::Text ? " TEXT" : "");
            insert += c ? ",?" : "?";
        }
        execute(m_db, create + ")");
        try {
            execute(m_db, "BEGIN");
            try {
                const StatementHandle add = prepare(m_db, insert + ")");
                for (const ResultSet& piece : rows)
                    for (const std::vector<Cell>& row : piece.rows) {
                        for (size_t c = 0; c < row.size(); ++c)
                            bindCell(add.get(), int(c) + 1, row[c]);
                        insertRow(add.get());
                    }
                execute(m_db, "COMMIT");
            } catch (...) {
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        } catch (...) {
            drop();
            throw;
        }
    }
    ~PiecesTable() { drop(); }
    PiecesTable(const PiecesTable&) = delete;
    PiecesTable& operator=(const PiecesTable&) = delete;

private:
    void drop() noexcept
    {
        sqlite3_exec(m_db, ("DROP TABLE IF EXISTS temp." + std::string(GatheredStatement::piecesName)).c_str(),
                     nullptr, nullptr, nullptr);
    }

    sqlite3* m_db;
};

} // namespace

void EmbeddedDatabase::streamGathered(const GatheredStatement& statement, ResultSink& sink,
                                      const ProgressCallback* progress)
{
    if (!isPlainFile(m_path)) {
        // Nothing else can open it: the pieces cannot run beside each other.
        runStatement(statement.asOneStatement(), progress, sink);
        return;
    }
    if (statement.outer.find(GatheredStatement::piecesName) == std::string::npos)
        throw DatabaseError("statement over several links without " + std::string(GatheredStatement::piecesName));
    // From inside a running statement's progress callback, as runStatement().
    if (m_running > 0) {
        EmbeddedDatabase(m_path, m_readOnly).streamGathered(statement, sink, progress);
        return;
    }
    // Counted from the start: a statement the host starts from `progress`
    // while the pieces run gets a connection of its own, as in runStatement().
    ++m_running;
    const Running running{m_running};
    const std::vector<ResultSet> rows = gatherPieces(statement, progress);
    sqlite3* db = connection();
    const PiecesTable table(db, statement, rows);
    runOn(db, statement.outer, progress, sink);
}

// Runs the pieces on threads of their own and on the calling thread, which
// calls `progress` from within its own pieces and, once none is left to
// take, between short waits for the others. Every piece's rows or none: the
// first failure, a false from `progress` or its exception stops the other
// pieces (their connections' progress handlers see the flag within a few
// thousand instructions) and is thrown once every thread has ended.
std::vector<ResultSet> EmbeddedDatabase::gatherPieces(const GatheredStatement& statement,
                                                      const ProgressCallback* progress)
{
    const std::vector<LinkPiece>& pieces = statement.pieces;
    std::vector<ResultSet> rows(pieces.size());
    if (pieces.empty())
        return rows;

    // The longest last time first; a piece not run before first of all.
    const auto keyOf = [&](size_t i) { return pieces[i].link + '\n' + pieces[i].companies; };
    std::vector<size_t> order(pieces.size());
    std::vector<double> lastSeconds(pieces.size(), -1);
    for (size_t i = 0; i < pieces.size(); ++i) {
        order[i] = i;
        const auto last = m_pieceSeconds.find(keyOf(i));
        lastSeconds[i] = last == m_pieceSeconds.end() ? 1e9 : last->second;
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return lastSeconds[a] != lastSeconds[b] ? lastSeconds[a] > lastSeconds[b] : a < b;
    });
    std::vector<double> seconds(pieces.size(), -1);   // this time's, under `mutex`

    std::mutex mutex;
    std::condition_variable ended;
    size_t next = 0;      // the next piece to run, of `order`, under `mutex`
    size_t running = 0;   // threads not yet ended, under `mutex`
    std::exception_ptr failure;   // the first piece's that failed, under `mutex`
    std::atomic<bool> stop{false};
    bool cancelled = false;                // by `progress`, on the calling thread only
    std::exception_ptr fromProgress;       // `progress`'s, on the calling thread only
    const ProgressCallback goOn = [&stop] { return !stop.load(std::memory_order_relaxed); };
    // The calling thread's pieces ask the window too.
    const ProgressCallback goOnAndAsk = [&] {
        if (stop.load(std::memory_order_relaxed))
            return false;
        if (!progress || !*progress)
            return true;
        try {
            cancelled = !(*progress)();
        } catch (...) {
            fromProgress = std::current_exception();
        }
        if (cancelled || fromProgress)
            stop = true;
        return !stop.load(std::memory_order_relaxed);
    };

    // Takes pieces until none is left or the gathering stops.
    const auto work = [&](const ProgressCallback& keepGoing) {
        for (;;) {
            size_t i = 0;
            std::unique_ptr<EmbeddedDatabase> piece;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (stop || next == pieces.size())
                    break;
                i = order[next++];
                const auto kept = std::find_if(m_pieceConnections.begin(), m_pieceConnections.end(),
                                               [&](const auto& c) { return c.first == pieces[i].link; });
                if (kept != m_pieceConnections.end()) {
                    piece = std::move(kept->second);
                    m_pieceConnections.erase(kept);
                }
            }
            std::exception_ptr error;
            const auto started = std::chrono::steady_clock::now();
            try {
                if (!piece)
                    piece = std::make_unique<EmbeddedDatabase>(m_path, true);
                ResultCollector collector;
                piece->runStatement(pieces[i].statement, &keepGoing, collector);
                rows[i] = collector.take();
                if (rows[i].columns.size() != statement.columns.size())
                    throw DatabaseError("语句给出 " + std::to_string(rows[i].columns.size()) + " 列，应为 "
                                        + std::to_string(statement.columns.size()) + " 列");
            } catch (const StatementCancelled&) {
                // Stopped: what stopped it is said by whoever set the flag.
            } catch (const DatabaseError& e) {
                error = std::make_exception_ptr(DatabaseError(pieceFailure(pieces[i].link, e.what())));
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex);
            if (!error && !stop)
                seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (piece)   // usable after a failure too, as every connection of ours
                m_pieceConnections.emplace_back(pieces[i].link, std::move(piece));
            if (error) {
                if (!failure)
                    failure = error;
                stop = true;
            }
        }
    };
    const auto worker = [&] {
        work(goOn);
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        ended.notify_one();
    };

    // The calling thread is one of the cores.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = std::min<size_t>(cores, pieces.size()) - 1;
    std::vector<std::thread> threads;
    struct Join {
        std::vector<std::thread>& threads;
        std::atomic<bool>& stop;
        ~Join()
        {
            stop = true;
            for (std::thread& thread : threads)
                thread.join();
        }
    } join{threads, stop};
    threads.reserve(wanted);
    for (size_t t = 0; t < wanted; ++t) {
        try {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ++running;
            }
            threads.emplace_back(worker);
        } catch (const std::system_error&) {
            const std::lock_guard<std::mutex> lock(mutex);
            --running;
            break;   // fewer threads, the same pieces
        }
    }

    work(goOnAndAsk);
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
        ended.wait_for(lock, std::chrono::milliseconds(5));
        if (running == 0 || stop || !progress || !*progress)
            continue;
        lock.unlock();
        goOnAndAsk();
        lock.lock();
    }
    lock.unlock();
    // As many kept as a head office's links usually are: each holds its
    // files open and a page cache of its own.
    constexpr size_t kept = 16;
    if (m_pieceConnections.size() > kept)
        m_pieceConnections.erase(m_pieceConnections.begin(),
                                 m_pieceConnections.end() - std::ptrdiff_t(kept));
    if (m_pieceSeconds.size() > 4096)   // a head office's pieces are far fewer
        m_pieceSeconds.clear();
    for (size_t i = 0; i < pieces.size(); ++i)
        if (seconds[i] >= 0)
            m_pieceSeconds[keyOf(i)] = seconds[i];
    if (fromProgress)
        std::rethrow_exception(fromProgress);
    if (cancelled)
        throw StatementCancelled();
    if (failure)
        std::rethrow_exception(failure);
    return rows;
}

LinkAttachments& EmbeddedDatabase::connectionLinks()
{
    if (m_running == 0)
        connection();
    return *m_links;
}

// A read-only file may be replaced under us (the nightly copy of a company's
// database), and a connection keeps reading the file it opened. Opening it
// for every statement costs about a millisecond; opening it again only when
// its state changed reads the same. Writes in place are SQLite's own to see,
// but a file opened immutable would not see them, so any change reopens.
sqlite3* EmbeddedDatabase::connection()
{
    if (m_reopen) {
        std::optional<FileState> now = fileState(m_path);
        if (!m_connection || !now || !m_openedState || *now != *m_openedState) {
            m_links.reset();
            m_connection.reset();
            m_openedState.reset();
            m_connection = open();
            m_openedState = now;
            m_links = std::make_unique<LinkAttachments>(m_connection.get());
        }
    }
    return m_connection.get();
}

void EmbeddedDatabase::runStatement(std::string_view statement, const ProgressCallback* progress, ResultSink& sink)
{
    // A statement started while one of ours runs comes from inside that
    // one's progress callback (the host's code, while the progress box
    // handles the application's events). SQLite forbids touching the running
    // connection there: attaching or detaching links, or reopening a file
    // that was replaced, would pull it from under the running statement. It
    // gets a connection of its own, for itself alone.
    if (m_running > 0) {
        if (!isPlainFile(m_path))
            throw DatabaseError("数据库 " + m_path + " 正在执行另一条语句，不能同时执行这一条");
        EmbeddedDatabase(m_path, m_readOnly).runStatement(statement, progress, sink);
        return;
    }
    ++m_running;
    const Running running{m_running};
    runOn(connection(), statement, progress, sink);
}

void EmbeddedDatabase::runOn(sqlite3* db, std::string_view statement, const ProgressCallback* progress,
                             ResultSink& sink)
{
    LinkAttachments& links = *m_links;
    std::vector<WrittenName> names;
    std::string rewritten;
    std::string_view sql = statement;
    if (std::memchr(statement.data(), '@', statement.size())) {
        RemoteRewrite r = rewriteRemoteObjects(statement, [&](const RemoteName& name) {
            names.push_back({linkSchemaName(name.upperLink) + "." + std::string(name.object), std::string(name.written),
                             name.upperLink});
            return attachedObjectName(name);
        });
        if (!r.links.empty()) {
            links.require(r.links);
            rewritten = std::move(r.statement);
            sql = rewritten;
        }
    }
    const auto fail = [&](const char* message) {
        if (std::optional<std::string> file = fileFailure(db, m_path, names, links))
            return DatabaseError(*file);
        return DatabaseError(nameTruncatedColumn(explainFailure(message, names, links), statement));
    };

    const char* tail = nullptr;
    StatementHandle owner;
    try {
        owner = prepare(db, sql, &tail);
    } catch (const DatabaseError& e) {
        throw fail(e.what());
    }
    sqlite3_stmt* stmt = owner.get();
    if (!stmt)
        throw DatabaseError("没有要执行的语句");
    if (!onlyTrailingNoise(tail, sql.data() + sql.size()))
        throw DatabaseError("一次只能执行一条语句");

    const int count = sqlite3_column_count(stmt);
    std::vector<Column> columns(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        columns[size_t(i)].name = sqlite3_column_name(stmt, i);
        columns[size_t(i)].type = declaredType(sqlite3_column_decltype(stmt, i));
    }
    sink.begin(columns);

    const SqliteProgress watch(db, progress);
    // Texts point into SQLite's own buffers, valid until the next step.
    std::vector<CellView> row(static_cast<size_t>(count));
    int rc;
    // Before each step: the sink may have run the host's code.
    while ((releaseWideRegisters(), rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            CellView& cell = row[size_t(i)];
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                cell = std::int64_t(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                cell = sqlite3_column_double(stmt, i);
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                cell = std::string_view(text ? text : "", size_t(sqlite3_column_bytes(stmt, i)));
                break;
            }
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, i));
                const int bytes = sqlite3_column_bytes(stmt, i);
                cell = std::string_view(blob ? blob : "", size_t(bytes));
                break;
            }
            default:
                cell = std::monostate();
            }
        }
        sink.row(row.data());
    }
    if (rc != SQLITE_DONE) {
        watch.throwIfStopped();
        throw fail(sqlite3_errmsg(db));
    }
}

} // namespace qelvan::db

namespace qelvan {

std::unique_ptr<Database> openEmbeddedDatabase(const std::string& path, bool readOnly)
{
    return std::make_unique<db::EmbeddedDatabase>(path, readOnly);
}

} // namespace qelvan
