// The pages a clerk asks for in the print dialog's 页数 are the pages that
// come out, on the print queue of scripts/cups and in a PDF file, or nothing
// comes out and a box says why in Chinese. The dialog is the system's own,
// driven as a clerk fills it in; what the queue's device wrote and what the
// file holds are read back with poppler's tools, each page known by its
// footer "第 N 页".

#include "../report/ReportFixture.h"

#include "report/EngineMessage.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/ReportHooks.h"
#include "report/ReportPrinter.h"
#include "report/TemplateReader.h"
#include "report/Variables.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QAction>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#ifdef QELVAN_HAVE_CUPS
#include <cups/cups.h>
#endif

#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>

using namespace qelvan;
using namespace qelvan::report;
using namespace qelvan::report::test;

namespace {

QString setting(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

std::optional<QString> output(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The report page each sheet of a PDF shows, by its footer; 0 for a sheet
/// without one.
std::vector<int> pagesIn(const QString& pdf)
{
    std::vector<int> pages;
    const QString text = output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                             .value_or(QString());
    QStringList sheets = text.split(QLatin1Char('\f'));
    if (!sheets.isEmpty() && sheets.back().trimmed().isEmpty())
        sheets.removeLast();
    static const QRegularExpression footer(QStringLiteral("第 (\\d+) 页"));
    for (const QString& sheet : sheets) {
        const auto m = footer.match(sheet);
        pages.push_back(m.hasMatch() ? m.captured(1).toInt() : 0);
    }
    return pages;
}

/// Whether a box's text reads as Chinese: Chinese characters, and no Latin
/// word beyond the names it quotes, "PDF" and "IPP".
bool readsAsChinese(QString text)
{
    static const QRegularExpression quoted(QStringLiteral("“[^”]*”"));
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{3,}"));
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    text.remove(quoted);
    text.remove(QStringLiteral("PDF"));
    text.remove(QStringLiteral("IPP"));
    return text.contains(han) && !text.contains(latinWord);
}

class PrintRanges : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Before the toolkit's print support and CUPS first look for printers.
        if (!setting("QELVAN_TEST_CUPS_SERVER").isEmpty())
            qputenv("CUPS_SERVER", qgetenv("QELVAN_TEST_CUPS_SERVER"));
    }

    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext is not installed (scripts/setup --tests)";
        clearVariables();
        setSummaryVariables();
        queue = setting("QELVAN_TEST_CUPS_QUEUE");
        printout = setting("QELVAN_TEST_CUPS_OUTPUT");
    }
    void TearDown() override { setPrintDialogHook({}); }

    bool haveQueue() const { return !queue.isEmpty() && QPrinterInfo::availablePrinterNames().contains(queue); }

    /// A summary of `pages` pages over the default template: the fewest
    /// rows that fill that many.
    void prepare(int pages)
    {
        const auto pagesOf = [&](int rows) {
            link = summaryLink(rows);
            report = std::make_unique<Report>();
            report->addDataLink(link.get());
            report->setLayout(readTemplateFile(defaultTemplatePath()));
            return report->prepare() ? report->prepared().pageCount() : 0;
        };
        int lo = 1;
        int hi = 4000;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (pagesOf(mid) >= pages)
                hi = mid;
            else
                lo = mid + 1;
        }
        ASSERT_EQ(pagesOf(lo), pages);
    }

    /// Waits until the scheduler has no job left for the queue.
    bool queueDone()
    {
        QElapsedTimer clock;
        clock.start();
        const QString server = setting("QELVAN_TEST_CUPS_SERVER");
        while (clock.elapsed() < 60000) {
            const auto pending = output(QStringLiteral("lpstat"), {QStringLiteral("-h"), server, QStringLiteral("-o"), queue});
            if (pending && pending->trimmed().isEmpty() && QFileInfo::exists(printout))
                return true;
            QThread::msleep(200);
        }
        return false;
    }

    std::unique_ptr<TableDataLink> link;
    std::unique_ptr<Report> report;
    TempDir dir;
    QString queue;
    QString printout;
};

