// 全部公司 of a head office whose companies are on many branch databases,
// each across its own stretch of network: the window's path (the plug-in's
// Qt SQL backend on the host server, the statement the window sends, its
// progress watch and its 取消) against a plain client that sends every
// branch its grouped piece at once and merges the rows itself, and against
// one company alone through the window's path, A B C in every pair.
//
// The branch databases are those of `scripts/postgres branches` (4,000
// lines each, one company each, on the two company servers in turn), the
// network the latency proxy: a route per branch for the host server's links
// and one per branch for the plain client, so that round trips are counted
// apart. The fault mode breaks one branch in the ways a wide-area network
// and a busy branch do, and says how long the window waits, what its 取消
// does, what still runs on the branches a second later and what the next
// 全部公司 gives. The replication mode subscribes the host server to every
// branch's sales and compares the summary read locally.

#include "BranchBench.h"

#include "LatencyProxy.h"
#include "Paired.h"
#include "SummaryTotals.h"

#include "SalesStatements.h"

#include <qelvan/backends.h>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qelvan::bench {

namespace {

using Clock = std::chrono::steady_clock;
// The host database `scripts/postgres branches` loads and the bench opens as "branch-host";
// kReplica is a second database on the same server that the replication mode creates, and drops
// both before and after its run.
constexpr const char* kDatabase = "qelvan_branches";
constexpr const char* kReplica = "qelvan_branches_replica";
// The one year every statement covers: the branch pieces, the window's summary and the replica's
// summary all use these two dates, so their sums can be compared to the cent.
const QDate kStart(2024, 7, 1), kEnd(2025, 6, 30);

// Elapsed milliseconds as a double on the steady clock, so a change of the wall clock during a run
// does not move the timings.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Registers a QPSQL connection under `name` and opens it. Later code finds it again by that name
// through QSqlDatabase::database, and WindowPath wraps it by the same name. `host` is the socket
// folder throughout, which libpq reads as a Unix-socket directory. Failure throws with the
// connection's name and the driver's text.
QSqlDatabase open(const QString& name, const QString& host, int port, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(QStringLiteral("qelvan"));
    db.setDatabaseName(database);
    if (!db.open())
        throw std::runtime_error(name.toStdString() + ": " + db.lastError().text().toStdString());
    return db;
}

// Runs a statement only for its effect. A failure throws with the statement and the server's
// message, so a failed set-up step stops the whole bench.
void exec(QSqlDatabase db, const QString& statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw std::runtime_error(statement.toStdString() + ": " + q.lastError().text().toStdString());
}

// The first column of the first row, or an invalid QVariant when there is no row; callers' toInt()
// then gives 0.
QVariant scalar(QSqlDatabase db, const QString& statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw std::runtime_error(statement.toStdString() + ": " + q.lastError().text().toStdString());
    return q.next() ? q.value(0) : QVariant();
}

// One per foreign server found on the host. It has two proxy routes to the same company-server
// socket, so the host's link traffic and the plain client's are counted apart.
struct Branch {
    QString link;       ///< BR01
    QString code;       ///< its one company
    QString database;   ///< on its company server
    int serverPort = 0; ///< the company server's (Unix socket in the folder)
    int linkRoute = 0;  ///< the proxy's port the host server's link goes through
    int plainRoute = 0; ///< and the plain client's
};

// The company as sales:: statements take it: its code, its link, and a name made of 分公司 and the
// link from its third character on, so BR01 gives 分公司01.
sales::Company companyOf(const Branch& b)
{
    return {b.code, b.link, QStringLiteral("分公司") + b.link.mid(2)};
}

/// The grouped piece as the branch itself reads it: no link, orafce's
/// functions by their schema.
std::string branchPiece(const QStringList& codes, const QString& link)
{
    // The window's piece, written for the link, with the table read at the branch itself.
    QString piece = sales::productTotalsStatement(codes, link, kStart, kEnd);
    // Removes the link from the table reference ("@BR01 A" becomes " A"), so the table is read in
    // the branch's own database.
    piece.replace(QLatin1Char('@') + link + QLatin1String(" A"), QLatin1String(" A"));
    // The branch is reached without the host's search path, so the two functions are called by
    // their schema.
    piece.replace(QLatin1String("TRUNC("), QLatin1String("oracle.TRUNC("));
    piece.replace(QLatin1String("TO_DATE("), QLatin1String("oracle.TO_DATE("));
    return piece.toStdString();
}

/// Per product: quantity, amount, tax.
using Sums = std::map<std::string, std::array<double, 3>>;

// Turns a streamed cell into a number. Whole and real cells convert directly, and text (how a
// numeric can arrive) goes through stod. Any other cell, such as a null, counts as 0.
double number(const Cell& cell)
{
    if (const auto* whole = std::get_if<std::int64_t>(&cell))
        return double(*whole);
    if (const auto* real = std::get_if<double>(&cell))
        return *real;
    if (const auto* text = std::get_if<std::string>(&cell))
        return std::stod(*text);
    return 0;
}

// Keys each row by its first column, which must hold text or std::get throws. A product seen twice
// keeps its last row, not their sum, unlike PlainFanOut::run, which adds.
Sums sumsOf(const ResultSet& rows)
{
    Sums sums;
    for (const auto& row : rows.rows)
        sums[std::get<std::string>(row[0])] = {number(row[1]), number(row[2]), number(row[3])};
    return sums;
}

/// The same products with the same sums to the cent.
bool sameToTheCent(const Sums& a, const Sums& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& [code, values] : a) {
        const auto other = b.find(code);
        if (other == b.end())
            return false;
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(values[i] - other->second[i]) >= 0.005)
                return false;
    }
    return true;
}

/// The baseline: a plain libpq client holding a connection to every branch,
/// which sends each its grouped piece before reading any, and sums the
/// pieces' rows per product with the product names it read once, as the
/// window's outer statement does on the host server.
class PlainFanOut {
public:
    // Holds the branch list by reference, so it must outlive this object. In Bench that is
    // m_branches, which is declared before m_plain and so is destroyed after it.
    PlainFanOut(const std::vector<Branch>& branches, std::map<std::string, std::string> names)
        : m_branches(branches), m_names(std::move(names))
    {
    }
    // Finishes every connection still open.
    ~PlainFanOut() { close(); }

    // Clears the list after PQfinish, so a later connect() or the destructor never finishes a
    // connection twice.
    void close()
    {
        for (PGconn* c : m_connections)
            PQfinish(c);
        m_connections.clear();
    }

