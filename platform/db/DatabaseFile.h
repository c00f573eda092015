#pragma once
// How the embedded engine opens a database file that it only reads: only a
// regular file, and never in a way that leaves files behind.

#include <optional>
#include <string>
#include <sys/types.h>

namespace qelvan::db {

/// What a look at the file found.
enum class FileKind {
    Missing,      ///< cannot be opened: nothing there, or no permission (see error)
    NotRegular,   ///< a FIFO, a device, a socket or a folder: never opened
    Regular,
};

struct DatabaseFile {
    FileKind kind = FileKind::Missing;
    /// A WAL-mode database whose log does not exist: nobody is writing it,
    /// and its main file holds everything. Opening it read-only the usual
    /// way would create a -wal and a -shm file that a reader can never
    /// remove; it is opened immutable instead.
    bool quietWal = false;
    /// Why a Missing file could not be opened (an errno value).
    int error = 0;
};

/// The reason of a Missing file in the user's words ("文件不存在", ...).
std::string missingReason(const DatabaseFile& file);

/// Why the engine could not open or read a database file, in the user's
/// words, for its primary result code `code` (SQLITE_NOTADB, ...); empty
/// for codes that say nothing about the file.
std::string engineFileReason(int code);

/// One state of a file: which file a path names (device and inode), its size
/// and modification time, and whether a WAL log lies beside it. A connection
/// opened on one state reads the file as it is as long as the state is the
/// same; a replaced file, a write, or a writer starting on a file opened
/// immutable all change it.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    bool walBeside = false;
    bool operator==(const FileState& other) const;
    bool operator!=(const FileState& other) const { return !(*this == other); }
};

/// The state of `path` now (symbolic links followed); nothing when it cannot
/// be looked at.
std::optional<FileState> fileState(const std::string& path);

/// Looks at `path` (following symbolic links) without blocking: a FIFO is
/// opened non-blocking, and only the 100-byte database header is read.
DatabaseFile inspectDatabaseFile(const std::string& path);

/// The URI SQLite opens `path` with for reading only: mode=ro, plus
/// immutable=1 for a quiet WAL file. '%', '?' and '#' are escaped.
std::string readOnlyUri(const std::string& path, const DatabaseFile& file);

} // namespace qelvan::db
