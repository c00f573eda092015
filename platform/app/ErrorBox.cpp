/*
 * Turns the exception being handled into feedback for the user. A cancelled statement goes to the
 * notice set by setCancelNotice, and anything else goes to showError's box.
 */
#include "ErrorBox.h"

#include "Application.h"
#include "MessageBox.h"

#include <qelvan/session.h>

#include <stdexcept>

namespace qelvan::app {

QString withFullStop(QString message)
{
    // The comparison is by character code, so "done" becomes "done." while a message ending in '.'
    // or '!' is left as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        message += QLatin1Char('.');
    return message;
}

void showError(const QString& message)
{
    MessageRequest request;
    request.caption = Application::instance().title();
    request.text = withFullStop(message);
    request.icon = MessageIcon::Error;
    showMessage(request);
}

namespace {
std::function<void(const QString&)> g_cancelNotice;
} // namespace

void setCancelNotice(std::function<void(const QString& message)> notice)
{
    g_cancelNotice = std::move(notice);
}

void showCurrentException()
{
    // Showing the box may itself fail (out of memory); the guard must not throw.
    try {
        try {
            // Rethrowing the exception being handled lets the catch clauses below sort it by type,
            // with StatementCancelled tried first.
            throw;
        } catch (const StatementCancelled& e) {
            if (g_cancelNotice)
                g_cancelNotice(QString::fromUtf8(e.what()));
        } catch (const std::exception& e) {
            showError(QString::fromUtf8(e.what()));
        } catch (...) {
            showError(QStringLiteral("发生了未知错误"));
        }
    } catch (...) {
    }
}

} // namespace qelvan::app