// Inside, beyond, mixed and empty page lists, to the queue and to a file:
// exactly the pages asked for, in order, or nothing and the reason. (The
// queue used to get pages 3, 4, 5 for "2-4,6", a file all eight, and a page
// beyond the report ended the host.)
TEST_F(PrintRanges, ExactlyThePagesAskedForOrNothingAndTheReason)
{
    const struct {
        int reportPages;
        const char* asked;
        std::vector<int> printed;   // empty: refused
        const char* refusal;
    } cases[] = {
        {8, "2-4,6", {2, 3, 4, 6}, nullptr},
        {8, "6,2", {2, 6}, nullptr},
        {8, "8", {8}, nullptr},
        {8, "1-8", {1, 2, 3, 4, 5, 6, 7, 8}, nullptr},
        {8, "9", {}, "页码“9”超出了报表的页数（共 8 页），没有打印任何内容"},
        {8, "20-30", {}, "页码“20-30”超出了报表的页数（共 8 页），没有打印任何内容"},
        {8, "1,9", {}, "页码“1,9”超出了报表的页数（共 8 页），没有打印任何内容"},
        {1, "2", {}, "页码“2”超出了报表的页数（共 1 页），没有打印任何内容"},
        {8, "", {}, "没有填写有效的页码（例如 1-3,5），没有打印任何内容"},
    };
    for (const bool toFile : {true, false}) {
        if (!toFile && !haveQueue()) {
            std::cout << "[ SKIPPED  ] the queue part: no print queue (scripts/cups start DIR)\n";
            continue;
        }
        int preparedFor = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(toFile ? "file, " : "queue, ") + std::to_string(c.reportPages) + " pages, \""
                         + c.asked + '"');
            if (preparedFor != c.reportPages) {
                prepare(c.reportPages);
                preparedFor = c.reportPages;
            }
            const QString out = toFile ? dir.file(QStringLiteral("printed.pdf")) : printout;
            QFile::remove(out);
            MessageLog messages;
            bool printed = false;
            // Through the preview's 打印, as the clerk prints: a refusal is
            // its box, and the host lives on.
            PreviewLog log([&](PreviewWindow& preview) {
                QTimer::singleShot(0, [&] {
                    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                    ASSERT_NE(dialog, nullptr);
                    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                    auto* pagesButton = dialog->findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
                    auto* pagesText = dialog->findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
                    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                    ASSERT_TRUE(printers && pagesButton && pagesText && fileName);
                    printers->setCurrentIndex(toFile ? printers->count() - 1 : printers->findText(queue));
                    if (toFile)
                        fileName->setText(out);
                    pagesButton->setChecked(true);
                    pagesText->setText(QLatin1String(c.asked));
                    dialog->accept();
                });
                printed = preview.print();
            });
            ASSERT_TRUE(report->showPreparedReport());
            if (c.printed.empty()) {
                EXPECT_FALSE(printed);
                ASSERT_EQ(messages.boxes().size(), 1u);
                EXPECT_EQ(messages.boxes()[0].text, QString::fromUtf8(c.refusal));
                EXPECT_TRUE(readsAsChinese(messages.boxes()[0].text));
                QThread::msleep(toFile ? 0 : 500);
                EXPECT_FALSE(QFileInfo::exists(out));
                continue;
            }
            ASSERT_TRUE(printed);
            if (toFile) {
                // Said where it went: the dialog chose a file by itself
                // before, in the home folder, without a word.
                ASSERT_EQ(messages.boxes().size(), 1u);
                EXPECT_TRUE(messages.boxes()[0].text.contains(out)) << messages.boxes()[0].text.toStdString();
            } else {
                EXPECT_TRUE(messages.boxes().empty());
                ASSERT_TRUE(queueDone()) << "the queue wrote nothing within a minute";
            }
            EXPECT_EQ(pagesIn(out), c.printed);
        }
    }
}

