#include "ReportFixture.h"

#include "report/PagePainter.h"
#include "report/PdfExport.h"
#include "report/PreparedFile.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/ReportHooks.h"

#include "app/FileDialog.h"
#include "app/SafeFile.h"
#include "report/ReportPrinter.h"
#include "report/SaveProgress.h"
#include "report/TemplateReader.h"
#include "report/Variables.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include <unistd.h>

#include "../FullDisk.h"
#include "../TextRecorder.h"

using namespace qelvan;
using namespace qelvan::report;
using namespace qelvan::report::test;

namespace {

class Output : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearVariables();
        setSummaryVariables();
        report.addDataLink(link.get());
        ASSERT_TRUE(report.loadFromFile(defaultTemplatePath()));
        ASSERT_TRUE(report.prepare());
    }
    void TearDown() override
    {
        app::setFileDialogHook({});
        setPrintDialogHook({});
    }

    std::unique_ptr<TableDataLink> link = summaryLink(200);
    Report report;
    TempDir dir;
};

// Text the PDF must carry, CJK included: title, company, captions, a row, totals, footer.
void expectSummaryText(const QString& text, int pages)
{
    for (const QString& s : {QStringLiteral("商品销售汇总表"), kCompany, QStringLiteral("金额(不含税)"),
                             QStringLiteral("红塔山（软）"), QStringLiteral("￥15,431.25"), kAmountTotal, kTaxTotal,
                             QStringLiteral("第 %1 页").arg(pages), QStringLiteral("00000200")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString();
}

TEST_F(Output, PdfSavedFromThePreviewHoldsTheText)
{
    const QString pdf = dir.file(QStringLiteral("summary"));   // no suffix: the chosen type adds it
    PreviewLog log([&](PreviewWindow& w) {
        app::setFileDialogHook([&](const app::FileDialogRequest& r) {
            EXPECT_TRUE(r.filter.contains(QStringLiteral("*.pdf")));
            return pdf + QStringLiteral(".pdf");
        });
        EXPECT_TRUE(w.saveFile());
    });
    ASSERT_TRUE(report.showPreparedReport());
    const QString text = pdfText(pdf + QStringLiteral(".pdf"));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext failed";
    expectSummaryText(text, report.prepared().pageCount());
    EXPECT_EQ(text.count(QLatin1Char('\f')), report.prepared().pageCount());
}

// A save of many pages shows how far it got, and 取消 leaves the file under
// the name as it was (it used to run a minute and more with the preview
// frozen): the preview's PDF and its own file, and print to file.
TEST_F(Output, LongSavesShowTheirProgressAndCancellingKeepsTheOldFile)
{
    detail::setSaveProgressDelay(0);
    const int pages = report.prepared().pageCount();
    ASSERT_GT(pages, 2);
    const auto fromPreview = [&](const QString& path) {
        bool saved = false;
        PreviewLog log([&](PreviewWindow& w) {
            app::setFileDialogHook([&](const app::FileDialogRequest&) { return path; });
            saved = w.saveFile();
        });
        EXPECT_TRUE(report.showPreparedReport());
        return saved;
    };
    const struct {
        const char* name;
        QString path;
        std::function<bool(const QString&)> save;
    } cases[] = {
        {"PDF", dir.file(QStringLiteral("summary.pdf")), fromPreview},
        {"prepared report", dir.file(QStringLiteral("summary.qrp")), fromPreview},
        {"print to file", dir.file(QStringLiteral("printed.pdf")), [&](const QString& path) {
             setPrintDialogHook([&](QPrinter& printer) {
                 printer.setOutputFormat(QPrinter::PdfFormat);
                 printer.setOutputFileName(path);
                 return true;
             });
             return printReport(report.prepared(), nullptr, QStringLiteral("商品销售汇总表"));
         }},
    };
    MessageLog messages;
    for (const bool cancel : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (cancel ? ", cancelled" : ", to the end"));
            const QByteArray old = "the old file";
            {
                QFile f(c.path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(old);
            }
            QStringList seen;
            QTimer watch;
            watch.setInterval(0);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible()) {
                        seen << box->labelText();
                        if (cancel)
                            box->cancel();
                    }
            });
            watch.start();
            const bool saved = c.save(c.path);
            watch.stop();
            EXPECT_EQ(saved, !cancel);
            ASSERT_FALSE(seen.isEmpty());
            EXPECT_TRUE(seen.front().endsWith(QStringLiteral("第 1 页，共 %1 页").arg(pages))) << seen.front().toStdString();
            QFile f(c.path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll() == old, cancel);
        }
    }
    // Only the print that went to its file says so.
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_TRUE(messages.boxes()[0].text.startsWith(QStringLiteral("已打印到 PDF 文件“%1”").arg(dir.file(QStringLiteral("printed.pdf")))));
    EXPECT_EQ(QDir(dir.file(QString())).entryList(QDir::Files | QDir::Hidden).size(), 3);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
    detail::setSaveProgressDelay(500);
}

