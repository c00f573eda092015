#include "PagePainter.h"

#include "Fonts.h"

#include "format/TextFit.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qelvan::report {

namespace {
constexpr double kMmPerInch = 25.4;
const QColor kMatch(255, 240, 120);
const QColor kCurrentMatch(255, 170, 60);
// Keeps text off the frame lines.
constexpr double kTextPaddingMm = 0.5;
// The smallest size a text is shrunk to so that it fits its box; below it a
// number shows the overflow mark (format/TextFit.h).
constexpr double kSmallestPointSize = 4.0;
// A text whose characters' advances add up to at most this share of its box
// fits without being measured as a whole.
constexpr double kQuickFitShare = 0.97;
} // namespace

PagePainter::PagePainter(QPainter& painter, const PreparedReport& report, double zoom)
    : m_painter(painter), m_report(report), m_zoom(zoom)
{
    const QPaintDevice* device = painter.device();
    m_sx = device->logicalDpiX() / kMmPerInch * zoom;
    m_sy = device->logicalDpiY() / kMmPerInch * zoom;
}

const QFont& PagePainter::font(int style)
{
    auto it = m_fonts.find(style);
    if (it == m_fonts.end())
        it = m_fonts.emplace(style, toQFont(m_report.styles().at(size_t(style)).font, m_zoom)).first;
    return it->second;
}

void PagePainter::paint(const PreparedPage& page, QPointF origin, const std::vector<Highlight>& highlights)
{
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    int lastStyle = -1;
    auto rectOf = [&](const PreparedItem& item) {
        const QRectF& mm = item.rect;
        return QRectF(origin.x() + mm.x() * m_sx, origin.y() + mm.y() * m_sy, mm.width() * m_sx, mm.height() * m_sy);
    };
    for (const Highlight& h : highlights)
        if (h.item < page.items.size())
            m_painter.fillRect(rectOf(page.items[h.item]), h.current ? kCurrentMatch : kMatch);

    m_frames.clear();
    for (const PreparedItem& item : page.items) {
        const ItemStyle& style = m_report.styleOf(item);
        if (item.style != lastStyle) {
            m_painter.setFont(font(item.style));
            m_painter.setPen(style.textColor);
            lastStyle = item.style;
        }
        paintItem(item, style, rectOf(item));
        if (style.frameSides != FrameNone)
            collectFrame(item, style);
    }
    paintFrames(origin);
    m_painter.restore();
}

namespace {
constexpr double kFixed = 10000.0;   // frame coordinates are kept in 1/10000 mm

qint64 fixed(double mm)
{
    return qint64(std::llround(mm * kFixed));
}

// Sorts and joins spans that touch or overlap.
template <typename Span>
std::vector<Span> joined(std::vector<Span> spans)
{
    std::sort(spans.begin(), spans.end());
    std::vector<Span> out;
    for (const auto& s : spans) {
        if (!out.empty() && s.first <= out.back().second)
            out.back().second = std::max(out.back().second, s.second);
        else
            out.push_back(s);
    }
    return out;
}
} // namespace

void PagePainter::collectFrame(const PreparedItem& item, const ItemStyle& style)
{
    auto it = std::find_if(m_frames.begin(), m_frames.end(), [&](const FrameLines& f) {
        return f.color == style.frameColor && f.width == style.frameWidth;
    });
    if (it == m_frames.end()) {
        m_frames.push_back({style.frameColor, style.frameWidth, {}, {}});
        it = m_frames.end() - 1;
    }
    const qint64 left = fixed(item.rect.left());
    const qint64 right = fixed(item.rect.right());
    const qint64 top = fixed(item.rect.top());
    const qint64 bottom = fixed(item.rect.bottom());
    if (style.frameSides & FrameTop) it->horizontal[top].push_back({left, right});
    if (style.frameSides & FrameBottom) it->horizontal[bottom].push_back({left, right});
    if (style.frameSides & FrameLeft) it->vertical[left].push_back({top, bottom});
    if (style.frameSides & FrameRight) it->vertical[right].push_back({top, bottom});
}

void PagePainter::paintFrames(QPointF origin)
{
    auto x = [&](qint64 v) { return origin.x() + v / kFixed * m_sx; };
    auto y = [&](qint64 v) { return origin.y() + v / kFixed * m_sy; };
    std::vector<QLineF> lines;
    for (const FrameLines& f : m_frames) {
        lines.clear();
        for (const auto& [at, spans] : f.horizontal)
            for (const auto& [from, to] : joined(spans))
                lines.emplace_back(x(from), y(at), x(to), y(at));
        for (const auto& [at, spans] : f.vertical)
            for (const auto& [from, to] : joined(spans))
                lines.emplace_back(x(at), y(from), x(at), y(to));
        m_painter.setPen(QPen(f.color, f.width * m_sx, Qt::SolidLine, Qt::SquareCap));
        m_painter.drawLines(lines.data(), int(lines.size()));
    }
}

