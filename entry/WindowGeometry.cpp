#include "WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace qelvan::entry {

namespace {

// 64 bits throughout, so no sum of host values can overflow.
struct Box {
    std::int64_t left, top, width, height;
    std::int64_t right() const { return left + width; }   // one past the last pixel
    std::int64_t bottom() const { return top + height; }
};

Box boxOf(const QRect& r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

bool overlaps(const Box& a, const Box& b)
{
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

std::int64_t distance(const Box& area, std::int64_t x, std::int64_t y)
{
    const std::int64_t dx = std::max<std::int64_t>({area.left - x, 0, x - (area.right() - 1)});
    const std::int64_t dy = std::max<std::int64_t>({area.top - y, 0, y - (area.bottom() - 1)});
    return dx + dy;
}

// One side: as given when positive and no longer than `longest`, else the
// fallback's or the room's.
std::int64_t side(std::int64_t given, std::int64_t fallback, std::int64_t longest, std::int64_t room)
{
    if (given <= 0)
        return std::min(fallback, room);
    return given > longest ? room : given;
}

} // namespace

QRect placeWindow(const RequestedGeometry& requested, const QSize& fallback, const QList<QRect>& screens)
{
    if (screens.isEmpty()) {
        // With no screen to go by, the whole coordinate range is the room; the
        // toolkit refuses sizes beyond QWIDGETSIZE_MAX anyway.
        constexpr std::int64_t widest = (1 << 24) - 1;
        constexpr std::int64_t last = std::numeric_limits<int>::max();
        const std::int64_t width = side(requested.width, fallback.width(), widest, widest);
        const std::int64_t height = side(requested.height, fallback.height(), widest, widest);
        return QRect(int(std::min<std::int64_t>(requested.left, last - width)),
                     int(std::min<std::int64_t>(requested.top, last - height)), int(width), int(height));
    }

    Box desktop = boxOf(screens.front());
    const Box* nearest = nullptr;
    std::int64_t nearestDistance = std::numeric_limits<std::int64_t>::max();
    std::vector<Box> areas;
    for (const QRect& screen : screens) {
        const Box area = boxOf(screen);
        areas.push_back(area);
        const std::int64_t right = std::max(desktop.right(), area.right());
        const std::int64_t bottom = std::max(desktop.bottom(), area.bottom());
        desktop.left = std::min(desktop.left, area.left);
        desktop.top = std::min(desktop.top, area.top);
        desktop.width = right - desktop.left;
        desktop.height = bottom - desktop.top;
    }
    for (const Box& area : areas) {
        const std::int64_t d = distance(area, requested.left, requested.top);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = &area;
        }
    }

    Box window{requested.left, requested.top,
               side(requested.width, fallback.width(), desktop.width, nearest->width),
               side(requested.height, fallback.height(), desktop.height, nearest->height)};
    if (std::none_of(areas.begin(), areas.end(), [&](const Box& area) { return overlaps(window, area); })) {
        // At the area's left or top edge when it is wider or taller than the area.
        window.left = std::max(nearest->left, std::min(window.left, nearest->right() - window.width));
        window.top = std::max(nearest->top, std::min(window.top, nearest->bottom() - window.height));
    }
    return QRect(int(window.left), int(window.top), int(window.width), int(window.height));
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    if (!QGuiApplication::instance())
        return areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace qelvan::entry
