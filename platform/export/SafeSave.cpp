/*
 * Turns a failed app::saveWholeFile into an ExportError::cannotWrite carrying the path and its
 * reason.
 */
#include "SafeSave.h"

#include "ExportError.h"

#include "app/SafeFile.h"

namespace qelvan::exporting {

void saveFileAtomically(const QString& path, const QByteArray& bytes)
{
    QString reason;
    if (!app::saveWholeFile(path, bytes, nullptr, &reason))
        throw ExportError::cannotWrite(path, reason);
}

} // namespace qelvan::exporting
