#pragma once
// Where the window goes: the host's client height, width, top and left. The
// host owns its client area, so they are used as given; only values that
// could not be a client area at all are replaced, so that the window can
// always be seen and closed.

#include <QList>
#include <QRect>
#include <QSize>

namespace qelvan::entry {

/// The four geometry parameters as the host gave them, any 32-bit values.
struct RequestedGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// The window's place for `requested` on screens whose available areas
/// (screens less panels and docks) are `screens`:
/// - a side greater than zero is kept, unless it is longer than all the
///   screens together span (40000 on an 800-pixel screen: no host's client
///   area, and gigabytes of window): then it is the nearest screen's;
/// - a side of zero or less is `fallback`'s (the designed size), at most the
///   nearest screen's;
/// - the position is kept, unless the window would then lie wholly outside
///   every screen: then it is moved the least needed to lie wholly inside
///   the nearest screen, the one that holds the requested top-left corner or
///   else the one nearest to it.
/// With no screens only sides of zero or less are replaced; sides are at
/// most the toolkit's largest (QWIDGETSIZE_MAX) and the window is kept
/// inside the 32-bit coordinate range.
QRect placeWindow(const RequestedGeometry& requested, const QSize& fallback, const QList<QRect>& screens);

/// The available areas of every screen; empty without screens.
QList<QRect> availableScreenAreas();

} // namespace qelvan::entry
