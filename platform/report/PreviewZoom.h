#pragma once
// The preview's zoom: its steps, the percent that fits a page into a room,
// and the zoom the last preview of this process ended up with (every preview
// opens at it, 100 % the first time). Widget-free.

#include <QSize>
#include <QSizeF>

#include <array>

namespace qelvan::report {

struct PreviewZoom {
    enum class Mode { Percent, WholePage, PageWidth };
    Mode mode = Mode::Percent;
    int percent = 100;   ///< used in Percent mode

    bool operator==(const PreviewZoom& o) const
    {
        return mode == o.mode && (mode != Mode::Percent || percent == o.percent);
    }
    bool operator!=(const PreviewZoom& o) const { return !(*this == o); }
};

/// The zoom box's percentages, and where zooming in and out stops.
inline constexpr std::array<int, 9> kZoomSteps = {25, 50, 75, 100, 125, 150, 200, 300, 400};

/// The next step above `percent`, and the next below; the last and the first
/// step at the ends.
int zoomStepAbove(int percent);
int zoomStepBelow(int percent);
/// `percent` kept within the first and the last step.
int clampZoomPercent(int percent);

/// The percent (at least 10) at which a page `page` pixels large at 100 %
/// fits `room`: whole in WholePage mode; across in PageWidth mode, keeping
/// `scrollBarWidth` for the vertical scroll bar that a taller page brings.
int fittingPercent(PreviewZoom::Mode mode, QSizeF page, QSize room, int scrollBarWidth);

PreviewZoom lastPreviewZoom();
void rememberPreviewZoom(PreviewZoom zoom);
/// Back to 100 % (tests).
void resetPreviewZoom();

} // namespace qelvan::report
