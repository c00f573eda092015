/*
 * Shows one prepared page as a fixed-size widget. setReport clears the highlights and goes to page
 * 0. setPage copies that page out of the report, or an empty one when it is out of range. Each
 * change of page or zoom resizes the widget and repaints it. Painting fills the dark desk, draws a
 * shadow and the white paper kGap in, then hands the copy to a fresh PagePainter at the same zoom.
 */
#include "PageView.h"

#include "EngineMessage.h"

#include <QPaintEvent>
#include <QPainter>

namespace qelvan::report {

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void PageView::setReport(const PreparedReport* report)
{
    m_report = report;
    m_highlights.clear();
    setPage(0);
}

void PageView::setPage(int page)
{
    m_page = page;
    // Kept as a copy, so painting never asks the report again.
    m_shown = hasPage() ? m_report->page(page) : PreparedPage();
    updateSize();
    update();
}

bool PageView::hasPage() const
{
    return m_report && m_page >= 0 && m_page < m_report->pageCount();
}

void PageView::setZoom(double factor)
{
    m_zoom = factor;
    updateSize();
    update();
}

void PageView::setHighlights(std::vector<Highlight> highlights)
{
    m_highlights = std::move(highlights);
    update();
}

QSizeF PageView::pageSizeAt100() const
{
    if (!hasPage())
        return {};
    const QSizeF mm = m_shown.paper;
    // Millimetres become pixels by logical DPI: 210 mm at 96 dpi gives 210 × 96 / 25.4 ≈ 793.7 px.
    return QSizeF(mm.width() * logicalDpiX() / 25.4, mm.height() * logicalDpiY() / 25.4);
}

void PageView::updateSize()
{
    const QSizeF page = pageSizeAt100() * m_zoom;
    // Without a page the size is zero, leaving a 24 × 24 desk.
    setFixedSize(int(page.width()) + 2 * kGap, int(page.height()) + 2 * kGap);
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!hasPage())
        return;
    const QSizeF size = pageSizeAt100() * m_zoom;
    const QRectF paper(kGap, kGap, size.width(), size.height());
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
    painter.fillRect(paper, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(paper);
    // A paint event has no one to hand an exception to, and a box shown from
    // it would paint again: the page says what went wrong instead.
    try {
        PagePainter(painter, *m_report, m_zoom).paint(m_shown, paper.topLeft(), m_highlights);
    } catch (...) {
        painter.setPen(Qt::darkRed);
        painter.drawText(paper.adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QStringLiteral("这一页无法显示：%1").arg(currentFailureText()));
    }
}

} // namespace qelvan::report