// The reason is the system's, in a Chinese sentence naming the file (it
// used to read "无法写入文件 x.pdf：No such file or directory").
TEST_F(Output, PdfToAnUnwritablePlaceFails)
{
    const QString path = dir.file(QStringLiteral("no/such/dir/x.pdf"));
    try {
        exportPdf(report.prepared(), path);
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("无法写入文件“%1”：文件夹不存在").arg(path));
    }
}

TEST_F(Output, PrintGoesThroughTheDialogToThePrinter)
{
    const QString out = dir.file(QStringLiteral("printed.pdf"));
    int asked = 0;
    setPrintDialogHook([&](QPrinter& printer) {
        ++asked;
        EXPECT_EQ(printer.fromPage(), 1);
        EXPECT_EQ(printer.toPage(), report.prepared().pageCount());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    MessageLog messages;
    EXPECT_TRUE(printReport(report.prepared(), nullptr, QStringLiteral("商品销售汇总表")));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("已打印到 PDF 文件“%1”（2 页），没有送到打印机。").arg(out));
    const QString text = pdfText(out);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("第 2 页"))) << text.left(400).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("第 1 页")));

    // Cancelled: nothing printed.
    const QString cancelled = dir.file(QStringLiteral("cancelled.pdf"));
    setPrintDialogHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(cancelled);
        return false;
    });
    EXPECT_FALSE(printReport(report.prepared(), nullptr, QString()));
    EXPECT_FALSE(QFileInfo::exists(cancelled));
}

int darkPixels(const QImage& image, const QRectF& mm, double scale)
{
    const QRect r = QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale).toRect();
    int dark = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

TEST_F(Output, ScreenDrawsTextAndFramesWhereTheModelSays)
{
    const PreparedReport& r = report.prepared();
    const PreparedPage& page = r.page(0);
    QImage image(1000, 1500, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);   // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PagePainter(painter, r).paint(page);
    }
    const double scale = image.logicalDpiX() / 25.4;
    auto rectOf = [&](const char* object) {
        for (const PreparedItem& item : page.items)
            if (item.object == QLatin1String(object))
                return item.rect;
        return QRectF();
    };
    EXPECT_GT(darkPixels(image, rectOf("title"), scale), 100);       // 商品销售汇总表 in 16 pt
    const QRectF head = rectOf("headCode");
    // The frame's left edge, and the blank paper left of it.
    EXPECT_GT(darkPixels(image, QRectF(head.left() - 0.1, head.top() + 2, 0.2, 3), scale), 3);
    EXPECT_EQ(darkPixels(image, QRectF(1, head.top(), head.left() - 2, 100), scale), 0);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file the preview writes (PDF, prepared report) and print to a PDF
