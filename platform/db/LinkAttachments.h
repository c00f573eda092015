#pragma once
// Attaches the link databases the statements need, as their files are now.

#include "db/DatabaseFile.h"

#include <string>
#include <vector>

struct sqlite3;

namespace qelvan::db {

/// Links attached read-only under linkSchemaName(link), at most for the life
/// of the object. For each statement every link it needs is resolved through
/// the host database's table DB_LINKS(DB_LINK, FILE_NAME) as it stands now,
/// and its file read as it is now: a link stays attached from one statement
/// to the next only while it names the same file in the same state
/// (FileState), so a file replaced since the last statement (the nightly
/// copy of a company's database), written, or a re-pointed catalog, is what
/// the next statement reads. A relative FILE_NAME is taken from the host
/// database's folder. Only regular files are opened, and a WAL-mode file
/// nobody writes is opened immutable, so no -wal or -shm file is left behind.
class LinkAttachments {
public:
    explicit LinkAttachments(sqlite3* connection);
    /// Detaches what is attached (any statement using it must be gone).
    ~LinkAttachments();
    LinkAttachments(const LinkAttachments&) = delete;
    LinkAttachments& operator=(const LinkAttachments&) = delete;

    /// Attaches every link of `upperLinks` as it is now, keeping those
    /// attached that still are, and detaching others where SQLite's limit of
    /// attached databases needs room; no statement may be running. Throws
    /// DatabaseError naming the
    /// link (and its file) when it is not in DB_LINKS, its file cannot be
    /// opened, is not a regular file or is no database, and when one
    /// statement needs more links than SQLite attaches at once.
    void require(const std::vector<std::string>& upperLinks);

    /// The file an attached link reads, as resolved; empty for other links.
    std::string fileOf(const std::string& upperLink) const;

    /// The file `upperLink` names in DB_LINKS now, a relative name taken
    /// from the host database's folder. Throws DatabaseError naming the link
    /// when DB_LINKS has no such link or no file name for it.
    std::string resolve(const std::string& upperLink) const;

private:
    struct Attached {
        std::string link;
        std::string file;
        std::optional<FileState> state;   // when attached
    };

    void attach(const std::string& link, const std::string& file);
    void detach(const std::string& link) noexcept;
    void forget(const std::string& link) noexcept;   // detaches and drops the entry

    sqlite3* m_db;
    std::vector<Attached> m_attached;
};

} // namespace qelvan::db
