#pragma once
// What a careful program does to replace a file, as the plug-in's own saves
// do (app::SafeFile): write a temporary file beside the target, sync it to
// the disk, rename it over the target and sync the folder. The baselines
// that write files do the same, so a comparison measures the writing, not a
// difference in durability.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace qelvan::bench {

inline void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

/// Calls `write` with the temporary file's name, then puts it in place.
inline void replaceDurably(const QString& target, const std::function<void(const QString& temporary)>& write)
{
    const QString temporary = QFileInfo(target).absolutePath() + QStringLiteral("/.bench-") +
                              QFileInfo(target).fileName() + QStringLiteral(".tmp");
    write(temporary);
    syncPath(temporary, O_RDONLY);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        std::abort();
    syncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
}

} // namespace qelvan::bench