// file: on a disk that fills up during the save, or is full before it, the
// old file keeps every byte, nothing else appears, and the reason is named.
TEST_F(Output, FullDiskKeepsTheOldFileAndSaysWhy)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> save;
    } kinds[] = {
        {"PDF", [&](const QString& path) { exportPdf(report.prepared(), path); }},
        {"prepared report", [&](const QString& path) { savePrepared(report.prepared(), path); }},
        {"print to file",
         [&](const QString& path) {
             setPrintDialogHook([&](QPrinter& printer) {
                 printer.setOutputFormat(QPrinter::PdfFormat);
                 printer.setOutputFileName(path);
                 return true;
             });
             printReport(report.prepared(), nullptr, QStringLiteral("商品销售汇总表"));
         }},
    };
    const QByteArray old = QByteArray("old file\n").repeated(300);
    for (const qint64 room : {qint64(0), qint64(8192)}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << room << " bytes free");
            qelvan::test::FullDisk disk;
            if (!disk.mounted())
                GTEST_SKIP() << "a small file system cannot be mounted here";
            const QString path = disk.path(QStringLiteral("汇总.out"));
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
            ASSERT_TRUE(disk.fill(room));
            const QStringList before = disk.entries();
            try {
                kind.save(path);
                ADD_FAILURE() << "no error";
            } catch (const ReportError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("无法写入文件“%1”：磁盘空间不足").arg(path));
            }
            EXPECT_EQ(bytesOf(path), old) << bytesOf(path).size() << " bytes";
            EXPECT_EQ(disk.entries(), before);
        }
    }
}

// "Page size: 841.89 x 595.276 pts (A4)" of every page, rounded to points.
QStringList pdfPageSizes(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("999"), path});
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return {};
    static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"));
    QStringList sizes;
    for (auto it = size.globalMatch(QString::fromUtf8(info.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        sizes << QStringLiteral("%1x%2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

// Printed to a PDF file through the real print dialog, every page has the
// template's paper size and orientation, whatever the dialog offered.
// Without a printer the dialog says so at its top.
TEST(PrintPaper, PrintToFileGetsTheTemplatesPaper)
{
    const struct {
        const char* name;
        QSizeF paper;
        const char* points;
    } cases[] = {
        {"A4 landscape", {297, 210}, "842x595"},
        {"custom 241 x 280 mm", {241, 280}, "683x794"},
        {"A5", {148, 210}, "420x595"},
    };
    clearVariables();
    setSummaryVariables();
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto link = summaryLink(80);
        ReportTemplate t = readTemplateFile(defaultTemplatePath());
        t.paper = c.paper;
        Report report;
        report.addDataLink(link.get());
        report.setLayout(std::move(t));
        ASSERT_TRUE(report.prepare());
        const int pages = report.prepared().pageCount();

        const QString out = dir.file(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)));
        bool answered = false;
        QString notice;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (const auto* label = dialog->findChild<QLabel*>(QStringLiteral("noPrinterNotice")))
                notice = label->text();
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            if (file && file->isEnabled())
                file->setText(out);
            else
                dialog->printer()->setOutputFileName(out);
            answered = true;
            dialog->accept();
        });
        MessageLog messages;
        EXPECT_TRUE(printReport(report.prepared(), nullptr, QStringLiteral("商品销售汇总表")));
        EXPECT_TRUE(answered);
        // Said where the file went, as the dialog may have chosen it (with
        // a printer to hand, the test has the printer's engine write the file).
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            ASSERT_EQ(messages.boxes().size(), 1u);
            EXPECT_EQ(messages.boxes()[0].text,
                      QStringLiteral("已打印到 PDF 文件“%1”（%2 页），没有送到打印机。").arg(out).arg(pages));
        }
        EXPECT_EQ(notice, QPrinterInfo::availablePrinterNames().isEmpty() ? noPrinterNotice() : QString());
        EXPECT_EQ(pdfPageSizes(out), QStringList(pages, QLatin1String(c.points)));
    }
}

