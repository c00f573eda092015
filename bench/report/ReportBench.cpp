// The Print button as the user waits for it, in the open sales window over a
// synthetic result of --rows summary rows (the window's own statement over
// the demo data plus that many products sold on one day; see
// common/SyntheticSales.h), printed through the default template and the
// window's data link frDBDataSet1, with the grid on screen.
//
// Each comparison runs its two sides alternately, A B A B:
//   0. The first Print in a fresh process (cold: fonts, template, preview
//      for the first time), against the same template over only the rows
//      page 1 holds, read and previewed for the first time in a fresh
//      process: each side a process of its own (this program again), so
//      every pair starts cold.
// and then in this process:
//   1. Print to the first page painted in the preview, against the same
//      template over only the rows page 1 holds (a table link), previewed
//      and painted the same way.
//   2. Preparation alone (preparing and laying out page 1), the same two sides.
//   3. Preparing every page through the window's link against the same rows
//      through a plain table link.
//   4. Print, then 保存 as PDF (every page) from the preview, against a
//      hand-written QPdfWriter loop drawing the same texts and ruling lines
//      from the rows, saved as safely (common/DurableSave.h); with the
//      resident peak of the PDF above the open window.
// Before the timed runs: the resident peak of Print above the open window,
// and what stays after the preview is closed.
//
//   qelvan-bench-report [--rows N] [--pairs P] [--cold-pairs C] [--pdf-pairs Q] [--synthetic DIR] [--keep DIR]

#include "DurableSave.h"
#include "Paired.h"
#include "SyntheticSales.h"
#include "WindowRig.h"

#include "app/FileDialog.h"
#include "db/Query.h"
#include "format/FormatSettings.h"
#include "grid/DataGrid.h"
#include "report/DataLink.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "report/ReportHooks.h"
#include "report/TemplateReader.h"
#include "report/Variables.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QProcess>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <functional>
#include <memory>

using namespace qelvan;
using namespace qelvan::bench;

