#pragma once
// A real, tiny file system that runs out of space: a 64 KiB tmpfs mounted
// for one test, with an existing file on it and the rest filled up to a
// chosen number of free bytes. Mounting needs root (as in CI); elsewhere
// mounted() is false and the test skips. The write-fault seam of
// app/SafeFile covers the same failures without root.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qelvan::test {

class FullDisk {
public:
    FullDisk()
    {
        if (!m_dir.isValid() || ::geteuid() != 0)
            return;
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=64k,mode=0777")
                    == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    /// Writes a filler file until the disk is full, then shortens it to
    /// leave `freeBytes` (rounded to the file system's pages) for the test.
    bool fill(qint64 freeBytes)
    {
        const QByteArray name = QFile::encodeName(path(QStringLiteral("filler")));
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n <= 0)
                break;
            size += n;
        }
        const bool full = errno == ENOSPC;
        const bool ok = full && ::ftruncate(fd, off_t(std::max<qint64>(0, size - freeBytes))) == 0;
        ::close(fd);
        return ok;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace qelvan::test
