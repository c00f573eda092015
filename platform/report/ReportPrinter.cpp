#include "ReportPrinter.h"

#include "EngineMessage.h"
#include "PagePainter.h"
#include "PdfExport.h"
#include "PrintPages.h"
#include "ReportError.h"
#include "ReportHooks.h"
#include "SaveProgress.h"

#include "app/MessageBox.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace qelvan::report {

namespace {

// Without a printer the dialog offers only a file and says nothing about
// why: it gets a line at its top that does. Should the dialog ever be
// built differently, the same words come in a box before it.
void addNoPrinterNotice(QPrintDialog& dialog, QWidget* owner)
{
    const QString text = noPrinterNotice();
    if (auto* layout = qobject_cast<QBoxLayout*>(dialog.layout())) {
        auto* label = new QLabel(text, &dialog);
        label->setObjectName(QStringLiteral("noPrinterNotice"));
        label->setWordWrap(true);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        layout->insertWidget(0, label);
        return;
    }
    app::MessageRequest request;
    request.owner = owner;
    request.caption = engineCaption();
    request.text = text;
    request.icon = app::MessageIcon::Information;
    app::showMessage(request);
}

} // namespace

QString noPrinterNotice()
{
    // A print system that does not answer has printers all the same: the
    // clerk should know it is the service, not the machine, that lacks them.
    if (!printSystemAnswers())
        return QStringLiteral("打印服务没有运行或没有响应，找不到打印机，只能打印到 PDF 文件。");
    return QStringLiteral("本机没有安装打印机，只能打印到 PDF 文件。");
}

bool printReport(const PreparedReport& report, QWidget* owner, const QString& documentName, int currentPage)
{
    if (report.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    // The template's margins already place everything on the paper.
    printer.setFullPage(true);
    printer.setPageLayout(paperLayout(report.page(0).paper));
    printer.setFromTo(1, report.pageCount());

    bool listUnread = false;
    const bool accepted = [&] {
        if (const auto& hook = detail::printDialogHook())
            return hook(printer);
        QPrintDialog dialog(&printer, owner);
        dialog.setMinMax(1, report.pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, currentPage >= 0);
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            addNoPrinterNotice(dialog, owner);
        const bool ok = dialog.exec() == QDialog::Accepted;
        // The dialog prints every page when its page list (页数) was chosen
        // but could not be read, and says so to nobody.
        const auto* list = dialog.findChild<QAbstractButton*>(QStringLiteral("pagesRadioButton"));
        listUnread = list && list->isChecked() && printer.printRange() != QPrinter::PageRange;
        return ok;
    }();
    if (!accepted)
        return false;

    const std::vector<int> pages = choosePages(printer, report.pageCount(), currentPage, listUnread);

    // Print to file is a PDF like the preview's: the template's paper on
    // every page, and the file whole or not at all. The dialog fills in a
    // file in the home folder by itself, so the clerk is told where it went.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty())
            throw ReportError(QStringLiteral("无法打印到文件：没有选择文件"));
        SaveProgress progress(owner, QStringLiteral(" PDF 文件"));
        const int copies = std::max(1, printer.copyCount());
        if (!exportPdfPages(report, printer.outputFileName(), documentName, pages, copies, progress.callback()))
            return false;
        app::MessageRequest request;
        request.owner = owner;
        request.caption = engineCaption();
        request.text = QStringLiteral("已打印到 PDF 文件“%1”（%2 页），没有送到打印机。")
                           .arg(QDir::toNativeSeparators(QFileInfo(printer.outputFileName()).absoluteFilePath()))
                           .arg(qsizetype(pages.size()) * copies);
        request.icon = app::MessageIcon::Information;
        app::showMessage(request);
        return true;
    }

    // The printer may have gone, or stopped taking jobs, since the dialog
    // listed it.
    if (const auto refusal = printerRefusal(printer.printerName()))
        throw ReportError(*refusal);

    // The dialog puts the paper it knows on the printer (a printer's default,
    // often Letter); the template's paper and orientation are the ones that fit.
    QSizeF paper = report.page(pages.front() - 1).paper;
    printer.setPageLayout(paperLayout(paper));
    // Drivers that cannot make copies themselves get them page by page.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());

    QPainter painter;
    if (!painter.begin(&printer)) {
        throw ReportError(printer.printerName().isEmpty()
                              ? QStringLiteral("无法开始打印：没有可用的打印机")
                              : QStringLiteral("无法开始打印：打印机“%1”不能使用").arg(printer.printerName()));
    }
    PagePainter pagePainter(painter, report);
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (const int p : pages) {
            const PreparedPage page = report.page(p - 1);
            if (!firstSheet) {
                if (page.paper != paper) {
                    paper = page.paper;
                    printer.setPageLayout(paperLayout(paper));
                }
                printer.newPage();
            }
            firstSheet = false;
            pagePainter.paint(page);
        }
    }
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("打印机“%1”出错，打印没有完成").arg(printer.printerName()));
    if (const auto refusal = jobRefusal(printer.printerName()))
        throw ReportError(*refusal);
    return true;
}

} // namespace qelvan::report