// Every way printing can fail that a clerk can meet is said in a sentence
// of Chinese, naming the printer or the pages, and says nothing was printed.
// Before, a queue that rejected jobs and a scheduler stopped after the
// dialog opened both closed the dialog without a word and printed nothing;
// with the scheduler down the dialog said no printer was installed.
TEST_F(PrintRanges, PrintFailuresAreSaidInChinese)
{
    prepare(2);
#ifdef QELVAN_HAVE_CUPS
    const QByteArray server = cupsServer();
    const QByteArray nowhere = QFile::encodeName(dir.file(QStringLiteral("no-scheduler.sock")));
#endif
    const struct {
        const char* name;
        bool needsQueue;
        std::function<void()> before;      // with the dialog up, before 打印
        std::function<void()> after;       // undoes `before`
        QString expected;
    } cases[] = {
        {"a page list beyond the report", false, [] {}, [] {},
         QStringLiteral("页码“3”超出了报表的页数（共 2 页），没有打印任何内容")},
#ifdef QELVAN_HAVE_CUPS
        {"the queue rejects jobs", true,
         [&] { QProcess::execute(QStringLiteral("cupsreject"), {QStringLiteral("-h"), setting("QELVAN_TEST_CUPS_SERVER"), queue}); },
         [&] { QProcess::execute(QStringLiteral("cupsaccept"), {QStringLiteral("-h"), setting("QELVAN_TEST_CUPS_SERVER"), queue}); },
         QStringLiteral("打印机“qelvan-pdf”现在不接受打印任务，没有打印任何内容")},
        {"the scheduler stopped after the dialog opened", true, [&] { cupsSetServer(nowhere.constData()); },
         [&] { cupsSetServer(server.constData()); },
         QStringLiteral("打印服务没有响应，无法使用打印机“qelvan-pdf”，没有打印任何内容")},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsQueue && !haveQueue()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": no print queue (scripts/cups start DIR)\n";
            continue;
        }
        MessageLog messages;
        bool printed = true;
        PreviewLog log([&](PreviewWindow& preview) {
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                auto* pagesButton = dialog->findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
                auto* pagesText = dialog->findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
                auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                ASSERT_TRUE(printers && pagesButton && pagesText && fileName);
                if (c.needsQueue) {
                    printers->setCurrentIndex(printers->findText(queue));
                } else {
                    printers->setCurrentIndex(printers->count() - 1);
                    fileName->setText(dir.file(QStringLiteral("x.pdf")));
                    pagesButton->setChecked(true);
                    pagesText->setText(QStringLiteral("3"));
                }
                c.before();
                dialog->accept();
            });
            // The preview's own command, as Ctrl+P runs it.
            preview.findChild<QAction*>(QStringLiteral("print"))->trigger();
            printed = !messages.boxes().empty() ? false : true;
        });
        ASSERT_TRUE(report->showPreparedReport());
        c.after();
        EXPECT_FALSE(printed);
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].text, c.expected);
        EXPECT_TRUE(readsAsChinese(messages.boxes()[0].text)) << messages.boxes()[0].text.toStdString();
    }

    // Anything else a print command throws is a box too, never an exception
    // through the preview's loop (which ended the host).
    {
        SCOPED_TRACE("an unexpected failure");
        MessageLog messages;
        setPrintDialogHook([](QPrinter&) -> bool { throw std::out_of_range("vector::_M_range_check"); });
        PreviewLog log([&](PreviewWindow& preview) { preview.findChild<QAction*>(QStringLiteral("print"))->trigger(); });
        ASSERT_TRUE(report->showPreparedReport());
        setPrintDialogHook({});
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_TRUE(messages.boxes()[0].text.startsWith(QStringLiteral("报表程序出错，操作没有完成")))
            << messages.boxes()[0].text.toStdString();
    }

#ifdef QELVAN_HAVE_CUPS
    // The dialog's notice with no scheduler to ask: the service, not the
    // machine, is said to lack the printers.
    {
        SCOPED_TRACE("the dialog opened with the scheduler down");
        cupsSetServer(nowhere.constData());
        QString notice;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (const auto* label = dialog->findChild<QLabel*>(QStringLiteral("noPrinterNotice")))
                notice = label->text();
            dialog->reject();
        });
        EXPECT_FALSE(printReport(report->prepared(), nullptr, QStringLiteral("商品销售汇总表")));
        cupsSetServer(server.constData());
        EXPECT_EQ(notice, QStringLiteral("打印服务没有运行或没有响应，找不到打印机，只能打印到 PDF 文件。"));
    }
#endif
}

} // namespace
