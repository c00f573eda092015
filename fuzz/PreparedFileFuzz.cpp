// Prepared reports (*.qrp) are opened from wherever the user points the
// preview's 打开. Any bytes must end in a report or a ReportError; a report
// that reads must show every page in the preview, give each a paper a
// printer or PDF file takes, be found in, and save to the same pages.

#include "report/PageView.h"
#include "report/PdfExport.h"
#include "report/PreparedFile.h"
#include "report/ReportError.h"
#include "report/ReportSearch.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

using namespace qelvan::report;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_prepared_file";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The input as a file, opened by name as 打开 opens one, without a disk.
QString fileOf(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("fuzz.qrp", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

// A page that takes long to draw is a finding as much as a crash: whatever
// the file holds, one page is drawn in bounded time (one wrapped text of a
// few thousand characters at 1000 pt once took seconds a paint, and every
// repaint paid again). Generous enough for the sanitizers on a busy machine;
// the fuzzer's own -timeout bounds the whole input as well.
constexpr qint64 kMostMillisecondsPerPage = 3000;

PageView& view()
{
    static PageView* v = new PageView;
    return *v;
}

bool samePages(const PreparedReport& a, const PreparedReport& b)
{
    if (a.pageCount() != b.pageCount() || a.styles() != b.styles())
        return false;
    for (int p = 0; p < a.pageCount(); ++p) {
        const PreparedPage x = a.page(p);
        const PreparedPage y = b.page(p);
        if (x.paper != y.paper || x.items.size() != y.items.size())
            return false;
        for (size_t i = 0; i < x.items.size(); ++i)
            if (x.items[i].rect != y.items[i].rect || x.items[i].text != y.items[i].text
                || x.items[i].style != y.items[i].style || x.items[i].object != y.items[i].object)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    application();
    PreparedReport report;
    try {
        report = loadPrepared(fileOf(data, size));
    } catch (const ReportError&) {
        return 0;
    }

    // Every page as the preview draws it, at a zoom that keeps the picture
    // small; the widget sizes itself from the paper.
    QImage picture(160, 160, QImage::Format_RGB32);
    view().setReport(&report);
    view().setZoom(0.05);
    for (int p = 0; p < report.pageCount(); ++p) {
        if (!paperLayout(report.page(p).paper).isValid())
            std::abort();   // a printer or a PDF file would get some other paper
        view().setPage(p);
        QElapsedTimer clock;
        clock.start();
        view().render(&picture);
        view().render(&picture);   // a repaint costs the same again
        if (clock.elapsed() > kMostMillisecondsPerPage) {
            std::fprintf(stderr, "page %d took %lld ms to draw twice\n", p + 1, static_cast<long long>(clock.elapsed()));
            std::abort();
        }
    }
    findText(report, QStringLiteral("a"));

    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    try {
        writePrepared(report, saved, QStringLiteral("fuzz.qrp"));
    } catch (const ReportError&) {
        std::abort();   // what was read within the limits is written back
    }
    auto again = std::make_unique<QBuffer>();
    again->setData(saved.data());
    again->open(QIODevice::ReadOnly);
    if (!samePages(readPrepared(std::move(again), QStringLiteral("fuzz.qrp")), report))
        std::abort();
    view().setReport(nullptr);
    return 0;
}
