#include "ReportPrinter.h"

#include "EngineMessage.h"
#include "PagePainter.h"
#include "PdfExport.h"
#include "ReportError.h"
#include "ReportHooks.h"
#include "SaveProgress.h"

#include "app/MessageBox.h"

#include <QBoxLayout>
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

    const bool accepted = [&] {
        if (const auto& hook = detail::printDialogHook())
            return hook(printer);
        QPrintDialog dialog(&printer, owner);
        dialog.setMinMax(1, report.pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, currentPage >= 0);
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            addNoPrinterNotice(dialog, owner);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!accepted)
        return false;

    int from = 1;
    int to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(report.pageCount(), std::max(from, printer.toPage()));
    } else if (printer.printRange() == QPrinter::CurrentPage && currentPage >= 0) {
        from = to = std::min(report.pageCount(), currentPage + 1);
    }

    // Print to file is a PDF like the preview's: the template's paper on
    // every page, and the file whole or not at all.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty())
            throw ReportError(QStringLiteral("无法打印到文件：没有选择文件"));
        SaveProgress progress(owner, QStringLiteral(" PDF 文件"));
        return exportPdfPages(report, printer.outputFileName(), documentName, from, to,
                              std::max(1, printer.copyCount()), progress.callback());
    }

    // The dialog puts the paper it knows on the printer (a printer's default,
    // often Letter); the template's paper and orientation are the ones that fit.
    QSizeF paper = report.page(from - 1).paper;
    printer.setPageLayout(paperLayout(paper));
    // Drivers that cannot make copies themselves get them page by page.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());

    QPainter painter;
    if (!painter.begin(&printer)) {
        throw ReportError(printer.printerName().isEmpty()
                              ? QStringLiteral("无法开始打印：没有可用的打印机")
                              : QStringLiteral("无法开始打印：打印机“%1”不能使用").arg(printer.printerName()));
    }
    PagePainter pages(painter, report);
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int p = from; p <= to; ++p) {
            const PreparedPage& page = report.page(p - 1);
            if (!firstSheet) {
                if (page.paper != paper) {
                    paper = page.paper;
                    printer.setPageLayout(paperLayout(paper));
                }
                printer.newPage();
            }
            firstSheet = false;
            pages.paint(page);
        }
    }
    painter.end();
    return true;
}

} // namespace qelvan::report
