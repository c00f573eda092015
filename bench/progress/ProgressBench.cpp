// What the progress callback costs a long summary: the window's summary
// query on the large demo data, opened the way the Query button opens it,
// with the window's progress watch (its callback every 1,000 instructions of
// SQLite's virtual machine, and after half a second the box and its event
// handling) against the same query without a watch. Runs alternate in
// pairs, A B A B; prints the median, min-max and number of pairs of the
// per-pair ratio of the thread's processor time (the machine is shared:
// wall-clock time there measures the neighbours more than the statement),
// with the median times, processor and wall clock. Also prints how often the
// callback comes and what one call of the window's callback costs on its own.

#include "SummaryTotals.h"

#include "DemoCatalog.h"
#include "DemoGenerator.h"
#include "QueryProgress.h"
#include "SalesStatements.h"

#include "db/Query.h"

#include <qelvan/backends.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace qelvan;
using namespace qelvan::demo;
using qelvan::bench::median;

namespace {

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Timing {
    double cpu;    // the thread's processor time, ms
    double wall;   // ms
};

Timing measure(const std::function<void()>& work)
{
    const double cpu = threadMilliseconds();
    const auto started = std::chrono::steady_clock::now();
    work();
    return {threadMilliseconds() - cpu,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()};
}

// Counts the callbacks of a statement, and answers "go on".
class CountingWatch final : public db::StatementWatch {
public:
    void started() override { calls = 0; }
    bool proceed() override
    {
        ++calls;
        return true;
    }
    void finished() noexcept override {}
    long calls = 0;
};

struct Summary {
    const char* name;
    QString code;
    QString link;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The cost of the window's progress callback to a long summary.");
    parser.addHelpOption();
    const QCommandLineOption dataOption("data", "Folder of the large demo data (generated when missing).", "DIR",
                                        QDir::tempPath() + "/qelvan-bench-data");
    const QCommandLineOption pairsOption("pairs", "Pairs per comparison.", "N", "15");
    const QCommandLineOption roundsOption("rounds", "Alternations A B per pair (the best of each side counts).", "N",
                                          "3");
    parser.addOptions({dataOption, pairsOption, roundsOption});
    parser.process(app);
    const int pairs = std::max(1, parser.value(pairsOption).toInt());
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    try {
        // The data qelvan-bench-db uses, shared with it.
        DemoOptions wanted;
        wanted.outDir = parser.value(dataOption).toStdString();
        wanted.seed = 1;
        wanted.size = DemoSize::Large;
        wanted.endDate = QDate(2025, 6, 30);
        const auto stamp = readDemoStamp(wanted.outDir);
        if (!(stamp && stamp->seed == wanted.seed && stamp->size == wanted.size && stamp->endDate == wanted.endDate)) {
            std::printf("data: generating %s ...\n", wanted.outDir.c_str());
            std::fflush(stdout);
            generateDemoData(wanted);
        }
        std::printf("data: %s\n", wanted.outDir.c_str());

        SimpleSession session;
        session.add("VUQ", openEmbeddedDatabase(wanted.outDir + "/" + std::string(kHostFileName), true));
        db::setDefaultSession(&session);

        // The window the box goes over, and its watch, as TFm_Main makes them.
        QWidget window;
        window.resize(780, 490);
        window.show();
        ui::QueryProgress windowWatch(window);

        // One call of the window's callback before its box shows (a clock read).
        constexpr int kCalls = 1000000;
        windowWatch.started();
        const Timing loop = measure([&] {
            for (int i = 0; i < kCalls; ++i)
                windowWatch.proceed();
        });
        windowWatch.finished();
        const double nanosecondsPerCall = loop.cpu * 1e6 / kCalls;
        std::printf("the window's callback on its own: %.1f ns a call (%d calls)\n", nanosecondsPerCall, kCalls);

        const Summary summaries[] = {
            {"A", QStringLiteral("135021020000"), QStringLiteral("LNK1")},
            {"B", QStringLiteral("135021030000"), QStringLiteral("LNK2")},
        };
        const QDate end = wanted.endDate;
        struct Range {
            const char* name;
            QDate start;
        };
        // A year stays below the box's half second; all five years get the box.
        const Range ranges[] = {{"year", end.addYears(-1).addDays(1)}, {"all data", QDate(2000, 1, 1)}};

        bool met = true;
        std::printf("\nmedian processor time of the thread per run, ms (wall clock in brackets); ratio = with / without\n"
                    "the window's watch, best of %d runs each per pair; estimate = callbacks x cost of one call / time\n"
                    "without\n",
                    rounds);
        std::printf("%-4s %-9s %5s %9s %8s %17s %17s %8s %15s %5s %9s\n", "stmt", "range", "rows", "callbacks",
                    "us each", "with", "without", "ratio", "min-max", "pairs", "estimate");
        for (const Summary& summary : summaries) {
            for (const Range& range : ranges) {
                db::Query query;
                query.setDatabaseName(QStringLiteral("VUQ"));
                query.sql().append(sales::summaryStatement(summary.code, summary.link, range.start, end, query.dialect()));
                const auto open = [&](db::StatementWatch* watch) {
                    query.close();
                    db::setDefaultWatch(watch);
                    query.open();
                };
                open(nullptr);   // warms the page cache
                const int rows = query.recordCount();
                CountingWatch counting;
                const Timing counted = measure([&] { open(&counting); });

                std::vector<double> withCpu, withoutCpu, withWall, withoutWall, ratios;
                for (int pair = 0; pair < pairs; ++pair) {
                    double bestWith = 1e300, bestWithout = 1e300;
                    for (int round = 0; round < rounds; ++round) {
                        const Timing with = measure([&] { open(&windowWatch); });
                        const Timing without = measure([&] { open(nullptr); });
                        withCpu.push_back(with.cpu);
                        withWall.push_back(with.wall);
                        withoutCpu.push_back(without.cpu);
                        withoutWall.push_back(without.wall);
                        bestWith = std::min(bestWith, with.cpu);
                        bestWithout = std::min(bestWithout, without.cpu);
                    }
                    ratios.push_back(bestWith / bestWithout);
                }
                const double ratio = median(ratios);
                const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
                const double estimate = double(counting.calls) * nanosecondsPerCall / 1e6 / median(withoutCpu);
                met = met && ratio < 1.02;
                std::printf("%-4s %-9s %5d %9ld %8.1f %7.1f (%7.1f) %7.1f (%7.1f) %8.4f %7.4f-%-7.4f %5d %8.3f%%  %s\n",
                            summary.name, range.name, rows, counting.calls,
                            counted.cpu * 1000 / double(std::max(1L, counting.calls)), median(withCpu),
                            median(withWall), median(withoutCpu), median(withoutWall), ratio, *low, *high, pairs,
                            estimate * 100, ratio < 1.02 ? "ok (< 1.02)" : "MISSED (>= 1.02)");
            }
        }
        db::setDefaultWatch(nullptr);
        db::setDefaultSession(nullptr);
        std::printf("\n%s\n", met ? "target met: the callback costs under 2 %" : "TARGET MISSED");
        return met ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qelvan-bench-progress: %s\n", error.what());
        return 1;
    }
}
