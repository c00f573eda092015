/*
 * Scans SQL text once, left to right, and rewrites each OBJECT@LINK or SCHEMA.OBJECT@LINK through
 * the caller's namer and each unqualified NAME( through the function namer. Blanks and comments
 * are skipped, while literals and quoted identifiers become single tokens, so nothing inside them
 * is rewritten. The significant tokens seen so far are kept so that, on reaching '@', the code can
 * look back for the object and its dotted qualifiers. The `copied` offset marks how much input has
 * already gone to the output: each rewrite first flushes the text up to the replaced span, and the
 * tail is appended at the end. Link names are gathered upper case, each once, in order of first
 * use.
 */
#include "db/RemoteObjects.h"

#include "db/AsciiText.h"
#include <qelvan/session.h>

#include <algorithm>

namespace qelvan::db {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Every byte 0x80 or above counts, so all bytes of a multi-byte UTF-8 sequence stay inside one
// identifier token.
bool isIdentifierStart(char c) { return isAsciiLetter(c) || c == '_' || (static_cast<unsigned char>(c) >= 0x80); }
bool isIdentifierPart(char c) { return isIdentifierStart(c) || isDigit(c) || c == '$' || c == '#'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

enum class Kind { Identifier, QuotedIdentifier, Dot, Other };

struct Token {
    Kind kind;
    size_t begin;
    size_t end;
};

// Keywords after which '@' starts a bind parameter, not a link.
bool isKeyword(std::string_view word)
{
    static const char* const keywords[] = {"SELECT", "WHERE", "AND", "OR", "NOT", "ON", "WHEN",
                                           "THEN", "ELSE", "LIKE", "IS", "BETWEEN", "CASE",
                                           "DISTINCT", "ALL", "LIMIT", "OFFSET", "HAVING", "BY",
                                           "SET", "VALUES", "RETURNING", "ESCAPE", "IN"};
    // The word is upper-cased before comparing, so "where @x" reads as a bind parameter just as
    // "WHERE @x" does.
    const std::string w = asciiUpper(word);
    return std::any_of(std::begin(keywords), std::end(keywords),
                       [&](const char* k) { return w == k; });
}

bool isPlainIdentifier(std::string_view s)
{
    // Stricter than isIdentifierStart: "_L" or a name starting with a non-ASCII byte is refused
    // here.
    if (s.empty() || !isAsciiLetter(s.front()))
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return isAsciiLetter(c) || isDigit(c) || c == '_' || c == '$' || c == '#';
    });
}