    /// Opens the first `n` branches' connections, all at once.
    void connect(size_t n)
    {
        // Any earlier set of connections is dropped first, so connect(4) after connect(16) leaves
        // exactly four.
        close();
        for (size_t i = 0; i < n; ++i) {
            const std::string port = std::to_string(m_branches[i].plainRoute);
            const std::string database = m_branches[i].database.toStdString();
            const char* keys[] = {"host", "port", "dbname", "user", "sslmode", "connect_timeout", nullptr};
            // SSL is disabled, so no SSL negotiation adds round trips through the proxy.
            // connect_timeout is passed for libpq to apply.
            const char* values[] = {"127.0.0.1", port.c_str(), database.c_str(), "qelvan", "disable", "10", nullptr};
            // Nonblocking start: nothing waits here, and the handshakes of all branches then
            // advance together in the loop below.
            PGconn* c = PQconnectStartParams(keys, values, 0);
            if (!c || PQstatus(c) == CONNECTION_BAD)
                throw std::runtime_error("plain client: cannot start a connection");
            m_connections.push_back(c);
        }
        // libpq's rule for a fresh nonblocking connection is to wait first as if PQconnectPoll had
        // said PGRES_POLLING_WRITING.
        std::vector<PostgresPollingStatusType> state(n, PGRES_POLLING_WRITING);
        // Each round polls only the unfinished connections, waiting for readable or writable as
        // each one last asked, and advances those that had an event. The loop returns once all are
        // OK and throws on the first that failed.
        for (;;) {
            std::vector<pollfd> fds;
            std::vector<size_t> of;
            for (size_t i = 0; i < n; ++i) {
                if (state[i] == PGRES_POLLING_OK)
                    continue;
                if (state[i] == PGRES_POLLING_FAILED)
                    throw std::runtime_error(std::string("plain client: ") + PQerrorMessage(m_connections[i]));
                // The socket is read again each round because it can change while a connection is
                // being made.
                fds.push_back({PQsocket(m_connections[i]),
                               short(state[i] == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0});
                of.push_back(i);
            }
            if (fds.empty())
                return;
            ::poll(fds.data(), fds.size(), 1000);
            for (size_t k = 0; k < fds.size(); ++k)
                if (fds[k].revents)
                    state[of[k]] = PQconnectPoll(m_connections[of[k]]);
        }
    }

    /// 全部公司 of the connected branches: the summary's rows per product.
    Sums run()
    {
        // Every piece is sent before any reply is read, so the branches work at once and the wall
        // time follows the slowest branch, not the sum of all.
        const size_t n = m_connections.size();
        for (size_t i = 0; i < n; ++i)
            if (!PQsendQuery(m_connections[i], branchPiece({m_branches[i].code}, m_branches[i].link).c_str()))
                throw std::runtime_error(std::string("plain client: ") + PQerrorMessage(m_connections[i]));
        Sums pieces;
        // A branch counts as done once PQgetResult returns null after its rows; `left` counts the
        // branches still busy.
        std::vector<bool> done(n, false);
        size_t left = n;
        while (left > 0) {
            std::vector<pollfd> fds;
            std::vector<size_t> of;
            for (size_t i = 0; i < n; ++i)
                if (!done[i]) {
                    fds.push_back({PQsocket(m_connections[i]), POLLIN, 0});
                    of.push_back(i);
                }
            ::poll(fds.data(), fds.size(), 1000);
            for (size_t k = 0; k < fds.size(); ++k) {
                PGconn* c = m_connections[of[k]];
                // PQconsumeInput takes in whatever arrived. A socket without an event, or a failed
                // read, is skipped until the next round.
                if (!fds[k].revents || !PQconsumeInput(c))
                    continue;
                // While PQisBusy is false, PQgetResult does not block, so every complete result
                // already received is drained here.
                while (!PQisBusy(c)) {
                    PGresult* result = PQgetResult(c);
                    if (!result) {
                        done[of[k]] = true;
                        --left;
                        break;
                    }
                    // Anything other than rows, such as an error at a branch, throws with the
                    // server's message after freeing the result.
                    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
                        const std::string error = PQresultErrorMessage(result);
                        PQclear(result);
                        throw std::runtime_error("plain client: " + error);
                    }
                    for (int row = 0; row < PQntuples(result); ++row) {
                        // The same product from several branches adds up, as the outer statement's
                        // second grouping does. Each value arrives as text and is read with stod.
                        auto& sums = pieces[PQgetvalue(result, row, 0)];
                        for (int column = 1; column <= 3; ++column)
                            sums[size_t(column - 1)] += std::stod(PQgetvalue(result, row, column));
                    }
                    PQclear(result);
                }
            }
        }
        // The outer statement's join: products without a name drop out.
        Sums summary;
        // The names themselves are not used; only whether a product has one.
        for (const auto& [code, sums] : pieces)
            if (m_names.count(code))
                summary[code] = sums;
        return summary;
    }

private:
    const std::vector<Branch>& m_branches;
    std::map<std::string, std::string> m_names;
    std::vector<PGconn*> m_connections;
};

/// The rows a statement streams, kept as a ResultSet.
class Collect final : public ResultSink {
public:
    // Keeps the columns; row() takes its cell count from them.
    void begin(const std::vector<Column>& columns) override { rows.columns = columns; }
    void row(const CellView* cells) override
    {
        // The cells are views that hold only during this call, so text is copied into a string.
        // Whole and real values are kept as they are, and anything else becomes a
        // default-constructed Cell.
        std::vector<Cell>& row = rows.rows.emplace_back();
        for (size_t i = 0; i < rows.columns.size(); ++i) {
            if (const auto* text = std::get_if<std::string_view>(&cells[i]))
                row.emplace_back(std::string(*text));
            else if (const auto* whole = std::get_if<std::int64_t>(&cells[i]))
                row.emplace_back(*whole);
            else if (const auto* real = std::get_if<double>(&cells[i]))
                row.emplace_back(*real);
            else
                row.emplace_back();
        }
    }
    ResultSet rows;
};

/// One statement through the window's path, maybe cancelled.
struct Outcome {
    double ms = 0;          ///< from the start to the answer
    double afterCancel = -1;///< from 取消 to the answer; -1 without 取消
    bool cancelled = false;
    std::string error;      ///< first line of the failure
    // Empty when the statement was cancelled or failed.
    Sums sums;
};

class WindowPath {
public:
    // Wraps the Qt connection registered under `connection`. The backend must offer both
    // interfaces, which are found by dynamic_cast, or construction throws. The two pointers only
    // view m_db and do not own it.
    explicit WindowPath(const QString& connection) : m_db(wrapQtSqlConnection(connection.toStdString()))
    {
        m_cancellable = dynamic_cast<Cancellable*>(m_db.get());
        m_links = dynamic_cast<LinkAware*>(m_db.get());
        if (!m_cancellable || !m_links)
            throw std::runtime_error("the Qt SQL backend is not Cancellable and LinkAware");
    }

    /// 全部公司 as the window opens it: piece by piece where the database
    /// can (LinkAware), 取消 as the other run().
    Outcome run(const GatheredStatement& statement, const std::function<bool(double)>& cancelNow)
    {
        // The rows arrive streamed into Collect; the progress watch is passed by pointer, and its
        // ticks are where 取消 is decided.
        return watched(cancelNow, [&](const ProgressCallback& progress) {
            Collect rows;
            m_links->streamGathered(statement, rows, &progress);
            return std::move(rows.rows);
        });
    }
    Outcome run(const GatheredStatement& statement, double cancelAfterMs = -1)
    {
        // A negative time means never. With 500, 取消 happens at the first tick at or after 500 ms,
        // so the real moment depends on how far apart the ticks are.
        return run(statement, [cancelAfterMs](double ms) { return cancelAfterMs >= 0 && ms >= cancelAfterMs; });
    }

