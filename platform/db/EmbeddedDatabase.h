#pragma once
// The embedded backend: an SQLite file with the Oracle dialect and links.

#include "db/DatabaseFile.h"
#include "db/SqliteHandle.h"

#include <qelvan/session.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qelvan::db {

class LinkAttachments;

class EmbeddedDatabase final : public Database, public Cancellable, public DialectAware, public LinkAware {
public:
    /// Throws DatabaseError when `path` cannot be opened as a database or is
    /// not a regular file. A missing file is not created.
    EmbeddedDatabase(const std::string& path, bool readOnly);
    ~EmbeddedDatabase() override;

    /// Runs one statement; a second statement after it is refused. A
    /// read-only database is read as its file is now: it is opened afresh
    /// whenever its file changed since the last statement (replaced, written,
    /// or a writer started on it), and each link's file is read as it is
    /// now too: it stays attached only while its file is as it was. A
    /// statement started while another runs (from its progress callback)
    /// runs on a connection of its own.
    ResultSet execute(std::string_view statement) override;
    /// The same, calling `progress` every kProgressInstructions instructions
    /// of SQLite's virtual machine (db/SqliteProgress.h).
    ResultSet executeWithProgress(std::string_view statement, const ProgressCallback& progress) override;
    /// Both again, handing each row over as SQLite steps to it.
    void stream(std::string_view statement, ResultSink& sink) override;
    void streamWithProgress(std::string_view statement, ResultSink& sink, const ProgressCallback& progress) override;
    SqlDialect dialect() const override { return SqlDialect::Embedded; }

    /// The file DB_LINKS names for `link` now, as the file system resolves
    /// it (symbolic links and "..") so two names of one file are one
    /// target; empty for a link DB_LINKS does not hold.
    std::string linkTarget(std::string_view link) override;
    /// Nothing to prepare: a link's file is opened by the statement that reads it.
    void prepareLinks(const std::vector<std::string>& links) override;
    /// Runs each piece on a read-only connection of its own to the host
    /// file, with only its link attached, on up to one thread a core (the
    /// rest queue), so any number of link files can be read and every core
    /// reads one. Their rows, gathered completely, become the temporary
    /// table QELVAN_PIECES of this connection while the outer statement
    /// runs on it; nothing is written to any file. `progress` is called on
    /// the calling thread every few milliseconds while the pieces run, and
    /// as in streamWithProgress() while the outer statement runs. A host
    /// that is no file (":memory:", a URI) is sent asOneStatement().
    void streamGathered(const GatheredStatement& statement, ResultSink& sink,
                        const ProgressCallback* progress) override;

private:
    ConnectionHandle open() const;
    sqlite3* connection();
    LinkAttachments& connectionLinks();   // of the connection as it is now
    void runStatement(std::string_view statement, const ProgressCallback* progress, ResultSink& sink);
    void runOn(sqlite3* db, std::string_view statement, const ProgressCallback* progress, ResultSink& sink);
    std::vector<ResultSet> gatherPieces(const GatheredStatement& statement, const ProgressCallback* progress);

    struct Running {   // counts a statement on m_connection while it runs
        int& running;
        ~Running() { --running; }
    };

    std::string m_path;   // absolute, or one of SQLite's own names (":memory:", a URI)
    bool m_readOnly;
    bool m_reopen;        // a read-only file: opened again when its file changes
    ConnectionHandle m_connection;
    std::optional<FileState> m_openedState;   // of the file m_connection was opened on
    std::unique_ptr<LinkAttachments> m_links;   // on m_connection, so declared after it
    int m_running = 0;    // statements running on m_connection (one, or none)
    // The connections the last pieces ran on, by link, the latest last: the
    // next statement's piece of a link finds its file attached and its pages
    // in the connection's cache. Only gatherPieces() touches them.
    std::vector<std::pair<std::string, std::unique_ptr<EmbeddedDatabase>>> m_pieceConnections;
    // How long each piece (by link and companies) took the last time it ran,
    // in seconds: the longest start first, so that no core is left with a
    // long piece when the others have none. Only gatherPieces() touches it.
    std::map<std::string, double> m_pieceSeconds;
};

} // namespace qelvan::db
