// Opens a summary result of --rows rows (default 100,000) into the data grid
// (rows, formats, footers, first paint) and compares it, in the same run and
// alternating with it, with the same rows loaded into a QStandardItemModel
// shown by a plain QTableView, and with a minimal table model that hands out
// the result's values unformatted. Every side runs the same statement.
// Prints paired time ratios and, from untimed runs, the heap each row costs.
//
//   qelvan-bench-grid [--rows N] [--pairs P]

#include "BenchSupport.h"
#include "Paired.h"

#include "db/DataSource.h"
#include "db/Query.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"

#include "SummaryColumns.h"

#include <qelvan/backends.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using namespace qelvan;
using namespace qelvan::bench;

namespace {

const char* const kStatement =
    "SELECT SPDM00, SPMC00, DJIA00, SL0000, JE0000, BHSJE0, SE0000 FROM XSTGJ ORDER BY SPDM00";

void prepareView(QTableView& view)
{
    view.resize(780, 406);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view.show();
}

// The summary query, its data source and the grid with the declared
// columns, shown at the window's size; the query is left closed.
struct SummaryGrid {
    db::Query query;
    db::DataSource source;
    grid::DataGrid grid;

    SummaryGrid()
    {
        query.setDatabaseName(QStringLiteral("VUQ"));
        query.sql() << QString::fromLatin1(kStatement);
        source.setDataSet(&query);
        for (const auto& spec : ui::summaryColumns())
            grid.addColumn(spec);
        grid.setKeyFieldName(QLatin1String(ui::kSummaryKeyField));
        grid.setDataSource(&source);
        grid.resize(780, 425);
        grid.show();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The statement to a painted data grid with footers, against a QStandardItemModel view and a minimal model.");
    parser.addHelpOption();
    const QCommandLineOption rowsOption("rows", "Summary rows.", "N", "100000");
    const QCommandLineOption pairsOption("pairs", "Pairs of timed runs.", "P", "5");
    parser.addOptions({rowsOption, pairsOption});
    parser.process(app);
    const int rows = std::max(1, parser.value(rowsOption).toInt());
    const int pairs = std::max(1, parser.value(pairsOption).toInt());

    SimpleSession session;
    {
        auto db = openEmbeddedDatabase(":memory:");
        createSummaryRows(*db, rows);
        session.add("VUQ", std::move(db));
    }
    db::setDefaultSession(&session);
    Database& database = session.database("VUQ");

    // The three sides; each returns the seconds from running the statement
    // to the first paint, and leaves what it built alive until `release`.
    std::unique_ptr<SummaryGrid> rig;
    auto gridSide = [&] {
        rig = std::make_unique<SummaryGrid>();
        app.processEvents();
        return seconds([&] {
            rig->query.open();
            rig->grid.grab();
        });
    };
    std::unique_ptr<QTableView> view;
    std::unique_ptr<QStandardItemModel> standard;
    auto standardSide = [&] {
        view = std::make_unique<QTableView>();
        prepareView(*view);
        standard = std::make_unique<QStandardItemModel>();
        app.processEvents();
        return seconds([&] {
            const ResultSet result = database.execute(kStatement);
            standard->setColumnCount(int(result.columns.size()));
            standard->setRowCount(int(result.rows.size()));
            for (size_t r = 0; r < result.rows.size(); ++r)
                for (size_t c = 0; c < result.columns.size(); ++c) {
                    auto* item = new QStandardItem;
                    item->setData(db::cellVariant(result.rows[r][c]), Qt::DisplayRole);
                    standard->setItem(int(r), int(c), item);
                }
            view->setModel(standard.get());
            view->grab();
        });
    };
    std::unique_ptr<ResultModel> minimal;
    auto minimalSide = [&] {
        view = std::make_unique<QTableView>();
        prepareView(*view);
        app.processEvents();
        return seconds([&] {
            minimal = std::make_unique<ResultModel>(database.execute(kStatement));
            view->setModel(minimal.get());
            view->grab();
        });
    };
    auto release = [&] {
        rig.reset();
        view.reset();
        standard.reset();
        minimal.reset();
    };

    // Untimed: the heap each side holds once painted.
    auto bytesOf = [&](const std::function<double()>& side) {
        release();
        const size_t before = heapInUse();
        side();
        const size_t after = heapInUse();
        release();
        return double(after - before) / rows;
    };
    const double gridBytes = bytesOf(gridSide);
    const double standardBytes = bytesOf(standardSide);
    const double minimalBytes = bytesOf(minimalSide);
    QString footer;
    {
        gridSide();
        footer = rig->grid.footerText(QStringLiteral("JE0000"));
        release();
    }

    std::printf("rows: %d\n", rows);
    const PairedTimes vsStandard = runPaired(
        pairs, [&] { const double s = gridSide(); release(); return s; },
        [&] { const double s = standardSide(); release(); return s; });
    printPaired("statement to painted grid", "A data grid (rows, formats, footers)", "B QStandardItemModel view",
                vsStandard, "<= 1.5");
    const PairedTimes vsMinimal = runPaired(
        pairs, [&] { const double s = gridSide(); release(); return s; },
        [&] { const double s = minimalSide(); release(); return s; });
    printPaired("statement to painted grid", "A data grid (rows, formats, footers)",
                "B minimal table model view (values unformatted)", vsMinimal);
    std::printf("heap held once painted (result included): grid %.1f B/row, QStandardItemModel %.1f B/row, "
                "minimal model %.1f B/row; grid / QStandardItemModel %.2f\n",
                gridBytes, standardBytes, minimalBytes, gridBytes / standardBytes);
    std::printf("footer JE0000: %s\n", footer.toUtf8().constData());

    // A walk over every row with the grid following (as a report preparing
    // its pages once did), and a sort by text and by number.
    double walk = 0, sortText = 0, sortNumber = 0;
    {
        SummaryGrid walked;
        walked.query.open();
        walk = seconds([&] {
            for (walked.query.first(); !walked.query.eof(); walked.query.next()) {
            }
        });
        sortText = seconds([&] { walked.grid.model()->sort(1); });
        sortNumber = seconds([&] { walked.grid.model()->sort(4, Qt::DescendingOrder); });
    }
    std::printf("walk of every row with the grid following: %.1f ms (single run)\n", walk * 1e3);
    std::printf("sort by name: %.1f ms, by amount: %.1f ms (single runs)\n", sortText * 1e3, sortNumber * 1e3);
    db::setDefaultSession(nullptr);
    return 0;
}
