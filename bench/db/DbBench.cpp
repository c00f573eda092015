// Times the window's summary statements through the embedded database layer
// (A) against the very same statement on sqlite3 with the links attached
// beforehand and the statement prepared once (B), on the large demo data:
// pairs of runs A B A B ..., a ratio per pair, its median, min–max and the
// number of pairs. For reference, the same summary hand-written for SQLite
// (the raw date text on the plain date index) against A, the month against
// a full scan of the sales table, and the shape the window sends the
// embedded engine against the window's own text; and 全部公司 of the demo's
// head office against the slowest of its companies alone, beside the shapes
// it could take (one statement a piece per company, the link files read in
// parallel on threads of their own).
//
// Last, the window's statement against its own text on product tables of
// 10,000 and 100,000 rows, with and without an index on the codes. Apart,
// PostgreSQL 15 on the same rows against ours (--postgres).
//
//   qelvan-bench-db [--pairs N] [--data DIR] [--seed N] [--end-date YYYY-MM-DD] [--all-companies-only]
//                   [--product-tables-only] [--day-index-only] [--postgres DIR [--port N]]

#include "Paired.h"
#include "SummaryTotals.h"

#include "DemoCatalog.h"
#include "DemoGenerator.h"
#include "SalesStatements.h"

#include "db/OracleDialect.h"
#include "db/SqliteHandle.h"

#include <qelvan/backends.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <map>
#include <thread>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qelvan::demo;
using namespace qelvan::bench;

