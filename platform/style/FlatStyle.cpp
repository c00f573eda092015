#include "FlatStyle.h"

#include <QApplication>
#include <QBitmap>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QToolButton>

#include <cmath>
#include <map>
#include <utility>

namespace qelvan::style {

namespace {

const QString songFace = QStringLiteral("宋体");

QString rgb(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

QPalette systemPalette()
{
    return QApplication::palette();
}

QImage mapPixels(const QPixmap& pixmap, const std::function<QRgb(QRgb)>& f)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = f(line[x]);
    }
    return image;
}

} // namespace

QString songFaceFallback()
{
    return QStringLiteral("AR PL UMing CN");
}

void installSongFontSubstitution()
{
    if (!QFont::substitutes(songFace).contains(songFaceFallback()))
        QFont::insertSubstitution(songFace, songFaceFallback());
}

QPixmap dimmed(const QPixmap& image, const QColor& toward, int level)
{
    const int keep = 100 - level;
    return QPixmap::fromImage(mapPixels(image, [&](QRgb p) {
        auto mix = [&](int a, int b) { return (a * keep + b * level) / 100; };
        return qRgba(mix(qRed(p), toward.red()), mix(qGreen(p), toward.green()), mix(qBlue(p), toward.blue()),
                     qAlpha(p));
    }));
}

QPixmap greyed(const QPixmap& image, int level)
{
    return QPixmap::fromImage(mapPixels(image, [&](QRgb p) {
        const int g = qGray(p);
        auto mix = [&](int c) { return (c * level + g * (100 - level)) / 100; };
        return qRgba(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)), qAlpha(p));
    }));
}

namespace {

// Draws the picture for each pixel size asked, in each mode, once.
class FlatButtonIconEngine : public QIconEngine {
public:
    FlatButtonIconEngine(ButtonPicture picture, const QColor& background, const FlatLevels& levels)
        : m_picture(std::move(picture)), m_background(background), m_levels(levels),
          m_side(m_picture(1).toImage().height())
    {
    }

    QIconEngine* clone() const override { return new FlatButtonIconEngine(*this); }
    bool isNull() override { return m_side <= 0; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_side, m_side)}; }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return frame(std::min(size.width(), size.height()), mode);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        QPixmap image = frame(int(std::lround(side * ratio)), mode);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(QPointF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0),
                            image);
    }

private:
    // `side` device pixels square.
    QPixmap frame(int side, QIcon::Mode mode)
    {
        if (side <= 0 || m_side <= 0)
            return {};
        const auto key = std::make_pair(side, int(mode));
        if (const auto found = m_frames.find(key); found != m_frames.end())
            return found->second;
        QImage image = m_picture(qreal(side) / m_side).toImage().convertToFormat(QImage::Format_ARGB32);
        image.setDevicePixelRatio(1);
        // The bottom-left pixel names the colour that is not drawn.
        const QRgb notDrawn = image.pixel(0, image.height() - 1);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] == notDrawn)
                    line[x] = qRgba(0, 0, 0, 0);
        }
        const int h = image.height();
        const QPixmap normal = QPixmap::fromImage(image.copy(0, 0, h, h));
        QPixmap drawn;
        if (mode == QIcon::Disabled)
            drawn = greyed(image.width() >= 2 * h ? QPixmap::fromImage(image.copy(h, 0, h, h)) : normal, m_levels.gray);
        else if (mode == QIcon::Normal)
            drawn = dimmed(normal, m_background, m_levels.dim);
        else
            drawn = normal;
        m_frames.emplace(key, drawn);
        return drawn;
    }

    ButtonPicture m_picture;
    QColor m_background;
    FlatLevels m_levels;
    int m_side;
    std::map<std::pair<int, int>, QPixmap> m_frames;
};

} // namespace

QIcon flatButtonIcon(ButtonPicture picture, const QColor& background, const FlatLevels& levels)
{
    if (!picture)
        return {};
    return QIcon(new FlatButtonIconEngine(std::move(picture), background, levels));
}

void applyFlatLook(QToolButton* button, const QColor& text)
{
    const QPalette pal = systemPalette();
    button->setAutoRaise(true);
    // The keyboard's button is framed solid, two pixels wide, in the caption's
    // colour: white on the window's panel is 3.2 : 1, where a one-pixel dotted
    // frame showed half as much of it. The frame comes last so that it stays
    // under the mouse and while pressed. Captions are bold: thin strokes of a
    // 12 px Song face blend into the panel, and white is the most the
    // panel's colour allows a white caption.
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: 2px solid transparent; background: transparent; color: %4; font-weight: bold; }"
        "QToolButton:hover { background: %1; border: 2px solid %2; }"
        "QToolButton:pressed { background: %3; border: 2px solid %2; padding-left: 1px; padding-top: 1px; }"
        "QToolButton:focus { border: 2px solid %4; }")
                              .arg(rgb(pal.color(QPalette::Highlight)),
                                   rgb(pal.color(QPalette::Highlight).darker(140)),
                                   rgb(pal.color(QPalette::Highlight).darker(120)),
                                   rgb(text)));
}

void applyFlatLook(QFrame* panel)
{
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
}

namespace {
class PanelFill : public QObject {
public:
    PanelFill(QWidget* panel, const QColor& colour) : QObject(panel), m_colour(colour) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* panel = static_cast<QWidget*>(watched);
            QPainter(panel).fillRect(panel->rect(), m_colour);
        }
        return false;
    }

private:
    QColor m_colour;
};
} // namespace

void applyFlatLook(QFrame* panel, const QColor& colour)
{
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(false);
    panel->installEventFilter(new PanelFill(panel, colour));
}

void applyFlatLook(QComboBox* list)
{
    const QPalette pal = systemPalette();
    // Only the frame is flat; the arrow stays the platform's own. No
    // background here: a style sheet background becomes a palette of the
    // list's own, new for every window, and the style would cache the list's
    // drawing afresh for each one.
    list->setStyleSheet(QStringLiteral(
        "QComboBox { border: 1px solid %1; padding: 0px 2px; }"
        "QComboBox:hover, QComboBox:focus, QComboBox:on { border: 1px solid %2; }")
                            .arg(rgb(pal.color(QPalette::Mid)), rgb(pal.color(QPalette::Highlight))));
}

} // namespace qelvan::style
