#include "WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qelvan::entry {

namespace {

// One axis: the length between the minimum and the room there is, then the
// start moved into [low, high - length]. 64 bits, so no sum of host values
// can overflow.
struct Span {
    std::int64_t start;
    std::int64_t length;
};

Span fit(std::int64_t start, std::int64_t length, std::int64_t minimum, std::int64_t low, std::int64_t high)
{
    const std::int64_t room = high - low;
    length = std::max(length, minimum);
    length = std::min(length, room);
    start = std::clamp(start, low, high - length);
    return {start, length};
}

} // namespace

QRect fitWindow(const RequestedGeometry& requested, const QSize& minimum, const QRect& available)
{
    // With no screen to go by, the whole coordinate range is the room; the
    // toolkit refuses sizes beyond QWIDGETSIZE_MAX anyway.
    const bool screen = !available.isEmpty();
    constexpr std::int64_t widest = (1 << 24) - 1;
    const std::int64_t left = screen ? available.left() : std::numeric_limits<int>::min();
    const std::int64_t top = screen ? available.top() : std::numeric_limits<int>::min();
    const std::int64_t right = screen ? std::int64_t(available.right()) + 1 : std::numeric_limits<int>::max();
    const std::int64_t bottom = screen ? std::int64_t(available.bottom()) + 1 : std::numeric_limits<int>::max();
    const Span x = fit(requested.left, std::min<std::int64_t>(requested.width, widest), minimum.width(), left, right);
    const Span y = fit(requested.top, std::min<std::int64_t>(requested.height, widest), minimum.height(), top, bottom);
    return QRect(int(x.start), int(y.start), int(x.length), int(y.length));
}

QRect availableScreenArea(const QPoint& point)
{
    if (!QGuiApplication::instance())
        return {};
    const QScreen* best = QGuiApplication::screenAt(point);
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const QScreen* screen : best ? QList<QScreen*>() : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const std::int64_t dx = std::max<std::int64_t>({std::int64_t(area.left()) - point.x(), 0,
                                                        std::int64_t(point.x()) - area.right()});
        const std::int64_t dy = std::max<std::int64_t>({std::int64_t(area.top()) - point.y(), 0,
                                                        std::int64_t(point.y()) - area.bottom()});
        const std::int64_t distance = dx + dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = screen;
        }
    }
    return best ? best->availableGeometry() : QRect();
}

} // namespace qelvan::entry
