// Ctrl+E and Ctrl+Shift+E as the user waits for them: the open sales window
// over a synthetic result of --rows summary rows (see common/SyntheticSales.h)
// exports what the grid shows to a workbook and to a CSV file, through the
// window's own commands. The baselines, alternating with them in this
// process: libxlsxwriter in its constant-memory mode writing the same values
// row by row without formats, and a plain loop writing the same CSV lines,
// each saved as the window saves (a temporary file synced to the disk, then
// renamed over the target: common/DurableSave.h). A third line, labelled,
// times the plain CSV loop without that durability, for what it costs.
// The resident peak of each export above the open window is measured on the
// first run of each side.
//
// A fourth line, labelled, times the workbook against the library's loop
// with a format on every cell, as the window's cells carry theirs.
//
//   qelvan-bench-export [--rows N] [--pairs P] [--synthetic DIR] [--out DIR] [--csv-only | --xlsx-only]

#include "DurableSave.h"
#include "Paired.h"
#include "SyntheticSales.h"
#include "WindowRig.h"

#include "SummaryCommands.h"
#include "SummarySnapshot.h"

#include "app/FileDialog.h"
#include "db/Query.h"
#include "export/ExcelFormat.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "grid/GridModel.h"

#include <xlsxwriter.h>

#include <QAction>
#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstdio>

using namespace qelvan;
using namespace qelvan::bench;

namespace {

const QString kTemplate = QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf");
// The grid's columns, in its order.
const char* const kColumns[] = {"SPDM00", "SPMC00", "DJIA00", "SL0000", "JE0000", "BHSJE0", "SE0000"};

struct Source {
    const db::Query& query;
    const std::vector<int>& order;
    int fields[7];
    bool text[7];

    Source(const db::Query& q, const std::vector<int>& o) : query(q), order(o)
    {
        for (int c = 0; c < 7; ++c) {
            fields[c] = q.fieldIndex(QLatin1String(kColumns[c]));
            text[c] = q.fieldType(fields[c]) == db::FieldType::String;
        }
    }
};

// `formatted`: every cell under a format of its column, as the window's
// workbook has them (text columns as text, numbers under a number format),
// which the library writes into every cell; otherwise no formats at all.
// `codes`: the number format of each column (empty: General) where the
// sheet should carry the window's own, a format a column.
void bareXlsx(const Source& s, const QString& path, bool formatted = false,
              const std::vector<QByteArray>* codes = nullptr)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* formats[7] = {};
    if (formatted) {
        lxw_format* text = workbook_add_format(book);
        format_set_num_format(text, "@");
        lxw_format* number = workbook_add_format(book);
        format_set_num_format(number, "#,##0.00");
        for (int c = 0; c < 7; ++c) {
            formats[c] = s.text[c] ? text : number;
            if (codes && !s.text[c]) {
                formats[c] = nullptr;
                if (!(*codes)[size_t(c)].isEmpty()) {
                    formats[c] = workbook_add_format(book);
                    format_set_num_format(formats[c], (*codes)[size_t(c)].constData());
                }
            }
        }
    }
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kColumns[c], nullptr);
    for (size_t i = 0; i < s.order.size(); ++i) {
        const int r = s.order[i];
        for (int c = 0; c < 7; ++c) {
            if (s.text[c])
                worksheet_write_string(sheet, lxw_row_t(i + 1), lxw_col_t(c),
                                       s.query.text(r, s.fields[c]).toUtf8().constData(), formats[c]);
            else
                worksheet_write_number(sheet, lxw_row_t(i + 1), lxw_col_t(c), s.query.number(r, s.fields[c]),
                                       formats[c]);
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        std::abort();
}

void bareCsv(const Source& s, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    QByteArray line;
    char number[32];
    for (size_t i = 0; i < s.order.size(); ++i) {
        const int r = s.order[i];
        line.clear();
        for (int c = 0; c < 7; ++c) {
            if (c > 0)
                line += ',';
            if (s.text[c]) {
                line += s.query.text(r, s.fields[c]).toUtf8();
            } else {
                const auto end = std::to_chars(number, number + sizeof number, s.query.number(r, s.fields[c])).ptr;
                line.append(number, end - number);
            }
        }
        line += "\r\n";
        file.write(line);
    }
}

} // namespace

