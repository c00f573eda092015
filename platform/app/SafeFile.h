#pragma once
// The one way the plug-in writes a file (workbooks, CSV, PDF, prepared
// reports, print to file): whole or not at all.
//
// The bytes go to a temporary file in the target's folder; every write, the
// sync and the rename are checked, and only a complete, synced file replaces
// the target. On any failure (disk full, quota, I/O error, no permission, the
// process killed) the target keeps its old bytes and nothing stays behind.
// Where the file system allows it the temporary file has no name until it is
// put in place, so not even a killed process leaves it lying about.
//
// Nothing here relies on QSaveFile: its commit() reports success after a
// buffered write failed for want of space.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace qelvan::app {

class SafeFile {
public:
    /// `target` may be relative; a symbolic link is followed, so the file it
    /// points to is replaced and the link stays.
    explicit SafeFile(const QString& target);
    /// Discards the temporary file unless commit() succeeded.
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    /// Creates the temporary file. False when the target cannot be written:
    /// its folder is missing or closed to us, or the target is a folder, a
    /// device or a read-only file.
    bool open();

    /// Appends all of `size` bytes. False once anything has failed; the
    /// first failure is the one reported.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }

    /// A device over write() for writers that take one (the PDF writer, a
    /// data stream), buffered; size(), tail() and commit() see everything
    /// written to it. Valid while the file is open.
    QIODevice* device();

    /// A name under which a library that insists on opening the file by
    /// name writes the temporary file (replacing what write() put there).
    /// Its writes are not seen here: check the library's own result, then
    /// tail(), before commit().
    QString pathForWriting() const;

    /// The temporary file's size, and its last `count` bytes (fewer when it
    /// is shorter): a quick check that a library finished what it wrote.
    qint64 size();
    QByteArray tail(qint64 count);

    /// Syncs the temporary file to the disk and renames it over the target.
    /// False, with the target unchanged and the temporary file gone, when
    /// anything failed now or before.
    bool commit();

    /// Drops the temporary file; the target is not touched.
    void discard();

    /// Records a failure found outside (a library's result). `reason` is
    /// shown as it is; an empty one is replaced by a general phrase.
    void fail(const QString& reason);

    bool failed() const { return !m_reason.isEmpty(); }
    const QString& target() const { return m_target; }
    /// The first failure in the user's words ("磁盘空间不足"); empty while none.
    const QString& errorReason() const { return m_reason; }
    /// "无法写入文件“<target>”：<reason>".
    QString errorMessage() const;

private:
    class Device;
    void failWith(int error);
    void closeDescriptor();
    void flushDevice();

    QString m_target;     // as the user named it
    QString m_resolved;   // the file that is replaced (links followed)
    QString m_tempName;   // named temporary file; empty while it has no name
    int m_fd = -1;
    qint64 m_written = 0;
    bool m_committed = false;
    QString m_reason;
    std::unique_ptr<Device> m_device;
};

/// Puts `bytes` under `path` through a SafeFile. False with `*message` set to
/// SafeFile::errorMessage() and `*reason` to the reason alone.
bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* message = nullptr,
                   QString* reason = nullptr);

namespace detail {
/// Test seam: called before every write() with the bytes written so far and
/// the size of the write; a non-zero result fails that write with the given
/// errno value, as a full disk or a broken one would. An empty function
/// removes it.
using WriteFaultHook = std::function<int(qint64 offset, qint64 size)>;
void setWriteFaultHook(WriteFaultHook hook);
} // namespace detail

} // namespace qelvan::app
