/*
 * Checks a database path before the embedded engine opens it read-only. inspectDatabaseFile
 * classifies the file without blocking and detects a WAL database with no log beside it.
 * readOnlyUri turns that result into the open URI. missingReason and engineFileReason turn errno
 * values and engine result codes into messages for the user. fileState takes a snapshot whose
 * equality tells whether the file is unchanged.
 */
#include "db/DatabaseFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelvan::db {

namespace {

// Closes the descriptor on every return from inspectDatabaseFile. A failed open (negative) is
// never closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

DatabaseFile inspectDatabaseFile(const std::string& path)
{
    DatabaseFile file;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    // The kind stays Missing unless stat can still see something that is not a regular file.
    if (fd.get() < 0) {
        file.error = errno;
        // A FIFO without permission is still no database.
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            file.kind = FileKind::NotRegular;
        return file;
    }
    // fstat on the open descriptor checks the very file that was opened, even if the path has
    // since been replaced.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        file.kind = FileKind::NotRegular;
        return file;
    }
    file.kind = FileKind::Regular;

    // Bytes 18 and 19 of the header, the write and read versions, are 2 in WAL mode.
    unsigned char header[100] = {};
    // A file shorter than 100 bytes gives a short read, so `wal` stays false.
    const ssize_t got = ::pread(fd.get(), header, sizeof header, 0);
    const bool wal = got == ssize_t(sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0
                     && header[18] == 2 && header[19] == 2;
    // Only a missing -wal file counts; a -shm file beside it does not change the result.
    file.quietWal = wal && ::access((path + "-wal").c_str(), F_OK) != 0;
    return file;
}

std::string missingReason(const DatabaseFile& file)
{
    switch (file.error) {
    case ENOENT:
    case ENOTDIR: return "文件不存在";
    case EACCES:
    case EPERM: return "没有读取这个文件的权限";
    // Any other errno, such as ELOOP, falls back to the system's text.
    default: return std::strerror(file.error);
    }
}

bool FileState::operator==(const FileState& other) const
{
    return device == other.device && inode == other.inode && size == other.size
           && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds
           && walBeside == other.walBeside;
}

std::optional<FileState> fileState(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileState state;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.modifiedSeconds = st.st_mtim.tv_sec;
    state.modifiedNanoseconds = st.st_mtim.tv_nsec;
    state.walBeside = ::access((path + "-wal").c_str(), F_OK) == 0;
    return state;
}

std::string engineFileReason(int code)
{
    // The mask keeps the primary code of an extended one: SQLITE_IOERR_READ (266) becomes 10,
    // SQLITE_IOERR.
    switch (code & 0xFF) {
    case SQLITE_NOTADB: return "不是数据库文件";
    case SQLITE_CORRUPT: return "数据库文件已损坏";
    case SQLITE_CANTOPEN: return "无法打开这个文件";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "没有读取这个文件的权限";
    case SQLITE_IOERR: return "读取文件时出错";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "数据库文件正被其他程序锁定";
    case SQLITE_NOMEM: return "内存不足";
    case SQLITE_FULL: return "磁盘空间不足";
    case SQLITE_PROTOCOL: return "数据库文件的锁出错";
    default: return {};
    }
}

std::string readOnlyUri(const std::string& path, const DatabaseFile& file)
{
    std::string absolute = path;
    if (absolute.empty() || absolute.front() != '/')
        absolute.insert(absolute.begin(), '/');
    std::string uri = "file://";
    for (char c : absolute) {
        // These three would otherwise start the query or fragment of the URI: '%' becomes "%25",
        // '?' "%3F", '#' "%23".
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    // immutable=1 is added only for a quiet WAL file; every other regular file gets plain mode=ro.
    return uri + (file.quietWal ? "?mode=ro&immutable=1" : "?mode=ro");
}

} // namespace qelvan::db
