#include "ButtonPictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace qelvan::ui {

namespace {

// The pictures are laid out on a 16-unit square. They are filled without
// antialiasing: a blended edge would be neither the picture nor the
// magenta that stands for "not drawn", and would show as a pink fringe.
constexpr double kSide = 16;
const QColor kMagenta(255, 0, 255);

void fill(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillRect(r, c);
}

void fill(QPainter& p, const QPolygonF& shape, const QColor& c)
{
    QPainterPath path;
    path.addPolygon(shape);
    path.closeSubpath();
    p.fillPath(path, c);
}

void paintPrinter(QPainter& p)
{
    const QColor black(0, 0, 0), white(255, 255, 255), blue(0, 0, 192), light(192, 192, 192),
        grey(128, 128, 128), dark(64, 64, 64), lamp(0, 192, 0);
    // The sheet going in, with two lines of print.
    fill(p, QRectF(4, 1, 8, 6), black);
    fill(p, QRectF(5, 2, 6, 4), white);
    fill(p, QRectF(6, 3, 4, 1), blue);
    fill(p, QRectF(6, 5, 3, 1), blue);
    // The body, its top corners cut, a light top and a grey band.
    fill(p, QPolygonF({{2, 6}, {14, 6}, {15, 7}, {15, 12}, {14, 13}, {2, 13}, {1, 12}, {1, 7}}), black);
    fill(p, QRectF(2, 7, 12, 2), light);
    fill(p, QRectF(2, 8, 1, 1), white);
    fill(p, QRectF(2, 9, 12, 1), grey);
    fill(p, QRectF(2, 10, 2, 2), dark);
    fill(p, QRectF(12, 10, 2, 2), dark);
    QPainterPath led;
    led.addEllipse(QRectF(12.5, 7.5, 1.5, 1.5));
    p.fillPath(led, lamp);
    // The printed sheet coming out.
    fill(p, QRectF(4, 11, 8, 4), black);
    fill(p, QRectF(5, 11, 6, 3), white);
    fill(p, QRectF(6, 12, 4, 1), blue);
}

void paintOpenDoor(QPainter& p)
{
    const QColor frame(90, 50, 16), leaf(160, 82, 45), edge(107, 58, 30), daylight(255, 245, 176),
        knob(255, 215, 0), grass(60, 140, 60);
    // The doorway, light outside, a green hill in it.
    fill(p, QRectF(3, 1, 10, 14), frame);
    fill(p, QRectF(4, 2, 8, 12), daylight);
    p.save();
    p.setClipRect(QRectF(4, 2, 8, 12));
    QPainterPath hill;
    hill.addEllipse(QRectF(5, 10, 9, 8));
    p.fillPath(hill, grass);
    p.restore();
    // The door swung open toward the viewer: its near edge darker, the knob on it.
    fill(p, QPolygonF({{1, 1.5}, {5.5, 3}, {5.5, 14}, {1, 15}}), leaf);
    fill(p, QPolygonF({{1, 1.5}, {2, 1.85}, {2, 14.75}, {1, 15}}), edge);
    QPainterPath handle;
    handle.addEllipse(QRectF(2.4, 7.6, 1.6, 1.6));
    p.fillPath(handle, knob);
}

// The classic disabled look: dark strokes in grey over a white shadow one
// picture pixel down and right, light areas left out.
QImage embossed(const QImage& normal, QRgb background, int shift)
{
    QImage out(normal.size(), QImage::Format_RGB32);
    out.fill(background);
    const QRgb shadow = qRgb(255, 255, 255);
    const QRgb stroke = qRgb(128, 128, 128);
    auto dark = [&](int x, int y) {
        const QRgb p = normal.pixel(x, y);
        return p != background && qGray(p) < 128;
    };
    for (int y = 0; y + shift < normal.height(); ++y)
        for (int x = 0; x + shift < normal.width(); ++x)
            if (dark(x, y))
                out.setPixel(x + shift, y + shift, shadow);
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x)
            if (dark(x, y))
                out.setPixel(x, y, stroke);
    return out;
}

QPixmap strip(void (*paint)(QPainter&), qreal scale)
{
    const int side = std::max(1, int(std::lround(kSide * scale)));
    QImage normal(side, side, QImage::Format_RGB32);
    normal.fill(kMagenta);
    {
        QPainter p(&normal);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.scale(side / kSide, side / kSide);
        paint(p);
    }
    const QImage disabled = embossed(normal, kMagenta.rgb(), std::max(1, int(std::lround(scale))));
    QImage both(2 * side, side, QImage::Format_RGB32);
    {
        QPainter p(&both);
        p.drawImage(0, 0, normal);
        p.drawImage(side, 0, disabled);
    }
    QPixmap pixmap = QPixmap::fromImage(both);
    pixmap.setDevicePixelRatio(side / kSide);
    return pixmap;
}

} // namespace

QPixmap printerPicture(qreal scale)
{
    return strip(paintPrinter, scale);
}

QPixmap openDoorPicture(qreal scale)
{
    return strip(paintOpenDoor, scale);
}

} // namespace qelvan::ui
