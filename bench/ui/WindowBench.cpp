// The Query button as the user waits for it: the window's own summary
// statement (statement A through LNK1 for 江州市公司: join, grouping and sums
// on the sales lines) run by the button, the rows into the grid with its
// footers, and the whole window painted. The baseline, in the same run and
// alternating with it, sends the same statement through the same database
// layer and shows its result in a bare QTableView over the least a table
// model can do.
//
// Two kinds of data:
//   - the large demo data (2.8 M sales lines): one month and one year, a few
//     dozen summary rows: what the statement's aggregation costs;
//   - synthetic results of --rows sizes (default 100000): the demo data plus
//     that many products each sold once on one day, so the same statement
//     gives exactly that many rows: what a big result costs the window.
//
//   qelvan-bench-window [--rows N[,N...]] [--pairs P] [--demo DIR] [--synthetic DIR] [--no-demo]

#include "BenchSupport.h"
#include "Paired.h"
#include "SyntheticSales.h"
#include "WindowRig.h"

#include "SalesStatements.h"

#include <QCommandLineParser>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <memory>

using namespace qelvan;
using namespace qelvan::bench;

namespace {

const QString kTemplate = QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf");

struct BareView {
    QTableView view;
    std::unique_ptr<ResultModel> model;

    BareView()
    {
        view.resize(780, 490);
        view.verticalHeader()->hide();
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        view.show();
        QApplication::processEvents();
    }

    size_t show(Database& database, const std::string& statement)
    {
        view.setModel(nullptr);
        model.reset();
        model = std::make_unique<ResultModel>(database.execute(statement));
        view.setModel(model.get());
        (void)view.grab();
        return size_t(model->rowCount());
    }
};

std::string statementFor(const SalesFolder& f, const QDate& start, const QDate& end)
{
    // As the window sends it to the embedded engine.
    return sales::summaryStatement(f.companyCode, QStringLiteral("LNK1"), start, end, SqlDialect::Embedded)
        .toStdString();
}

void compare(WindowRig& rig, const SalesFolder& folder, const QDate& start, const QDate& end, int pairs,
             const char* what, bool memory)
{
    rig.choose(folder.company, start, end);
    const std::string statement = statementFor(folder, start, end);
    BareView bare;

    const int rows = rig.query();   // warms both: files in the page cache, fonts
    if (bare.show(rig.database(), statement) != size_t(rows)) {
        std::fprintf(stderr, "the baseline gives another row count\n");
        std::abort();
    }
    std::printf("\n== %s: %d summary rows ==\n", what, rows);

    if (memory) {
        // Untimed: what the result costs while it is shown, and at the worst
        // moment of getting it there, above the open window without a result.
        rig.data().qry_xstgjfp1->close();
        bare.view.setModel(nullptr);
        bare.model.reset();
        const long rssBefore = residentKiB();
        const size_t heapBefore = heapInUse();
        resetPeakResident();
        rig.query();
        const long peak = peakResidentKiB() - rssBefore;
        const size_t heap = heapInUse() - heapBefore;
        const long held = residentKiB() - rssBefore;
        rig.data().qry_xstgjfp1->close();

        const long bareBefore = residentKiB();
        const size_t bareHeapBefore = heapInUse();
        resetPeakResident();
        bare.show(rig.database(), statement);
        const long barePeak = peakResidentKiB() - bareBefore;
        const size_t bareHeap = heapInUse() - bareHeapBefore;
        bare.view.setModel(nullptr);
        bare.model.reset();

        std::printf("memory above the open window (heap in use after painting; resident peak while querying):\n");
        std::printf("  window: heap %.1f B/row, resident held %.1f MiB, peak %.1f MiB (%.1f B/row)\n",
                    double(heap) / rows, mib(held), mib(peak), double(peak) * 1024 / rows);
        std::printf("  bare view + minimal model: heap %.1f B/row, peak %.1f MiB (%.1f B/row)\n",
                    double(bareHeap) / rows, mib(barePeak), double(barePeak) * 1024 / rows);
    }

    const PairedTimes t = runPaired(
        pairs, [&] { return secondsOf([&] { rig.query(); }); },
        [&] { return secondsOf([&] { bare.show(rig.database(), statement); }); });
    printPaired("Query button to painted window", "A window (statement, grid, footers, paint)",
                "B same statement into a bare view", t, "<= 1.5");
    std::printf("  footer JE0000: %s\n",
                rig.window().dbg_xstgjfp2->footerText(QStringLiteral("dbg_xstgjfp2JE0000")).toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    offscreenByDefault();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption("rows", "Synthetic result sizes, comma-separated.", "N[,N...]", "100000");
    const QCommandLineOption pairsOption("pairs", "Pairs of timed runs.", "P", "5");
    const QCommandLineOption demoOption("demo", "Folder of the large demo data (generated when missing).", "DIR",
                                        QDir::tempPath() + "/qelvan-bench-data");
    const QCommandLineOption syntheticOption("synthetic", "Folder for the synthetic data.", "DIR",
                                             QDir::tempPath() + "/qelvan-bench-synthetic");
    const QCommandLineOption noDemoOption("no-demo", "Skip the large demo data.");
    parser.addOptions({rowsOption, pairsOption, demoOption, syntheticOption, noDemoOption});
    parser.process(app);
    const int pairs = std::max(1, parser.value(pairsOption).toInt());

    if (!parser.isSet(noDemoOption)) {
        demo::DemoOptions wanted;
        wanted.outDir = parser.value(demoOption).toStdString();
        wanted.seed = 1;
        wanted.size = demo::DemoSize::Large;
        wanted.endDate = QDate(2025, 6, 30);
        const auto stamp = demo::readDemoStamp(wanted.outDir);
        if (!stamp || stamp->seed != wanted.seed || stamp->size != wanted.size || stamp->endDate != wanted.endDate) {
            std::printf("data: generating the large demo data in %s ...\n", wanted.outDir.c_str());
            std::fflush(stdout);
            demo::generateDemoData(wanted);
        }
        SalesFolder large;
        large.dir = QString::fromStdString(wanted.outDir);
        large.hostDatabase = QDir(large.dir).filePath(QStringLiteral("vuq.db"));
        const QDate end = wanted.endDate;
        WindowRig rig(large.hostDatabase, kTemplate, large.companyCode);
        compare(rig, large, QDate(end.year(), end.month(), 1), end, pairs,
                "large demo data (2.8 M sales lines), statement A, June 2025", false);
        compare(rig, large, end.addYears(-1).addDays(1), end, pairs,
                "large demo data (2.8 M sales lines), statement A, July 2024 to June 2025", false);
    }

    for (const QString& size : parser.value(rowsOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int rows = size.toInt();
        if (rows <= 0)
            continue;
        const SalesFolder folder =
            syntheticSales(parser.value(syntheticOption) + QStringLiteral("-%1").arg(rows), rows);
        WindowRig rig(folder.hostDatabase, kTemplate, folder.companyCode);
        compare(rig, folder, folder.day, folder.day, pairs,
                "synthetic result: one product per row, statement A over one day", true);
    }
    return 0;
}
