/*
 * Adapts Oracle-style statements to PostgreSQL and maps PostgreSQL's error messages back to the
 * statement's own wording. rewriteForPostgres hands rewriteRemoteObjects one callback that renames
 * each remote object into its imported foreign schema, and another that prefixes TRUNC and TO_DATE
 * with orafce's schema. While renaming, it records the links, the distinct link/schema pairs and
 * each object's engine and written names. namesAsWritten later takes that record and puts the
 * written names back into a server message.
 */
#include "db/PostgresDialect.h"

#include "db/AsciiText.h"
#include <qelvan/session.h>

#include <algorithm>
#include <vector>

namespace qelvan::db {

namespace {

std::string asciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// A name as PostgreSQL reads it: quoted names keep their case (doubled
// quotes stand for one), unquoted ones fold to lower case.
std::string foldedName(std::string_view written)
{
    // Only names opened by a double quote, backtick or bracket keep their case. A lone quote
    // character is shorter than two and folds like an unquoted name.
    if (written.size() >= 2 && (written.front() == '"' || written.front() == '`' || written.front() == '[')) {
        const char close = written.front() == '[' ? ']' : written.front();
        std::string out;
        const std::string_view inner = written.substr(1, written.size() - 2);
        for (size_t i = 0; i < inner.size(); ++i) {
            out += inner[i];
            // A doubled closing character inside the quotes stands for one: the inner text A""B
            // becomes A"B, because the second quote is skipped.
            if (inner[i] == close && i + 1 < inner.size() && inner[i + 1] == close)
                ++i;
        }
        return out;
    }
    return asciiLower(written);
}

} // namespace

std::string postgresServerName(std::string_view link) { return asciiLower(link); }

std::string postgresForeignSchema(std::string_view qualifier, std::string_view link)
{
    // Qualifier NEW with link LNK1 gives new@lnk1, and an empty qualifier gives @lnk1.
    return foldedName(qualifier) + "@" + postgresServerName(link);
}

std::string quotedSql(std::string_view text, char quote)
{
    std::string out(1, quote);
    // Each quote character inside the text is doubled, so O'Brien quoted with ' becomes
    // 'O''Brien'.
    for (char c : text) {
        out += c;
        if (c == quote)
            out += quote;
    }
    return out + quote;
}

std::string postgresRemoteName(const RemoteName& name)
{
    // The rejected name is rebuilt as Oracle writes it (DB.SCHEMA.OBJECT@LINK) so the clerk
    // recognises it in the message.
    if (name.qualifiers.size() > 1) {
        std::string written;
        for (std::string_view q : name.qualifiers)
            written.append(q).append(".");
        written.append(name.object).append("@").append(name.upperLink);
        throw DatabaseError("远程对象 " + written + " 的写法无效：通过数据库链接只能写成 模式.对象@链接 或 对象@链接");
    }
    const std::string_view schema = name.qualifiers.empty() ? std::string_view() : name.qualifiers.front();
    // The object is appended as written and unquoted, so PostgreSQL folds it unless the statement
    // quoted it: NEW.XSVXSFP0@LNK1 becomes "new@lnk1".XSVXSFP0.
    return quotePostgresIdentifier(postgresForeignSchema(schema, name.upperLink)) + "." + std::string(name.object);
}

PostgresRewrite rewriteForPostgres(std::string_view statement)
{
    PostgresRewrite result;
    // Matching ignores case, but the prefix keeps the call's own spelling: trunc becomes
    // oracle.trunc. Any other function is left alone because the callback returns nullopt.
    const auto orafce = [](std::string_view function) -> std::optional<std::string> {
        const std::string name = asciiUpper(function);
        if (name == "TRUNC" || name == "TO_DATE")
            return "oracle." + std::string(function);
        return std::nullopt;
    };
    RemoteRewrite r = rewriteRemoteObjects(statement, [&](const RemoteName& name) {
        std::string text = postgresRemoteName(name);
        std::pair<std::string, std::string> schema(
            name.upperLink, postgresForeignSchema(name.qualifiers.empty() ? std::string_view() : name.qualifiers.front(),
                                                  name.upperLink));
        PostgresName named{schema.second + "." + foldedName(name.object), std::string(name.written), name.upperLink};
        bool known = false;
        // A linear scan keeps each link/schema pair once, in order of first use.
        for (const auto& s : result.schemas)
            known = known || s == schema;
        if (!known)
            result.schemas.push_back(std::move(schema));
        result.names.push_back(std::move(named));
        return text;
    }, orafce);
    result.statement = std::move(r.statement);
    result.links = std::move(r.links);
    return result;
}

std::string namesAsWritten(std::string message, const PostgresRewrite& rewrite, std::string* link)
{
    std::vector<PostgresName> names = rewrite.names;
    // Longest first, so "s.t" cannot replace the start of "s.tx".
    std::stable_sort(names.begin(), names.end(),
                     [](const PostgresName& a, const PostgresName& b) { return a.engine.size() > b.engine.size(); });
    bool renamed = false;
    for (const PostgresName& name : names) {
        // Each search resumes after the last replacement, so inserted written names are never
        // scanned again.
        for (auto at = message.find(name.engine); at != std::string::npos; at = message.find(name.engine, at)) {
            const auto after = at + name.engine.size();
            const char next = after < message.size() ? message[after] : ' ';
            // A match followed by a lower-case letter, digit, _ or $ belongs to a longer name and
            // is skipped.
            if ((next >= 'a' && next <= 'z') || (next >= '0' && next <= '9') || next == '_' || next == '$') {
                at = after;
                continue;
            }
            message.replace(at, name.engine.size(), name.written);
            at += name.written.size();
            // Only the first renamed object's link is reported.
            if (link && !renamed)
                *link = name.link;
            renamed = true;
        }
    }
    return message;
}

} // namespace qelvan::db
