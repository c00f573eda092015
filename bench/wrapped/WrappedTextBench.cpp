// One page holding one word-wrapped text of 1000 pt in a 20 x 10 mm box, as
// a prepared report file may carry it, drawn as the preview draws a page
// (a fresh painter each paint event, 100 %, 96 dpi): the first paint and a
// repaint, for texts of 20,000, 80,000 and 4,194,304 characters (the most a
// file may hold).
//
// A: the page as the file holds it. B, the baseline: the same page whose
// text is only what the box can show at any size (its first 300
// characters), the least any painter must lay out for that box. A and B
// alternate, A B A B ...; each ratio is taken within its pair.
//
//   qelvan-bench-wrapped [pairs] [most characters]    (default 9, 4194304)

#include "Paired.h"

#include "report/PagePainter.h"
#include "report/PreparedReport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

using namespace qelvan::bench;
using namespace qelvan::report;

namespace {

PreparedReport pageWith(const QString& text)
{
    PreparedReport report;
    ItemStyle style;
    style.wordWrap = true;
    style.font.pointSize = 1000;
    const int index = report.internStyle(style);
    PreparedPage& page = report.addPage(QSizeF(210, 297));
    page.items.push_back({QRectF(20, 20, 20, 10), text, index, QStringLiteral("wrapped")});
    return report;
}

double paintOnce(const PreparedReport& report, QImage& image)
{
    const PreparedPage page = report.page(0);
    return secondsOf([&] {
        QPainter painter(&image);
        PagePainter(painter, report).paint(page);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;
    const int most = argc > 2 ? std::atoi(argv[2]) : 4194304;
    QImage image(800, 1130, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);   // 96 dpi
    image.setDotsPerMeterY(3780);
    const QString unit = QStringLiteral("销售汇总表 ");
    const PreparedReport shown = pageWith(unit.repeated(50));
    for (const int characters : {20000, 80000, 4194304}) {
        if (characters > most)
            break;
        const PreparedReport held = pageWith(unit.repeated(characters / unit.size()));
        char title[160];
        for (const bool repaint : {false, true}) {
            std::snprintf(title, sizeof title, "\n%s, %d characters", repaint ? "Repaint" : "First paint", characters);
            const PairedTimes t = runPaired(
                pairs,
                [&] {
                    if (repaint)
                        paintOnce(held, image);
                    return paintOnce(held, image);
                },
                [&] {
                    if (repaint)
                        paintOnce(shown, image);
                    return paintOnce(shown, image);
                });
            printPaired(title, "A the text as the file holds it", "B only what the box can show", t,
                        "bounded: A within a few times B whatever the length");
        }
    }
    return 0;
}
