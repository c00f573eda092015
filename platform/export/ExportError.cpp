/*
 * Builds export errors that keep the shown message together with the path and the reason, so
 * callers can read each part apart.
 */
#include "ExportError.h"

#include "app/SystemError.h"

namespace qelvan::exporting {

ExportError::ExportError(const QString& message, const QString& path, const QString& reason)
    : std::runtime_error(message.toStdString()), m_message(message), m_path(path), m_reason(reason)
{
}

ExportError ExportError::cannotWrite(const QString& path, const QString& reason)
{
    return ExportError(app::cannotWriteMessage(path, reason), path, reason);
}

} // namespace qelvan::exporting
