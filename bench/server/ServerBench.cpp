// Times the window's summary statements on PostgreSQL through the database
// links (host server, postgres_fdw, company server), against the same
// statement run on the company server directly, and against the embedded
// engine on the same content: the large demo data, one month and one year.
//
// Needs the servers of `scripts/postgres start DIR` (pass DIR with --pg or
// in QELVAN_TEST_PG_HOST); copies the data into them with
// `scripts/postgres load` unless it is already there.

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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace qelvan::demo;
using namespace qelvan::bench;

namespace {

constexpr const char* kDatabase = "qelvan_bench";

std::string iso(const QDate& date) { return date.toString(Qt::ISODate).toStdString(); }

QSqlDatabase connect(const QString& name, const QString& folder, int port, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(folder);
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

struct Series {
    const char* name;
    std::function<qelvan::ResultSet()> run;
    std::vector<double> times;
};

std::string spread(const std::vector<double>& times)
{
    char text[80];
    std::snprintf(text, sizeof text, "%8.2f (%.2f-%.2f)", median(times), *std::min_element(times.begin(), times.end()),
                  *std::max_element(times.begin(), times.end()));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Summary statements through PostgreSQL database links against the company "
                                     "server directly and the embedded engine.");
    parser.addHelpOption();
    const QCommandLineOption pgOption("pg", "Folder of the servers of scripts/postgres start.", "DIR",
                                      qEnvironmentVariable("QELVAN_TEST_PG_HOST"));
    const QCommandLineOption portOption("port", "Port of the host server.", "N", "54329");
    const QCommandLineOption dataOption("data", "Folder of the large demo data (generated when missing).", "DIR",
                                        QDir::tempPath() + "/qelvan-bench-data");
    const QCommandLineOption runsOption("runs", "Timed rounds (each runs all three once, in turn).", "N", "15");
    parser.addOptions({pgOption, portOption, dataOption, runsOption});
    parser.process(app);

    const QString folder = parser.value(pgOption);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "qelvan-bench-server: start the servers first (scripts/postgres start DIR) and pass --pg DIR\n");
        return 2;
    }
    const int runs = std::max(2, parser.value(runsOption).toInt());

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
        session.add("EMBEDDED", qelvan::openEmbeddedDatabase(wanted.outDir + "/" + std::string(kHostFileName), true));

        struct Company {
            const char* statement;
            std::string_view code;
            std::string_view link;
        } companies[] = {{"A", "135021020000", "LNK1"}, {"B", "135021030000", "LNK2"}};
        const QDate end = wanted.endDate;
        const struct Range {
            const char* name;
            QDate start;
        } ranges[] = {{"month", QDate(end.year(), end.month(), 1)}, {"year", end.addYears(-1).addDays(1)}};

        std::printf("\nmilliseconds: median (min-max) of %d rounds; each round runs the three in turn, the order\n"
                    "rotating from round to round. 2 shared cores: other work on the machine shows in max.\n\n",
                    runs);
        bool met = true;
        for (const Company& company : companies) {
            // The company's own server: the statement without the link, the
            // product names copied beside the sales views, orafce first.
            const QString server = QString::fromLatin1(company.link.data(), int(company.link.size())).toLower();
            const QString connection = QStringLiteral("bench-company-") + server;
            QSqlDatabase direct = connect(connection, folder, option(host, server, "port").toInt(),
                                          option(host, server, "dbname"));
            exec(direct, QStringLiteral("CREATE TABLE IF NOT EXISTS gstjygl1 (spdm00 VARCHAR(8) PRIMARY KEY, "
                                        "spmc00 VARCHAR(30), jldw00 VARCHAR(10))"));
            exec(direct, QStringLiteral("TRUNCATE gstjygl1"));
            {
                QSqlQuery products(host);
                products.exec(QStringLiteral("SELECT spdm00, spmc00, jldw00 FROM gstjygl1"));
                QSqlQuery insert(direct);
                insert.prepare(QStringLiteral("INSERT INTO gstjygl1 VALUES (?, ?, ?)"));
                while (products.next()) {
                    for (int i = 0; i < 3; ++i)
                        insert.bindValue(i, products.value(i));
                    insert.exec();
                }
            }
            exec(direct, QStringLiteral("ANALYZE gstjygl1"));
            session.add("DIRECT" + std::string(company.link), qelvan::wrapQtSqlConnection(connection.toStdString()));

            for (const Range& range : ranges) {
                const std::string statement =
                    qelvan::sales::summaryStatement(QUtf8StringView(company.code).toString(),
                                                    QUtf8StringView(company.link).toString(), range.start, end)
                        .toStdString();
                std::string local = statement;
                const std::string remote = "@" + std::string(company.link) + " A";
                local.replace(local.find(remote), remote.size(), " A");

                Series series[] = {
                    {"link", [&] { return session.database("LINK").execute(statement); }, {}},
                    {"direct", [&] { return session.database("DIRECT" + std::string(company.link)).execute(local); }, {}},
                    {"embedded", [&] { return session.database("EMBEDDED").execute(statement); }, {}},
                };
                // Warm up (connections, caches) and check that all three agree.
                const SummaryTotals expected = totalsOf(series[2].run());
                for (Series& s : series)
                    if (!totalsOf(s.run()).sameAs(expected)) {
                        std::printf("!! %s differs from the embedded engine\n", s.name);
                        met = false;
                    }
                for (int round = 0; round < runs; ++round)
                    for (int k = 0; k < 3; ++k) {
                        Series& s = series[(round + k) % 3];
                        s.times.push_back(milliseconds([&] { totalsOf(s.run()); }));
                    }

                // Paired: each round's link time against the same round's others.
                std::vector<double> toDirect, toEmbedded;
                for (int round = 0; round < runs; ++round) {
                    toDirect.push_back(series[0].times[size_t(round)] / series[1].times[size_t(round)]);
                    toEmbedded.push_back(series[0].times[size_t(round)] / series[2].times[size_t(round)]);
                }
                const double ratio = median(toDirect);
                const bool month = range.name == std::string("month");
                if (month)
                    met = met && ratio <= 1.5;
                std::printf("%s %s@%s %-5s %s..%s, %zu rows\n", company.statement, std::string(company.code).c_str(),
                            std::string(company.link).c_str(), range.name, iso(range.start).c_str(), iso(end).c_str(),
                            expected.rows);
                for (const Series& s : series)
                    std::printf("  %-9s %s\n", s.name, spread(s.times).c_str());
                std::printf("  link/direct   %.2f (%.2f-%.2f), %d pairs%s\n", ratio,
                            *std::min_element(toDirect.begin(), toDirect.end()),
                            *std::max_element(toDirect.begin(), toDirect.end()), runs,
                            month ? (ratio <= 1.5 ? "  ok (<= 1.5)" : "  MISSED (> 1.5)") : "");
                std::printf("  link/embedded %.2f (%.2f-%.2f), %d pairs\n\n", median(toEmbedded),
                            *std::min_element(toEmbedded.begin(), toEmbedded.end()),
                            *std::max_element(toEmbedded.begin(), toEmbedded.end()), runs);
            }
        }
        std::printf("%s\n", met ? "target met: one month through the link within 1.5x of the company server directly"
                                : "target MISSED");
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qelvan-bench-server: %s\n", e.what());
        return 1;
    }
}
