// Times the window's summary on PostgreSQL across a network: through the
// host server and its database link (the user's path: the plug-in's Qt SQL
// backend, the statement the window sends), against the same statement on
// the company server directly, one after the other in pairs. A proxy of our
// own (LatencyProxy) stands for the wide-area network: the links reach the
// company servers through it, and so does the direct client, and it counts
// the round trips of each. The host server is where the head office is, on
// the client's own machine (Unix socket). Then 全部公司 of the demo's head
// office, both links in one statement, against the slowest of its companies
// alone in the same pair, with the round trips on both links, and the
// shapes it could take instead: through postgres_fdw, and through dblink
// (which the bench adds to its own host database), whose one query per
// server skips postgres_fdw's transaction and cursor steps.
//
// Needs the servers of `scripts/postgres start DIR` (pass DIR with --pg or
// in QELVAN_TEST_PG_HOST); copies the large demo data into them with
// `scripts/postgres load` unless it is already there, with the link
// settings docs/postgresql.md recommends.

#include "BranchBench.h"
#include "LatencyProxy.h"
#include "Paired.h"
#include "SummaryTotals.h"

#include "DemoCatalog.h"
#include "DemoGenerator.h"
#include "SalesStatements.h"

#include <qelvan/backends.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace qelvan::demo;
using namespace qelvan::bench;

namespace {

constexpr const char* kDatabase = "qelvan_bench";

std::string iso(const QDate& date) { return date.toString(Qt::ISODate).toStdString(); }

QSqlDatabase connect(const QString& name, const QString& host, int port, const QString& database)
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

void exec(QSqlDatabase& db, const QString& statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw std::runtime_error(statement.toStdString() + ": " + q.lastError().text().toStdString());
}

QString option(QSqlDatabase& host, const QString& server, const char* name)
{
    QSqlQuery q(host);
    q.exec(QStringLiteral("SELECT option_value FROM pg_options_to_table((SELECT srvoptions FROM pg_foreign_server "
                          "WHERE srvname = '%1')) WHERE option_name = '%2'")
               .arg(server, QLatin1String(name)));
    return q.next() ? q.value(0).toString() : QString();
}

// The links lead through the proxy for the length of the run, and back to
// the company servers' sockets afterwards. Where they led first is kept in
// the bench's database, so that a run that was killed misleads no later one.
class LinksThroughProxy {
public:
    explicit LinksThroughProxy(QSqlDatabase& host) : m_host(host)
    {
        exec(m_host, QStringLiteral("CREATE TABLE IF NOT EXISTS bench_links (srvname TEXT PRIMARY KEY, host TEXT, "
                                    "port TEXT)"));
        exec(m_host, QStringLiteral("INSERT INTO bench_links SELECT srvname, "
                                    "(SELECT option_value FROM pg_options_to_table(srvoptions) WHERE option_name = 'host'), "
                                    "(SELECT option_value FROM pg_options_to_table(srvoptions) WHERE option_name = 'port') "
                                    "FROM pg_foreign_server ON CONFLICT DO NOTHING"));
    }
    ~LinksThroughProxy()
    {
        for (const QString& statement : m_restore)
            QSqlQuery(m_host).exec(statement);
        for (const QString& server : m_led) {
            QSqlQuery q(m_host);
            q.exec(QStringLiteral("ALTER SERVER %1 OPTIONS (SET host '%2', SET port '%3')")
                       .arg(server, original(server, "host"), original(server, "port")));
        }
    }
    /// The company server's socket the link `server` reaches.
    QString socket(const QString& server)
    {
        return QStringLiteral("%1/.s.PGSQL.%2").arg(original(server, "host"), original(server, "port"));
    }
    /// Through the proxy at `proxyPort`, with `others` ("name=value") for this run.
    void lead(const QString& server, int proxyPort, const QStringList& others)
    {
        m_led.push_back(server);
        exec(m_host, QStringLiteral("ALTER SERVER %1 OPTIONS (SET host '127.0.0.1', SET port '%2')")
                         .arg(server)
                         .arg(proxyPort));
        for (const QString& other : others) {
            const QString name = other.section(QLatin1Char('='), 0, 0), value = other.section(QLatin1Char('='), 1);
            // An option the link does not have yet (parallel_commit) is added for the run, then dropped.
            const QString before = option(m_host, server, name.toLatin1().constData());
            m_restore.push_back(before.isEmpty()
                                    ? QStringLiteral("ALTER SERVER %1 OPTIONS (DROP %2)").arg(server, name)
                                    : QStringLiteral("ALTER SERVER %1 OPTIONS (SET %2 '%3')").arg(server, name, before));
            exec(m_host, QStringLiteral("ALTER SERVER %1 OPTIONS (%2 %3 '%4')")
                             .arg(server, before.isEmpty() ? QStringLiteral("ADD") : QStringLiteral("SET"), name, value));
        }
    }

private:
    QString original(const QString& server, const char* column)
    {
        QSqlQuery q(m_host);
        q.exec(QStringLiteral("SELECT %1 FROM bench_links WHERE srvname = '%2'").arg(QLatin1String(column), server));
        return q.next() ? q.value(0).toString() : QString();
    }

