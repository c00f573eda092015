#pragma once
// Attaches the link databases one statement needs, and detaches them after it.

#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace qelvan::db {

/// The links of one statement, attached read-only under linkSchemaName(link)
/// for the life of the object. Each link is resolved through the host
/// database's table DB_LINKS(DB_LINK, FILE_NAME) as it stands now, and its
/// file opened as it is now: a file replaced since the last statement (the
/// nightly copy of a company's database), or a re-pointed catalog, is what
/// the next statement reads. A relative FILE_NAME is taken from the host
/// database's folder. Only regular files are opened, and a WAL-mode file
/// nobody writes is opened immutable, so no -wal or -shm file is left behind.
class LinkAttachments {
public:
    explicit LinkAttachments(sqlite3* connection);
    /// Detaches what was attached (any statement using them must be gone).
    ~LinkAttachments();
    LinkAttachments(const LinkAttachments&) = delete;
    LinkAttachments& operator=(const LinkAttachments&) = delete;

    /// Attaches every link of `upperLinks`. Throws DatabaseError naming the
    /// link (and its file) when it is not in DB_LINKS, its file cannot be
    /// opened, is not a regular file or is no database, and when one
    /// statement needs more links than SQLite attaches at once.
    void require(const std::vector<std::string>& upperLinks);

    /// The file an attached link reads, as resolved; empty for other links.
    std::string fileOf(const std::string& upperLink) const;

private:
    std::string resolve(const std::string& link) const;
    void attach(const std::string& link);
    void detach(const std::string& link) noexcept;

    sqlite3* m_db;
    std::vector<std::pair<std::string, std::string>> m_attached;   // link, file
};

} // namespace qelvan::db
