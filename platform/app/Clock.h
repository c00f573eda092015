#pragma once
// The plug-in's one clock ("today" in the window, the print time of a
// report), with a seam so tests can fix it.

#include <QDate>
#include <QDateTime>

#include <functional>

namespace qelvan::app {

/// The current local date and time, or the test clock's answer while one is set.
QDateTime now();
/// The date of now().
QDate today();

/// While set, now() asks this instead of the system clock; pass an empty
/// function to go back to the system clock.
void setClock(std::function<QDateTime()> clock);

} // namespace qelvan::app
