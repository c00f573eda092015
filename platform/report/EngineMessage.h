#pragma once
// The engine's own message boxes (unreadable templates, expression errors,
// failed saves), shown through the application's message seam.

#include <QString>

class QWidget;

namespace qelvan::report {

/// Caption of every box the engine shows.
QString engineCaption();
void showEngineError(QWidget* owner, const QString& text);

/// The text of the exception being handled, for the engine's box: a
/// ReportError's own, and for anything else a Chinese sentence that says the
/// command did not finish. Call only inside a catch block.
QString currentFailureText();

/// Runs `command`; whatever it throws is shown in the engine's box owned by
/// `owner` instead of leaving it, so nothing unwinds into the toolkit's
/// event loop (which ends the host). False when it threw.
template <typename Command>
bool engineGuarded(QWidget* owner, Command&& command) noexcept
{
    try {
        command();
        return true;
    } catch (...) {
        try {
            showEngineError(owner, currentFailureText());
        } catch (...) {
        }
        return false;
    }
}

} // namespace qelvan::report
