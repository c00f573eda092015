#pragma once
// The pictures of the Print and Exit buttons: strips of two square frames
// (normal, then the disabled variant) on a magenta background, the
// bottom-left pixel naming the transparent colour. They are drawn from
// shapes at the size asked, so a screen at twice the pixels gets a picture
// twice as fine, not a small one blown up.

#include <QPixmap>

namespace qelvan::ui {

/// Each frame is 16 x `scale` pixels square (rounded), a 16-pixel picture
/// at device pixel ratio `scale`; the strip carries that ratio.
QPixmap printerPicture(qreal scale = 1);
QPixmap openDoorPicture(qreal scale = 1);

} // namespace qelvan::ui