    /// Runs `statement` as the window does; 取消 at `cancelAfterMs` (< 0:
    /// never).
    Outcome run(const std::string& statement, double cancelAfterMs = -1)
    {
        return run(statement, [cancelAfterMs](double ms) { return cancelAfterMs >= 0 && ms >= cancelAfterMs; });
    }

    /// The same, 取消 when `cancelNow(ms since the start)` first says so; it
    /// is asked on each tick of the window's progress watch.
    Outcome run(const std::string& statement, const std::function<bool(double)>& cancelNow)
    {
        // The backend returns the whole ResultSet at once, watched by the same ticks.
        return watched(cancelNow, [&](const ProgressCallback& progress) {
            return m_cancellable->executeWithProgress(statement, progress);
        });
    }

private:
    // Every run goes through here: the work gets a progress callback that returns false to ask the
    // backend to stop. Once it has said false, it keeps saying false, and the time of that first
    // false is the 取消 moment.
    Outcome watched(const std::function<bool(double)>& cancelNow,
                    const std::function<ResultSet(const ProgressCallback&)>& work)
    {
        Outcome out;
        const auto start = Clock::now();
        std::optional<Clock::time_point> cancelledAt;
        const ProgressCallback progress = [&] {
            const double ms = msSince(start);
            if (cancelledAt || cancelNow(ms)) {
                if (!cancelledAt)
                    cancelledAt = Clock::now();
                return false;
            }
            return true;
        };
        try {
            out.sums = sumsOf(work(progress));
        } catch (const StatementCancelled&) {
            out.cancelled = true;
        } catch (const std::exception& e) {
            out.error = e.what();
            // Only the first line is kept, capped at 200 characters plus "...", so "ERROR:
            // x\nDETAIL: y" becomes "ERROR: x" and the report tables stay one row per case.
            out.error = out.error.substr(0, out.error.find('\n'));
            if (out.error.size() > 200)
                out.error = out.error.substr(0, 200) + "...";
        }
        // Measured after the work returned or threw, so a cancelled run's time includes how long
        // the backend took to stop.
        out.ms = msSince(start);
        if (cancelledAt)
            out.afterCancel = std::chrono::duration<double, std::milli>(Clock::now() - *cancelledAt).count();
        return out;
    }

    // Owns the wrapped connection that the two interface pointers view.
    std::unique_ptr<Database> m_db;
    Cancellable* m_cancellable = nullptr;
    LinkAware* m_links = nullptr;
};

// The window's single statement for the first `n` companies, in the PostgreSQL dialect: the host
// runs it across postgres_fdw (T in the tables).
std::string summaryOfAll(const std::vector<Branch>& branches, size_t n)
{
    std::vector<sales::Company> companies;
    for (size_t i = 0; i < n; ++i)
        companies.push_back(companyOf(branches[i]));
    return sales::summaryStatement(companies, kStart, kEnd, SqlDialect::PostgreSQL).toStdString();
}

/// 全部公司 of the first `n` branches as the window opens it: a grouped
/// piece per link, and the outer statement joining the product names and
/// summing again; asOneStatement() is summaryOfAll().
GatheredStatement gatheredOfAll(const std::vector<Branch>& branches, size_t n)
{
    // One piece per link, each written with its link, unlike branchPiece(), which rewrites a piece
    // for the branch itself.
    GatheredStatement statement;
    for (size_t i = 0; i < n; ++i)
        statement.pieces.push_back({branches[i].link.toStdString(),
                                    sales::productTotalsStatement(QStringList{branches[i].code}, branches[i].link,
                                                                  kStart, kEnd)
                                        .toStdString()});
    // The pieces' columns in order: product, quantity, amount, tax. sumsOf() and the outer
    // statement read them in this order.
    statement.columns = {{"SPDM00", ColumnType::Text},
                         {"SL0000", ColumnType::Float},
                         {"JE0000", ColumnType::Float},
                         {"SE0000", ColumnType::Float}};
    // The outer summary is built around a marker statement. The parenthesised marker is then
    // replaced by the name under which the gathered rows are read, so the outer statement reads
    // them in place of a subquery.
    const QString marker = QStringLiteral("\x01");
    QString outer = sales::summaryOfProductTotals(marker);
    outer.replace(QLatin1Char('(') + marker + QLatin1Char(')'), QString::fromLatin1(GatheredStatement::piecesName));
    statement.outer = outer.toStdString();
    // The gathered form must put back exactly the window's one statement. If the sales statements
    // change and the two drift apart, the bench stops with a logic_error before timing anything.
    if (statement.asOneStatement() != summaryOfAll(branches, n))
        throw std::logic_error("全部公司 gathered is not the window's statement");
    return statement;
}

// Median, min and max of the values through `format`. A format with one conversion, such as
// "%.1f", prints only the median, and the text is cut at 95 characters.
std::string spread(const std::vector<double>& values, const char* format = "%.1f (%.1f-%.1f)")
{
    const Spread s = spreadOf(values);
    char text[96];
    std::snprintf(text, sizeof text, format, s.median, s.min, s.max);
    return text;
}

// Cancelled first, then an error, then the row count and whether the rows match the expected sums
// to the cent.
std::string describe(const Outcome& o, const Sums& expected)
{
    if (o.cancelled)
        return "cancelled";
    if (!o.error.empty())
        return "error: " + o.error;
    return std::to_string(o.sums.size()) + " rows, " + (sameToTheCent(o.sums, expected) ? "right" : "WRONG");
}

class Bench {
public:
    // Holds the options by reference: they must outlive the Bench.
    explicit Bench(const BranchBenchOptions& options) : m_options(options) {}