// A link name as the server allows it: plain identifiers joined by dots
// (LNK2.WORLD, a link in its domain).
bool isLinkName(std::string_view s)
{
    // For "LNK2.WORLD" the segments "LNK2" and "WORLD" are checked in turn; "A..B" or a trailing
    // dot yields an empty segment, which fails.
    for (size_t start = 0;;) {
        const size_t dot = s.find('.', start);
        if (!isPlainIdentifier(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// End of a quoted run starting at `pos` (the opening quote); doubled closing
// quotes stand for themselves. An unterminated run ends the text.
size_t quotedEnd(std::string_view s, size_t pos, char close)
{
    for (size_t i = pos + 1; i < s.size(); ++i) {
        if (s[i] == close) {
            // Square brackets take no doubling, so "[a]]" ends at its first ']'; for 'it''s' the
            // doubled quote is stepped over and the index after the last quote is returned.
            if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return s.size();
}

} // namespace

std::string linkSchemaName(const std::string& upperLink) { return "@" + upperLink; }

std::string attachedObjectName(const RemoteName& name)
{
    // For link LNK1 and object T this gives "@LNK1" in double quotes, then .T; the qualifiers are
    // dropped.
    return "\"" + linkSchemaName(name.upperLink) + "\"." + std::string(name.object);
}

RemoteRewrite rewriteRemoteObjects(std::string_view sql, const RemoteNamer& namer, const FunctionNamer& functions)
{
    RemoteRewrite result;
    std::vector<Token> tokens;   // significant tokens so far
    size_t copied = 0;           // sql[0, copied) is already in result.statement

    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (isBlank(c)) {
            ++i;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const size_t eol = sql.find('\n', i);
            i = eol == std::string_view::npos ? sql.size() : eol + 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const size_t close = sql.find("*/", i + 2);
            i = close == std::string_view::npos ? sql.size() : close + 2;
        } else if (c == '\'') {
            const size_t end = quotedEnd(sql, i, '\'');
            // A literal is an Other token, so an '@' right after it is never read as a link.
            tokens.push_back({Kind::Other, i, end});
            i = end;
        } else if (c == '"' || c == '`' || c == '[') {
            const size_t end = quotedEnd(sql, i, c == '[' ? ']' : c);
            tokens.push_back({Kind::QuotedIdentifier, i, end});
            i = end;
        } else if (isIdentifierStart(c)) {
            size_t end = i + 1;
            while (end < sql.size() && isIdentifierPart(sql[end]))
                ++end;
            tokens.push_back({Kind::Identifier, i, end});
            i = end;
        } else if (isDigit(c)) {
            size_t end = i + 1;
            // Dots are taken in, so "1.5" is one Other token and never starts a qualifier chain or
            // a link.
            while (end < sql.size() && (isIdentifierPart(sql[end]) || sql[end] == '.'))
                ++end;
            tokens.push_back({Kind::Other, i, end});
            i = end;
        } else if (c == '.') {
            tokens.push_back({Kind::Dot, i, i + 1});
            ++i;
        } else if (c == '@' && !tokens.empty()
                   && (tokens.back().kind == Kind::QuotedIdentifier
                       || (tokens.back().kind == Kind::Identifier
                           && !isKeyword(sql.substr(tokens.back().begin,
                                                    tokens.back().end - tokens.back().begin))))) {
            // The link name takes in dots, at signs and quotes as well, so
            // that qualified or quoted link names are refused, not half read.
            size_t end = i + 1;
            while (end < sql.size()
                   && (isIdentifierPart(sql[end]) || sql[end] == '.' || sql[end] == '@' || sql[end] == '"'))
                ++end;
            const std::string_view link = sql.substr(i + 1, end - i - 1);
            const Token object = tokens.back();
            if (link.empty())
                throw DatabaseError("语句中“" + std::string(sql.substr(object.begin, i + 1 - object.begin))
                                    + "”之后缺少数据库链接名称");
            if (!isLinkName(link))
                throw DatabaseError("数据库链接名称“" + std::string(link)
                                    + "”无效，只能由字母、数字和 _ $ # . 组成");

            // This walks back over IDENT DOT pairs. For "A.B.C@L" the tokens are A . B . C, and
            // start stops at A.
            size_t start = tokens.size() - 1;   // the chain SCHEMA . OBJECT
            while (start >= 2 && tokens[start - 1].kind == Kind::Dot
                   && (tokens[start - 2].kind == Kind::Identifier
                       || tokens[start - 2].kind == Kind::QuotedIdentifier))
                start -= 2;

            RemoteName remote;
            remote.upperLink = asciiUpper(link);
            // t steps by two over the identifiers, skipping the dots, and stops before the object
            // token.
            for (size_t t = start; t + 1 < tokens.size(); t += 2)
                remote.qualifiers.push_back(sql.substr(tokens[t].begin, tokens[t].end - tokens[t].begin));
            remote.object = sql.substr(object.begin, object.end - object.begin);
            // Runs from the first qualifier through the end of the link, e.g. "NEW.XSVXSFP0@LNK1".
            remote.written = sql.substr(tokens[start].begin, end - tokens[start].begin);
            if (std::find(result.links.begin(), result.links.end(), remote.upperLink) == result.links.end())
                result.links.push_back(remote.upperLink);

            // The input between the last rewrite and the start of the chain is flushed before the
            // namer's text replaces the chain.
            result.statement.append(sql.substr(copied, tokens[start].begin - copied));
            result.statement.append(namer(remote));
            copied = end;

            // The whole chain collapses into one Other token. A later '.', '@' or '(' therefore
            // never rejoins it as a qualifier, link or function name.
            tokens.resize(start);
            tokens.push_back({Kind::Other, i, end});
            i = end;
        } else {
            // NAME( without SCHEMA. before it: a function call the caller may rename.
            const size_t n = tokens.size();
            // Only a bare name qualifies, not one already flushed to the output. "S.F(" is left
            // alone, while "F(" is offered to `functions`.
            if (c == '(' && functions && n > 0 && tokens[n - 1].kind == Kind::Identifier
                && tokens[n - 1].begin >= copied && !(n > 1 && tokens[n - 2].kind == Kind::Dot)) {
                const Token name = tokens[n - 1];
                if (const auto renamed = functions(sql.substr(name.begin, name.end - name.begin))) {
                    result.statement.append(sql.substr(copied, name.begin - copied));
                    result.statement.append(*renamed);
                    copied = name.end;
                }
            }
            tokens.push_back({Kind::Other, i, i + 1});
            ++i;
        }
    }
    // The tail after the last rewrite, or all of sql if nothing was rewritten.
    result.statement.append(sql.substr(copied));
    return result;
}

} // namespace qelvan::db