    QSqlDatabase& m_host;
    std::vector<QString> m_led;
    std::vector<QString> m_restore;
};

struct Timed {
    double ms = 0;
    long trips = 0;
};

// 全部公司 through dblink instead of postgres_fdw: per company server its
// grouped piece, sent as one query on a connection of the host's session.
// postgres_fdw spends five round trips on a scan (START TRANSACTION,
// DECLARE, FETCH, CLOSE, COMMIT) and makes the START, DECLARE and CLOSE of
// one server wait for the other's; a dblink query is one round trip.

/// The session's dblink connection to the company server of `link`.
QString dblinkConnection(const QString& link) { return QStringLiteral("qelvan_") + link.toLower(); }

struct ServerPiece {
    QString link;
    QString remote;   ///< as the company server reads it
};

/// The window's grouped piece of each company server, as that server reads
/// it: its own view, without the link, and orafce's TRUNC and TO_DATE named
/// whatever the search path of the link's session.
std::vector<ServerPiece> serverPieces(const std::vector<qelvan::sales::Company>& companies, const QDate& start,
                                      const QDate& end)
{
    std::vector<ServerPiece> pieces;
    std::vector<QStringList> codes;
    for (const qelvan::sales::Company& company : companies) {
        auto at = std::find_if(pieces.begin(), pieces.end(),
                               [&](const ServerPiece& piece) { return piece.link == company.link; });
        if (at == pieces.end()) {
            at = pieces.insert(pieces.end(), ServerPiece{company.link, {}});
            codes.emplace_back();
        }
        QStringList& ofLink = codes[size_t(at - pieces.begin())];
        // One piece per server reads one view: the demo's links each reach one.
        if (!ofLink.isEmpty() &&
            qelvan::sales::storesAmounts(ofLink.front()) != qelvan::sales::storesAmounts(company.code))
            throw std::runtime_error("link " + company.link.toStdString() + " reaches both sales views");
        ofLink << company.code;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        QString remote = qelvan::sales::productTotalsStatement(codes[i], pieces[i].link, start, end);
        remote.replace(QLatin1Char('@') + pieces[i].link + QLatin1String(" A"), QLatin1String(" A"));
        remote.replace(QLatin1String("TRUNC("), QLatin1String("oracle.TRUNC("));
        remote.replace(QLatin1String("TO_DATE("), QLatin1String("oracle.TO_DATE("));
        pieces[i].remote = remote;
    }
    return pieces;
}

enum class Dblink {
    SentTogether,         ///< dblink_send_query to every server, then dblink_get_result of each
    OneAfterAnother,      ///< dblink() on the session's connections, a server at a time
    ConnectionPerQuery,   ///< dblink() with the foreign server: a new connection per piece, none kept
};

QString dblinkRows(const QString& call)
{
    return QStringLiteral("SELECT * FROM %1 R(SPDM00 VARCHAR,SL0000 NUMERIC,JE0000 NUMERIC,SE0000 NUMERIC)").arg(call);
}

/// The window's rows of 全部公司, its pieces through dblink.
std::string dblinkStatement(const std::vector<ServerPiece>& pieces, Dblink way)
{
    const auto literal = [](const QString& text) {
        return QLatin1Char('\'') + qelvan::sales::escapeQuotes(text) + QLatin1Char('\'');
    };
    QStringList rows;
    if (way != Dblink::SentTogether) {
        for (const ServerPiece& piece : pieces)
            rows << dblinkRows(QStringLiteral("dblink(%1,%2)")
                                   .arg(literal(way == Dblink::OneAfterAnother ? dblinkConnection(piece.link)
                                                                               : piece.link.toLower()),
                                        literal(piece.remote)));
        return qelvan::sales::summaryOfProductTotals(rows.join(QStringLiteral(" UNION ALL "))).toStdString();
    }
    // Every query is sent before any result is waited for: the materialized
    // CTE runs first, as the filter of the first result needs it. Each
    // connection is read twice, its rows then the end of its results, which
    // dblink needs before the connection takes the next query. A query that
    // could not be sent (a NOTICE, not an error) leaves no rows rather than
    // another statement's.
    QStringList sends;
    for (const ServerPiece& piece : pieces)
        sends << QStringLiteral("dblink_send_query(%1,%2)").arg(literal(dblinkConnection(piece.link)), literal(piece.remote));
    for (int pass = 0; pass < 2; ++pass)
        for (const ServerPiece& piece : pieces)
            rows << dblinkRows(QStringLiteral("dblink_get_result(%1)").arg(literal(dblinkConnection(piece.link)))) +
                        QStringLiteral(" WHERE (SELECT SENT FROM S)=%1").arg(pieces.size());
    return (QStringLiteral("WITH S AS MATERIALIZED (SELECT %1 SENT) ").arg(sends.join(QLatin1Char('+'))) +
            qelvan::sales::summaryOfProductTotals(rows.join(QStringLiteral(" UNION ALL "))))
        .toStdString();
}

/// The same rows with the same values (numbers to a millionth), in any order.
bool sameRows(qelvan::ResultSet a, qelvan::ResultSet b)
{
    if (a.rows.size() != b.rows.size())
        return false;
    const auto byCodeAndName = [](const std::vector<qelvan::Cell>& x, const std::vector<qelvan::Cell>& y) {
        return std::tie(x.front(), x.back()) < std::tie(y.front(), y.back());
    };
    std::sort(a.rows.begin(), a.rows.end(), byCodeAndName);
    std::sort(b.rows.begin(), b.rows.end(), byCodeAndName);
    const auto number = [](const qelvan::Cell& cell) {
        if (const auto* whole = std::get_if<std::int64_t>(&cell))
            return double(*whole);
        return std::get<double>(cell);
    };
    for (size_t row = 0; row < a.rows.size(); ++row) {
        if (a.rows[row].size() != b.rows[row].size())
            return false;
        for (size_t column = 0; column < a.rows[row].size(); ++column) {
            const qelvan::Cell &x = a.rows[row][column], &y = b.rows[row][column];
            const bool numbers = (x.index() == 1 || x.index() == 2) && (y.index() == 1 || y.index() == 2);
            if (numbers ? std::abs(number(x) - number(y)) > 1e-6 * std::max(1.0, std::abs(number(y))) : x != y)
                return false;
        }
    }
    return true;
}

std::string spread(const std::vector<double>& values, const char* format)
{
    const Spread s = spreadOf(values);
    char text[96];
    std::snprintf(text, sizeof text, format, s.median, s.min, s.max);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The summary on PostgreSQL through a database link against the company server "
                                     "directly, across a network of a set latency, counting round trips.");
    parser.addHelpOption();
    const QCommandLineOption pgOption("pg", "Folder of the servers of scripts/postgres start.", "DIR",
                                      qEnvironmentVariable("QELVAN_TEST_PG_HOST"));
    const QCommandLineOption portOption("port", "Port of the host server.", "N", "54329");
    const QCommandLineOption dataOption("data", "Folder of the large demo data (generated when missing).", "DIR",
                                        QDir::tempPath() + "/qelvan-bench-data");
    const QCommandLineOption pairsOption("pairs", "Pairs per statement and latency (link, then direct).", "N", "9");
    const QCommandLineOption latencyOption("latency", "Latencies one way, in milliseconds.", "LIST", "0,5,20");
    const QCommandLineOption serverOption("server-options",
                                          "Other options of the links' foreign servers for this run, to compare with "
                                          "docs/postgresql.md's (e.g. use_remote_estimate=true,fetch_size=100).",
                                          "LIST");
    const QCommandLineOption jitOption("jit", "JIT on the host server's session (docs/postgresql.md: off).", "on|off",
                                       "off");
    const QCommandLineOption allCompaniesOption("all-companies-only",
                                                "Only 全部公司 against its companies alone (and the shapes it could "
                                                "take), not each company through its link against it directly.");
    parser.addOptions(
        {pgOption, portOption, dataOption, pairsOption, latencyOption, serverOption, jitOption, allCompaniesOption});
    // A head office over many branch databases (servers of `scripts/postgres start DIR --branches`).
    const QCommandLineOption branchesOption(
        "branches", "全部公司 over N branch databases for each N of LIST, at the last of --latency one way.", "LIST");
    const QCommandLineOption firstPairsOption("first-pairs", "Pairs of the first 全部公司 of a session per N.", "N",
                                              "3");
    const QCommandLineOption faultsOption("faults", "The faults of one of N branches, with and without 取消.", "N");
    const QCommandLineOption faultWaitOption("fault-wait", "Seconds a case without 取消 is given.", "S", "20");
    const QCommandLineOption replicationOption(
        "replication", "N branches' sales replicated into the host server, the summary read there.", "N");
    parser.addOptions({branchesOption, firstPairsOption, faultsOption, faultWaitOption, replicationOption});
    parser.process(app);

