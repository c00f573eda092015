#pragma once
// Rewrites Oracle remote object names (SCHEMA.OBJECT@LINK) into names the
// database at hand resolves: attached SQLite databases, or foreign schemas
// imported from a linked server.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelvan::db {

struct RemoteRewrite {
    std::string statement;            ///< the statement to run
    std::vector<std::string> links;   ///< upper-case link names, each once, in order of use
};

/// One remote object as the statement writes it.
struct RemoteName {
    std::vector<std::string_view> qualifiers;   ///< the parts before OBJECT, as written ("NEW", "\"New\"")
    std::string_view object;                    ///< as written
    std::string upperLink;                      ///< the link, upper case
    std::string_view written;                   ///< the whole name as written: "NEW.XSVXSFP0@LNK1"
};

/// What a remote object becomes in the rewritten statement.
using RemoteNamer = std::function<std::string(const RemoteName&)>;

/// The schema under which a link's database is attached: "@LNK1". It cannot
/// clash with "main", "temp" or a table name.
std::string linkSchemaName(const std::string& upperLink);

/// "@LINK".OBJECT: the embedded engine's form, the schema part dropped (the
/// link's database holds OBJECT itself).
std::string attachedObjectName(const RemoteName& name);

/// What an unqualified function call NAME(...) becomes: the text in its
/// place, or nothing to leave it as written.
using FunctionNamer = std::function<std::optional<std::string>(std::string_view name)>;

/// Replaces each OBJECT@LINK or SCHEMA.OBJECT@LINK outside string literals,
/// quoted identifiers and comments by what `namer` makes of it, and the name
/// of each call of a function without a schema (NAME followed by '(') by
/// what `functions` makes of it. Link names compare case-insensitively.
/// Throws DatabaseError when a link name is missing or is not a plain
/// identifier, and passes on what `namer` throws.
RemoteRewrite rewriteRemoteObjects(std::string_view statement, const RemoteNamer& namer = attachedObjectName,
                                   const FunctionNamer& functions = {});

} // namespace qelvan::db
