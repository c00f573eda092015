#include "SafeFile.h"

#include "SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelvan::app {

namespace {

detail::WriteFaultHook& faultHook()
{
    static detail::WriteFaultHook hook;
    return hook;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray procPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

// A fresh name beside the target. Hidden, and short, so that a long target
// name cannot make it too long for the folder.
QByteArray temporaryName(const QString& folder)
{
    return encoded(folder) + "/.qelvan-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
}

} // namespace

// Writers that take a device (the PDF writer) write in many small pieces;
// they are gathered here so the disk sees few large writes.
class SafeFile::Device : public QIODevice {
public:
    explicit Device(SafeFile& file) : m_file(file) {}
    bool isSequential() const override { return true; }
    bool flushBuffer()
    {
        const bool ok = m_buffer.isEmpty() || m_file.write(m_buffer);
        m_buffer.clear();
        return ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_file.failed())
            return -1;
        m_buffer.append(data, size);
        if (m_buffer.size() >= kBufferSize && !flushBuffer())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype kBufferSize = 64 * 1024;
    SafeFile& m_file;
    QByteArray m_buffer;
};

SafeFile::SafeFile(const QString& target) : m_target(target) {}

SafeFile::~SafeFile()
{
    if (!m_committed)
        discard();
}

bool SafeFile::open()
{
    discard();
    m_reason.clear();
    m_written = 0;
    m_committed = false;

    const QFileInfo info(m_target);
    if (info.exists())
        m_resolved = info.canonicalFilePath();
    else if (info.isSymLink())
        m_resolved = info.symLinkTarget();   // a link to a file still to be made
    else
        m_resolved = info.absoluteFilePath();

    struct stat existing {};
    const bool exists = ::stat(encoded(m_resolved).constData(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) {
            failWith(EISDIR);
            return false;
        }
        // Renaming over a device or a pipe would replace the node itself.
        if (!S_ISREG(existing.st_mode)) {
            fail(QStringLiteral("这不是普通文件"));
            return false;
        }
        // The rename would replace a read-only file; refuse as writing it would.
        if (::access(encoded(m_resolved).constData(), W_OK) != 0) {
            failWith(errno);
            return false;
        }
    }

    const QString folder = QFileInfo(m_resolved).absolutePath();
    // A file without a name first: a process killed before commit leaves
    // nothing. It is later given a name through /proc, so that must be there.
    m_fd = ::open(encoded(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (m_fd >= 0 && ::access(procPath(m_fd).constData(), F_OK) != 0) {
        ::close(m_fd);
        m_fd = -1;
        errno = EOPNOTSUPP;
    }
    if (m_fd < 0) {
        const int error = errno;
        // File systems without unnamed files get a named temporary file.
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
            failWith(error);
            return false;
        }
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            const QByteArray name = temporaryName(folder);
            m_fd = ::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
            if (m_fd >= 0)
                m_tempName = QFile::decodeName(name);
            else if (errno != EEXIST)
                break;
        }
        if (m_fd < 0) {
            failWith(errno);
            return false;
        }
    }
    if (exists) {
        // The replacement keeps the old file's rights (and owner, where we may).
        (void)::fchmod(m_fd, existing.st_mode & 07777);
        (void)!::fchown(m_fd, existing.st_uid, existing.st_gid);
    }
    return true;
}

bool SafeFile::write(const char* data, qint64 size)
{
    if (failed())
        return false;
    if (m_fd < 0) {
        fail({});
        return false;
    }
    while (size > 0) {
        if (const auto& hook = faultHook()) {
            if (const int error = hook(m_written, size)) {
                failWith(error);
                return false;
            }
        }
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWith(errno);
            return false;
        }
        data += n;
        size -= n;
        m_written += n;
    }
    return true;
}

QIODevice* SafeFile::device()
{
    if (!m_device) {
        m_device = std::make_unique<Device>(*this);
        m_device->open(QIODevice::WriteOnly);
    }
    return m_device.get();
}

QString SafeFile::pathForWriting() const
{
    if (m_fd < 0)
        return {};
    return m_tempName.isEmpty() ? QFile::decodeName(procPath(m_fd)) : m_tempName;
}

void SafeFile::flushDevice()
{
    if (m_device)
        m_device->flushBuffer();
}

qint64 SafeFile::size()
{
    flushDevice();
    struct stat st {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

QByteArray SafeFile::tail(qint64 count)
{
    const qint64 total = size();
    count = std::min(count, total);
    if (count <= 0)
        return {};
    QByteArray bytes(count, '\0');
    const ssize_t n = ::pread(m_fd, bytes.data(), size_t(count), off_t(total - count));
    bytes.resize(n < 0 ? 0 : n);
    return bytes;
}

bool SafeFile::commit()
{
    flushDevice();
    if (m_fd < 0 && !failed())
        fail({});
    if (failed()) {
        discard();
        return false;
    }
    if (::fsync(m_fd) != 0) {
        failWith(errno);
        discard();
        return false;
    }
    const QString folder = QFileInfo(m_resolved).absolutePath();
    if (m_tempName.isEmpty()) {
        // Named only now, under a name of its own: linking cannot replace.
        for (int attempt = 0; attempt < 100 && m_tempName.isEmpty(); ++attempt) {
            const QByteArray name = temporaryName(folder);
            if (::linkat(AT_FDCWD, procPath(m_fd).constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                m_tempName = QFile::decodeName(name);
            else if (errno != EEXIST)
                break;
        }
        if (m_tempName.isEmpty()) {
            failWith(errno);
            discard();
            return false;
        }
    }
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0 || ::rename(encoded(m_tempName).constData(), encoded(m_resolved).constData()) != 0) {
        failWith(errno);
        discard();
        return false;
    }
    m_tempName.clear();
    m_committed = true;
    m_device.reset();
    // The new name is on the disk once the folder is; the file is already in
    // place, so a failure here has nothing left to undo.
    const int dir = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SafeFile::discard()
{
    m_device.reset();
    closeDescriptor();
    if (!m_tempName.isEmpty()) {
        ::unlink(encoded(m_tempName).constData());
        m_tempName.clear();
    }
}

void SafeFile::closeDescriptor()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void SafeFile::failWith(int error)
{
    fail(systemErrorReason(error, FileAccess::Write));
}

void SafeFile::fail(const QString& reason)
{
    if (m_reason.isEmpty())
        m_reason = reason.isEmpty() ? QStringLiteral("写入没有完成") : reason;
}

QString SafeFile::errorMessage() const
{
    return cannotWriteMessage(m_target, m_reason);
}

bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* message, QString* reason)
{
    SafeFile file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok) {
        if (message)
            *message = file.errorMessage();
        if (reason)
            *reason = file.errorReason();
    }
    return ok;
}

namespace detail {
void setWriteFaultHook(WriteFaultHook hook)
{
    faultHook() = std::move(hook);
}
} // namespace detail

} // namespace qelvan::app