// The process is killed in the middle of a PDF save: the old file keeps its
// bytes and nothing else is left in the folder. The child is this test
// program again, stopped half-way by the write seam.
TEST_F(Output, KilledPdfSaveLeavesTheOldFileAndNothingElse)
{
    const QString path = dir.file(QStringLiteral("汇总.pdf"));
    const QByteArray old = QByteArray("%PDF-1.4 the old file\n").repeated(100);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QELVAN_PDF_CHILD_TARGET"), path);
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=OutputChild.SavesPdfUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains("half-way") && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("half-way")) << said.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    EXPECT_EQ(bytesOf(path), old);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("汇总.pdf")});
}

// Only run by the test above, as its child.
class OutputChild : public Output {};
TEST_F(OutputChild, SavesPdfUntilKilled)
{
    const QString target = qEnvironmentVariable("QELVAN_PDF_CHILD_TARGET");
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledPdfSaveLeavesTheOldFileAndNothingElse";
    app::detail::setWriteFaultHook([](qint64 offset, qint64 size) {
        if (offset + size >= 16384) {
            std::puts("half-way");
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
        return 0;
    });
    exportPdf(report.prepared(), target);
}

// Without a printer the toolkit prints to a file, and without a file name
// there is nothing to print to: the engine says so in a sentence, where it
// used to say "无法启动打印机 " with a blank name.
TEST_F(Output, NoPrinterAndNoFileIsSaidInChinese)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed; this would print on it";
    setPrintDialogHook([](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(QString());
        return true;
    });
    try {
        printReport(report.prepared(), nullptr, QStringLiteral("商品销售汇总表"));
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("无法打印到文件：没有选择文件"));
    }
}

