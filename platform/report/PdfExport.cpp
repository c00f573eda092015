#include "PdfExport.h"

#include "PagePainter.h"
#include "ReportError.h"

#include "app/SafeFile.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace qelvan::report {

QPageLayout paperLayout(QSizeF paper)
{
    // Printers know "A4 landscape", not a page 297 mm wide: the size is
    // given upright and the orientation turns it.
    const bool landscape = paper.width() > paper.height();
    const QSizeF upright = landscape ? paper.transposed() : paper;
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool exportPdf(const PreparedReport& report, const QString& path, const QString& title, const PdfProgress& progress)
{
    return exportPdfPages(report, path, title, 1, report.pageCount(), 1, progress);
}

bool exportPdfPages(const PreparedReport& report, const QString& path, const QString& title, int from, int to,
                    int copies, const PdfProgress& progress)
{
    std::vector<int> pages;
    for (int p = std::max(from, 1); p <= std::min(to, report.pageCount()); ++p)
        pages.push_back(p);
    return exportPdfPages(report, path, title, pages, copies, progress);
}

bool exportPdfPages(const PreparedReport& report, const QString& path, const QString& title,
                    const std::vector<int>& pages, int copies, const PdfProgress& progress)
{
    for (const int p : pages)
        if (p < 1 || p > report.pageCount())
            throw ReportError(QStringLiteral("报表没有第 %1 页（共 %2 页），没有写入文件“%3”")
                                  .arg(p)
                                  .arg(report.pageCount())
                                  .arg(path));
    app::SafeFile file(path);
    if (!file.open())
        throw ReportError(file.errorMessage());
    bool stopped = false;
    {
        // The writer ignores failed writes; the safe file remembers them.
        QPdfWriter writer(file.device());
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("qelvan"));
        writer.setTitle(title);
        if (!pages.empty())
            writer.setPageLayout(paperLayout(report.page(pages.front() - 1).paper));

        QPainter painter;
        if (!painter.begin(&writer)) {
            file.fail(QStringLiteral("无法生成 PDF 文件"));
            throw ReportError(file.errorMessage());
        }
        // One page at a time: a prepared report lays each out as it is asked for.
        PagePainter pagePainter(painter, report);
        bool first = true;
        QSizeF paper = !pages.empty() ? report.page(pages.front() - 1).paper : QSizeF();
        copies = std::max(1, copies);
        const int total = int(pages.size()) * copies;
        int done = 0;
        for (int copy = 0; copy < copies; ++copy) {
            for (const int p : pages) {
                const PreparedPage page = report.page(p - 1);
                if (!first) {
                    if (page.paper != paper)
                        writer.setPageLayout(paperLayout(page.paper));
                    writer.newPage();
                }
                first = false;
                paper = page.paper;
                pagePainter.paint(page);
                if (progress && !progress(++done, total)) {
                    stopped = true;
                    break;
                }
            }
            if (stopped)
                break;
        }
        painter.end();
    }
    // Never committed, the file under the name stays as it was.
    if (stopped)
        return false;
    // The writer's last words are the end-of-file marker; without it the
    // file was cut short even if no write said so.
    if (!file.tail(16).contains("%%EOF"))
        file.fail(QStringLiteral("PDF 文件没有写完整"));
    if (!file.commit())
        throw ReportError(file.errorMessage());
    return true;
}

} // namespace qelvan::report
