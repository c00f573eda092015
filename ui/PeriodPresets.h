#pragma once
// The periods a clerk asks for most, one click each beside the date
// pickers: 今天, 本月, 上月, 本季, 本年, 上年. A period still running ends
// today (no sales lie ahead, and the comparison with last year then takes
// the same days); a past one is whole. Widget-free, so it is tested on its
// own; "today" is the caller's, from the one clock.

#include <QDate>
#include <QString>

#include <vector>

namespace qelvan::ui {

struct PeriodPreset {
    QString name;      ///< its button's object name
    QString caption;   ///< 今天 ...
    QDate (*start)(const QDate& today);
    QDate (*end)(const QDate& today);
};

/// In the order of their buttons.
const std::vector<PeriodPreset>& periodPresets();

} // namespace qelvan::ui