// A number is never drawn with digits missing: too wide for its box, it
// shrinks to fit; where even the smallest size cannot hold it, the box shows
// an unmistakable overflow mark. A long name that does not fit ends in an
// ellipsis instead of a character cut in half. Everything stays in its box.
TEST(NumbersInBoxes, ShrinkOrShowAnOverflowMarkAndNamesEndInAnEllipsis)
{
    const struct {
        const char* name;
        double width;   // mm
        const char16_t* text;
        Qt::Alignment align;
        const char* expect;   // whole, shrunk, elided, overflow
    } cases[] = {
        {"amount that fits", 26, u"￥15,431.25", Qt::AlignRight, "whole"},
        {"amount of 1.17e14", 26, u"￥117,000,000,000,000.00", Qt::AlignRight, "shrunk"},
        {"total of 1.17e14", 26, u"116999999999752.50", Qt::AlignRight, "shrunk"},
        {"quantity total", 19, u" 1000000000012.00", Qt::AlignRight, "shrunk"},
        {"label with a number", 40, u"合计：116999999999752.50 元", Qt::AlignLeft, "shrunk"},
        {"no room at any size", 6, u"￥117,000,000,000,000.00", Qt::AlignRight, "overflow"},
        {"long name", 46, u"云烟（软珍品）特制加长版礼盒装二十条精品典藏", Qt::AlignLeft, "elided"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreparedReport report;
        ItemStyle style;
        style.alignment = c.align | Qt::AlignVCenter;
        const int index = report.internStyle(style);
        PreparedPage& page = report.addPage(QSizeF(210, 297));
        const QString text = QString::fromUtf16(c.text);
        page.items.push_back({QRectF(20, 20, c.width, 6), text, index, QStringLiteral("box")});

        qelvan::test::TextRecorder device;
        {
            QPainter painter(&device);
            PagePainter(painter, report).paint(page);
        }
        ASSERT_EQ(device.runs.size(), 1u);
        const qelvan::test::TextRecorder::Run& run = device.runs[0];
        const double scale = 1200 / 25.4;
        const double room = (c.width - 1.0) * scale;   // 0.5 mm padding each side
        EXPECT_LE(run.width, room + 1) << run.text.toStdString();
        EXPECT_GE(run.at.x(), 20.5 * scale - 1);
        const QString expect = QLatin1String(c.expect);
        if (expect == QLatin1String("whole") || expect == QLatin1String("shrunk")) {
            EXPECT_EQ(run.text, text);
            if (expect == QLatin1String("whole"))
                EXPECT_EQ(run.font.pointSizeF(), 9.0);
            else
                EXPECT_TRUE(run.font.pointSizeF() < 9.0 && run.font.pointSizeF() >= 4.0) << run.font.pointSizeF();
        } else if (expect == QLatin1String("elided")) {
            EXPECT_TRUE(run.text.endsWith(QChar(0x2026))) << run.text.toStdString();
            EXPECT_TRUE(text.startsWith(run.text.chopped(1))) << run.text.toStdString();
            EXPECT_GT(run.text.size(), 5);
        } else {
            EXPECT_FALSE(run.text.isEmpty());
            EXPECT_EQ(run.text, QString(run.text.size(), QLatin1Char('#')));
        }
    }
}

// A wrapped text costs what its box can show, whatever the file holds: one
// item of 1000 pt in a 20 x 10 mm box with as long a text as a prepared file
// may carry (4,194,304 characters took 55 us a character, more than 200 s
// for the first paint and again for every repaint) is drawn as its first
// few hundred characters, as a text of 3,000 is, at the smallest size; a
// block that fits once shrunk is still drawn whole.
TEST(WrappedText, OnlyWhatTheBoxCanShowIsLaidOut)
{
    const QString unit = QStringLiteral("销售汇总表 ");
    const auto runsOf = [](const QString& text, double points, QSizeF box) {
        PreparedReport report;
        ItemStyle style;
        style.wordWrap = true;
        style.font.pointSize = points;
        const int index = report.internStyle(style);
        PreparedPage& page = report.addPage(QSizeF(210, 297));
        page.items.push_back({QRectF(QPointF(20, 20), box), text, index, QStringLiteral("wrapped")});
        qelvan::test::TextRecorder device;
        {
            QPainter painter(&device);
            PagePainter(painter, report).paint(page);
        }
        return device.runs;
    };
    const auto joined = [](const std::vector<qelvan::test::TextRecorder::Run>& runs) {
        QString all;
        for (const auto& run : runs)
            all += run.text;
        return all;
    };

    const QString huge = unit.repeated(4194304 / unit.size());
    const auto hugeRuns = runsOf(huge, 1000, {20, 10});
    const auto shortRuns = runsOf(huge.left(3000), 1000, {20, 10});
    ASSERT_FALSE(hugeRuns.empty());
    EXPECT_EQ(joined(hugeRuns), joined(shortRuns));
    EXPECT_LT(joined(hugeRuns).size(), 3000);
    EXPECT_TRUE(huge.simplified().startsWith(joined(hugeRuns).simplified().left(20)));
    for (const auto& run : hugeRuns)
        EXPECT_EQ(run.font.pointSizeF(), shortRuns[0].font.pointSizeF());
    EXPECT_LT(hugeRuns[0].font.pointSizeF(), 4.5);

    // Shrunk as far as needed and no further, every word drawn.
    const auto fitting = runsOf(QStringLiteral("合计 金额"), 1000, {20, 10});
    ASSERT_FALSE(fitting.empty());
    EXPECT_EQ(joined(fitting).remove(QLatin1Char(' ')), QStringLiteral("合计金额"));
    EXPECT_LT(fitting[0].font.pointSizeF(), 1000);
    EXPECT_GT(fitting[0].font.pointSizeF(), 4.5);
    const auto whole = runsOf(QStringLiteral("第一行\n第二行"), 9, {60, 20});
    EXPECT_EQ(joined(whole), QStringLiteral("第一行第二行"));
    EXPECT_EQ(whole[0].font.pointSizeF(), 9.0);
}

} // namespace