    const QString folder = parser.value(pgOption);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "qelvan-bench-server: start the servers first (scripts/postgres start DIR) and pass --pg DIR\n");
        return 2;
    }
    const int pairs = std::max(1, parser.value(pairsOption).toInt());
    std::vector<int> latencies;
    for (const QString& ms : parser.value(latencyOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
        latencies.push_back(ms.toInt());

    if (parser.isSet(branchesOption) || parser.isSet(faultsOption) || parser.isSet(replicationOption)) {
#ifdef QELVAN_BENCH_BRANCHES
        BranchBenchOptions branches;
        branches.folder = QDir(folder).absolutePath();
        branches.hostPort = parser.value(portOption).toInt();
        for (const QString& n : parser.value(branchesOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
            branches.counts.push_back(std::clamp(n.toInt(), 1, 99));
        branches.pairs = pairs;
        branches.firstPairs = parser.value(firstPairsOption).toInt();
        branches.latencyMs = parser.isSet(latencyOption) && !latencies.empty() ? latencies.back() : 20;
        branches.faults = parser.isSet(faultsOption);
        branches.faultBranches = std::clamp(parser.value(faultsOption).toInt(), 1, 99);
        branches.faultWaitS = std::max(1, parser.value(faultWaitOption).toInt());
        branches.replication = parser.isSet(replicationOption);
        branches.replicationBranches = std::clamp(parser.value(replicationOption).toInt(), 1, 99);
        return runBranchBench(branches);
#else
        std::fprintf(stderr, "qelvan-bench-server: built without libpq (libpq-dev), which the branches need\n");
        return 2;
#endif
    }

    DemoOptions wanted;
    wanted.outDir = parser.value(dataOption).toStdString();
    wanted.seed = 1;
    wanted.size = DemoSize::Large;
    wanted.endDate = QDate(2025, 6, 30);

    try {
        const auto stamp = readDemoStamp(wanted.outDir);
        if (!(stamp && stamp->seed == wanted.seed && stamp->size == wanted.size && stamp->endDate == wanted.endDate)) {
            std::printf("data: generating %s ...\n", wanted.outDir.c_str());
            std::fflush(stdout);
            generateDemoData(wanted);
        }
        std::printf("data: %s (large, seed 1, end 2025-06-30); loading into the servers unless already there ...\n",
                    wanted.outDir.c_str());
        std::fflush(stdout);
        const double loadMs = milliseconds([&] {
            QProcess load;
            load.setProcessChannelMode(QProcess::ForwardedChannels);
            load.start(QStringLiteral(QELVAN_SOURCE_DIR "/scripts/postgres"),
                       {QStringLiteral("load"), folder, QString::fromStdString(wanted.outDir),
                        QString::fromLatin1(kDatabase)});
            if (!load.waitForFinished(-1) || load.exitCode() != 0)
                throw std::runtime_error("scripts/postgres load failed");
        });
        std::printf("  ready in %.1f s\n", loadMs / 1000);

        QSqlDatabase host = connect(QStringLiteral("bench-host"), folder, parser.value(portOption).toInt(),
                                    QString::fromLatin1(kDatabase));
        qelvan::SimpleSession session;
        session.add("LINK", qelvan::wrapQtSqlConnection("bench-host"));

        struct Company {
            const char* statement;
            std::string_view code;
            std::string_view link;
            int linkRoute = 0;     // the proxy's port the link goes through
            int directRoute = 0;   // and the one the direct client goes through
        } companies[] = {{"A", "135021020000", "LNK1"}, {"B", "135021030000", "LNK2"}};

        LatencyProxy proxy;
        LinksThroughProxy links(host);
        for (Company& company : companies) {
            const QString server = QString::fromLatin1(company.link.data(), int(company.link.size())).toLower();
            const std::string socket = links.socket(server).toStdString();
            company.linkRoute = proxy.addRoute(socket);
            company.directRoute = proxy.addRoute(socket);
        }
        proxy.start();
        for (Company& company : companies)
            links.lead(QString::fromLatin1(company.link.data(), int(company.link.size())).toLower(), company.linkRoute,
                       parser.value(serverOption).split(QLatin1Char(','), Qt::SkipEmptyParts));
        exec(host, QStringLiteral("SET jit = %1").arg(parser.value(jitOption) == QLatin1String("on") ? "on" : "off"));
        {
            QSqlQuery settings(host);
            settings.exec(QStringLiteral("SELECT srvname || ': ' || array_to_string(srvoptions, ', ') FROM "
                                         "pg_foreign_server WHERE srvname IN ('lnk1', 'lnk2') ORDER BY 1"));
            std::printf("links:\n");
            while (settings.next())
                std::printf("  %s\n", settings.value(0).toString().toStdString().c_str());
            std::printf("host session: jit %s\n", parser.value(jitOption) == QLatin1String("on") ? "on" : "off");
        }
        // dblink, for 全部公司's other shapes: the bench's own host database
        // gets the extension, and its session a connection per link, opened
        // now (through the proxy, with the link's user mapping) and reused.
        exec(host, QStringLiteral("CREATE EXTENSION IF NOT EXISTS dblink"));
        for (const Company& company : companies) {
            const QString link = QString::fromLatin1(company.link.data(), int(company.link.size()));
            exec(host, QStringLiteral("SELECT dblink_connect('%1', '%2')").arg(dblinkConnection(link), link.toLower()));
        }

        for (Company& company : companies) {
            // The company's own server, reached across the same network: the
            // statement without the link, the product names copied beside
            // the sales views.
            const QString server = QString::fromLatin1(company.link.data(), int(company.link.size())).toLower();
            const QString connection = QStringLiteral("bench-company-") + server;
            QSqlDatabase direct =
                connect(connection, QStringLiteral("127.0.0.1"), company.directRoute, option(host, server, "dbname"));
            exec(direct, QStringLiteral("CREATE TABLE IF NOT EXISTS gstjygl1 (spdm00 VARCHAR(8) PRIMARY KEY, "
                                        "spmc00 VARCHAR(30), jldw00 VARCHAR(10))"));
            exec(direct, QStringLiteral("TRUNCATE gstjygl1"));
            exec(direct, QStringLiteral("INSERT INTO gstjygl1 VALUES ") + [&] {
                QStringList rows;
                QSqlQuery products(host);
                products.exec(QStringLiteral("SELECT quote_nullable(spdm00), quote_nullable(spmc00), "
                                             "quote_nullable(jldw00) FROM gstjygl1"));
                while (products.next())
                    rows << QStringLiteral("(%1, %2, %3)")
                                .arg(products.value(0).toString(), products.value(1).toString(),
                                     products.value(2).toString());
                return rows.join(QStringLiteral(", "));
            }());
            exec(direct, QStringLiteral("ANALYZE gstjygl1"));
            session.add("DIRECT" + std::string(company.link), qelvan::wrapQtSqlConnection(connection.toStdString()));
        }

        const QDate end = wanted.endDate;
        const struct Range {
            const char* name;
            QDate start;
            bool lines;   // the lines of one product (明细) instead of the summary
        } ranges[] = {{"month", QDate(end.year(), end.month(), 1), false},
                      {"year", end.addYears(-1).addDays(1), false},
                      {"明细 year", end.addYears(-1).addDays(1), true}};

        std::printf("\nmilliseconds and round trips: median (min-max) of %d pairs, link then direct in each pair.\n"
                    "link: the plug-in's statement to the host server (Unix socket), which reaches the company server\n"
                    "through its link across the proxy; direct: the same statement from this client to the company\n"
                    "server across the proxy. 2 cores shared with other work: it shows in max.\n",
                    pairs);
        // The product whose lines 明细 shows: the one sold most in the company's year.
        auto mostSoldProduct = [&](const Company& company) {
            const qelvan::ResultSet year = session.database("LINK").execute(
                qelvan::sales::summaryStatement(QUtf8StringView(company.code).toString(),
                                                QUtf8StringView(company.link).toString(), ranges[1].start, end)
                    .toStdString());
            const auto most = std::max_element(year.rows.begin(), year.rows.end(), [](const auto& a, const auto& b) {
                return std::get<double>(a[1]) < std::get<double>(b[1]);
            });
            return most == year.rows.end() ? QString() : QString::fromStdString(std::get<std::string>((*most)[0]));
        };
        bool met = true;
        for (const int latency : parser.isSet(allCompaniesOption) ? std::vector<int>() : latencies) {
            proxy.setOneWayDelay(std::chrono::milliseconds(latency));
            std::printf("\n== %d ms one way (a round trip %d ms)\n", latency, 2 * latency);
            for (const Company& company : companies) {
                for (const Range& range : ranges) {
                    const QString code = QUtf8StringView(company.code).toString();
                    const QString link = QUtf8StringView(company.link).toString();
                    // As the window sends it on PostgreSQL; 明细 for the product of the first row of a year.
                    const std::string statement =
                        (range.lines ? qelvan::sales::salesLinesStatement(code, link, range.start, end,
                                                                           mostSoldProduct(company))
                                     : qelvan::sales::summaryStatement(code, link, range.start, end,
                                                                       qelvan::SqlDialect::PostgreSQL))
                            .toStdString();
                    std::string local = statement;
                    const std::string remote = "@" + std::string(company.link) + " A";
                    local.replace(local.find(remote), remote.size(), " A");
                    qelvan::Database& viaLink = session.database("LINK");
                    qelvan::Database& direct = session.database("DIRECT" + std::string(company.link));

                    auto timed = [&](qelvan::Database& db, const std::string& text, int route) {
                        const long before = proxy.roundTrips(route);
                        Timed t;
                        t.ms = milliseconds([&] { totalsOf(db.execute(text)); });
                        t.trips = proxy.roundTrips(route) - before;
                        return t;
                    };
                    // Warm up (the link's session, caches) and check that both agree.
                    const SummaryTotals expected = totalsOf(direct.execute(local));
                    if (!totalsOf(viaLink.execute(statement)).sameAs(expected)) {
                        std::printf("!! the link's result differs from the company server's\n");
                        met = false;
                    }

                    std::vector<double> linkMs, directMs, linkTrips, directTrips, toDirect, toNetwork;
                    for (int pair = 0; pair < pairs; ++pair) {
                        const Timed l = timed(viaLink, statement, company.linkRoute);
                        const Timed d = timed(direct, local, company.directRoute);
                        linkMs.push_back(l.ms);
                        directMs.push_back(d.ms);
                        linkTrips.push_back(double(l.trips));
                        directTrips.push_back(double(d.trips));
                        toDirect.push_back(l.ms / d.ms);
                        // What the link's round trips cost on this network, on top of the direct time.
                        toNetwork.push_back(l.ms / (double(l.trips) * 2 * latency + d.ms));
                    }
                    std::printf("%s %s %-5s %s..%s, %zu rows\n", company.statement,
                                (std::string(company.code) + "@" + std::string(company.link)).c_str(), range.name,
                                iso(range.start).c_str(), iso(end).c_str(), expected.rows);
                    std::printf("  link   %s ms, %s round trips\n", spread(linkMs, "%8.1f (%.1f-%.1f)").c_str(),
                                spread(linkTrips, "%.0f (%.0f-%.0f)").c_str());
                    std::printf("  direct %s ms, %s round trips\n", spread(directMs, "%8.1f (%.1f-%.1f)").c_str(),
                                spread(directTrips, "%.0f (%.0f-%.0f)").c_str());
                    const Spread ratio = spreadOf(toDirect);
                    const Spread network = spreadOf(toNetwork);
                    std::printf("  link/direct %.2f (%.2f-%.2f), %d pairs", ratio.median, ratio.min, ratio.max, pairs);
                    if (latency == 0 && !range.lines) {
                        const bool ok = ratio.median <= 1.3;
                        met = met && ok;
                        std::printf("  %s", ok ? "ok (<= 1.3)" : "MISSED (> 1.3)");
                    }
                    std::printf("\n  link / (round trips x %d ms + direct) %.2f (%.2f-%.2f)", 2 * latency, network.median,
                                network.min, network.max);
                    if (latency >= 20 && !range.lines) {
                        const double mostTrips = spreadOf(linkTrips).max;
                        const bool ok = network.median <= 1.2 && mostTrips <= 6;
                        met = met && ok;
                        std::printf("  %s", ok ? "ok (<= 1.2, <= 6 round trips)" : "MISSED (> 1.2 or > 6 round trips)");
                    }
                    std::printf("\n");
                    std::fflush(stdout);
                }
            }
        }
        // 全部公司: the head office's summary through both links in one
        // statement, against the slowest of its companies alone, each as
        // the window sends it; and the shapes it could have taken.
        std::vector<qelvan::sales::Company> headOffice;
        for (const DemoCompany& c : kDemoCompanies)
            if (c.attachedTo == "Z1" && !c.link.empty())
                headOffice.push_back({QUtf8StringView(c.code).toString(), QUtf8StringView(c.link).toString(),
                                      QUtf8StringView(c.shortName).toString()});
        std::printf("\n全部公司: %zu companies of head office Z1 through LNK1 and LNK2 (the statement the window sends: "
                    "one aggregate per company server), against each of them alone in the same pair, the slowest "
                    "of them as the baseline; round trips on both links.\n",
                    headOffice.size());
        qelvan::Database& viaLink = session.database("LINK");
        // Round trips on each link, and whether a run's sums were the ones expected.
        struct Run {
            double ms = 0;
            long trips[2] = {0, 0};
            bool expected = true;
        };
        auto timed = [&](const std::string& statement, const SummaryTotals* expected) {
            const long before[2] = {proxy.roundTrips(companies[0].linkRoute), proxy.roundTrips(companies[1].linkRoute)};
            Run run;
            SummaryTotals got;
            run.ms = milliseconds([&] { got = totalsOf(viaLink.execute(statement)); });
            for (int link = 0; link < 2; ++link)
                run.trips[link] = proxy.roundTrips(companies[link].linkRoute) - before[link];
            run.expected = !expected || got.sameAs(*expected);
            return run;
        };
        bool allMet = true;
        for (const int latency : latencies) {
            proxy.setOneWayDelay(std::chrono::milliseconds(latency));
            std::printf("\n== %d ms one way\n", latency);
            for (const Range& range : {ranges[0], ranges[1]}) {
                const std::string consolidated =
                    qelvan::sales::summaryStatement(headOffice, range.start, end, qelvan::SqlDialect::PostgreSQL)
                        .toStdString();
                QStringList perCompany;
                for (const qelvan::sales::Company& c : headOffice)
                    perCompany << qelvan::sales::productTotalsStatement(c.code, c.link, range.start, end);
                const std::string oneScanPerCompany =
                    qelvan::sales::summaryOfProductTotals(perCompany.join(QStringLiteral(" UNION ALL "))).toStdString();
                const std::vector<ServerPiece> pieces = serverPieces(headOffice, range.start, end);
                const std::string sentTogether = dblinkStatement(pieces, Dblink::SentTogether);
                const std::string dblinkInTurn = dblinkStatement(pieces, Dblink::OneAfterAnother);
                const std::string dblinkConnecting = dblinkStatement(pieces, Dblink::ConnectionPerQuery);
                std::vector<std::string> alone;
                for (const qelvan::sales::Company& c : headOffice)
                    alone.push_back(qelvan::sales::summaryStatement(c.code, c.link, range.start, end,
                                                                    qelvan::SqlDialect::PostgreSQL)
                                        .toStdString());
                // Warm up, and check the sums against the companies' own.
                SummaryTotals sum;
                for (const std::string& statement : alone) {
                    const SummaryTotals one = totalsOf(viaLink.execute(statement));
                    sum.quantity += one.quantity;
                    sum.amount += one.amount;
                }
                const qelvan::ResultSet windowRows = viaLink.execute(consolidated);
                const SummaryTotals expected = totalsOf(windowRows);
                for (const std::string* statement :
                     {&consolidated, &oneScanPerCompany, &sentTogether, &dblinkInTurn, &dblinkConnecting}) {
                    const qelvan::ResultSet rows = viaLink.execute(*statement);
                    SummaryTotals all = totalsOf(rows);
                    all.rows = 0;
                    if (!all.sameAs(sum)) {
                        std::printf("!! 全部公司 does not add up to its companies' summaries\n");
                        allMet = false;
                    }
                    if (!sameRows(rows, windowRows)) {
                        std::printf("!! a shape of 全部公司 has other rows than the window's statement\n");
                        allMet = false;
                    }
                }
                struct Shape {
                    const char* name;
                    const std::string* statement;
                    bool async;
                    std::vector<double> ms, trips, lnk1, lnk2, ratio;
                    bool expected = true;
                } shapes[] = {{"postgres_fdw, a scan per server (the window's)", &consolidated, true, {}, {}, {}, {}, {}, true},
                              {"postgres_fdw, a scan per company", &oneScanPerCompany, true, {}, {}, {}, {}, {}, true},
                              {"postgres_fdw, a scan per server, async off", &consolidated, false, {}, {}, {}, {}, {}, true},
                              {"dblink, sent to both, then read", &sentTogether, true, {}, {}, {}, {}, {}, true},
                              {"dblink(), a server at a time", &dblinkInTurn, true, {}, {}, {}, {}, {}, true},
                              {"dblink(), a new connection per server", &dblinkConnecting, true, {}, {}, {}, {}, {}, true}};
                std::vector<double> slowestMs;
                std::vector<double> sequenceMs;   // what a clerk did before: each company in turn
                std::vector<double> aloneTrips;
                for (int pair = 0; pair < pairs; ++pair) {
                    for (Shape& shape : shapes) {
                        if (!shape.async)
                            exec(host, QStringLiteral("SET enable_async_append = off"));
                        const Run run = timed(*shape.statement, &expected);
                        if (!shape.async)
                            exec(host, QStringLiteral("SET enable_async_append = on"));
                        shape.ms.push_back(run.ms);
                        shape.lnk1.push_back(double(run.trips[0]));
                        shape.lnk2.push_back(double(run.trips[1]));
                        shape.trips.push_back(double(run.trips[0] + run.trips[1]));
                        shape.expected = shape.expected && run.expected;
                    }
                    Run slowest;
                    double oneAfterAnother = 0;
                    for (const std::string& statement : alone) {
                        const Run run = timed(statement, nullptr);
                        oneAfterAnother += run.ms;
                        if (run.ms > slowest.ms)
                            slowest = run;
                    }
                    slowestMs.push_back(slowest.ms);
                    sequenceMs.push_back(oneAfterAnother);
                    aloneTrips.push_back(double(slowest.trips[0] + slowest.trips[1]));
                    for (Shape& shape : shapes)
                        shape.ratio.push_back(shape.ms.back() / slowest.ms);
                }
                std::printf("%s %s..%s\n", range.name, iso(range.start).c_str(), iso(end).c_str());
                std::printf("  slowest company alone %s ms, %s round trips\n",
                            spread(slowestMs, "%8.1f (%.1f-%.1f)").c_str(), spread(aloneTrips, "%.0f (%.0f-%.0f)").c_str());
                std::printf("  the %zu companies one after another %s ms\n", alone.size(),
                            spread(sequenceMs, "%8.1f (%.1f-%.1f)").c_str());
                for (const Shape& shape : shapes) {
                    const Spread r = spreadOf(shape.ratio);
                    std::printf("  %-46s %s ms, %s round trips (LNK1 %s, LNK2 %s), / slowest alone %.2f (%.2f-%.2f), "
                                "%d pairs",
                                shape.name, spread(shape.ms, "%8.1f (%.1f-%.1f)").c_str(),
                                spread(shape.trips, "%.0f (%.0f-%.0f)").c_str(),
                                spread(shape.lnk1, "%.0f (%.0f-%.0f)").c_str(),
                                spread(shape.lnk2, "%.0f (%.0f-%.0f)").c_str(), r.median, r.min, r.max, pairs);
                    if (latency == 20) {
                        const bool ok = r.median <= 1.3;
                        // The target is the window's; the other shapes say where they would stand.
                        if (&shape == &shapes[0]) {
                            allMet = allMet && ok;
                            std::printf("  %s", ok ? "ok (<= 1.3)" : "MISSED (> 1.3)");
                        } else {
                            std::printf("  %s", ok ? "(<= 1.3)" : "(> 1.3)");
                        }
                    }
                    if (!shape.expected) {
                        std::printf("  !! other sums than the window's in some runs");
                        allMet = false;
                    }
                    std::printf("\n");
                }
                std::fflush(stdout);
            }
        }
        met = met && allMet;

        // What a cancelled 全部公司 leaves for the next statement: LNK2's
        // piece held up by a lock on its server, the host's statement
        // cancelled (statement_timeout takes the path of the window's 取消),
        // the lock let go, the same statement run twice more.
        {
            proxy.setOneWayDelay(std::chrono::milliseconds(0));
            const std::string window =
                qelvan::sales::summaryStatement(headOffice, ranges[0].start, end, qelvan::SqlDialect::PostgreSQL)
                    .toStdString();
            const std::vector<ServerPiece> pieces = serverPieces(headOffice, ranges[0].start, end);
            const std::string dblink = dblinkStatement(pieces, Dblink::SentTogether);
            const std::string dblinkInTurn = dblinkStatement(pieces, Dblink::OneAfterAnother);
            const SummaryTotals expected = totalsOf(viaLink.execute(window));
            QSqlDatabase company = QSqlDatabase::database(QStringLiteral("bench-company-lnk2"));
            auto outcome = [&](const std::string& statement) {
                try {
                    const SummaryTotals got = totalsOf(viaLink.execute(statement));
                    char text[64];
                    std::snprintf(text, sizeof text, "%zu rows%s", got.rows,
                                  got.sameAs(expected) ? ", the right ones" : ", WRONG");
                    return std::string(text);
                } catch (const std::exception& e) {
                    std::string message = e.what();
                    return "error: " + message.substr(0, message.find('\n'));
                }
            };
            // The lock is held by psql for two seconds, so that a statement
            // the cancel does not stop still ends.
            const QString socket = links.socket(QStringLiteral("lnk2"));
            const QString companyDatabase = option(host, QStringLiteral("lnk2"), "dbname");
            auto lockFor2s = [&](QProcess& psql) {
                psql.start(QStringLiteral("psql"),
                           {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                            socket.section(QStringLiteral("/.s.PGSQL."), 0, 0), QStringLiteral("-p"),
                            socket.section(QStringLiteral("/.s.PGSQL."), 1), QStringLiteral("-U"),
                            QStringLiteral("qelvan"), QStringLiteral("-d"), companyDatabase, QStringLiteral("-c"),
                            QStringLiteral("BEGIN; LOCK TABLE new.xsvgjfp0 IN ACCESS EXCLUSIVE MODE; "
                                           "SELECT pg_sleep(2); COMMIT;")});
                for (int tries = 0; tries < 100; ++tries) {
                    QSqlQuery held(company);
                    held.exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE granted AND mode = "
                                             "'AccessExclusiveLock' AND relation = 'new.xsvgjfp0'::regclass"));
                    if (held.next() && held.value(0).toInt() > 0)
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                throw std::runtime_error("psql did not lock new.xsvgjfp0 on LNK2's server");
            };
            std::printf("\n全部公司 (month) cancelled after 500 ms, LNK2's piece waiting for a lock on its server "
                        "(held 2 s):\n");
            for (const auto& [name, statement] : {std::pair("postgres_fdw (the window's)", &window),
                                                  std::pair("dblink, sent to both, then read", &dblink),
                                                  std::pair("dblink(), a server at a time", &dblinkInTurn)}) {
                QProcess psql;
                lockFor2s(psql);
                exec(host, QStringLiteral("SET statement_timeout = 500"));
                std::string cancelled;
                const double ms = milliseconds([&] { cancelled = outcome(*statement); });
                exec(host, QStringLiteral("RESET statement_timeout"));
                QSqlQuery waiting(company);
                waiting.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"));
                const int left = waiting.next() ? waiting.value(0).toInt() : -1;
                psql.waitForFinished(10000);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::printf("  %s: returned after %.0f ms (%s); its piece still waiting on LNK2's server then: %s\n",
                            name, ms, cancelled.c_str(), left > 0 ? "yes" : "no");
                const std::string next = outcome(*statement);
                std::printf("    the same statement next: %s; and again: %s\n", next.c_str(),
                            outcome(*statement).c_str());
                if (statement == &dblink) {
                    // The session's dblink connections taken down and opened
                    // again: what it takes to read rows again.
                    for (const Company& c : companies) {
                        const QString link = QString::fromLatin1(c.link.data(), int(c.link.size()));
                        exec(host, QStringLiteral("SELECT dblink_disconnect('%1')").arg(dblinkConnection(link)));
                        exec(host, QStringLiteral("SELECT dblink_connect('%1', '%2')")
                                       .arg(dblinkConnection(link), link.toLower()));
                    }
                    std::printf("    after its connections were taken down and opened again: %s\n",
                                outcome(dblink).c_str());
                }
            }
            // A link whose session the company server ends between two statements.
            std::printf("全部公司 (month) after LNK2's server ended the link's sessions between two statements:\n");
            for (const auto& [name, statement] : {std::pair("postgres_fdw (the window's)", &window),
                                                  std::pair("dblink, sent to both, then read", &dblink)}) {
                exec(company, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                             "current_database() AND backend_type = 'client backend' AND pid <> "
                                             "pg_backend_pid()"));
                const std::string first = outcome(*statement);
                const std::string next = outcome(*statement);
                std::printf("  %s: %s; next: %s; and again: %s\n", name, first.c_str(), next.c_str(),
                            outcome(*statement).c_str());
            }
        }

        std::printf("\n%s\n", met ? "targets met: no added latency, link/direct <= 1.3; at 20 ms one way <= 6 round "
                                    "trips and within 1.2x of round trips x 40 ms + direct; 全部公司 within 1.3x of "
                                    "the slowest company alone"
                                  : "target MISSED");
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qelvan-bench-server: %s\n", e.what());
        return 1;
    }
}
