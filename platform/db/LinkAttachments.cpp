/*
 * Keeps SQLite attachments of link databases in step with the host's DB_LINKS table and with each
 * linked file's current state. require() is called before each statement. It drops unneeded
 * attachments to stay under SQLite's limit, then for each needed link resolves its file and
 * compares it and its FileState with what was recorded at attach time. A link is kept only on an
 * exact match; otherwise it is detached and attached again. m_attached is the record that require,
 * attach and forget keep in step with the connection's schemas.
 */
#include "db/LinkAttachments.h"

#include "db/DatabaseFile.h"
#include "db/RemoteObjects.h"
#include "db/SqliteHandle.h"

#include <algorithm>
#include <filesystem>

namespace qelvan::db {

namespace {

std::string quoted(const std::string& link)
{
    return "“" + link + "”";
}

// The engine's own words are English; the reasons a file cannot be read are
// said in the user's, and only what they do not cover is passed on as it is.
DatabaseError unreadable(const std::string& link, const std::string& file, int code, const char* detail)
{
    // Masking with 0xFF reduces an extended result code to its primary code, so every
    // SQLITE_NOTADB variant gets the not-a-database message.
    if ((code & 0xFF) == SQLITE_NOTADB)
        return DatabaseError("数据库链接" + quoted(link) + "的文件 " + file + " 不是数据库");
    // An empty reason means engineFileReason has no wording for this code, so the engine's own
    // detail text is used instead.
    const std::string reason = engineFileReason(code);
    return DatabaseError("无法打开数据库链接" + quoted(link) + "的文件 " + file + "："
                         + (reason.empty() ? std::string(detail) : reason));
}

} // namespace

LinkAttachments::LinkAttachments(sqlite3* connection) : m_db(connection) {}

LinkAttachments::~LinkAttachments()
{
    for (auto it = m_attached.rbegin(); it != m_attached.rend(); ++it)
        detach(it->link);
}

void LinkAttachments::require(const std::vector<std::string>& links)
{
    // Passing -1 only reads the current limit without changing it.
    const int limit = sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, -1);
    if (int(links.size()) > limit)
        throw DatabaseError("语句用到 " + std::to_string(links.size()) + " 个数据库链接，最多只能同时打开 "
                            + std::to_string(limit) + " 个");
    const auto needed = [&](const std::string& link) {
        return std::find(links.begin(), links.end(), link) != links.end();
    };
    // Make room first: the links of earlier statements this one does not need.
    for (size_t i = m_attached.size(); i-- > 0 && int(m_attached.size() + links.size()) > limit;)
        if (!needed(m_attached[i].link))
            forget(m_attached[i].link);

    for (const std::string& link : links) {
        const std::string file = resolve(link);
        const auto attached = std::find_if(m_attached.begin(), m_attached.end(),
                                           [&](const Attached& a) { return a.link == link; });
        if (attached != m_attached.end()) {
            const std::optional<FileState> now = fileState(file);
            // The attachment is reused only when the path is the same and both states are known
            // and equal; an unreadable state (nullopt) always forces a fresh attach.
            if (attached->file == file && now && attached->state && *now == *attached->state)
                continue;
            forget(link);
        }
        attach(link, file);
    }
}

std::string LinkAttachments::fileOf(const std::string& link) const
{
    for (const Attached& a : m_attached)
        if (a.link == link)
            return a.file;
    return {};
}

std::string LinkAttachments::resolve(const std::string& link) const
{
    StatementHandle stmt;
    try {
        stmt = prepare(m_db, "SELECT FILE_NAME FROM main.DB_LINKS WHERE UPPER(TRIM(DB_LINK))=?1 LIMIT 1");
    } catch (const DatabaseError& e) {
        throw DatabaseError("无法解析数据库链接" + quoted(link) + "：" + e.what());
    }
    // The query matches on UPPER(TRIM(DB_LINK)) but binds the link as given, so callers must pass
    // it already upper-cased and trimmed.
    sqlite3_bind_text(stmt.get(), 1, link.data(), int(link.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE)
        throw DatabaseError("数据库链接" + quoted(link) + "不存在：DB_LINKS 中没有这个链接");
    if (rc != SQLITE_ROW)
        throw DatabaseError("无法解析数据库链接" + quoted(link) + "：" + sqlite3_errmsg(m_db));
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    if (!text || !*text)
        throw DatabaseError("数据库链接" + quoted(link) + "没有文件名（DB_LINKS 的 FILE_NAME 为空）");

    std::filesystem::path file = std::filesystem::u8path(text);
    if (file.is_relative()) {
        const char* host = sqlite3_db_filename(m_db, "main");
        // An empty filename, as for an in-memory or temporary main database, falls back to the
        // process's current directory.
        const std::filesystem::path folder = (host && *host)
            ? std::filesystem::u8path(host).parent_path()
            : std::filesystem::current_path();
        file = folder / file;
    }
    // Normalizing makes the same file always produce the same string, which the path comparison in
    // require relies on.
    return file.lexically_normal().u8string();
}

void LinkAttachments::attach(const std::string& link, const std::string& file)
{
    // The state before the file is opened: a change while it is opened is
    // then seen by the next statement, never missed.
    const std::optional<FileState> state = fileState(file);
    const DatabaseFile kind = inspectDatabaseFile(file);
    const std::string cannotOpen = "无法打开数据库链接" + quoted(link) + "的文件 " + file + "：";
    if (kind.kind == FileKind::NotRegular)
        throw DatabaseError(cannotOpen + "不是普通文件");
    if (kind.kind == FileKind::Missing)
        throw DatabaseError(cannotOpen + missingReason(kind));

    const std::string uri = readOnlyUri(file, kind);
    const std::string schema = linkSchemaName(link);
    try {
        StatementHandle stmt = prepare(m_db, "ATTACH DATABASE ?1 AS \"" + schema + "\"");
        sqlite3_bind_text(stmt.get(), 1, uri.data(), int(uri.size()), SQLITE_STATIC);
        run(m_db, stmt.get());
    } catch (const DatabaseError& e) {
        throw unreadable(link, file, sqlite3_errcode(m_db), e.what());
    }
    // The entry is recorded before the probe so that a failed probe can detach the schema and pop
    // exactly this entry.
    m_attached.push_back({link, file, state});
    // SQLite opens the file lazily; read its schema now so that a file that is
    // no database fails here, naming the link.
    try {
        StatementHandle probe = prepare(m_db, "SELECT 1 FROM \"" + schema + "\".sqlite_master LIMIT 1");
        run(m_db, probe.get());
    } catch (const DatabaseError& e) {
        // The error code is read before detach, whose own statements would overwrite it.
        const int code = sqlite3_errcode(m_db);
        detach(link);
        m_attached.pop_back();
        throw unreadable(link, file, code, e.what());
    }
}

// The schema is detached before the entry is erased; the erase removes every entry for the link,
// so duplicates cannot survive.
void LinkAttachments::forget(const std::string& link) noexcept
{
    detach(link);
    m_attached.erase(std::remove_if(m_attached.begin(), m_attached.end(),
                                    [&](const Attached& a) { return a.link == link; }),
                     m_attached.end());
}

void LinkAttachments::detach(const std::string& link) noexcept
{
    // Failures are swallowed because this runs from the destructor and from noexcept cleanup
    // paths.
    try {
        StatementHandle stmt = prepare(m_db, "DETACH DATABASE \"" + linkSchemaName(link) + "\"");
        run(m_db, stmt.get());
    } catch (const DatabaseError&) {
        // Only a statement still running on the link keeps it; none does here.
    }
}

} // namespace qelvan::db