    int run()
    {
        // The most branches any enabled mode needs, and the number the script loads. For example,
        // counts {1, 4, 16}, faults on 8 branches and replication on 4 load 16; a mode that is off
        // adds 0.
        const int most = std::max({m_options.counts.empty() ? 0 : *std::max_element(m_options.counts.begin(),
                                                                                       m_options.counts.end()),
                                   m_options.faults ? m_options.faultBranches : 0,
                                   m_options.replication ? m_options.replicationBranches : 0});
        std::printf("branches: %d branch databases (scripts/postgres branches) ...\n", most);
        std::fflush(stdout);
        // The script runs to its end with no time limit, its output forwarded to the bench's own.
        // A failure to finish or a non-zero exit stops the bench.
        const double loadMs = milliseconds([&] {
            QProcess load;
            load.setProcessChannelMode(QProcess::ForwardedChannels);
            load.start(QStringLiteral(QELVAN_SOURCE_DIR "/scripts/postgres"),
                       {QStringLiteral("branches"), m_options.folder, QString::number(most),
                        QString::fromLatin1(kDatabase)});
            if (!load.waitForFinished(-1) || load.exitCode() != 0)
                throw std::runtime_error("scripts/postgres branches failed");
        });
        std::printf("  ready in %.1f s\n", loadMs / 1000);

        // The host session "branch-host" that the window's path later wraps by the same name.
        m_host = open(QStringLiteral("branch-host"), m_options.folder, m_options.hostPort, kDatabase);
        {
            QSqlQuery q(m_host);
            // One Branch per foreign server, ordered by upper-case name. Port and database come
            // from the server's options, so serverPort is the company server the link reached when
            // it was loaded.
            q.exec(QStringLiteral("SELECT upper(srvname), (SELECT option_value FROM pg_options_to_table(srvoptions) "
                                  "WHERE option_name = 'port'), (SELECT option_value FROM "
                                  "pg_options_to_table(srvoptions) WHERE option_name = 'dbname') "
                                  "FROM pg_foreign_server ORDER BY 1"));
            while (q.next()) {
                Branch b;
                b.link = q.value(0).toString();
                // The code is a fixed prefix followed by the link from its third character on:
                // BR01 gives the prefix followed by 01.
                b.code = QStringLiteral("1369000000") + b.link.mid(2);
                b.serverPort = q.value(1).toInt();
                b.database = q.value(2).toString();
                m_branches.push_back(b);
            }
        }
        // The links lead through the proxy for this run only: the session
        // sets nothing on the servers, so each link is redirected by its
        // foreign server and put back when the run ends.
        for (Branch& b : m_branches) {
            // PostgreSQL's socket file for that port in the folder. Both routes forward to it.
            const std::string socket =
                (m_options.folder + QStringLiteral("/.s.PGSQL.%1").arg(b.serverPort)).toStdString();
            b.linkRoute = m_proxy.addRoute(socket);
            b.plainRoute = m_proxy.addRoute(socket);
        }
        m_proxy.start();
        // Every route gets the same one-way delay, so a round trip costs twice the delay.
        m_proxy.setOneWayDelay(std::chrono::milliseconds(m_options.latencyMs));
        // Each link now goes over loopback TCP to its own proxy route instead of the socket.
        for (const Branch& b : m_branches)
            exec(m_host, QStringLiteral("ALTER SERVER %1 OPTIONS (SET host '127.0.0.1', SET port '%2')")
                             .arg(b.link.toLower())
                             .arg(b.linkRoute));
        // Destroyed when run() returns or throws, it points every foreign server back at the
        // socket folder and its company server. Its statements' failures are not checked.
        struct Restore {
            Bench& bench;
            ~Restore()
            {
                for (const Branch& b : bench.m_branches)
                    QSqlQuery(bench.m_host)
                        .exec(QStringLiteral("ALTER SERVER %1 OPTIONS (SET host '%2', SET port '%3')")
                                  .arg(b.link.toLower(), bench.m_options.folder)
                                  .arg(b.serverPort));
            }
        } restore{*this};

        // Product code to name from the host's table; the plain client keeps only the products
        // found here, as the outer statement's join does.
        std::map<std::string, std::string> names;
        {
            QSqlQuery q(m_host);
            q.exec(QStringLiteral("SELECT spdm00, spmc00 FROM gstjygl1"));
            while (q.next())
                names[q.value(0).toString().toStdString()] = q.value(1).toString().toStdString();
        }
        // Gets m_branches by reference; route ports are already set above.
        m_plain = std::make_unique<PlainFanOut>(m_branches, names);
        m_window = std::make_unique<WindowPath>(QStringLiteral("branch-host"));
        std::printf("%zu branches, %d ms one way (a round trip %d ms) on every branch's route; the host server on "
                    "this machine (Unix socket)\n",
                    m_branches.size(), m_options.latencyMs, 2 * m_options.latencyMs);

        // Each mode is called before `&& right` is looked at, so a wrong result in one mode does
        // not skip the later modes.
        bool right = true;
        if (!m_options.counts.empty())
            right = scaling() && right;
        if (m_options.faults)
            right = faults() && right;
        if (m_options.replication)
            right = replication() && right;
        std::printf("\n%s\n", right ? "every result equal to the cent where one was expected" : "!! WRONG RESULTS");
        // Exit code 1 if any mode found a wrong result.
        return right ? 0 : 1;
    }

private:
    // The distinct company-server ports, in the order the branches first name them.
    std::vector<int> serverPorts() const
    {
        std::vector<int> ports;
        for (const Branch& b : m_branches)
            if (std::find(ports.begin(), ports.end(), b.serverPort) == ports.end())
                ports.push_back(b.serverPort);
        return ports;
    }

    // The proxy's round-trip count summed over the first `n` branches' link routes or plain
    // routes. Callers take the difference across one run.
    long trips(size_t n, bool link)
    {
        long sum = 0;
        for (size_t i = 0; i < n; ++i)
            sum += m_proxy.roundTrips(link ? m_branches[i].linkRoute : m_branches[i].plainRoute);
        return sum;
    }

