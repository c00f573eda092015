#include "PrintPages.h"

#include "ReportError.h"

#include <QPageRanges>
#include <QPrintEngine>
#include <QPrinter>

#include <algorithm>

#ifdef QELVAN_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace qelvan::report {

namespace {

// Where the toolkit keeps the options it hands CUPS with a job, as a list
// of names and values; the dialog's page list travels there as
// "page-ranges", and CUPS would pick those pages out of what it is sent.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
const QString kPageRangesOption = QStringLiteral("page-ranges");

// Takes the dialog's page list off the job; true when there was one.
bool takeServerRanges(QPrinter& printer)
{
    QPrintEngine* engine = printer.printEngine();
    if (!engine)
        return false;
    QStringList options = engine->property(kCupsOptions).toStringList();
    bool found = false;
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (options[i] == kPageRangesOption) {
            options.remove(i, 2);
            found = true;
        } else {
            i += 2;
        }
    }
    if (found)
        engine->setProperty(kCupsOptions, options);
    return found;
}

QString notPrinted(const QString& why)
{
    return why + QStringLiteral("，没有打印任何内容");
}

} // namespace

std::vector<int> choosePages(QPrinter& printer, int pageCount, int currentPage, bool listUnread)
{
    // Whatever the dialog chose, the print system must not choose again.
    const bool hadServerRanges = takeServerRanges(printer);
    std::vector<int> pages;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        if (currentPage >= 0 && currentPage < pageCount)
            return {currentPage + 1};
        break;
    case QPrinter::PageRange: {
        QPageRanges ranges = printer.pageRanges();
        if (ranges.isEmpty() && printer.fromPage() > 0)
            ranges.addRange(printer.fromPage(), std::max(printer.fromPage(), printer.toPage()));
        if (ranges.isEmpty())
            throw ReportError(notPrinted(QStringLiteral("没有填写要打印的页码")));
        if (ranges.lastPage() > pageCount)
            throw ReportError(notPrinted(QStringLiteral("页码“%1”超出了报表的页数（共 %2 页）")
                                             .arg(ranges.toString())
                                             .arg(pageCount)));
        for (const QPageRanges::Range& r : ranges.toRangeList())
            for (int p = r.from; p <= r.to; ++p)
                pages.push_back(p);
        std::sort(pages.begin(), pages.end());
        pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
        return pages;
    }
    case QPrinter::AllPages:
    case QPrinter::Selection:
        // The dialog turns a page list it cannot read ("", "4-2") into all
        // pages and an empty list for the print system.
        if (hadServerRanges || listUnread)
            throw ReportError(notPrinted(QStringLiteral("没有填写有效的页码（例如 1-3,5）")));
        break;
    }
    for (int p = 1; p <= pageCount; ++p)
        pages.push_back(p);
    return pages;
}

#ifdef QELVAN_HAVE_CUPS

namespace {

QString statusText(ipp_status_t status, const QString& printer)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("打印机“%1”现在不接受打印任务").arg(printer);
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("打印服务中没有打印机“%1”").arg(printer);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
    case IPP_STATUS_ERROR_DEVICE:
        return QStringLiteral("打印服务没有响应，打印任务没有送到打印机“%1”").arg(printer);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        return QStringLiteral("没有在打印机“%1”上打印的权限").arg(printer);
    default:
        return QStringLiteral("打印服务拒绝了打印任务（打印机“%1”，IPP 状态 0x%2）")
            .arg(printer)
            .arg(int(status), 4, 16, QLatin1Char('0'));
    }
}

bool isError(ipp_status_t status)
{
    return status >= IPP_STATUS_ERROR_BAD_REQUEST;
}

} // namespace

std::optional<QString> printerRefusal(const QString& printer)
{
    if (printer.isEmpty())
        return std::nullopt;
    if (!printSystemAnswers())
        return notPrinted(QStringLiteral("打印服务没有响应，无法使用打印机“%1”").arg(printer));
    const QByteArray name = printer.toLocal8Bit();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return notPrinted(QStringLiteral("打印服务中没有打印机“%1”").arg(printer));
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool refuses = accepting && qstrcmp(accepting, "false") == 0;
    cupsFreeDests(1, dest);
    if (refuses)
        return notPrinted(statusText(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, printer));
    return std::nullopt;
}

std::optional<QString> jobRefusal(const QString& printer)
{
    // The toolkit hands the job over without looking at the answer; CUPS
    // keeps the last one for this thread.
    const ipp_status_t status = cupsLastError();
    if (!isError(status))
        return std::nullopt;
    return notPrinted(statusText(status, printer));
}

bool printSystemAnswers()
{
    // Whether the scheduler takes a connection at all: without one CUPS
    // reports no printers, as it does on a machine that has none.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

#else

std::optional<QString> printerRefusal(const QString&) { return std::nullopt; }
std::optional<QString> jobRefusal(const QString&) { return std::nullopt; }
bool printSystemAnswers() { return true; }

#endif

} // namespace qelvan::report
