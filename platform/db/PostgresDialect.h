#pragma once
// What the Oracle statements need on PostgreSQL: remote objects read through
// postgres_fdw, and orafce's TRUNC and TO_DATE instead of PostgreSQL's own.
//
// A link LNK1 is the foreign server lnk1; the remote schema NEW reached
// through it is imported into the local schema "new@lnk1" (both parts folded
// to lower case as PostgreSQL folds unquoted names; a quoted schema keeps its
// case), so NEW.XSVXSFP0@LNK1 reads "new@lnk1".XSVXSFP0. An object without a
// schema, XSVXSFP0@LNK1, reads "@lnk1".XSVXSFP0.

#include "db/RemoteObjects.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelvan::db {

/// The foreign server of a link: its name in lower case.
std::string postgresServerName(std::string_view link);

/// The local schema a remote schema is imported into, unquoted: "new@lnk1".
/// `qualifier` is the schema as the statement writes it (may be quoted or
/// empty).
std::string postgresForeignSchema(std::string_view qualifier, std::string_view link);

/// "new@lnk1".OBJECT. Throws DatabaseError for a name with more than one
/// qualifier (DATABASE.SCHEMA.OBJECT@LINK has no place on PostgreSQL).
std::string postgresRemoteName(const RemoteName& name);

/// A remote object as PostgreSQL names it in its messages (the local schema
/// and the folded object, "new@lnk1.xsvxsfp0") and as the statement wrote it
/// ("NEW.XSVXSFP0@LNK1"), with its link.
struct PostgresName {
    std::string engine;
    std::string written;
    std::string link;
};

struct PostgresRewrite {
    std::string statement;
    std::vector<std::string> links;   ///< upper case, each once, in order of use
    /// Each link with each local schema it is read through (unquoted), in order of use.
    std::vector<std::pair<std::string, std::string>> schemas;
    /// Every remote object, in order of use.
    std::vector<PostgresName> names;
};

/// The statement with every remote object renamed, and each call of TRUNC
/// and TO_DATE named by orafce's schema (oracle.TRUNC): PostgreSQL's own
/// to_date would be found first on the default search path, and it has no
/// trunc(timestamp). Nothing else changes, and the session's search path is
/// neither read nor set.
PostgresRewrite rewriteForPostgres(std::string_view statement);

/// `text` between `quote` characters, inner ones doubled: '…' for a
/// literal, "…" for an identifier.
std::string quotedSql(std::string_view text, char quote);

/// `message` with every remote object of `rewrite` named as the statement
/// wrote it, not as PostgreSQL reads it. `link` (optional) receives the link
/// of the first object renamed, or stays as it is when none was.
std::string namesAsWritten(std::string message, const PostgresRewrite& rewrite, std::string* link = nullptr);

/// `identifier` between double quotes, inner quotes doubled.
inline std::string quotePostgresIdentifier(std::string_view identifier) { return quotedSql(identifier, '"'); }

} // namespace qelvan::db
