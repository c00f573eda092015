#pragma once
// Where the preview opens. Widget-free, so the rule itself is tested.

#include <QRect>

namespace qelvan::report {

/// The preview's geometry on a screen whose free area is `available`: nine
/// tenths of it each way, widened to `neededWidth` (what the toolbar needs to
/// show every command) as far as the area allows, centred on `over` (the
/// window the user works in; the area's centre when `over` is empty), and
/// moved inside the area where centring would put part of it outside.
QRect previewGeometry(const QRect& available, const QRect& over, int neededWidth);

} // namespace qelvan::report