namespace {

struct NativeRow {
    std::string product;
    double quantity, amount, tax, price, net;
    std::string name;
};

// Runs a native statement to the end, reading every value as the layer does.
SummaryTotals runNative(sqlite3_stmt* statement)
{
    using qelvan::db::columnText;
    std::vector<NativeRow> rows;
    while (qelvan::db::step(statement))
        rows.push_back({columnText(statement, 0), sqlite3_column_double(statement, 1),
                        sqlite3_column_double(statement, 2), sqlite3_column_double(statement, 3),
                        sqlite3_column_double(statement, 4), sqlite3_column_double(statement, 5),
                        columnText(statement, 6)});
    sqlite3_reset(statement);
    SummaryTotals totals;
    totals.rows = rows.size();
    for (const NativeRow& row : rows) {
        totals.quantity += row.quantity;
        totals.amount += row.amount;
    }
    return totals;
}

// The window's statement as sqlite3 runs it with the links attached under
// their plain names: NEW.XSVXSFP0@LNK1 reads LNK1.XSVXSFP0.
std::string attachedForm(std::string statement, bool amounts, const std::string& link)
{
    const std::string view = amounts ? "XSVXSFP0" : "XSVGJFP0";
    const std::string remote = "NEW." + view + "@" + link;
    const size_t at = statement.find(remote);
    if (at == std::string::npos)
        std::abort();
    return statement.replace(at, remote.size(), link + "." + view);
}

// The summary as one would write it for SQLite, in the shape the window
// sends the embedded engine (the lines grouped by product, then joined to
// their names and grouped again): the raw date text compared with the
// range's bounds, served by the plain (company, clerk, date) index.
std::string handWritten(bool amounts, const std::string& schema)
{
    const std::string table = schema + (amounts ? ".XSVXSFP0" : ".XSVGJFP0");
    const std::string date = amounts ? "A.YWRQ00" : "A.CKRQ00";
    const std::string amount = amounts ? "A.JE0000" : "A.SL0000*A.DJIA00*1.17";
    const std::string tax = amounts ? "A.SE0000" : "A.SL0000*A.DJIA00*0.17";
    return "SELECT T.SPDM00, SUM(T.SL), SUM(T.JE), SUM(T.SE), SUM(T.JE)/NULLIF(SUM(T.SL),0), SUM(T.JE)-SUM(T.SE), "
           "B.SPMC00 FROM (SELECT A.SPDM00, SUM(A.SL0000) SL, SUM(" + amount + ") JE, SUM(" + tax + ") SE FROM "
        + table + " A WHERE A.GSDW00=?1 AND A.YWRY00='1000' AND " + date + ">=?2 AND " + date
        + "<?3 GROUP BY A.SPDM00) T JOIN GSTJYGL1 B ON B.SPDM00=T.SPDM00 GROUP BY T.SPDM00, B.SPMC00";
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string iso(const QDate& date)
{
    return date.toString(Qt::ISODate).toStdString();
}

struct Company {
    const char* statement;
    std::string_view code;
    std::string_view link;
};

struct Range {
    const char* name;
    QDate start;
    QDate end;
};

// The month, the year and the five years up to `end`, as the clerk picks them.
std::vector<Range> rangesUpTo(const QDate& end)
{
    return {{"month", QDate(end.year(), end.month(), 1), end},
            {"year", end.addYears(-1).addDays(1), end},
            {"all years", end.addYears(-5).addDays(1), end}};
}

// The demo's two companies of the two views, by code and link.
const std::pair<const char*, const char*> kViewCompanies[] = {{"135021020000", "LNK1"}, {"135021030000", "LNK2"}};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double numberOf(const qelvan::Cell& cell)
{
    if (const auto* real = std::get_if<double>(&cell))
        return *real;
    if (const auto* whole = std::get_if<std::int64_t>(&cell))
        return double(*whole);
    return 0;
}

// 全部公司 read the other way: each piece (a company, or the companies of
// one link file) on a connection of its own on a thread of its own, at the
// same time, its product totals then added up here and joined to the names,
// as the statement's outer query would. The connections are opened
// beforehand, the most this shape could hope for.
class ParallelReads {
public:
    ParallelReads(const std::string& host, std::vector<std::string> pieces) : m_pieces(std::move(pieces))
    {
        for (size_t i = 0; i < m_pieces.size(); ++i)
            m_databases.push_back(qelvan::openEmbeddedDatabase(host, true));
    }
    SummaryTotals run(qelvan::Database& names)
    {
        std::vector<qelvan::ResultSet> results(m_pieces.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < m_pieces.size(); ++i)
            threads.emplace_back([&, i] { results[i] = m_databases[i]->execute(m_pieces[i]); });
        for (std::thread& thread : threads)
            thread.join();
        std::map<std::string, std::array<double, 3>> sums;
        for (const qelvan::ResultSet& result : results)
            for (const auto& row : result.rows)
                if (const auto* code = std::get_if<std::string>(&row[0]))
                    for (size_t c = 0; c < 3; ++c)
                        sums[*code][c] += numberOf(row[c + 1]);
        SummaryTotals totals;
        for (const auto& row : names.execute("SELECT SPDM00,SPMC00 FROM GSTJYGL1").rows) {
            const auto* code = std::get_if<std::string>(&row[0]);
            const auto found = code ? sums.find(*code) : sums.end();
            if (found == sums.end())
                continue;
            ++totals.rows;
            totals.quantity += found->second[0];
            totals.amount += found->second[1];
        }
        return totals;
    }

private:
    std::vector<std::string> m_pieces;
    std::vector<std::unique_ptr<qelvan::Database>> m_databases;
};

// 全部公司 of the demo's head office through the layer as the window sends it
// (one statement, the companies of a link file read together), against the
// slowest of its companies alone in the same pair; and the other shapes it
// could take, each with the processor time it used.
bool measureAllCompanies(const std::string& host, qelvan::Database& layer, const QDate& end, int pairs)
{
    std::vector<qelvan::sales::Company> headOffice;
    for (const DemoCompany& c : kDemoCompanies)
        if (c.attachedTo == "Z1" && !c.link.empty())
            headOffice.push_back({QUtf8StringView(c.code).toString(), QUtf8StringView(c.link).toString(),
                                  QUtf8StringView(c.shortName).toString()});
    std::printf("\n全部公司: %zu companies of head office Z1 in LNK1.db and LNK2.db through the layer, against each of "
                "them alone in the same pair (the slowest as the baseline), %d pairs; processor time of the "
                "process in brackets, %u cores\n",
                headOffice.size(), pairs, std::thread::hardware_concurrency());
    const Range ranges[] = {
        {"month", QDate(end.year(), end.month(), 1), end},
        {"year", end.addYears(-1).addDays(1), end},
    };
    bool met = true;
    for (const Range& range : ranges) {
        const std::string consolidated =
            qelvan::sales::summaryStatement(headOffice, range.start, range.end, qelvan::SqlDialect::Embedded)
                .toStdString();
        std::vector<std::string> alone, perCompany;
        QStringList perCompanyPieces;
        std::map<QString, QStringList> codesOfLink;
        for (const qelvan::sales::Company& c : headOffice) {
            alone.push_back(
                qelvan::sales::summaryStatement(c.code, c.link, range.start, range.end, qelvan::SqlDialect::Embedded)
                    .toStdString());
            perCompany.push_back(qelvan::sales::productTotalsStatement(c.code, c.link, range.start, range.end)
                                     .toStdString());
            perCompanyPieces << QString::fromStdString(perCompany.back());
            codesOfLink[c.link] << c.code;
        }
        std::vector<std::string> perLink;
        for (const auto& [link, codes] : codesOfLink)
            perLink.push_back(qelvan::sales::productTotalsStatement(codes, link, range.start, range.end).toStdString());
        const std::string oneStatementPerCompany =
            qelvan::sales::summaryOfProductTotals(perCompanyPieces.join(QStringLiteral(" UNION ALL ")),
                                                  qelvan::SqlDialect::Embedded).toStdString();
        ParallelReads parallelPerLink(host, perLink), parallelPerCompany(host, perCompany);

        // Warm up, and check every shape against the companies' own sums.
        SummaryTotals sum;
        for (const std::string& statement : alone) {
            const SummaryTotals one = totalsOf(layer.execute(statement));
            sum.quantity += one.quantity;
            sum.amount += one.amount;
        }
        struct Shape {
            const char* name;
            std::function<SummaryTotals()> run;
            std::vector<double> ms = {}, cpu = {}, ratio = {};
        } shapes[] = {
            {"one statement, a piece per link file (the window's)", [&] { return totalsOf(layer.execute(consolidated)); }},
            {"one statement, a piece per company", [&] { return totalsOf(layer.execute(oneStatementPerCompany)); }},
            {"parallel reads, a thread per link file", [&] { return parallelPerLink.run(layer); }},
            {"parallel reads, a thread per company", [&] { return parallelPerCompany.run(layer); }},
        };
        for (Shape& shape : shapes) {
            SummaryTotals all = shape.run();
            all.rows = 0;
            if (!all.sameAs(sum)) {
                std::printf("!! %s does not add up to the companies' summaries\n", shape.name);
                met = false;
            }
        }
        std::vector<double> slowestMs, slowestCpu, sequenceMs;
        for (int pair = 0; pair < pairs; ++pair) {
            for (Shape& shape : shapes) {
                const double cpu = processCpuMs();
                shape.ms.push_back(milliseconds([&] { shape.run(); }));
                shape.cpu.push_back(processCpuMs() - cpu);
            }
            double slowest = 0, slowestCpuMs = 0, sequence = 0;
            for (const std::string& statement : alone) {
                const double cpu = processCpuMs();
                const double ms = milliseconds([&] { totalsOf(layer.execute(statement)); });
                sequence += ms;
                if (ms > slowest) {
                    slowest = ms;
                    slowestCpuMs = processCpuMs() - cpu;
                }
            }
            slowestMs.push_back(slowest);
            slowestCpu.push_back(slowestCpuMs);
            sequenceMs.push_back(sequence);
            for (Shape& shape : shapes)
                shape.ratio.push_back(shape.ms.back() / slowest);
        }
        std::printf("%s %s..%s\n", range.name, iso(range.start).c_str(), iso(range.end).c_str());
        std::printf("  %-52s %8.1f ms (%.1f)\n", "slowest company alone", median(slowestMs), median(slowestCpu));
        std::printf("  %-52s %8.1f ms\n", "the companies one after another", median(sequenceMs));
        for (const Shape& shape : shapes) {
            const Spread r = spreadOf(shape.ratio);
            std::printf("  %-52s %8.1f ms (%.1f), / slowest alone %.2f (%.2f-%.2f), %d pairs", shape.name,
                        median(shape.ms), median(shape.cpu), r.median, r.min, r.max, pairs);
            if (&shape == &shapes[0]) {
                const bool ok = r.median <= 1.3;
                met = met && ok;
                std::printf("  %s", ok ? "ok (<= 1.3)" : "MISSED (> 1.3)");
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    return met;
}

// The window's statement against the window's own text on a product table of
// `products` rows, one sales line each, with and without an index on the
// product codes, both through the layer, in pairs. What must never happen:
// the statement reading the product table once per product. The lines have
// a day index of their own, under which the window's text gets an automatic
// index on the product codes (under the demo's company, clerk and day index
// it reads the product table once per line).
bool measureProductTables(int pairs)
{
    std::printf("\nproduct tables: the window's statement (the engine's shape) / the window's own text, one sales "
                "line a product, through the layer, %d pairs alternating\n",
                pairs);
    const QDate day(2025, 6, 12);
    bool met = true;
    for (const int products : {10000, 100000}) {
        QTemporaryDir folder;
        const std::string host = QDir(folder.path()).filePath("vuq.db").toStdString();
        const std::string lines = QDir(folder.path()).filePath("sales1.db").toStdString();
        {
            const qelvan::db::ConnectionHandle db =
                qelvan::db::openConnection(lines, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            qelvan::db::registerOracleFunctions(db.get());
            qelvan::db::execute(db.get(),
                                "CREATE TABLE XSVXSFP0 (SPDM00 TEXT, SL0000 REAL, JE0000 REAL, SE0000 REAL, "
                                "GSDW00 TEXT, YWRY00 TEXT, YWRQ00 TEXT);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"
                                    + std::to_string(products)
                                    + ") INSERT INTO XSVXSFP0 SELECT printf('P%07d',i),i%7+1,(i%7+1)*11.7,(i%7+1)*1.7,"
                                      "'135021020000','1000','2025-06-12 10:00:00' FROM n;"
                                      "CREATE INDEX XSVXSFP0_DAY ON XSVXSFP0 (TRUNC(YWRQ00));");
        }
        {
            const qelvan::db::ConnectionHandle db =
                qelvan::db::openConnection(host, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            qelvan::db::execute(db.get(),
                                "CREATE TABLE GSTJYGL1 (SPDM00 TEXT, SPMC00 TEXT, JLDW00 TEXT);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"
                                    + std::to_string(products)
                                    + ") INSERT INTO GSTJYGL1 SELECT printf('P%07d',i),'商品'||i,'件' FROM n;"
                                      "CREATE TABLE DB_LINKS (DB_LINK TEXT, FILE_NAME TEXT);"
                                      "INSERT INTO DB_LINKS VALUES ('LNK1','sales1.db');");
        }
        for (const bool indexed : {false, true}) {
            if (indexed) {
                const qelvan::db::ConnectionHandle db = qelvan::db::openConnection(host, SQLITE_OPEN_READWRITE);
                qelvan::db::execute(db.get(), "CREATE UNIQUE INDEX GSTJYGL1_SPDM00 ON GSTJYGL1 (SPDM00)");
            }
            const auto layer = qelvan::openEmbeddedDatabase(host, true);
            const QString code = QStringLiteral("135021020000"), link = QStringLiteral("LNK1");
            const QDate start(day.year(), day.month(), 1);
            const std::string window = qelvan::sales::summaryStatement(code, link, start, day).toStdString();
            const std::string shape =
                qelvan::sales::summaryStatement(code, link, start, day, qelvan::SqlDialect::Embedded).toStdString();
            const SummaryTotals expected = totalsOf(layer->execute(window));
            if (!totalsOf(layer->execute(shape)).sameAs(expected) || expected.rows != size_t(products)) {
                std::printf("!! the shapes differ\n");
                met = false;
            }
            const PairedTimes times =
                runPaired(pairs, [&] { return secondsOf([&] { totalsOf(layer->execute(shape)); }); },
                          [&] { return secondsOf([&] { totalsOf(layer->execute(window)); }); });
            const Spread ratio = spreadOf(times.ratios());
            const bool ok = ratio.median <= 1.1 && times.pairs() >= 9;
            met = met && ok;
            const std::string what = std::to_string(products) + " products, "
                + (indexed ? "an index on GSTJYGL1.SPDM00" : "no index on GSTJYGL1.SPDM00");
            printPaired(what.c_str(), "A the window's statement", "B the window's own text", times,
                        "<= 1.1, at least 9 pairs");
            std::printf("  %s\n", ok ? "ok" : "MISSED");
            if (indexed) {
                // For reference, the grouped lines joined from the outside in
                // (the product table searched per product): only with the
                // index, without one it reads the product table per product.
                const std::string outsideIn =
                    qelvan::sales::summaryOfProductTotals(qelvan::sales::productTotalsStatement(code, link, start, day),
                                                          qelvan::SqlDialect::PostgreSQL)
                        .toStdString();
                const PairedTimes reference =
                    runPaired(pairs, [&] { return secondsOf([&] { totalsOf(layer->execute(outsideIn)); }); },
                              [&] { return secondsOf([&] { totalsOf(layer->execute(window)); }); });
                const Spread r = spreadOf(reference.ratios());
                std::printf("  for reference, the grouped lines searching the product table per product / the "
                            "window's own text: median %.2f (%.2f-%.2f), %zu pairs\n",
                            r.median, r.min, r.max, reference.pairs());
            }
        }
    }
    return met;
}

// What the DBA's covering day index buys: the window's statement through the
// layer on the demo data as generated (the day index holds every column the
// summary reads) against the same files with the day index holding only
// company, clerk and day, made once beside them, in pairs.
// The demo's files with the day index holding only company, clerk and day,
// made once beside them: the files as a company without the DBA's covering
// index has them. Returns their folder.
QString plainDayIndexCopy(const std::string& dataDir)
{
    const QString plainDir = QString::fromStdString(dataDir) + QStringLiteral("-plain-day-index");
    if (!QFileInfo::exists(plainDir + QStringLiteral("/") + QLatin1String(kHostFileName.data(), kHostFileName.size()))) {
        std::printf("\nmaking %s (the day index without the summary's columns) ...\n", qPrintable(plainDir));
        std::fflush(stdout);
        QDir().mkpath(plainDir);
        QDir source(QString::fromStdString(dataDir));
        for (const QString& name : source.entryList({QStringLiteral("*.db")}, QDir::Files)) {
            QFile::remove(plainDir + "/" + name);
            QFile::copy(source.filePath(name), plainDir + "/" + name);
        }
        for (const DemoLink& link : kDemoLinks) {
            const std::string file = plainDir.toStdString() + "/" + std::string(link.fileName);
            const qelvan::db::ConnectionHandle db = qelvan::db::openConnection(file, SQLITE_OPEN_READWRITE);
            qelvan::db::registerOracleFunctions(db.get());
            qelvan::db::execute(db.get(),
                                "DROP INDEX XSVXSFP0_DAY; DROP INDEX XSVGJFP0_DAY;"
                                "CREATE INDEX XSVXSFP0_DAY ON XSVXSFP0 (GSDW00, YWRY00, TRUNC(YWRQ00));"
                                "CREATE INDEX XSVGJFP0_DAY ON XSVGJFP0 (GSDW00, YWRY00, TRUNC(CKRQ00)); ANALYZE;");
        }
    }
    return plainDir;
}

bool measureDayIndex(const std::string& dataDir, const QDate& end, int pairs)
{
    const QString plainDir = plainDayIndexCopy(dataDir);
    const auto covering = qelvan::openEmbeddedDatabase(dataDir + "/" + std::string(kHostFileName), true);
    const auto plain = qelvan::openEmbeddedDatabase(plainDir.toStdString() + "/" + std::string(kHostFileName), true);
    std::printf("\nthe day index holding the summary's columns / the day index of company, clerk and day, the "
                "window's statement through the layer, %d pairs alternating\n",
                pairs);
    const std::vector<Range> ranges = rangesUpTo(end);
    bool same = true;
    for (const auto& [code, link] : kViewCompanies) {
        for (const Range& range : ranges) {
            const std::string statement =
                qelvan::sales::summaryStatement(QLatin1String(code), QLatin1String(link), range.start, range.end,
                                                qelvan::SqlDialect::Embedded)
                    .toStdString();
            if (!totalsOf(covering->execute(statement)).sameAs(totalsOf(plain->execute(statement)))) {
                std::printf("!! the sums differ\n");
                same = false;
            }
            const PairedTimes times =
                runPaired(pairs, [&] { return secondsOf([&] { totalsOf(covering->execute(statement)); }); },
                          [&] { return secondsOf([&] { totalsOf(plain->execute(statement)); }); });
            const std::string what = std::string(code) + "@" + link + ", " + range.name;
            printPaired(what.c_str(), "A the day index with the summary's columns", "B company, clerk and day only",
                        times);
        }
    }
    return same;
}

std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readLine().trimmed().split(' ').mid(0, 3).join(' ').toStdString();
}

// PostgreSQL 15 on the same rows against ours: the window's statement as the
// window sends each (to the head office's server through the plug-in's Qt
// SQL backend, the company's lines behind its database link; to the
// embedded engine through ours), one month, one year and all five years,
// in pairs. Ours with the DBA's covering day index (the demo's files) and
// without it (the plain company, clerk and day index); PostgreSQL with the
// indexes docs/postgresql.md gives (scripts/postgres load makes them).
bool measurePostgres(const QString& pgFolder, int port, const std::string& dataDir, const QDate& end, int pairs)
{
    std::printf("\nloading the demo data into the servers of %s unless already there ...\n", qPrintable(pgFolder));
    std::fflush(stdout);
    QProcess load;
    load.setProcessChannelMode(QProcess::ForwardedChannels);
    load.start(QStringLiteral(QELVAN_SOURCE_DIR "/scripts/postgres"),
               {QStringLiteral("load"), pgFolder, QString::fromStdString(dataDir), QStringLiteral("qelvan_bench")});
    if (!load.waitForFinished(-1) || load.exitCode() != 0)
        throw std::runtime_error("scripts/postgres load failed");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-postgres"));
        db.setHostName(pgFolder);
        db.setPort(port);
        db.setUserName(QStringLiteral("qelvan"));
        db.setDatabaseName(QStringLiteral("qelvan_bench"));
        if (!db.open())
            throw std::runtime_error("PostgreSQL: " + db.lastError().text().toStdString());
    }
    const auto postgres = qelvan::wrapQtSqlConnection("bench-postgres");
    const QString plainDir = plainDayIndexCopy(dataDir);
    struct Files {
        const char* name;
        std::unique_ptr<qelvan::Database> db;
    } files[] = {
        {"ours, the covering day index", qelvan::openEmbeddedDatabase(dataDir + "/" + std::string(kHostFileName), true)},
        {"ours, the plain day index",
         qelvan::openEmbeddedDatabase(plainDir.toStdString() + "/" + std::string(kHostFileName), true)},
    };
    std::printf("\nPostgreSQL 15 / ours, the window's statement on each, A = PostgreSQL (host server and link, "
                "Unix sockets), B = the embedded engine, %d pairs alternating; load before: %s\n",
                pairs, loadAverage().c_str());
    const std::vector<Range> ranges = rangesUpTo(end);
    bool same = true;
    for (const auto& [code, link] : kViewCompanies) {
        for (const Range& range : ranges) {
            const auto statement = [&](qelvan::SqlDialect dialect) {
                return qelvan::sales::summaryStatement(QLatin1String(code), QLatin1String(link), range.start,
                                                       range.end, dialect)
                    .toStdString();
            };
            const std::string onPostgres = statement(qelvan::SqlDialect::PostgreSQL);
            const std::string onOurs = statement(qelvan::SqlDialect::Embedded);
            const SummaryTotals expected = totalsOf(postgres->execute(onPostgres));
            for (Files& f : files) {
                if (!totalsOf(f.db->execute(onOurs)).sameAs(expected)) {
                    std::printf("!! the sums differ\n");
                    same = false;
                }
                const PairedTimes times =
                    runPaired(pairs, [&] { return secondsOf([&] { totalsOf(postgres->execute(onPostgres)); }); },
                              [&] { return secondsOf([&] { totalsOf(f.db->execute(onOurs)); }); });
                const std::string what = std::string(code) + "@" + link + ", " + range.name + ", " +
                                         std::to_string(expected.rows) + " rows, " + f.name;
                printPaired(what.c_str(), "A PostgreSQL 15", "B ours", times, ">= 1.0 for a year and all years");
                // What summing without sorting bought: the last version's
                // shape (the lines sorted by GROUP BY, then the products).
                const std::string sorted =
                    qelvan::sales::summaryOfProductTotals(
                        qelvan::sales::productTotalsStatement(QLatin1String(code), QLatin1String(link), range.start,
                                                              range.end),
                        qelvan::SqlDialect::Embedded)
                        .toStdString();
                const PairedTimes before =
                    runPaired(pairs, [&] { return secondsOf([&] { totalsOf(f.db->execute(sorted)); }); },
                              [&] { return secondsOf([&] { totalsOf(f.db->execute(onOurs)); }); });
                const Spread r = spreadOf(before.ratios());
                std::printf("  for reference, ours summed by sorting (the last version's shape) %.1f ms / ours: "
                            "median %.2f (%.2f-%.2f), %zu pairs\n",
                            spreadOf(before.a).median * 1e3, r.median, r.min, r.max, before.pairs());
            }
        }
    }
    std::printf("load after: %s\n", loadAverage().c_str());
    return same;
}

void printPlan(sqlite3* connection, const std::string& statement, const char* title)
{
    const qelvan::db::StatementHandle plan = qelvan::db::prepare(connection, "EXPLAIN QUERY PLAN " + statement);
    std::printf("    %s:\n", title);
    while (qelvan::db::step(plan.get()))
        std::printf("      %s\n", qelvan::db::columnText(plan.get(), 3).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Summary statements through the database layer against native SQLite.");
    parser.addHelpOption();
    const QCommandLineOption dataOption("data", "Folder of the large demo data (generated when missing).", "DIR",
                                        QDir::tempPath() + "/qelvan-bench-data");
    const QCommandLineOption pairsOption("pairs", "Pairs of timed runs per statement and range (at least 15).", "N",
                                         "15");
    const QCommandLineOption seedOption("seed", "Seed of the data.", "N", "1");
    const QCommandLineOption endOption("end-date", "Last day of the data.", "YYYY-MM-DD", "2025-06-30");
    const QCommandLineOption allCompaniesOption("all-companies-only",
                                                "Only 全部公司 against its companies alone, in --pairs pairs.");
    const QCommandLineOption productsOption("product-tables-only",
                                            "Only the product tables of 10,000 and 100,000 rows, with and without "
                                            "an index, in --pairs pairs.");
    const QCommandLineOption dayIndexOption("day-index-only",
                                            "Only the day index holding the summary's columns against the plain "
                                            "one, in --pairs pairs.");
    const QCommandLineOption postgresOption("postgres",
                                            "Only PostgreSQL 15 on the same rows against ours, on the servers of "
                                            "scripts/postgres start DIR, in --pairs pairs.",
                                            "DIR");
    const QCommandLineOption portOption("port", "Port of the head office's PostgreSQL server.", "N", "54329");
    parser.addOptions({dataOption, pairsOption, seedOption, endOption, allCompaniesOption, productsOption,
                       dayIndexOption, postgresOption, portOption});
    parser.process(app);

    DemoOptions wanted;
    wanted.outDir = parser.value(dataOption).toStdString();
    wanted.seed = parser.value(seedOption).toULongLong();
    wanted.size = DemoSize::Large;
    wanted.endDate = QDate::fromString(parser.value(endOption), "yyyy-MM-dd");
    const int pairs = std::max(1, parser.value(pairsOption).toInt());
    if (!wanted.endDate.isValid()) {
        std::fprintf(stderr, "qelvan-bench-db: --end-date needs YYYY-MM-DD\n");
        return 2;
    }

    try {
        if (parser.isSet(productsOption)) {
            const bool met = measureProductTables(pairs);
            std::printf("\n%s\n", met ? "all targets met" : "SOME TARGETS MISSED");
            return met ? 0 : 1;
        }
        const auto stamp = readDemoStamp(wanted.outDir);
        if (stamp && stamp->seed == wanted.seed && stamp->size == wanted.size && stamp->endDate == wanted.endDate) {
            std::printf("data: %s (seed %llu, end %s), reused\n", wanted.outDir.c_str(),
                        static_cast<unsigned long long>(wanted.seed), iso(wanted.endDate).c_str());
        } else {
            std::printf("data: generating %s ...\n", wanted.outDir.c_str());
            std::fflush(stdout);
            DemoSummary summary;
            const double ms = milliseconds([&] { summary = generateDemoData(wanted); });
            for (const DemoTableCount& table : summary.tables)
                std::printf("  %-16s %10lld rows\n", table.table.c_str(), table.rows);
            std::printf("  %lld sales rows generated in %.1f s\n", summary.salesRows, ms / 1000);
        }

        const std::string host = wanted.outDir + "/" + std::string(kHostFileName);
        const auto layer = qelvan::openEmbeddedDatabase(host, true);

        // The native side: the same files, attached under plain names, with
        // the same date functions and the same settings as the layer's
        // connections (the schema untrusted, defensive mode).
        const qelvan::db::ConnectionHandle connection = qelvan::db::openConnection(host, SQLITE_OPEN_READONLY);
        sqlite3* native = connection.get();
        sqlite3_db_config(native, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(native, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        qelvan::db::registerOracleFunctions(native);
        for (const DemoLink& link : kDemoLinks)
            qelvan::db::execute(native, "ATTACH 'file:" + wanted.outDir + "/" + std::string(link.fileName)
                                            + "?mode=ro' AS " + std::string(link.name));

        const Company companies[] = {
            {"A", "135021020000", "LNK1"},
            {"B", "135021030000", "LNK2"},
        };
        const QDate end = wanted.endDate;
        const Range ranges[] = {
            {"month", QDate(end.year(), end.month(), 1), end},
            {"year", end.addYears(-1).addDays(1), end},
        };

        if (parser.isSet(dayIndexOption)) {
            const bool met = measureDayIndex(wanted.outDir, wanted.endDate, pairs);
            std::printf("\n%s\n", met ? "all targets met" : "SOME TARGETS MISSED");
            return met ? 0 : 1;
        }
        if (parser.isSet(postgresOption)) {
            const bool met = measurePostgres(QDir(parser.value(postgresOption)).absolutePath(),
                                             parser.value(portOption).toInt(), wanted.outDir, wanted.endDate, pairs);
            std::printf("\n%s\n", met ? "the same sums on both" : "THE SUMS DIFFER");
            return met ? 0 : 1;
        }
        if (parser.isSet(allCompaniesOption)) {
            const bool met = measureAllCompanies(host, *layer, wanted.endDate, pairs);
            std::printf("\n%s\n", met ? "all targets met" : "SOME TARGETS MISSED");
            return met ? 0 : 1;
        }

        bool allMet = true;
        for (const Company& company : companies) {
            const bool amounts = qelvan::sales::storesAmounts(QUtf8StringView(company.code));
            const std::string link(company.link);
            double monthLayer = 0;
            std::string monthStatement;
            for (const Range& range : ranges) {
                const std::string start = iso(range.start);
                const std::string last = iso(range.end);
                const std::string statement =
                    qelvan::sales::summaryStatement(QUtf8StringView(company.code).toString(),
                                                    QUtf8StringView(company.link).toString(), range.start, range.end,
                                                    qelvan::dialectOf(*layer))
                        .toStdString();
                const qelvan::db::StatementHandle sameHandle =
                    qelvan::db::prepare(native, attachedForm(statement, amounts, link));
                const qelvan::db::StatementHandle handHandle = qelvan::db::prepare(native, handWritten(amounts, link));
                sqlite3_stmt* hand = handHandle.get();
                qelvan::db::bindText(hand, 1, company.code);
                qelvan::db::bindText(hand, 2, start);
                qelvan::db::bindText(hand, 3, iso(range.end.addDays(1)));

                // Warm up all three (attachments, page cache), and check they agree.
                const SummaryTotals viaLayer = totalsOf(layer->execute(statement));
                for (sqlite3_stmt* other : {sameHandle.get(), hand}) {
                    const SummaryTotals viaNative = runNative(other);
                    if (!viaLayer.sameAs(viaNative)) {
                        std::printf("!! results differ: layer %zu rows, %.2f, %.2f; native %zu rows, %.2f, %.2f\n",
                                    viaLayer.rows, viaLayer.quantity, viaLayer.amount, viaNative.rows,
                                    viaNative.quantity, viaNative.amount);
                        allMet = false;
                    }
                }

                const auto layerSide = [&] { return secondsOf([&] { totalsOf(layer->execute(statement)); }); };
                const PairedTimes same = runPaired(pairs, layerSide,
                                                   [&] { return secondsOf([&] { runNative(sameHandle.get()); }); });
                const PairedTimes reference = runPaired(pairs, layerSide, [&] { return secondsOf([&] { runNative(hand); }); });
                const Spread ratio = spreadOf(same.ratios());
                const bool met = ratio.median <= 1.2 && same.pairs() >= 15;
                allMet = allMet && met;
                const std::string title = std::string("\nstatement ") + company.statement + ", "
                    + std::string(company.code) + "@" + link + ", " + range.name + " " + start + ".." + last + ", "
                    + std::to_string(viaLayer.rows) + " rows";
                printPaired(title.c_str(), "A the window's statement, database layer",
                            "B the same statement on sqlite3, prepared once", same, "<= 1.2, at least 15 pairs");
                std::printf("  ratio of each pair:");
                for (const double r : same.ratios())
                    std::printf(" %.2f", r);
                std::printf("\n  %s\n", met ? "ok" : "MISSED");
                const Spread handRatio = spreadOf(reference.ratios());
                std::printf("  for reference, A against the summary hand-written for SQLite (raw date text, plain "
                            "index): median %.2f (%.2f–%.2f), %zu pairs\n",
                            handRatio.median, handRatio.min, handRatio.max, reference.pairs());
                if (range.name == std::string("month")) {
                    monthLayer = spreadOf(same.a).median * 1e3;
                    monthStatement = statement;
                }
            }

            // The same month without the index: every line of the multi-year table.
            const std::string remote = std::string("NEW.") + (amounts ? "XSVXSFP0@" : "XSVGJFP0@") + link;
            const std::string local = link + (amounts ? ".XSVXSFP0" : ".XSVGJFP0");
            const std::string fullScan = replaceAll(monthStatement, remote + " A", local + " A NOT INDEXED");
            const qelvan::db::StatementHandle scan = qelvan::db::prepare(native, fullScan);
            std::vector<double> scanTimes;
            for (int run = 0; run < 3; ++run)
                scanTimes.push_back(milliseconds([&] { runNative(scan.get()); }));
            const double scanMs = median(scanTimes);
            const double speedUp = scanMs / monthLayer;
            allMet = allMet && speedUp >= 10;
            std::printf("\n%-4s month by index %.2f ms (median of A), full scan %.2f ms (median of 3): %.0fx faster  %s\n",
                        company.statement, monthLayer, scanMs, speedUp, speedUp >= 10 ? "ok (>= 10)" : "MISSED (< 10)");

            std::printf("  query plans (%s, month):\n", company.statement);
            printPlan(native, replaceAll(monthStatement, remote, local), "window's statement");
            printPlan(native, handWritten(amounts, link), "hand-written");
        }

        // The shape the window sends the embedded engine: the lines grouped by
        // product alone, then joined to the names and grouped again, against
        // the window's own text (lines joined to their names, then grouped),
        // both through the layer, in pairs. The same rows, as the tests check.
        std::printf("\nshape: grouped before the name join vs the window's text, through the layer, %d pairs "
                    "alternating (ms)\n",
                    pairs);
        for (const Company& company : companies) {
            for (const Range& range : ranges) {
                const QString code = QUtf8StringView(company.code).toString();
                const QString link = QUtf8StringView(company.link).toString();
                const std::string window =
                    qelvan::sales::summaryStatement(code, link, range.start, range.end).toStdString();
                const std::string grouped =
                    qelvan::sales::summaryStatement(code, link, range.start, range.end, qelvan::SqlDialect::Embedded)
                        .toStdString();
                if (!totalsOf(layer->execute(grouped)).sameAs(totalsOf(layer->execute(window)))) {
                    std::printf("!! the shapes differ\n");
                    allMet = false;
                }
                const PairedTimes times = runPaired(
                    pairs, [&] { return secondsOf([&] { totalsOf(layer->execute(grouped)); }); },
                    [&] { return secondsOf([&] { totalsOf(layer->execute(window)); }); });
                const std::string what = std::string(company.statement) + " " + range.name;
                printPaired(what.c_str(), "grouped first", "window's text", times);
            }
        }

        allMet = measureAllCompanies(host, *layer, wanted.endDate, pairs) && allMet;
        allMet = measureProductTables(pairs) && allMet;

        std::printf("\n%s\n", allMet ? "all targets met" : "SOME TARGETS MISSED");
        return allMet ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qelvan-bench-db: %s\n", error.what());
        return 1;
    }
}
