// 全部公司 on the embedded engine as the window runs it: the statement over
// several links gathered piece by piece, each link's piece on a connection
// and thread of its own, the outer statement over the gathered rows (A),
// against the same companies' summaries run one after another through the
// same layer (B), in pairs A B A B ..., each with a progress callback as the
// window gives. On the large demo data: the six companies of head office Z1
// in their two link files, and twelve link files (twelve names, each a
// file of its own, a company each).
//
//   qelvan-bench-gathered [--pairs N] [--data DIR] [--seed N] [--end-date YYYY-MM-DD]

#include "Paired.h"
#include "SummaryTotals.h"

#include "DemoCatalog.h"
#include "DemoGenerator.h"
#include "SalesStatements.h"

#include "db/DecimalSum.h"
#include "db/GroupedSums.h"
#include "db/GroupedSums.h"
#include "db/OracleDialect.h"
#include "db/ResultCollector.h"
#include "db/SqliteHandle.h"

#include <qelvan/backends.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace qelvan::demo;
using namespace qelvan::bench;

namespace {

struct Range {
    const char* name;
    QDate start;
    QDate end;
};

struct Member {
    QString code;
    QString link;
};

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The statement the window sends for `members`, as its builder makes it.
qelvan::GatheredStatement gatheredOf(const std::vector<Member>& members, const Range& range)
{
    std::vector<qelvan::sales::Company> companies;
    for (const Member& m : members)
        companies.push_back({m.code, m.link});
    return qelvan::sales::gatheredSummary(companies, range.start, range.end, qelvan::SqlDialect::Embedded);
}

// The outer statement over the gathered rows, the two ways it could run:
// the rows as a temporary table of a connection already open on the host
// (what the backend does), or a fresh in-memory connection with the host
// attached read-only. Same rows, same functions, same exact SUM.
void measureOuterStep(const std::string& host, const qelvan::GatheredStatement& statement, int pairs)
{
    std::vector<qelvan::ResultSet> pieces;
    {
        const auto layer = qelvan::openEmbeddedDatabase(host, true);
        for (const qelvan::LinkPiece& piece : statement.pieces)
            pieces.push_back(layer->execute(piece.statement));
    }
    size_t rows = 0;
    for (const qelvan::ResultSet& piece : pieces)
        rows += piece.rows.size();
    const auto ready = [](sqlite3* c) {
        sqlite3_db_config(c, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(c, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        qelvan::db::registerOracleFunctions(c);
        qelvan::db::registerDecimalSum(c);
        qelvan::db::registerGroupedSums(c);
    };
    const auto fill = [&](sqlite3* c, const std::string& table) {
        qelvan::db::execute(c, "CREATE " + std::string(table.rfind("temp.", 0) == 0 ? "TEMP " : "")
                                   + "TABLE QELVAN_PIECES(SPDM00 TEXT, SL0000, JE0000, SE0000)");
        qelvan::db::execute(c, "BEGIN");
        const qelvan::db::StatementHandle add = qelvan::db::prepare(c, "INSERT INTO " + table + " VALUES(?,?,?,?)");
        for (const qelvan::ResultSet& piece : pieces)
            for (const auto& row : piece.rows) {
                for (int i = 0; i < 4; ++i) {
                    const qelvan::Cell& cell = row[size_t(i)];
                    if (const auto* t = std::get_if<std::string>(&cell))
                        sqlite3_bind_text(add.get(), i + 1, t->data(), int(t->size()), SQLITE_STATIC);
                    else if (const auto* d = std::get_if<double>(&cell))
                        sqlite3_bind_double(add.get(), i + 1, *d);
                    else if (const auto* w = std::get_if<std::int64_t>(&cell))
                        sqlite3_bind_int64(add.get(), i + 1, *w);
                    else
                        sqlite3_bind_null(add.get(), i + 1);
                }
                qelvan::db::insertRow(add.get());
            }
        qelvan::db::execute(c, "COMMIT");
        const qelvan::db::StatementHandle outer = qelvan::db::prepare(c, statement.outer);
        while (qelvan::db::step(outer.get())) {
        }
    };
    const qelvan::db::ConnectionHandle open = qelvan::db::openConnection(host, SQLITE_OPEN_READONLY);
    ready(open.get());
    const PairedTimes times = runPaired(
        pairs,
        [&] {
            return secondsOf([&] {
                fill(open.get(), "temp.QELVAN_PIECES");
                qelvan::db::execute(open.get(), "DROP TABLE temp.QELVAN_PIECES");
            });
        },
        [&] {
            return secondsOf([&] {
                const qelvan::db::ConnectionHandle memory = qelvan::db::openConnection(":memory:", SQLITE_OPEN_READWRITE);
                ready(memory.get());
                qelvan::db::execute(memory.get(), "ATTACH 'file:" + host + "?mode=ro' AS HOST");
                fill(memory.get(), "main.QELVAN_PIECES");
            });
        });
    const std::string what = "the outer statement over " + std::to_string(rows) + " gathered rows";
    printPaired(what.c_str(), "A temporary table, the host's connection", "B fresh in-memory connection, host attached",
                times);
}

bool measure(const char* title, const std::string& host, const std::vector<Member>& members, const QDate& end,
             int pairs)
{
    const auto layer = qelvan::openEmbeddedDatabase(host, true);
    auto& links = dynamic_cast<qelvan::LinkAware&>(*layer);
    auto& cancellable = dynamic_cast<qelvan::Cancellable&>(*layer);
    long progressCalls = 0;
    const qelvan::ProgressCallback progress = [&] { return ++progressCalls > 0; };
    const auto gathered = [&](const qelvan::GatheredStatement& statement) {
        qelvan::db::ResultCollector collector;
        links.streamGathered(statement, collector, &progress);
        return collector.take();
    };

    std::printf("\n%s: %zu companies, %u cores, load %s\n", title, members.size(),
                std::thread::hardware_concurrency(), loadAverage().c_str());
    const Range ranges[] = {
        {"month", QDate(end.year(), end.month(), 1), end},
        {"year", end.addYears(-1).addDays(1), end},
    };
    bool met = true;
    for (const Range& range : ranges) {
        const qelvan::GatheredStatement statement = gatheredOf(members, range);
        std::vector<std::string> alone;
        for (const Member& m : members)
            alone.push_back(qelvan::sales::summaryStatement(m.code, m.link, range.start, range.end,
                                                            qelvan::SqlDialect::Embedded)
                                .toStdString());
        const auto oneAfterAnother = [&] {
            SummaryTotals sum;
            for (const std::string& text : alone) {
                const SummaryTotals one = totalsOf(cancellable.executeWithProgress(text, progress));
                sum.quantity += one.quantity;
                sum.amount += one.amount;
            }
            return sum;
        };

        // Warm up both, and check the gathered rows against one statement
        // where it can run, and against the companies' own summaries.
        const qelvan::ResultSet rows = gathered(statement);
        if (statement.pieces.size() <= 10 && rows.rows != layer->execute(statement.asOneStatement()).rows) {
            std::printf("!! the gathered rows differ from one statement's\n");
            met = false;
        }
        SummaryTotals all = totalsOf(rows);
        all.rows = 0;
        if (!all.sameAs(oneAfterAnother())) {
            std::printf("!! the gathered rows do not add up to the companies' summaries\n");
            met = false;
        }

        // Processor time over wall time tells how many cores a side had.
        std::vector<double> cores[2];
        const auto timed = [&](int side, const std::function<void()>& work) {
            const double cpu = processCpuSeconds();
            const double seconds = secondsOf(work);
            cores[side].push_back((processCpuSeconds() - cpu) / seconds);
            return seconds;
        };
        if (&range == &ranges[1])
            measureOuterStep(host, statement, pairs);
        progressCalls = 0;
        const PairedTimes times = runPaired(pairs, [&] { return timed(0, [&] { gathered(statement); }); },
                                            [&] { return timed(1, [&] { oneAfterAnother(); }); });
        const std::string what = std::string(range.name) + " " + range.start.toString(Qt::ISODate).toStdString()
            + ".." + range.end.toString(Qt::ISODate).toStdString() + ", " + std::to_string(rows.rows.size())
            + " rows, " + std::to_string(statement.pieces.size()) + " pieces";
        printPaired(what.c_str(), "A gathered, a piece per link in parallel", "B the companies one after another",
                    times, "<= 0.6 on 2 cores, at least 9 pairs");
        const Spread ratio = spreadOf(times.ratios());
        const bool ok = ratio.median <= 0.6 && times.pairs() >= 9;
        met = met && ok;
        std::printf("  ratio of each pair:");
        for (const double r : times.ratios())
            std::printf(" %.2f", r);
        std::printf("\n  cores used (processor time / wall time): A %.2f, B %.2f (medians)", spreadOf(cores[0]).median,
                    spreadOf(cores[1]).median);
        std::printf("\n  progress called %ld times; load %s; %s\n", progressCalls, loadAverage().c_str(),
                    ok ? "ok" : "MISSED");
        std::fflush(stdout);
    }
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("全部公司 gathered in parallel against its companies one after another.");
    parser.addHelpOption();
    const QCommandLineOption dataOption("data", "Folder of the large demo data (generated when missing).", "DIR",
                                        QDir::tempPath() + "/qelvan-bench-data");
    const QCommandLineOption pairsOption("pairs", "Pairs of timed runs per case and range (at least 9).", "N", "11");
    const QCommandLineOption seedOption("seed", "Seed of the data.", "N", "1");
    const QCommandLineOption endOption("end-date", "Last day of the data.", "YYYY-MM-DD", "2025-06-30");
    parser.addOptions({dataOption, pairsOption, seedOption, endOption});
    parser.process(app);

    DemoOptions wanted;
    wanted.outDir = parser.value(dataOption).toStdString();
    wanted.seed = parser.value(seedOption).toULongLong();
    wanted.size = DemoSize::Large;
    wanted.endDate = QDate::fromString(parser.value(endOption), "yyyy-MM-dd");
    const int pairs = std::max(1, parser.value(pairsOption).toInt());
    if (!wanted.endDate.isValid()) {
        std::fprintf(stderr, "qelvan-bench-gathered: --end-date needs YYYY-MM-DD\n");
        return 2;
    }
    try {
        const auto stamp = readDemoStamp(wanted.outDir);
        if (stamp && stamp->seed == wanted.seed && stamp->size == wanted.size && stamp->endDate == wanted.endDate) {
            std::printf("data: %s, reused\n", wanted.outDir.c_str());
        } else {
            std::printf("data: generating %s ...\n", wanted.outDir.c_str());
            std::fflush(stdout);
            generateDemoData(wanted);
        }
        const QDir data(QString::fromStdString(wanted.outDir));
        const std::string host = data.filePath(QString::fromUtf8(kHostFileName.data(), int(kHostFileName.size())))
                                     .toStdString();

        std::vector<Member> headOffice;
        for (const DemoCompany& c : kDemoCompanies)
            if (c.attachedTo == "Z1" && !c.link.empty())
                headOffice.push_back({QUtf8StringView(c.code).toString(), QUtf8StringView(c.link).toString()});
        bool met = measure("全部公司 of head office Z1, two link files", host, headOffice, wanted.endDate, pairs);

        // Twelve link files: a copy of the host whose catalog names twelve
        // more links, each its own file (a hard link, or a copy, of the
        // company's file), a company each.
        QTemporaryDir twelve(QDir::tempPath() + "/qelvan-bench-gathered-XXXXXX");
        const QString twelveHost = QDir(twelve.path()).filePath(QStringLiteral("host.db"));
        if (!QFile::copy(QString::fromStdString(host), twelveHost))
            throw std::runtime_error("cannot copy the host database");
        std::vector<Member> twelveMembers;
        {
            const qelvan::db::ConnectionHandle c =
                qelvan::db::openConnection(twelveHost.toStdString(), SQLITE_OPEN_READWRITE);
            for (int i = 0; i < 12; ++i) {
                const Member& company = headOffice[size_t(i) % headOffice.size()];
                const QString link = QStringLiteral("L%1").arg(i + 1, 2, 10, QLatin1Char('0'));
                const QString file = QDir(twelve.path()).filePath(link + QStringLiteral(".db"));
                const QString source = data.filePath(company.link + QStringLiteral(".db"));
                if (::link(QFile::encodeName(source).constData(), QFile::encodeName(file).constData()) != 0
                    && !QFile::copy(source, file))
                    throw std::runtime_error("cannot make " + file.toStdString());
                qelvan::db::execute(c.get(), "INSERT INTO DB_LINKS VALUES('" + link.toStdString() + "','"
                                                 + file.toStdString() + "')");
                twelveMembers.push_back({company.code, link});
            }
        }
        met = measure("twelve link files", twelveHost.toStdString(), twelveMembers, wanted.endDate, pairs) && met;

        std::printf("\n%s\n", met ? "all targets met" : "SOME TARGETS MISSED");
        return met ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qelvan-bench-gathered: %s\n", error.what());
        return 1;
    }
}