    bool scaling()
    {
        bool right = true;
        // For example, a 25 ms delay gives a 50 ms round trip.
        const double rtt = 2.0 * m_options.latencyMs;
        std::printf("\n全部公司 (one year, 4,000 lines a branch) through the window's path (A: opened as the window "
                    "opens it, piece by piece where the backend can), today's one statement (T: postgres_fdw), a "
                    "plain client sending every branch its grouped piece at once (B) and one company alone through "
                    "the window's path (C); A T B C in every pair, %d pairs; "
                    "milliseconds median (min-max); round trips counted at the proxy, all branches together; "
                    "'in a row': (time - time without added latency) / RTT.\n",
                    m_options.pairs);
        std::printf("| N | A: 全部公司 | round trips | in a row | A without latency | ÷ one company (A/C) | T: today's "
                    "one statement | T trips | B: each branch its piece at once | B trips | A/B | C: one company "
                    "|\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");
        for (const int count : m_options.counts) {
            const size_t n = size_t(count);
            const std::string all = summaryOfAll(m_branches, n);
            const GatheredStatement gathered = gatheredOfAll(m_branches, n);
            const std::string one =
                sales::summaryStatement(m_branches[0].code, m_branches[0].link, kStart, kEnd, SqlDialect::PostgreSQL)
                    .toStdString();
            // The plain client is connected ahead, so B below times only the pieces and not the
            // handshakes.
            m_plain->connect(n);
            // Warm up, and the window's rows against the plain client's.
            const Outcome first = m_window->run(gathered);
            const Outcome today = m_window->run(all);
            const Sums expected = m_plain->run();
            if (!first.error.empty() || !sameToTheCent(first.sums, expected) || !sameToTheCent(today.sums, expected)) {
                std::printf("!! N = %zu: the window's 全部公司 differs from the branches' pieces: %s\n", n,
                            describe(first, expected).c_str());
                right = false;
            }
            m_window->run(one);
            // Round trips in a row: what the network adds to the time, in round trips; the time
            // without added latency measured now, the proxy still in the way.
            m_proxy.setOneWayDelay(std::chrono::milliseconds(0));
            std::vector<double> atZero;
            for (int run = 0; run < 3; ++run)
                atZero.push_back(m_window->run(gathered).ms);
            m_proxy.setOneWayDelay(std::chrono::milliseconds(m_options.latencyMs));
            const double local = spreadOf(atZero).median;
            std::vector<double> a, aTrips, aRow, t, tTrips, b, bTrips, c, ab, ac;
            // A T B C run in turn within each pair, so any drift over the run reaches all four
            // alike.
            for (int pair = 0; pair < m_options.pairs; ++pair) {
                long before = trips(n, true);
                const Outcome o = m_window->run(gathered);
                aTrips.push_back(double(trips(n, true) - before));
                a.push_back(o.ms);
                // For example, A at 830 ms, 30 ms without latency and a 50 ms round trip give 16
                // round trips waited one after another.
                aRow.push_back((o.ms - local) / rtt);
                if (!o.error.empty() || !sameToTheCent(o.sums, expected))
                    right = false;
                before = trips(n, true);
                const Outcome oneStatement = m_window->run(all);
                tTrips.push_back(double(trips(n, true) - before));
                t.push_back(oneStatement.ms);
                if (!oneStatement.error.empty() || !sameToTheCent(oneStatement.sums, expected))
                    right = false;
                before = trips(n, false);
                Sums plain;
                // B is timed around the plain client's own fan-out and merge; its rows are checked
                // like A's and T's.
                b.push_back(milliseconds([&] { plain = m_plain->run(); }));
                bTrips.push_back(double(trips(n, false) - before));
                if (!sameToTheCent(plain, expected))
                    right = false;
                c.push_back(m_window->run(one).ms);
                // Ratios are taken per pair before the median, not as a ratio of medians.
                ab.push_back(a.back() / b.back());
                ac.push_back(a.back() / c.back());
            }
            std::printf("| %zu | %s | %s | %s | %.1f | %s | %s | %s | %s | %s | %s | %s |\n", n, spread(a).c_str(),
                        spread(aTrips, "%.0f (%.0f-%.0f)").c_str(), spread(aRow, "%.1f").c_str(), local,
                        spread(ac, "%.2f (%.2f-%.2f)").c_str(), spread(t).c_str(),
                        spread(tTrips, "%.0f (%.0f-%.0f)").c_str(), spread(b).c_str(),
                        spread(bTrips, "%.0f (%.0f-%.0f)").c_str(), spread(ab, "%.2f (%.2f-%.2f)").c_str(),
                        spread(c).c_str());
            std::fflush(stdout);
        }
        if (m_options.firstPairs > 0) {
            std::printf("\nThe first 全部公司 of a session: a new host session and at once 全部公司 as the window "
                        "opens it, nothing opened ahead (the host server connects to the branches it needs), "
                        "against the plain client opening every branch's connection at once and sending its piece; "
                        "%d pairs, milliseconds median (min-max).\n| N | A: first 全部公司 | round trips | B: connect "
                        "all at once + pieces | B trips |\n|---|---|---|---|---|\n",
                        m_options.firstPairs);
            for (const int count : m_options.counts) {
                const size_t n = size_t(count);
                const GatheredStatement gathered = gatheredOfAll(m_branches, n);
                std::vector<double> a, aTrips, b, bTrips;
                for (int pair = 0; pair < m_options.firstPairs; ++pair) {
                    const QString name = QStringLiteral("branch-host-first");
                    {
                        // The returned handle is dropped, but the registration under `name` keeps
                        // the session open for the WindowPath built on it.
                        open(name, m_options.folder, m_options.hostPort, kDatabase);
                        // Kept in braces so the wrapper is gone before the connection is closed
                        // and removed below.
                        WindowPath fresh(name);
                        const long before = trips(n, true);
                        const auto started = Clock::now();
                        Outcome o = fresh.run(gathered);
                        // Timed again just outside the call, so the wrapper's time outside its
                        // watch is counted too.
                        o.ms = msSince(started);
                        a.push_back(o.ms);
                        aTrips.push_back(double(trips(n, true) - before));
                        if (!o.error.empty()) {
                            std::printf("!! first 全部公司: %s\n", o.error.c_str());
                            right = false;
                        }
                    }
                    // Closing and removing the registration makes the next pair's host session
                    // new, with no link connected yet.
                    QSqlDatabase::database(name, false).close();
                    QSqlDatabase::removeDatabase(name);
                    // The plain client is closed too, so B pays for its handshakes as A does.
                    m_plain->close();
                    const long before = trips(n, false);
                    b.push_back(milliseconds([&] {
                        m_plain->connect(n);
                        m_plain->run();
                    }));
                    bTrips.push_back(double(trips(n, false) - before));
                }
                std::printf("| %zu | %s | %s | %s | %s |\n", n, spread(a).c_str(),
                            spread(aTrips, "%.0f (%.0f-%.0f)").c_str(), spread(b).c_str(),
                            spread(bTrips, "%.0f (%.0f-%.0f)").c_str());
                std::fflush(stdout);
            }
        }
        return right;
    }

    /// What runs of our links on every company server: "N active" or "idle".
    std::string activity(size_t n)
    {
        // For each company server, a watch session on its "postgres" database, registered as
        // branch-watch-<port> and reused on later calls and by faults() and replication().
        std::map<QString, QString> found;
        for (const int port : serverPorts()) {
            const QString name = QStringLiteral("branch-watch-%1").arg(port);
            QSqlDatabase watch = QSqlDatabase::database(name, false);
            if (!watch.isValid())
                watch = open(name, m_options.folder, port, QStringLiteral("postgres"));
            QSqlQuery q(watch);
            // The host's sessions on the branches, whatever reaches them (postgres_fdw, dblink);
            // psql holds the faults' locks.
            q.exec(QStringLiteral("SELECT datname, state || coalesce(' (' || wait_event || ')', '') FROM "
                                  "pg_stat_activity WHERE backend_type = 'client backend' AND datname LIKE "
                                  "'qelvan\\_branches\\_br%' AND application_name <> 'psql' AND state <> 'idle'"));
            while (q.next()) {
                QString& entry = found[q.value(0).toString()];
                // Several sessions in one database are joined with commas.
                entry += (entry.isEmpty() ? QString() : QStringLiteral(", ")) + q.value(1).toString();
            }
        }
        std::string text;
        // Only the first `n` branches, in branch order; "nothing" when none of them has a session
        // running.
        for (size_t i = 0; i < n; ++i) {
            const auto at = found.find(m_branches[i].database);
            if (at != found.end())
                text += (text.empty() ? "" : "; ") + m_branches[i].link.toStdString() + ": " +
                        at->second.toStdString();
        }
        return text.empty() ? "nothing" : text;
    }