namespace {

const QString kTemplate = QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf");
const QStringList kFields = {"SPDM00", "SPMC00", "SL0000", "JE0000", "SE0000", "DJIA00", "BHSJE0"};

// The summary's rows in the grid's order, as plain values.
struct Rows {
    std::vector<QString> code, name;
    std::vector<double> quantity, amount, tax, price, net;
    size_t size() const { return code.size(); }
};

Rows rowsOf(const db::Query& query, const std::vector<int>& order, size_t limit)
{
    Rows rows;
    auto field = [&](const char* name) { return query.fieldIndex(QLatin1String(name)); };
    const int code = field("SPDM00"), name = field("SPMC00"), sl = field("SL0000"), je = field("JE0000"),
              se = field("SE0000"), dj = field("DJIA00"), net = field("BHSJE0");
    for (size_t i = 0; i < std::min(limit, order.size()); ++i) {
        const int r = order[i];
        rows.code.push_back(query.text(r, code));
        rows.name.push_back(query.text(r, name));
        rows.quantity.push_back(query.number(r, sl));
        rows.amount.push_back(query.number(r, je));
        rows.tax.push_back(query.number(r, se));
        rows.price.push_back(query.number(r, dj));
        rows.net.push_back(query.number(r, net));
    }
    return rows;
}

std::unique_ptr<report::TableDataLink> tableLink(const Rows& rows)
{
    auto link = std::make_unique<report::TableDataLink>(QStringLiteral("frDBDataSet1"), kFields);
    for (size_t i = 0; i < rows.size(); ++i)
        link->addRow({rows.code[i], rows.name[i], rows.quantity[i], rows.amount[i], rows.tax[i], rows.price[i],
                      rows.net[i]});
    return link;
}

// The same template over a table link of its own.
struct TableReport {
    std::unique_ptr<report::TableDataLink> link;
    report::Report report{QStringLiteral("frReportYKDJ")};
    explicit TableReport(const Rows& rows) : link(tableLink(rows))
    {
        report.addDataLink(link.get());
        if (!report.loadFromFile(kTemplate))
            std::abort();
    }
};

void touchEveryPage(const report::Report& r)
{
    for (int i = 0; i < r.prepared().pageCount(); ++i) {
        const auto& page = r.prepared().page(i);
        if (page.items.empty())
            std::abort();
    }
}

// A hand-written report writer: the template's geometry, values formatted
// by QLocale, texts and ruling lines drawn straight to a QPdfWriter.
void writeBarePdf(const Rows& rows, const report::ReportTemplate& t, const QString& path)
{
    using report::BandKind;
    constexpr int kResolution = 1200;
    const double scale = kResolution / 25.4;
    QPdfWriter writer(path);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(t.paper, QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&writer);
    const QLocale english(QLocale::English);
    auto fontOf = [](const report::TextObject& o) {
        QFont font(QStringLiteral("AR PL UMing CN"));
        font.setPointSizeF(o.style.font.pointSize);
        font.setBold(o.style.font.bold);
        return font;
    };
    const report::Band* title = t.band(BandKind::Title);
    const report::Band* head = t.band(BandKind::ColumnHeader);
    const report::Band* data = t.band(BandKind::Data);
    const report::Band* summary = t.band(BandKind::Summary);
    const report::Band* footer = t.band(BandKind::PageFooter);
    const double limit = t.paper.height() - t.margins.bottom() - footer->height;
    const QFont dataFont = fontOf(data->objects.front());

    auto texts = [&](const report::Band& band, double y) {
        for (const report::TextObject& o : band.objects) {
            const QRectF r = o.rect.translated(t.margins.left(), y);
            painter.setFont(fontOf(o));
            painter.drawText(QRectF(r.x() * scale + 0.5 * scale, r.y() * scale, (r.width() - 1) * scale,
                                    r.height() * scale),
                             int(o.style.alignment), o.content.contains(QLatin1Char('[')) ? QString() : o.content);
            painter.drawRect(QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
        }
    };
    const int pagesTotal = 1 + int(rows.size() / 40);
    size_t row = 0;
    for (int page = 1; row < rows.size() || page == 1; ++page) {
        if (page > 1)
            writer.newPage();
        double y = t.margins.top();
        if (page == 1) {
            texts(*title, y);
            y += title->height;
        }
        texts(*head, y);
        y += head->height;
        const double top = y;
        painter.setFont(dataFont);
        for (; row < rows.size() && y + data->height <= limit + 1e-9; ++row, y += data->height) {
            const QString cells[] = {rows.code[row],
                                     rows.name[row],
                                     QStringLiteral("￥") + english.toString(rows.price[row], 'f', 6),
                                     QString::number(rows.quantity[row]),
                                     QStringLiteral("￥") + english.toString(rows.amount[row], 'f', 2),
                                     QStringLiteral("￥") + english.toString(rows.net[row], 'f', 2),
                                     english.toString(rows.tax[row], 'f', 2)};
            for (size_t c = 0; c < 7; ++c) {
                const QRectF r = data->objects[c].rect.translated(t.margins.left(), y);
                painter.drawText(QRectF((r.x() + 0.5) * scale, r.y() * scale, (r.width() - 1) * scale,
                                        r.height() * scale),
                                 int(data->objects[c].style.alignment), cells[c]);
            }
        }
        // Ruling: one line under every row, one down every column edge.
        std::vector<QLineF> lines;
        const double left = t.margins.left() * scale;
        const double right = (t.margins.left() + data->objects.back().rect.right()) * scale;
        for (double ly = top; ly <= y + 1e-9; ly += data->height)
            lines.emplace_back(left, ly * scale, right, ly * scale);
        for (const report::TextObject& o : data->objects)
            lines.emplace_back((t.margins.left() + o.rect.left()) * scale, top * scale,
                               (t.margins.left() + o.rect.left()) * scale, y * scale);
        lines.emplace_back(right, top * scale, right, y * scale);
        painter.drawLines(lines.data(), int(lines.size()));
        if (row >= rows.size() && summary)
            texts(*summary, y);
        painter.setFont(dataFont);
        painter.drawText(QRectF((t.margins.left() + 48) * scale, (limit + 2) * scale, 90 * scale, 6 * scale),
                         Qt::AlignCenter, QStringLiteral("第 %1 页  共 %2 页").arg(page).arg(pagesTotal));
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
    const QCommandLineOption pairsOption("pairs", "Pairs of timed runs.", "P", "5");
    const QCommandLineOption coldPairsOption("cold-pairs", "Pairs of fresh processes timing the first Print (0: none).",
                                             "C", "5");
    const QCommandLineOption pdfPairsOption("pdf-pairs",
                                            "Pairs of timed PDF runs (0: none; at 1,000,000 rows a pair takes "
                                            "about two minutes).",
                                            "Q", "3");
    QCommandLineOption coldChildOption("cold-child", "Internal: time one cold first Print (a) or baseline (b).", "a|b");
    coldChildOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption coldRowsOption("cold-rows", "Internal: the rows page 1 holds.", "K");
    coldRowsOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption syntheticOption("synthetic", "Folder for the synthetic data.", "DIR",
                                             QDir::tempPath() + "/qelvan-bench-synthetic");
    const QCommandLineOption keepOption("keep", "Leave the two PDFs in DIR.", "DIR");
    parser.addOptions(
        {rowsOption, pairsOption, coldPairsOption, pdfPairsOption, syntheticOption, keepOption, coldChildOption, coldRowsOption});
    parser.process(app);
    const int rowsWanted = std::max(1, parser.value(rowsOption).toInt());
    const int pairs = std::max(1, parser.value(pairsOption).toInt());
    const int pdfPairs = std::max(0, parser.value(pdfPairsOption).toInt());
    const int coldPairs = std::max(0, parser.value(coldPairsOption).toInt());

    format::FormatSettings settings;
    settings.currencyString = QStringLiteral("￥");
    settings.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    format::overrideProcessSettings(&settings);

    const SalesFolder folder =
        syntheticSales(parser.value(syntheticOption) + QStringLiteral("-%1").arg(rowsWanted), rowsWanted);
    WindowRig rig(folder.hostDatabase, kTemplate, folder.companyCode);
    rig.choose(folder.company, folder.day, folder.day);
    const int rows = rig.query();
    TFm_Main& w = rig.window();
    std::printf("rows %d (synthetic: the window's statement A over one day of %d products)\n", rows, rows);
    std::fflush(stdout);
    if (rows != rowsWanted) {
        std::fprintf(stderr, "the query gave %d rows, not %d\n%s\n", rows, rowsWanted,
                     rig.data().qry_xstgjfp1->sql().join(QLatin1Char(' ')).toUtf8().constData());
        return 1;
    }

    // The preview, as the hook sees it: painted once, then closed.
    std::function<void(report::PreviewWindow&)> inPreview;
    report::setPreviewHook([&](report::PreviewWindow& preview) {
        (void)preview.grab();
        if (inPreview)
            inPreview(preview);
    });

    // A fresh process timing one side of a cold pair: its first Print, or
    // the baseline's first preview, template read included.
    if (parser.isSet(coldChildOption)) {
        const auto start = std::chrono::steady_clock::now();
        double shownAt = -1;
        inPreview = [&](report::PreviewWindow&) {
            shownAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        if (parser.value(coldChildOption) == QLatin1String("a")) {
            w.SP_print->click();
        } else {
            const Rows firstPage = rowsOf(*rig.data().qry_xstgjfp1, w.dbg_xstgjfp2->rowOrder(),
                                          size_t(parser.value(coldRowsOption).toInt()));
            // The variables Print sets from the window, as it sets them.
            report::setVariable(QStringLiteral("gsmc"), folder.company);
            report::setVariable(QStringLiteral("cxrq"), QStringLiteral("%1  至  %2").arg(
                                    folder.day.toString(Qt::ISODate), folder.day.toString(Qt::ISODate)));
            for (const char* total : {"SLHJ:SL0000", "JEHJ:JE0000", "SEHJ:SE0000", "BHSJEHJ:BHSJE0"}) {
                const QStringList names = QString::fromLatin1(total).split(QLatin1Char(':'));
                report::setVariable(names[0], w.dbg_xstgjfp2->footerText(QStringLiteral("dbg_xstgjfp2") + names[1]));
            }
            const double prepared = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            TableReport pageOne(firstPage);
            pageOne.report.showReport();
            shownAt -= prepared;   // the rows were taken from the query untimed
        }
        std::printf("cold-seconds %.9f\n", shownAt);
        return shownAt < 0 ? 1 : 0;
    }

    // The first Print of this process (timed once: its fonts, template and
    // preview are new here as in a fresh process): how many rows page 1
    // holds, and the memory.
    int pages = 0;
    size_t firstPageRows = 0;
    long printPeak = 0;
    long whileShown = 0;
    double firstPrint = 0;
    const long before = residentKiB();
    resetPeakResident();
    const auto firstStart = std::chrono::steady_clock::now();
    inPreview = [&](report::PreviewWindow& preview) {
        firstPrint = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstStart).count();
        pages = preview.pageCount();
        for (const auto& item : preview.report().page(0).items)
            firstPageRows += item.object == QLatin1String("code");
        printPeak = peakResidentKiB() - before;
        whileShown = statusKiB("VmRSS:") - before;
    };
    w.SP_print->click();
    const long afterClose = residentKiB() - before;
    std::printf("pages %d, %zu rows on page 1; the first Print of this process: %.1f ms to page 1 painted\n", pages,
                firstPageRows, firstPrint * 1e3);
    std::printf("memory of Print above the open window: peak %.1f MiB, %.1f MiB while the preview shows, "
                "%.1f MiB kept after it closes\n",
                mib(printPeak), mib(whileShown), mib(afterClose));
    std::fflush(stdout);

    // 0. Cold: each side in a fresh process of its own.
    if (coldPairs > 0) {
        const auto child = [&](const char* side) {
            QProcess process;
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--rows"), QString::number(rowsWanted), QStringLiteral("--synthetic"),
                           parser.value(syntheticOption), QStringLiteral("--cold-child"), QLatin1String(side),
                           QStringLiteral("--cold-rows"), QString::number(firstPageRows)});
            if (!process.waitForFinished(-1) || process.exitCode() != 0)
                std::abort();
            for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
                if (line.startsWith("cold-seconds "))
                    return line.mid(13).toDouble();
            std::abort();
        };
        const PairedTimes t = runPaired(coldPairs, [&] { return child("a"); }, [&] { return child("b"); });
        printPaired("\n0. The first Print in a fresh process (cold), to the first page painted",
                    "A Print in the window, all rows", "B same template over page 1's rows only, read cold", t);
    }

    const Rows firstPage = rowsOf(*rig.data().qry_xstgjfp1, w.dbg_xstgjfp2->rowOrder(), firstPageRows);
    TableReport pageOne(firstPage);

    // 1. Print to the first page painted.
    {
        double shownAt = 0;
        std::chrono::steady_clock::time_point start;
        inPreview = [&](report::PreviewWindow&) {
            shownAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        const PairedTimes t = runPaired(
            pairs,
            [&] {
                start = std::chrono::steady_clock::now();
                w.SP_print->click();
                return shownAt;
            },
            [&] {
                start = std::chrono::steady_clock::now();
                pageOne.report.showReport();
                return shownAt;
            });
        printPaired("\n1. Print to the first page painted in the preview, warm (after the first Print)",
                    "A Print in the window, all rows", "B same template over page 1's rows only", t,
                    "<= 2 at 1,000,000 rows");
    }
    inPreview = nullptr;

    // 2. Preparation alone, up to page 1 laid out.
    {
        const PairedTimes t = runPaired(
            pairs,
            [&] {
                return secondsOf([&] {
                    w.frReportYKDJ.prepare();
                    (void)w.frReportYKDJ.prepared().page(0);
                });
            },
            [&] {
                return secondsOf([&] {
                    pageOne.report.prepare();
                    (void)pageOne.report.prepared().page(0);
                });
            });
        printPaired("\n2. Preparation to page 1 laid out (no preview)", "A the window's report, all rows",
                    "B page 1's rows only", t);
    }

    // 3. Every page through the window's link against a plain table link.
    {
        const Rows all = rowsOf(*rig.data().qry_xstgjfp1, w.dbg_xstgjfp2->rowOrder(), size_t(rows));
        TableReport plain(all);
        const PairedTimes t = runPaired(
            pairs,
            [&] {
                return secondsOf([&] {
                    w.frReportYKDJ.prepare();
                    touchEveryPage(w.frReportYKDJ);
                });
            },
            [&] {
                return secondsOf([&] {
                    plain.report.prepare();
                    touchEveryPage(plain.report);
                });
            });
        printPaired("\n3. Every page prepared", "A through the window's link (grid on screen)",
                    "B the same rows through a plain table link", t, "<= 1.1");
    }

    // 4. PDF of every page from the preview.
    if (pdfPairs > 0) {
        QTemporaryDir tmp;
        const QString dir = parser.isSet(keepOption) ? parser.value(keepOption) : tmp.path();
        QDir().mkpath(dir);
        const QString enginePdf = dir + QStringLiteral("/engine.pdf");
        const QString barePdf = dir + QStringLiteral("/bare.pdf");
        app::setFileDialogHook([&](const app::FileDialogRequest&) { return enginePdf; });
        inPreview = [&](report::PreviewWindow& preview) {
            if (!preview.saveFile())
                std::abort();
        };
        const Rows all = rowsOf(*rig.data().qry_xstgjfp1, w.dbg_xstgjfp2->rowOrder(), size_t(rows));
        const report::ReportTemplate layout = report::readTemplateFile(kTemplate);
        long pdfPeak = -1;
        const PairedTimes t = runPaired(
            pdfPairs,
            [&] {
                const bool measure = pdfPeak < 0;
                const long start = measure ? residentKiB() : 0;
                if (measure)
                    resetPeakResident();
                const double s = secondsOf([&] { w.SP_print->click(); });
                if (measure)
                    pdfPeak = peakResidentKiB() - start;
                return s;
            },
            [&] {
                return secondsOf(
                    [&] { replaceDurably(barePdf, [&](const QString& p) { writeBarePdf(all, layout, p); }); });
            });
        printPaired("\n4. PDF of every page", "A Print, then save as PDF from the preview",
                    "B hand-written QPdfWriter loop, same texts and lines, same safe save", t);
        std::printf("  PDF sizes: engine %lld bytes, bare %lld bytes; resident peak of A above the open window "
                    "(rows list of B not counted): %.1f MiB\n",
                    QFileInfo(enginePdf).size(), QFileInfo(barePdf).size(), mib(pdfPeak));
        app::setFileDialogHook({});
        inPreview = nullptr;
    }
    report::setPreviewHook({});
    return 0;
}