int main(int argc, char** argv)
{
    offscreenByDefault();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption("rows", "Summary rows.", "N", "100000");
    const QCommandLineOption pairsOption("pairs", "Pairs of timed runs.", "P", "3");
    const QCommandLineOption syntheticOption("synthetic", "Folder for the synthetic data.", "DIR",
                                             QDir::tempPath() + "/qelvan-bench-synthetic");
    const QCommandLineOption outOption("out", "Folder the files are written to (a temporary one in it).", "DIR",
                                       QDir::tempPath());
    const QCommandLineOption csvOption("csv-only", "Only the CSV export and its plain loop.");
    const QCommandLineOption xlsxOption("xlsx-only", "Only the workbook, against both of its loops.");
    parser.addOptions({rowsOption, pairsOption, syntheticOption, outOption, csvOption, xlsxOption});
    parser.process(app);
    const int rowsWanted = std::max(1, parser.value(rowsOption).toInt());
    const int pairs = std::max(1, parser.value(pairsOption).toInt());

    const SalesFolder folder =
        syntheticSales(parser.value(syntheticOption) + QStringLiteral("-%1").arg(rowsWanted), rowsWanted);
    WindowRig rig(folder.hostDatabase, kTemplate, folder.companyCode);
    rig.choose(folder.company, folder.day, folder.day);
    const int rows = rig.query();
    TFm_Main& w = rig.window();
    std::printf("rows %d (synthetic: the window's statement A over one day of %d products)\n", rows, rows);

    QTemporaryDir tmp(parser.value(outOption) + QStringLiteral("/qelvan-bench-export-XXXXXX"));
    if (!tmp.isValid())
        std::abort();
    const QString target = tmp.filePath(QStringLiteral("out"));
    app::setFileDialogHook([&](const app::FileDialogRequest& r) {
        return target + (r.filter.contains(QStringLiteral("xlsx")) ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
    });
    const Source source(*rig.data().qry_xstgjfp1, w.dbg_xstgjfp2->rowOrder());

    struct Kind {
        const char* name;
        QAction* action;
        std::function<void(const QString&)> bare;
        const char* extension;
    };
    const auto durably = [](std::function<void(const QString&)> write) {
        return [write](const QString& path) { replaceDurably(path, write); };
    };
    const Kind kinds[] = {
        {"Excel (.xlsx)", w.commands->action(QStringLiteral("exportExcelAction")),
         durably([&](const QString& p) { bareXlsx(source, p); }), ".xlsx"},
        {"CSV", w.commands->action(QStringLiteral("exportCsvAction")),
         durably([&](const QString& p) { bareCsv(source, p); }), ".csv"},
    };
    for (const Kind& kind : kinds) {
        if (parser.isSet(csvOption) && std::string_view(kind.extension) != ".csv")
            continue;
        if (parser.isSet(xlsxOption) && std::string_view(kind.extension) != ".xlsx")
            continue;
        long peakA = -1;
        long peakB = -1;
        auto measured = [](long& peak, const std::function<void()>& work) {
            const bool first = peak < 0;
            const long start = first ? residentKiB() : 0;
            if (first)
                resetPeakResident();
            const double s = secondsOf(work);
            if (first)
                peak = peakResidentKiB() - start;
            return s;
        };
        const QString barePath = tmp.filePath(QStringLiteral("bare")) + QLatin1String(kind.extension);
        const PairedTimes t = runPaired(
            pairs, [&] { return measured(peakA, [&] { kind.action->trigger(); }); },
            [&] { return measured(peakB, [&] { kind.bare(barePath); }); });
        const QString written = target + QLatin1String(kind.extension);
        if (!QFileInfo::exists(written))
            std::abort();
        printPaired((std::string("\nexport to ") + kind.name).c_str(), "A the window's command",
                    "B bare loop over the same values, same safe save", t, "<= 1.2");
        std::printf("  resident peak above the open window: A %.1f MiB, B %.1f MiB; files: A %lld bytes, B %lld bytes\n",
                    mib(peakA), mib(peakB), QFileInfo(written).size(), QFileInfo(barePath).size());
    }
    // The same workbook loop with a format on every cell, as the window's
    // cells have theirs: what the formats cost the library, which the
    // window's file cannot do without.
    if (!parser.isSet(csvOption)) {
        const QString formattedPath = tmp.filePath(QStringLiteral("formatted.xlsx"));
        const PairedTimes t = runPaired(
            pairs, [&] { return secondsOf([&] { kinds[0].action->trigger(); }); },
            [&] {
                return secondsOf([&] {
                    replaceDurably(formattedPath, [&](const QString& p) { bareXlsx(source, p, true); });
                });
            });
        printPaired("\nfor reference, the workbook against the library's loop with a format on every cell",
                    "A the window's command", "B bare loop, a format on every cell, same safe save", t);
        std::printf("  files: B %lld bytes\n", QFileInfo(formattedPath).size());

        // The same sheet's cells as the window writes them: each number
        // column under the format the window gives it (the grid's pattern
        // in the workbook's terms), so that both files compress alike.
        const exporting::TableSnapshot shown = ui::gridSnapshot(*w.dbg_xstgjfp2, {}, {}, {});
        std::vector<QByteArray> codes;
        // The snapshot has the grid's columns in the grid's order.
        const auto& gridColumns = w.dbg_xstgjfp2->model()->columns();
        for (int c = 0; c < 7; ++c) {
            const auto field = std::find_if(gridColumns.begin(), gridColumns.end(), [&](const grid::GridColumn* g) {
                return g->fieldName() == QLatin1String(kColumns[c]);
            });
            codes.push_back(field == gridColumns.end()
                                ? QByteArray()
                                : exporting::excelNumberFormat(
                                      shown.columns[size_t(field - gridColumns.begin())].displayPattern)
                                      .code.toUtf8());
        }
        const QString ownPath = tmp.filePath(QStringLiteral("own-formats.xlsx"));
        const PairedTimes own = runPaired(
            pairs, [&] { return secondsOf([&] { kinds[0].action->trigger(); }); },
            [&] {
                return secondsOf([&] {
                    replaceDurably(ownPath, [&](const QString& p) { bareXlsx(source, p, true, &codes); });
                });
            });
        printPaired("\nthe workbook against the library's loop writing the window's own number format in each "
                    "column (the same work)",
                    "A the window's command", "B bare loop, the window's formats, same safe save", own, "<= 1.2");
        std::printf("  files: A %lld bytes, B %lld bytes\n",
                    QFileInfo(target + QStringLiteral(".xlsx")).size(), QFileInfo(ownPath).size());
    }
    if (parser.isSet(xlsxOption)) {
        app::setFileDialogHook({});
        return 0;
    }
    // What the safe save costs the plain CSV loop: the same loop without the
    // sync and rename, which is not the window's durability.
    {
        const QString plainPath = tmp.filePath(QStringLiteral("plain.csv"));
        const QString durablePath = tmp.filePath(QStringLiteral("durable.csv"));
        const PairedTimes t = runPaired(
            pairs, [&] { return secondsOf([&] { replaceDurably(durablePath, [&](const QString& p) { bareCsv(source, p); }); }); },
            [&] { return secondsOf([&] { bareCsv(source, plainPath); }); });
        printPaired("\nfor reference, the CSV loop with and without the safe save",
                    "A bare loop, same safe save as the window", "B bare loop, no sync and no rename", t);
    }
    app::setFileDialogHook({});
    return 0;
}