    bool faults()
    {
        // Needs at least one branch; the last of the first `n` is the one that is broken.
        const size_t n = size_t(m_options.faultBranches);
        const Branch& broken = m_branches[n - 1];
        const GatheredStatement all = gatheredOfAll(m_branches, n);
        m_plain->connect(n);
        const Sums expected = m_plain->run();
        // One warm-up run through the window's path before the cases are timed.
        m_window->run(all);
        // The time a clerk waits without 取消: 10 s gives 10000 ms.
        const double cap = m_options.faultWaitS * 1000.0;
        std::printf("\nFaults: 全部公司 of %zu branches through the window's path, %s broken; without 取消 the clerk "
                    "is taken to give up after %d s (the window's 取消 then); with 取消 500 ms after the start (locked, "
                    "down) or 200 ms after the fault struck (the others, which strike once the branch's piece waits "
                    "for a lock held 3 s there, so that it is mid-query). 'next': the same 全部公司 once the fault "
                    "has passed.\n",
                    n, broken.link.toStdString().c_str(), m_options.faultWaitS);
        std::printf("| case | 取消 | answer after | 取消 took | answer | on the branches 1 s later | next |\n"
                    "|---|---|---|---|---|---|---|\n");
        const QString socketDir = m_options.folder;
        // Starts psql without waiting, holding an exclusive lock on the broken branch's sales
        // table for 3 s in one transaction. It then checks pg_locks every 20 ms, up to 250 times
        // (about 5 s), until the lock is granted, so the window's statement starts only once the
        // branch's piece will block.
        auto lockFor3s = [&](QProcess& psql) {
            psql.start(QStringLiteral("psql"),
                       {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), socketDir,
                        QStringLiteral("-p"), QString::number(broken.serverPort), QStringLiteral("-U"),
                        QStringLiteral("qelvan"), QStringLiteral("-d"), broken.database, QStringLiteral("-c"),
                        QStringLiteral("BEGIN; LOCK TABLE new.xsvgjfp0 IN ACCESS EXCLUSIVE MODE; SELECT "
                                       "pg_sleep(3); COMMIT;")});
            const QString name = QStringLiteral("branch-watch-%1").arg(broken.serverPort);
            QSqlDatabase watch = QSqlDatabase::database(name, false);
            if (!watch.isValid())
                watch = open(name, m_options.folder, broken.serverPort, QStringLiteral("postgres"));
            for (int tries = 0; tries < 250; ++tries) {
                if (scalar(watch, QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = "
                                                 "l.database WHERE l.granted AND l.mode = 'AccessExclusiveLock' AND "
                                                 "d.datname = '%1' AND l.locktype = 'relation'")
                                      .arg(broken.database))
                        .toInt() > 0)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            throw std::runtime_error("psql did not lock the branch's sales");
        };
        // True once a non-psql session in the broken branch's database waits on a lock, that is,
        // once its piece has reached the locked table. It uses the watch session lockFor3s opened.
        auto waitingForLock = [&] {
            const QString name = QStringLiteral("branch-watch-%1").arg(broken.serverPort);
            return scalar(QSqlDatabase::database(name, false),
                          QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND "
                                         "application_name <> 'psql' AND wait_event_type = 'Lock'")
                              .arg(broken.database))
                       .toInt() > 0;
        };
        // Ends, from the branch's side, every non-psql client session in the broken branch's
        // database, which takes in the host's link sessions.
        auto terminate = [&] {
            const QString name = QStringLiteral("branch-watch-%1").arg(broken.serverPort);
            QSqlDatabase watch = QSqlDatabase::database(name, false);
            if (!watch.isValid())
                watch = open(name, m_options.folder, broken.serverPort, QStringLiteral("postgres"));
            exec(watch, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' "
                                       "AND backend_type = 'client backend' AND application_name <> 'psql'")
                            .arg(broken.database));
        };
        enum Case { Locked, Silent, Drip, Down, Ended, Cut };
        const std::pair<Case, const char*> cases[] = {{Locked, "locked (3 s)"},
                                                      {Silent, "silent mid-query"},
                                                      {Drip, "dripping (a byte / 100 ms) mid-query"},
                                                      {Down, "down (refused)"},
                                                      {Ended, "session ended by the branch"},
                                                      {Cut, "connection cut mid-query"}};
        for (const auto& [which, label] : cases) {
            // Each case runs twice: waiting up to the cap, then with 取消.
            for (const bool cancel : {false, true}) {
                QProcess psql;
                // Every case but Down takes the lock first. Down instead makes the route refuse,
                // so the window meets the fault while connecting.
                if (which != Down)
                    lockFor3s(psql);
                if (which == Down)
                    m_proxy.setMode(broken.linkRoute, LatencyProxy::Mode::Down);
                // The other faults strike mid-query: once the branch's piece waits for the lock.
                const bool midQuery = which == Silent || which == Drip || which == Ended || which == Cut;
                std::optional<double> struckAt;
                // Besides deciding 取消, this tick is where the fault strikes: once, at the first
                // tick where the broken piece waits for the lock.
                const Outcome o = m_window->run(all, [&](double ms) {
                    if (midQuery && !struckAt && waitingForLock()) {
                        struckAt = ms;
                        if (which == Silent)
                            m_proxy.setMode(broken.linkRoute, LatencyProxy::Mode::Silent);
                        else if (which == Drip)
                            m_proxy.setMode(broken.linkRoute, LatencyProxy::Mode::Drip);
                        else if (which == Ended)
                            terminate();
                        else
                            m_proxy.cut(broken.linkRoute);
                    }
                    // Without 取消, the window gives up at the cap, which is reported as no answer
                    // within that time.
                    if (!cancel)
                        return ms >= cap;
                    // With 取消: 200 ms after the fault struck for the mid-query cases (struck at
                    // 340 ms, 取消 at the first tick from 540 ms), otherwise at 500 ms.
                    return midQuery ? struckAt && ms >= *struckAt + 200 : ms >= 500;
                });
                // A second later, the report shows what the branches are still running.
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const std::string later = activity(n);
                // The route goes back to forwarding before the next run.
                m_proxy.setMode(broken.linkRoute, LatencyProxy::Mode::Forward);
                // psql ends after its 3 s lock; waiting up to 10 s for it keeps one case's lock
                // out of the next case.
                psql.waitForFinished(10000);
                // The next run is capped as well, so a path that is still broken cannot hang the
                // bench.
                const Outcome next = m_window->run(all, cap);
                char took[32] = "";
                if (o.afterCancel >= 0)
                    std::snprintf(took, sizeof took, "%.0f ms", o.afterCancel);
                std::string answer = describe(o, expected);
                if (!cancel && o.cancelled)
                    answer = "no answer within " + std::to_string(m_options.faultWaitS) + " s";
                std::printf("| %s | %s | %.0f ms | %s | %s | %s | %s, %.0f ms |\n", label,
                            !cancel ? "-" : midQuery ? "200 ms after" : "at 500 ms",
                            o.ms, took, answer.c_str(), later.c_str(), describe(next, expected).c_str(), next.ms);
                std::fflush(stdout);
                // Errors and 取消 are allowed outcomes of a fault. Rows that came back without
                // either must be right, or the fault mode stops here.
                if (!o.cancelled && o.error.empty() && !sameToTheCent(o.sums, expected)) {
                    std::printf("!! wrong rows without an error\n");
                    return false;
                }
            }
        }
        return true;
    }

    bool replication()
    {
        const size_t n = size_t(m_options.replicationBranches);
        bool right = true;
        std::printf("\nReplicated: the host server subscribes to the sales of %zu branches (a publication on each, a "
                    "subscription each across the branch's route, %d ms one way) into one table of database %s, and "
                    "the summary reads it there.\n",
                    n, m_options.latencyMs, kReplica);
        // The server's "postgres" database, from which the replica database is created and
        // dropped.
        QSqlDatabase admin = open(QStringLiteral("branch-admin"), m_options.folder, m_options.hostPort,
                                  QStringLiteral("postgres"));
        // Drops the replica database if it exists, together with its subscriptions. When the
        // branches may be unreachable, each subscription is first disabled and detached from its
        // slot, so dropping it does not try to reach the branch. FORCE ends sessions still
        // connected.
        auto dropReplica = [&](bool reachable) {
            if (scalar(admin, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '%1'").arg(kReplica))
                    .toInt() == 0)
                return;
            {
                // Scoped so the handle is gone before the registration is removed below.
                QSqlDatabase replica = open(QStringLiteral("branch-replica-drop"), m_options.folder,
                                            m_options.hostPort, kReplica);
                QSqlQuery q(replica);
                q.exec(QStringLiteral("SELECT subname FROM pg_subscription s JOIN pg_database d ON d.oid = s.subdbid "
                                      "WHERE d.datname = current_database()"));
                QStringList subscriptions;
                while (q.next())
                    subscriptions << q.value(0).toString();
                for (const QString& s : subscriptions) {
                    if (!reachable) {
                        // A run killed earlier: its proxy ports are gone, the slots are dropped below.
                        exec(replica, QStringLiteral("ALTER SUBSCRIPTION %1 DISABLE").arg(s));
                        exec(replica, QStringLiteral("ALTER SUBSCRIPTION %1 SET (slot_name = NONE)").arg(s));
                    }
                    exec(replica, QStringLiteral("DROP SUBSCRIPTION %1").arg(s));
                }
                replica.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("branch-replica-drop"));
            exec(admin, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(kReplica));
        };
        // At the start, leftovers of a killed run are dropped with their proxy ports gone.
        dropReplica(false);
        // The slots those detached subscriptions left on each company server are dropped here,
        // inactive ones only, by the name pattern the subscriptions below use.
        for (const int port : serverPorts()) {
            QSqlDatabase watch = QSqlDatabase::database(QStringLiteral("branch-watch-%1").arg(port), false);
            if (!watch.isValid())
                watch = open(QStringLiteral("branch-watch-%1").arg(port), m_options.folder, port,
                             QStringLiteral("postgres"));
            exec(watch, QStringLiteral("SELECT pg_drop_replication_slot(slot_name) FROM pg_replication_slots WHERE "
                                       "slot_name LIKE 'qelvan_replica_%' AND NOT active"));
        }
        exec(admin, QStringLiteral("CREATE DATABASE %1").arg(kReplica));
        QSqlDatabase replica = open(QStringLiteral("branch-replica"), m_options.folder, m_options.hostPort, kReplica);
        // orafce provides oracle.trunc for the per-day index.
        exec(replica, QStringLiteral("CREATE EXTENSION orafce"));
        exec(replica, QStringLiteral("CREATE SCHEMA new"));
        // The subscriptions apply into this table, matched by schema and table name.
        exec(replica, QStringLiteral("CREATE TABLE new.xsvgjfp0 (spdm00 VARCHAR(8), sl0000 NUMERIC, djia00 NUMERIC, "
                                     "gsdw00 VARCHAR(12), ywry00 VARCHAR(4), ckrq00 TIMESTAMP(0))"));
        exec(replica, QStringLiteral("CREATE INDEX xsvgjfp0_day ON new.xsvgjfp0 (gsdw00, ywry00, "
                                     "oracle.trunc(ckrq00))"));
        exec(replica, QStringLiteral("CREATE TABLE gstjygl1 (spdm00 VARCHAR(8) PRIMARY KEY, spmc00 VARCHAR(30), "
                                     "jldw00 VARCHAR(10))"));
        // Product names built here for the summary's join: 200 products.
        exec(replica, QStringLiteral("INSERT INTO gstjygl1 SELECT 'P' || lpad(p::text, 4, '0'), '商品' || p || "
                                     "'号（条装）', '条' FROM generate_series(1, 200) p"));
        // The size before any copy, so the cost line can report what the copied lines add.
        const double emptyBytes = scalar(replica, QStringLiteral("SELECT pg_database_size(current_database())"))
                                      .toDouble();

        const auto setUp = Clock::now();
        // One subscription per branch, through its plain route, so replication crosses the same
        // delay; e.g. BR01 gives qelvan_replica_br01, the name the slot cleanup matches.
        for (size_t i = 0; i < n; ++i) {
            const Branch& b = m_branches[i];
            exec(replica, QStringLiteral("CREATE SUBSCRIPTION qelvan_replica_%1 CONNECTION 'host=127.0.0.1 port=%2 "
                                         "dbname=%3 user=qelvan connect_timeout=10' PUBLICATION qelvan_sales")
                              .arg(b.link.toLower())
                              .arg(b.plainRoute)
                              .arg(b.database));
        }
        const double created = msSince(setUp);
        // Ready means one row per subscribed table, `n` in all, each in state 'r'. The check
        // repeats every 100 ms, with a 10-minute limit from the first CREATE SUBSCRIPTION.
        for (;;) {
            if (scalar(replica, QStringLiteral("SELECT count(*) FROM pg_subscription_rel WHERE srsubstate <> 'r'"))
                        .toInt() == 0 &&
                scalar(replica, QStringLiteral("SELECT count(*) FROM pg_subscription_rel")).toInt() == int(n))
                break;
            if (msSince(setUp) > 600000)
                throw std::runtime_error("the subscriptions did not copy their tables within 10 minutes");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const double synced = msSince(setUp);
        // Gives the planner statistics on the copied lines before the summary is timed.
        exec(replica, QStringLiteral("ANALYZE"));
        const long lines = scalar(replica, QStringLiteral("SELECT count(*) FROM new.xsvgjfp0")).toLongLong();
        std::printf("  set-up: %zu CREATE SUBSCRIPTION %.1f s, every table copied %.1f s after the first; %ld lines\n",
                    n, created / 1000, synced / 1000, lines);

        // The summary on the replica: the window's statement, its companies'
        // lines read in one table of the host server's own.
        QStringList codes;
        for (size_t i = 0; i < n; ++i)
            codes << m_branches[i].code;
        // The window's summary over the first `n` companies, first written for a link named LOCAL.
        QString local = sales::summaryOfProductTotals(sales::productTotalsStatement(codes, QStringLiteral("LOCAL"),
                                                                                    kStart, kEnd));
        // With the link removed, the summary reads the replica's own table.
        local.replace(QLatin1String("@LOCAL A"), QLatin1String(" A"));
        const std::string onReplica = local.toStdString();
        // The window's path on the replica's session, so its timing is measured the same way as
        // A's.
        auto replicaPath = std::make_unique<WindowPath>(QStringLiteral("branch-replica"));
        const GatheredStatement all = gatheredOfAll(m_branches, n);
        m_plain->connect(n);
        const Sums expected = m_plain->run();
        // The replica's summary must match the plain client's sums, like A's.
        const Outcome check = replicaPath->run(onReplica);
        if (!check.error.empty() || !sameToTheCent(check.sums, expected)) {
            std::printf("!! the replica's summary: %s\n", describe(check, expected).c_str());
            right = false;
        }
        // A warm-up run through the links before the timed pairs.
        m_window->run(all);
        std::vector<double> a, l, b, al, bl;
        for (int pair = 0; pair < m_options.pairs; ++pair) {
            a.push_back(m_window->run(all).ms);
            const Outcome o = replicaPath->run(onReplica);
            l.push_back(o.ms);
            if (!sameToTheCent(o.sums, expected))
                right = false;
            b.push_back(milliseconds([&] { m_plain->run(); }));
            al.push_back(a.back() / l.back());
            bl.push_back(b.back() / l.back());
        }
        std::printf("  全部公司 of %zu branches, %d pairs (A, replica, B), milliseconds median (min-max):\n"
                    "    the window's statement across the links   %s\n"
                    "    the window's path on the replica          %s  (A / replica %s)\n"
                    "    each branch its piece at once (plain)     %s  (B / replica %s)\n",
                    n, m_options.pairs, spread(a).c_str(), spread(l).c_str(), spread(al, "%.1f (%.1f-%.1f)").c_str(),
                    spread(b).c_str(), spread(bl, "%.1f (%.1f-%.1f)").c_str());

        // Lag: a line sold at a branch until the replica has it.
        std::vector<double> lag;
        for (int sample = 0; sample < m_options.pairs; ++sample) {
            // The samples go round the branches: with `n` = 4, samples 0 to 7 use branches 0, 1,
            // 2, 3, 0, 1, 2, 3.
            const Branch& at = m_branches[size_t(sample) % n];
            const QString name = QStringLiteral("branch-sale");
            {
                // Direct to the branch's company server, not through the proxy, so only the
                // replication route carries the delay.
                QSqlDatabase branch = open(name, m_options.folder, at.serverPort, at.database);
                // A till's commit is durable (the bench's servers' own default is not, which would
                // hold the line back until the WAL writer's next round), and its product is one the
                // summary leaves out, under a code no earlier run used.
                exec(branch, QStringLiteral("SET synchronous_commit = on"));
                // "L" followed by seven digits from the system clock, zero-padded.
                const QString product =
                    QStringLiteral("L%1").arg(std::chrono::system_clock::now().time_since_epoch().count() % 10000000,
                                              7, 10, QLatin1Char('0'));
                const auto sold = Clock::now();
                // ywry00 'LAG' marks the sample, so the delete below removes it wherever it came
                // from.
                exec(branch, QStringLiteral("INSERT INTO new.xsvgjfp0 VALUES ('%1', 1, 10, '%2', 'LAG', now())")
                                 .arg(product, at.code));
                // The replica is polled every 2 ms, up to a minute.
                for (;;) {
                    if (scalar(replica, QStringLiteral("SELECT count(*) FROM new.xsvgjfp0 WHERE spdm00 = '%1'")
                                            .arg(product))
                            .toInt() > 0)
                        break;
                    if (msSince(sold) > 60000)
                        throw std::runtime_error("a sale did not reach the replica within a minute");
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                lag.push_back(msSince(sold));
                // The delete replicates as well, so the replica keeps no sample.
                exec(branch, QStringLiteral("DELETE FROM new.xsvgjfp0 WHERE ywry00 = 'LAG'"));
                branch.close();
                // The handle is released so removeDatabase can drop the registration.
                branch = QSqlDatabase();
            }
            QSqlDatabase::removeDatabase(name);
        }
        // A second's pause before the sizes and workers are counted.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double bytes = scalar(replica, QStringLiteral("SELECT pg_database_size(current_database())")).toDouble();
        // Counts every logical replication worker on the host server, not only the replica's.
        const int workers = scalar(replica, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE backend_type "
                                                           "= 'logical replication worker'"))
                                .toInt();
        int senders = 0;
        double retained = 0;
        // Uses the watch sessions registered earlier in this mode.
        for (const int port : serverPorts()) {
            QSqlDatabase watch = QSqlDatabase::database(QStringLiteral("branch-watch-%1").arg(port), false);
            senders += scalar(watch, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE backend_type = "
                                                    "'walsender'"))
                           .toInt();
            // Bytes of WAL each qelvan_replica_ slot still holds back from being removed: the
            // current position minus the slot's restart position.
            retained += scalar(watch, QStringLiteral("SELECT coalesce(sum(pg_current_wal_lsn() - restart_lsn), 0) "
                                                     "FROM pg_replication_slots WHERE slot_name LIKE "
                                                     "'qelvan_replica_%'"))
                            .toDouble();
        }
        std::printf("  lag, a sale until the replica has it: %s ms, %d samples\n", spread(lag).c_str(),
                    m_options.pairs);
        std::printf("  cost: the replica %.1f MB (%.1f MB of it the copied lines and their index); %d apply workers "
                    "on the host server, %d walsenders on the company servers; WAL the slots hold: %.1f MB\n",
                    bytes / 1e6, (bytes - emptyBytes) / 1e6, workers, senders, retained / 1e6);
        std::fflush(stdout);
        // The wrapper and the session are released before the registration is removed, and then
        // dropReplica drops each subscription normally, which drops its slot on the branch.
        const auto tornDown = Clock::now();
        replicaPath.reset();
        replica.close();
        replica = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("branch-replica"));
        dropReplica(true);
        std::printf("  taken down (DROP SUBSCRIPTION each, their slots on the branches) in %.1f s\n",
                    msSince(tornDown) / 1000);
        return right;
    }

    // Declared before m_plain and m_window, the host session, branches and proxy are destroyed
    // after them, so the plain client's reference and the wrapped host connection go first.
    const BranchBenchOptions& m_options;
    QSqlDatabase m_host;
    std::vector<Branch> m_branches;
    LatencyProxy m_proxy;
    std::unique_ptr<PlainFanOut> m_plain;
    std::unique_ptr<WindowPath> m_window;
};

} // namespace

// Any std::exception, from set-up or a mode, becomes one line on stderr and exit code 1. The Bench
// is destroyed before the handler runs.
int runBranchBench(const BranchBenchOptions& options)
{
    try {
        Bench bench(options);
        return bench.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qelvan-bench-server: %s\n", e.what());
        return 1;
    }
}

} // namespace qelvan::bench
