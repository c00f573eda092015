/*
 * Computes the preview's starting rectangle from the screen's free area, the owner window and the
 * toolbar's width, with no widgets involved.
 */
#include "PreviewPlacement.h"

#include <algorithm>

namespace qelvan::report {

QRect previewGeometry(const QRect& available, const QRect& over, int neededWidth)
{
    // For example, an area of 1920×1040 with a needed width of 1800 gives width 1800 (above the
    // 1728 tenth) and height 936.
    const int width = std::min(available.width(), std::max(available.width() * 9 / 10, neededWidth));
    const int height = available.height() * 9 / 10;
    const QRect centreOn = over.isEmpty() ? available : over;
    QRect geometry(centreOn.x() + (centreOn.width() - width) / 2, centreOn.y() + (centreOn.height() - height) / 2,
                   width, height);
    // Width and height never exceed the area's, so both clamps have room.
    geometry.moveLeft(std::clamp(geometry.left(), available.left(), available.right() + 1 - width));
    geometry.moveTop(std::clamp(geometry.top(), available.top(), available.bottom() + 1 - height));
    return geometry;
}

} // namespace qelvan::report
