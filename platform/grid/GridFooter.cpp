/*
 * Paints the summary row under a QTableView, one cell per visible header section, and rebuilds
 * cell geometry from the header on every paint and tooltip rather than storing it. It repaints
 * when the model's footers change and when sections are resized, moved or scrolled horizontally. A
 * cell shows the model's total or, in the first visible column, the label. Text is fitted with
 * format::fitLine down to kSmallestScale, and the tooltip carries the whole text only when the fit
 * neither kept it whole nor shrank it.
 */
#include "grid/GridFooter.h"

#include "grid/GridModel.h"

#include "format/TextFit.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>

namespace qelvan::grid {

namespace {

// Text stays this far from the cell's lines.
constexpr int kPadding = 3;
// Smaller than this a total is no longer read at a glance: "###" instead.
constexpr double kSmallestScale = 0.6;

// A font sized in pixels has no point size, so its pixel size is first turned into points through
// the device's vertical DPI; e.g. 12 px at 96 dpi is 9 pt, which a scale of 0.8 makes 7.2 pt.
QFont scaledFont(const QFont& font, double scale, const QPaintDevice* device)
{
    QFont out = font;
    if (font.pointSizeF() > 0)
        out.setPointSizeF(font.pointSizeF() * scale);
    else
        out.setPointSizeF(font.pixelSize() * 72.0 / device->logicalDpiY() * scale);
    return out;
}

format::FittedText fitted(const QString& text, const QRect& cell, const QFont& font, const QPaintDevice* device)
{
    const QFontMetricsF metrics(font, device);
    // The usable width leaves out the padding on both sides; the full-size metrics are reused, and
    // a scaled font's metrics are built only when fitLine tries a smaller scale.
    return format::fitLine(text, cell.width() - 2 * kPadding, kSmallestScale, [&](const QString& t, double scale) {
        return scale == 1.0 ? metrics.horizontalAdvance(t)
                            : QFontMetricsF(scaledFont(font, scale, device), device).horizontalAdvance(t);
    });
}

} // namespace

GridFooter::GridFooter(QTableView* view, GridModel* model, QWidget* parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    setObjectName(QStringLiteral("footer"));
    auto repaint = [this] { update(); };
    connect(model, &GridModel::footersChanged, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize GridFooter::sizeHint() const
{
    // A row's default height plus two pixels leaves room for the top line at y 0, since cells
    // start at y 1.
    return {0, m_view->verticalHeader()->defaultSectionSize() + 2};
}

std::vector<GridFooter::Cell> GridFooter::cells() const
{
    std::vector<Cell> out;
    const QHeaderView* header = m_view->horizontalHeader();
    // Section positions are in the viewport's coordinates.
    const int originX = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    // Walks in visual order so the cells follow sections the user moved, and keeps the logical
    // index to find the column and its total.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const QRect cell(originX + header->sectionViewportPosition(logical), 1, header->sectionSize(logical),
                         height() - 1);
        // Sections scrolled fully outside the footer get no cell.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        out.push_back({logical, cell});
    }
    return out;
}

void GridFooter::setLabel(const QString& label)
{
    m_label = label;
    update();
}

QString GridFooter::shownText(int logical) const
{
    const QString total = m_model->footerText(logical);
    if (!total.isEmpty() || m_label.isEmpty())
        return total;
    // The first column on screen, whichever the user moved there.
    const QHeaderView* header = m_view->horizontalHeader();
    int first = -1;
    // first stays -1 when every section is hidden, and then no column gets the label.
    for (int visual = 0; visual < header->count() && first < 0; ++visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            first = header->logicalIndex(visual);
    }
    if (logical != first)
        return {};
    // No label on a row without totals (before a query, or a grid that sums nothing).
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!m_model->footerText(column).isEmpty())
            return m_label;
    }
    return {};
}

QString GridFooter::toolTipAt(QPoint pos) const
{
    for (const Cell& cell : cells()) {
        if (!cell.rect.contains(pos))
            continue;
        const QString text = shownText(cell.logical);
        if (text.isEmpty())
            return {};
        const format::FittedText fit = fitted(text, cell.rect, font(), this);
        // Whole and Shrunk both show every digit, so they need no tooltip; any other fit, such as
        // the "###" cell, tips the full text.
        return fit.kind == format::FittedText::Kind::Whole || fit.kind == format::FittedText::Kind::Shrunk
                   ? QString()
                   : text;
    }
    return {};
}

bool GridFooter::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // The event is consumed even without a tip; hideText removes a tooltip still showing from
        // another cell.
        return true;
    }
    return QWidget::event(event);
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QColor line = palette().mid().color();
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
    for (const Cell& cell : cells()) {
        p.setPen(line);
        // Every cell gets its right-hand line, including cells with no text.
        p.drawLine(cell.rect.topRight(), cell.rect.bottomRight());
        const QString text = shownText(cell.logical);
        if (text.isEmpty())
            continue;
        // cell.logical is a header section, used directly as an index into the model's columns.
        const auto* column = m_model->columns()[static_cast<size_t>(cell.logical)];
        const format::FittedText fit = fitted(text, cell.rect, font(), p.device());
        p.setPen(palette().windowText().color());
        // The font is set for each cell, since the previous cell may have left a shrunk font on
        // the painter.
        p.setFont(fit.scale == 1.0 ? font() : scaledFont(font(), fit.scale, p.device()));
        p.drawText(cell.rect.adjusted(kPadding, 0, -kPadding, 0), int(column->alignment() | Qt::AlignVCenter),
                   fit.text);
    }
}

} // namespace qelvan::grid
