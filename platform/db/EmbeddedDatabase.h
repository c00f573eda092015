#pragma once
// The embedded backend: an SQLite file with the Oracle dialect and links.

#include "db/SqliteHandle.h"

#include <qelvan/session.h>

#include <string>

namespace qelvan::db {

class EmbeddedDatabase final : public Database, public Cancellable {
public:
    /// Throws DatabaseError when `path` cannot be opened as a database or is
    /// not a regular file. A missing file is not created.
    EmbeddedDatabase(const std::string& path, bool readOnly);
    ~EmbeddedDatabase() override;

    /// Runs one statement; a second statement after it is refused. A
    /// read-only database is opened afresh for each statement, so a file
    /// replaced since the last one is read as it is now, and links are
    /// attached for the statement alone.
    ResultSet execute(std::string_view statement) override;
    /// The same, calling `progress` every kProgressInstructions instructions
    /// of SQLite's virtual machine (db/SqliteProgress.h).
    ResultSet executeWithProgress(std::string_view statement, const ProgressCallback& progress) override;
    /// Both again, handing each row over as SQLite steps to it.
    void stream(std::string_view statement, ResultSink& sink) override;
    void streamWithProgress(std::string_view statement, ResultSink& sink, const ProgressCallback& progress) override;

private:
    ConnectionHandle open() const;
    void runStatement(std::string_view statement, const ProgressCallback* progress, ResultSink& sink);

    std::string m_path;   // absolute, or one of SQLite's own names (":memory:", a URI)
    bool m_readOnly;
    bool m_reopen;        // a read-only file: opened for each statement
    ConnectionHandle m_connection;   // otherwise open for the life of the object
};

} // namespace qelvan::db
