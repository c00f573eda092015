// Times the window's summary on PostgreSQL across a network: through the
// host server and its database link (the user's path: the plug-in's Qt SQL
// backend, the statement the window sends), against the same statement on
// the company server directly, one after the other in pairs. A proxy of our
// own (LatencyProxy) stands for the wide-area network: the links reach the
// company servers through it, and so does the direct client, and it counts
// the round trips of each. The host server is where the head office is, on
// the client's own machine (Unix socket).
//
// Needs the servers of `scripts/postgres start DIR` (pass DIR with --pg or
// in QELVAN_TEST_PG_HOST); copies the large demo data into them with
// `scripts/postgres load` unless it is already there, with the link
// settings docs/postgresql.md recommends.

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
#include <cstdio>
#include <string>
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
            m_restore.push_back(QStringLiteral("ALTER SERVER %1 OPTIONS (SET %2 '%3')")
                                    .arg(server, name, option(m_host, server, name.toLatin1().constData())));
            exec(m_host, QStringLiteral("ALTER SERVER %1 OPTIONS (SET %2 '%3')").arg(server, name, value));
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
    parser.addOptions({pgOption, portOption, dataOption, pairsOption, latencyOption, serverOption, jitOption});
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
        for (const int latency : latencies) {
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
        std::printf("\n%s\n", met ? "targets met: no added latency, link/direct <= 1.3; at 20 ms one way <= 6 round "
                                    "trips and within 1.2x of round trips x 40 ms + direct"
                                  : "target MISSED");
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qelvan-bench-server: %s\n", e.what());
        return 1;
    }
}
