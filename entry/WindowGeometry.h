#pragma once
// Where the window goes: the host's client height, width, top and left, kept
// as given where they can be, but always a window the user can see and close.

#include <QRect>
#include <QSize>

namespace qelvan::entry {

/// The smallest client area the window takes: the three buttons of its bar
/// (they end at pixel 194), the date and company row, the status bar, and
/// the grid's header with a row or so between them.
inline constexpr QSize minimumClientSize(200, 120);

/// The four geometry parameters as the host gave them, any 32-bit values.
struct RequestedGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// `requested` fitted to `available`, the usable area of the screen it goes
/// on: each side at least `minimum` and at most the area's, then moved the
/// least needed to lie wholly inside the area. An empty `available` (no
/// screen) applies only the minimum and keeps the window inside the 32-bit
/// coordinate range.
QRect fitWindow(const RequestedGeometry& requested, const QSize& minimum, const QRect& available);

/// The available area (screen less panels and docks) of the screen that
/// holds `point`, or of the screen nearest to it; empty without screens.
QRect availableScreenArea(const QPoint& point);

} // namespace qelvan::entry
