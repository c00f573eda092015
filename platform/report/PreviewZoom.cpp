/*
 * Steps a zoom percent up or down through kZoomSteps by binary search, clamps a percent to the
 * first and last step, and works out the percent that fits a page. The last zoom lives in one
 * function-local static, which the remember and reset calls overwrite.
 */
#include "PreviewZoom.h"

#include <algorithm>

namespace qelvan::report {

namespace {
PreviewZoom& last()
{
    static PreviewZoom zoom;
    return zoom;
}
} // namespace

// upper_bound gives the first step strictly above, so 100 gives 125, 110 gives 125, and 400 stays
// 400.
int zoomStepAbove(int percent)
{
    const auto it = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
    return it == kZoomSteps.end() ? kZoomSteps.back() : *it;
}

// For 100 this gives 75, for 110 it gives 100, and 25 stays 25.
int zoomStepBelow(int percent)
{
    const auto it = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
    return it == kZoomSteps.begin() ? kZoomSteps.front() : *(it - 1);
}

int clampZoomPercent(int percent)
{
    return std::clamp(percent, kZoomSteps.front(), kZoomSteps.back());
}

int fittingPercent(PreviewZoom::Mode mode, QSizeF page, QSize room, int scrollBarWidth)
{
    if (page.isEmpty())
        return 100;
    double factor = 1.0;
    if (mode == PreviewZoom::Mode::WholePage)
        factor = std::min(room.width() / page.width(), room.height() / page.height());
    else
        factor = (room.width() - scrollBarWidth) / page.width();
    // For a page of 800 by 1000 in a room of 600 by 900 in WholePage mode, the factor is min(0.75,
    // 0.9), so the result is 75. The result never drops below 10.
    return std::max(10, int(factor * 100));
}

PreviewZoom lastPreviewZoom() { return last(); }
void rememberPreviewZoom(PreviewZoom zoom) { last() = zoom; }
void resetPreviewZoom() { last() = PreviewZoom(); }

} // namespace qelvan::report
