// The summary printed through a real print system, as a clerk prints it: a
// query of four pages, 打印, the preview's print command, the system print
// dialog with the queue chosen, pages 2 to 3, two copies. The queue of
// scripts/cups is a CUPS scheduler whose device is a file: what it writes is
// what the printer would have printed, read back with poppler's tools. The
// queue's own default paper is Letter, so the template's paper on the sheets
// is the plug-in's doing.

#include "OutputFixture.h"

#include "report/PreviewWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <optional>

using namespace qelvan::test;

namespace {

QString setting(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

/// Standard output of a program; nothing when it cannot run or fails.
std::optional<QString> output(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintQueue : public OutputFixture {
protected:
    static void SetUpTestSuite()
    {
        // Before the toolkit's print support first asks CUPS for printers.
        if (!setting("QELVAN_TEST_CUPS_SERVER").isEmpty())
            qputenv("CUPS_SERVER", qgetenv("QELVAN_TEST_CUPS_SERVER"));
        OutputFixture::SetUpTestSuite();
    }

    void SetUp() override
    {
        if (setting("QELVAN_TEST_CUPS_SERVER").isEmpty())
            GTEST_SKIP() << "no print queue (scripts/cups start DIR; scripts/test starts one)";
        for (const char* tool : {"pdfinfo", "pdftotext", "lpstat"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup --tests)";
        OutputFixture::SetUp();
        queue = setting("QELVAN_TEST_CUPS_QUEUE");
        printout = setting("QELVAN_TEST_CUPS_OUTPUT");
    }

    /// `count` products, each row's numbers its own.
    void answerRows(int count)
    {
        companies();
        std::vector<SummaryRow> rows;
        for (int i = 1; i <= count; ++i) {
            const double quantity = i + 0.25;
            const double amount = 1000 + i * 37.5;
            const double tax = std::round(amount * 13) / 100;
            rows.push_back({std::to_string(10000000 + i), quantity, amount, tax, amount / quantity, amount - tax,
                            "商品" + std::to_string(i)});
        }
        vuq->answer("@LNK1", summaryRows(rows));
    }

    /// Waits until the scheduler has no job left for the queue.
    bool queueDone()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            const auto pending = output(QStringLiteral("lpstat"), {QStringLiteral("-h"), setting("QELVAN_TEST_CUPS_SERVER"),
                                                                  QStringLiteral("-o"), queue});
            if (pending && pending->trimmed().isEmpty() && QFileInfo::exists(printout))
                return true;
            QThread::msleep(200);
        }
        return false;
    }

    QString queue;
    QString printout;
};

// Pages 2 and 3 of four, twice, collated, on the template's paper and the
// right way up, each sheet with the numbers the preview showed on that page.
TEST_F(PrintQueue, PagesTwoToThreeTwiceOnTheTemplatesPaper)
{
    const struct {
        const char* paper;
        int rows;              // for a summary of four pages
        const char* sheet;     // the paper's size in points, short side first
        bool landscape;        // whether the page is read with the long side across
    } cases[] = {
        {"A4", 140, "595 x 842", false},
        {"A5 landscape", 60, "420 x 595", true},
    };
    QFile defaultTemplate(QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf"));
    ASSERT_TRUE(defaultTemplate.open(QIODevice::ReadOnly));
    const QByteArray layout = defaultTemplate.readAll();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        QByteArray text = layout;
        text.replace("  paper    A4\n", QByteArray("  paper    ") + c.paper + '\n');
        writeFile(QStringLiteral("vuq_xstgjfp1.frf"), text);
        vuq->clearRules();
        answerRows(c.rows);
        TFm_Main& w = open();
        w.SB_locate->click();
        ASSERT_EQ(gridRows(), c.rows);
        QFile::remove(printout);

        QStringList shown[2];   // the preview's texts of pages 2 and 3
        int pages = 0;
        bool printed = false;
        QStringList printers;
        bool notice = true;
        qelvan::report::setPreviewHook([&](qelvan::report::PreviewWindow& preview) {
            pages = preview.pageCount();
            for (int p = 0; p < 2; ++p)
                for (const auto& item : preview.report().page(p + 1).items)
                    if (!item.text.trimmed().isEmpty())
                        shown[p] << item.text;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                notice = dialog->findChild<QLabel*>(QStringLiteral("noPrinterNotice")) != nullptr;
                auto* printerBox = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
                auto* collate = dialog->findChild<QCheckBox*>(QStringLiteral("collate"));
                auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
                auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
                auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
                if (!printerBox || !copies || !collate || !range || !from || !to) {
                    ADD_FAILURE() << "the print dialog lacks a control this test sets";
                    dialog->reject();
                    return;
                }
                for (int i = 0; i < printerBox->count(); ++i)
                    printers << printerBox->itemText(i);
                printerBox->setCurrentIndex(printerBox->findText(queue));
                copies->setValue(2);
                collate->setChecked(true);
                range->setChecked(true);
                from->setValue(2);
                to->setValue(3);
                dialog->accept();
            });
            printed = preview.print();
        });
        w.SP_print->click();
        qelvan::report::setPreviewHook({});
        ASSERT_EQ(pages, 4) << "the summary should take four pages";
        EXPECT_TRUE(printers.contains(queue)) << printers.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(notice);
        ASSERT_TRUE(printed);
        ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        ASSERT_TRUE(queueDone()) << "the queue wrote nothing within a minute";

        const QString info = output(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                               QStringLiteral("-l"), QStringLiteral("99"), printout})
                                 .value_or(QString());
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("\\nPages: +4\\n")))) << info.toStdString();
        for (int sheet = 1; sheet <= 4; ++sheet) {
            SCOPED_TRACE(sheet);
            const QRegularExpression size(QStringLiteral("Page +%1 size: +([0-9.]+) x ([0-9.]+) pts").arg(sheet));
            const QRegularExpression rotation(QStringLiteral("Page +%1 rot: +([0-9]+)").arg(sheet));
            const auto s = size.match(info);
            const auto r = rotation.match(info);
            ASSERT_TRUE(s.hasMatch() && r.hasMatch()) << info.toStdString();
            int width = qRound(s.captured(1).toDouble());
            int height = qRound(s.captured(2).toDouble());
            EXPECT_EQ(QStringLiteral("%1 x %2").arg(std::min(width, height)).arg(std::max(width, height)),
                      QLatin1String(c.sheet));
            if (r.captured(1).toInt() % 180 != 0)
                std::swap(width, height);
            // A printer feeds its paper one way and turns a landscape page
            // onto it: the page reads the long side across when the sheet is
            // wide and the text runs along it, or the sheet is tall and the
            // text runs up it (the header 商品代码 is then taller than wide).
            const QString boxes = output(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-f"), QString::number(sheet), QStringLiteral("-l"),
                                          QString::number(sheet), QStringLiteral("-bbox"), printout, QStringLiteral("-")})
                                      .value_or(QString());
            const auto header = QRegularExpression(QStringLiteral(
                "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">商品代码<")).match(boxes);
            ASSERT_TRUE(header.hasMatch()) << boxes.toStdString();
            const bool textUp = header.captured(4).toDouble() - header.captured(2).toDouble()
                                > header.captured(3).toDouble() - header.captured(1).toDouble();
            EXPECT_EQ((width > height) != textUp, c.landscape);

            const QString sheetText = output(QStringLiteral("pdftotext"),
                                             {QStringLiteral("-f"), QString::number(sheet), QStringLiteral("-l"),
                                              QString::number(sheet), QStringLiteral("-layout"), printout,
                                              QStringLiteral("-")})
                                          .value_or(QString());
            // Blanks as pdftotext lays them out: runs of them are one.
            const QString sheetWords = sheetText.simplified();
            QStringList missing;
            for (const QString& item : shown[(sheet - 1) % 2])
                if (!sheetWords.contains(item.simplified()))
                    missing << item;
            EXPECT_TRUE(missing.isEmpty()) << "sheet " << sheet << " lacks: " << missing.join(QLatin1String(" | ")).toStdString()
                                           << "\n" << sheetText.toStdString();
        }
        window.reset();
        data.reset();
    }
}

} // namespace