void PagePainter::paintItem(const PreparedItem& item, const ItemStyle& style, const QRectF& r)
{
    if (style.fill.isValid())
        m_painter.fillRect(r, style.fill);
    if (item.text.isEmpty())
        return;
    int flags = int(style.alignment);
    if (style.wordWrap)
        flags |= Qt::TextWordWrap;
    const double pad = kTextPaddingMm * m_sx;
    const QRectF box = r.adjusted(pad, 0, -pad, 0);
    const QFont& base = font(item.style);
    const double minScale = std::min(1.0, kSmallestPointSize / style.font.pointSize);
    auto scaled = [&base](double scale) {
        QFont f = base;
        f.setPointSizeF(base.pointSizeF() * scale);
        return f;
    };

    QString text = item.text;
    double scale = 1.0;
    if (style.wordWrap || text.contains(u'\n')) {
        // A block of lines shrinks in steps of a tenth until it fits, as far
        // as it may. Laying out costs as much as the text is long, so what
        // the box could never show is cut first, and the step is found by
        // halving: a few layouts of a few lines, whatever the file holds.
        text = shownPart(text, item.style, box, scaled(minScale));
        auto fits = [&](double s) {
            const QRectF need = QFontMetricsF(scaled(s), m_painter.device())
                                    .boundingRect(QRectF(0, 0, box.width(), 1e9), flags & ~Qt::AlignVertical_Mask, text);
            return need.width() <= box.width() && need.height() <= box.height();
        };
        std::vector<double> steps{1.0};
        while (steps.back() * 0.9 >= minScale)
            steps.push_back(steps.back() * 0.9);
        // The first step that fits, or the last.
        size_t lo = 0;
        size_t hi = steps.size() - 1;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (fits(steps[mid]))
                hi = mid;
            else
                lo = mid + 1;
        }
        scale = steps[lo];
    } else if (quickWidth(item.style, text) <= box.width() * kQuickFitShare) {
        // Plainly fits (nearly every text): no need to lay it out twice.
    } else {
        const QFontMetricsF& metrics = metricsOf(item.style);
        const format::FittedText fit = format::fitLine(text, box.width(), minScale, [&](const QString& t, double s) {
            return s == 1.0 ? metrics.horizontalAdvance(t) : QFontMetricsF(scaled(s), m_painter.device()).horizontalAdvance(t);
        });
        text = fit.text;
        scale = fit.scale;
    }
    if (scale == 1.0) {
        m_painter.drawText(box, flags, text);
        return;
    }
    m_painter.setFont(scaled(scale));
    m_painter.drawText(box, flags, text);
    m_painter.setFont(base);
}

QString PagePainter::shownPart(const QString& text, int style, const QRectF& box, const QFont& smallest)
{
    // At the smallest size the box holds the most: `lines` lines, each at
    // most the box wide (a word wider than the box is cut off at its edge).
    // Counted in advances at the style's size, each character at least a
    // twentieth of a line high (marks of no width are not free), each line
    // break a whole line, and everything twice over for breaks that leave
    // lines short: text beyond that lies below the box at every size.
    const QFontMetricsF small(smallest, m_painter.device());
    const double lineHeight = std::max(small.lineSpacing(), 0.01);
    const double lines = std::floor(std::max(box.height(), 0.0) / lineHeight) + 2;
    const double shrink = std::max(smallest.pointSizeF() / font(style).pointSizeF(), 1e-3);
    const double lineWidth = std::max(box.width(), lineHeight) / shrink;
    const double budget = 2.5 * lines * lineWidth;
    const double least = lineHeight / shrink / 20;
    CharWidths& widths = m_charWidths[style];
    const QFontMetricsF& metrics = metricsOf(style);
    double used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text[i].unicode();
        double w;
        if (code == u'\n') {
            w = lineWidth;
        } else if (code < widths.latin.size()) {
            double& known = widths.latin[code];
            if (known < 0)
                known = metrics.horizontalAdvance(text[i]);
            w = known;
        } else {
            auto it = widths.other.find(code);
            if (it == widths.other.end())
                it = widths.other.emplace(code, metrics.horizontalAdvance(text[i])).first;
            w = it->second;
        }
        used += std::max(w, least);
        if (used > budget) {
            // Never half of a surrogate pair.
            if (i > 0 && text[i].isLowSurrogate())
                --i;
            return text.left(i);
        }
    }
    return text;
}

double PagePainter::quickWidth(int style, const QString& text)
{
    // The sum of the characters' own advances: the line's width without
    // kerning, which only ever narrows these fonts' lines by a little.
    CharWidths& widths = m_charWidths[style];
    const QFontMetricsF& metrics = metricsOf(style);
    double sum = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < widths.latin.size()) {
            double& w = widths.latin[code];
            if (w < 0)
                w = metrics.horizontalAdvance(c);
            sum += w;
        } else {
            auto it = widths.other.find(code);
            if (it == widths.other.end())
                it = widths.other.emplace(code, metrics.horizontalAdvance(c)).first;
            sum += it->second;
        }
    }
    return sum;
}

const QFontMetricsF& PagePainter::metricsOf(int style)
{
    auto it = m_metrics.find(style);
    if (it == m_metrics.end())
        it = m_metrics.emplace(style, QFontMetricsF(font(style), m_painter.device())).first;
    return it->second;
}

} // namespace qelvan::report
