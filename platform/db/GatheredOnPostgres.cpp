/*
 * Builds what a statement over several links needs on a PostgreSQL host that has the qelvan_gather
 * extension. pieceForBranch() turns each link's Oracle-dialect piece into SQL the branch server
 * runs. gatherStatement() puts the links, those pieces and one column definition into a call to
 * qelvan.gather, which takes the place of QELVAN_PIECES in the outer statement. prepareStatement()
 * makes the call to qelvan.prepare, and explainGatherFailure() turns a gather error that names a
 * link into a short Chinese message. Link and column names go into the SQL unquoted, so each must
 * first pass plainIdentifier().
 */
#include "db/GatheredOnPostgres.h"

#include "db/AsciiText.h"
#include "db/PostgresDialect.h"
#include "db/RemoteObjects.h"

#include <QRegularExpression>
#include <QString>

namespace qelvan::db {

// to_regprocedure gives NULL instead of an error when no such function exists, so this yields one
// row of false rather than failing.
const char* const kGatherAvailableStatement =
    "SELECT p IS NOT NULL AND has_function_privilege(p, 'EXECUTE') "
    "FROM to_regprocedure('qelvan.gather(text[],text[],text)') p";

namespace {

// ASCII only: a letter or underscore first, then letters, digits or underscores. An empty name
// fails.
bool plainIdentifier(std::string_view name)
{
    if (name.empty() || !((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z') || name[0] == '_'))
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The branch's columns as the host reads them back. Amounts are NUMERIC on
// every server: read as numeric they are summed again exactly, as the one
// statement sums them.
std::string columnList(const std::vector<Column>& columns)
{
    std::string list;
    for (const Column& column : columns) {
        if (!plainIdentifier(column.name))
            throw DatabaseError("列名“" + column.name + "”无效：只能由字母、数字和下划线组成");
        // Any column type other than Integer and Float is read back as text. For example, columns
        // A (Integer) and B (text) give "A numeric, B text".
        const char* type = "text";
        if (column.type == ColumnType::Integer || column.type == ColumnType::Float)
            type = "numeric";
        list += (list.empty() ? "" : ", ") + column.name + " " + type;
    }
    // The AS clause in gatherStatement() needs at least one column.
    if (list.empty())
        throw DatabaseError("语句没有列");
    return list;
}

std::string textArray(const std::vector<std::string>& items)
{
    // For example, {"L1","L2"} gives ARRAY['L1','L2']::text[]. The cast keeps an empty list typed.
    std::string array = "ARRAY[";
    for (size_t i = 0; i < items.size(); ++i)
        array += (i ? "," : "") + quotedSql(items[i], '\'');
    return array + "]::text[]";
}

// The companies a piece reads, from its GSDW00 condition. (Qt's regular
// expressions: std::regex would leave its templates among the library's
// exported symbols.)
std::vector<std::string> companiesOf(const std::string& piece)
{
    // Capture 1 holds either "= 'X'" or "IN (...)", and each quoted code in it is taken. "GSDW00
    // IN ('01','02')" gives {"01","02"}. Only the first GSDW00 condition in the piece is read.
    static const QRegularExpression condition(QStringLiteral(R"(GSDW00\s*(=\s*'[^']*'|IN\s*\(([^)]*)\)))"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression code(QStringLiteral("'([^']*)'"));
    std::vector<std::string> codes;
    const QRegularExpressionMatch m = condition.match(QString::fromStdString(piece));
    if (!m.hasMatch())
        return codes;
    auto it = code.globalMatch(m.captured(1));
    while (it.hasNext())
        codes.push_back(it.next().captured(1).toStdString());
    return codes;
}

// At most this much of a branch's words in the error box; the host
// server's log keeps the whole message (every ERROR is logged there).
constexpr size_t kShownBytes = 600;
constexpr size_t kShownLines = 8;

// Stops at 600 bytes or at the eighth newline, whichever comes first; at a newline the text ends
// just before it.
std::string cut(std::string text)
{
    size_t lines = 0;
    size_t end = 0;
    while (end < text.size() && end < kShownBytes) {
        if (text[end] == '\n' && ++lines >= kShownLines)
            break;
        ++end;
    }
    // Text that fits is returned without the truncation note.
    if (end >= text.size())
        return text;
    // Not inside a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text + "……（信息过长，已截断；全文记录在主机数据库服务器的日志中）";
}

// Only trailing newlines, spaces and carriage returns are removed.
std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

std::string pieceForBranch(std::string_view piece)
{
    // Matches only a qualified column (alias.column) inside TRUNC, compared with >= or <= to a
    // TO_DATE in the YYYY-MM-DD format.
    static const QRegularExpression day(
        QStringLiteral(R"(TRUNC\(\s*([A-Za-z_][A-Za-z0-9_]*\.[A-Za-z_][A-Za-z0-9_]*)\s*\)\s*(>=|<=)\s*)"
                       R"(TO_DATE\(\s*'(\d{4}-\d{2}-\d{2})'\s*,\s*'YYYY-MM-DD'\s*\))"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(piece.data(), qsizetype(piece.size()));
    QString plainText;
    qsizetype last = 0;
    auto it = day.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The text between the previous match and this one is copied unchanged; last marks where
        // the previous match ended.
        plainText += text.mid(last, m.capturedStart() - last);
        // TRUNC(A.D)>=TO_DATE('2024-01-01','YYYY-MM-DD') becomes A.D>=DATE '2024-01-01'. With <=
        // it becomes A.D<DATE '2024-01-01'+1, which keeps every time on that day.
        if (m.captured(2) == QLatin1String(">="))
            plainText += m.captured(1) + QLatin1String(">=DATE '") + m.captured(3) + QLatin1Char('\'');
        else
            plainText += m.captured(1) + QLatin1String("<DATE '") + m.captured(3) + QLatin1String("'+1");
        last = m.capturedEnd();
    }
    plainText += text.mid(last);
    const std::string plain = plainText.toStdString();

    // Joins the qualifiers and the object with dots, leaving out the link.
    const auto namer = [](const RemoteName& name) {
        std::string local;
        for (std::string_view qualifier : name.qualifiers)
            local.append(qualifier).append(".");
        return local.append(name.object);
    };
    // Only TRUNC and TO_DATE are given a name here; any other function gets none.
    const auto functions = [](std::string_view function) -> std::optional<std::string> {
        const std::string upper = asciiUpper(function);
        if (upper == "TRUNC")
            return std::string("pg_catalog.date");
        if (upper == "TO_DATE")
            return std::string("pg_catalog.to_date");
        return std::nullopt;
    };
    return rewriteRemoteObjects(plain, namer, functions).statement;
}

std::string gatherStatement(const GatheredStatement& statement, const std::string& outerOnHost)
{
    if (statement.pieces.empty())
        throw DatabaseError("语句没有要查询的数据库链接");
    std::vector<std::string> links;
    std::vector<std::string> pieces;
    // Links are compared after plainLinkName(), so two spellings that give one name count as a
    // repeat.
    for (const LinkPiece& piece : statement.pieces) {
        const std::string link = plainLinkName(piece.link);
        if (!plainIdentifier(link))
            throw DatabaseError("数据库链接名“" + piece.link + "”无效：只能由字母、数字和下划线组成");
        for (const std::string& known : links)
            if (known == link)
                throw DatabaseError("数据库链接“" + link + "”在语句中出现了两次");
        links.push_back(link);
        pieces.push_back(pieceForBranch(piece.statement));
    }
    const std::string columns = columnList(statement.columns);
    // Only the first QELVAN_PIECES is replaced.
    static constexpr std::string_view kPieces = GatheredStatement::piecesName;
    std::string host = outerOnHost;
    const auto at = host.find(kPieces);
    if (at == std::string::npos)
        throw DatabaseError("语句没有读取各数据库链接的结果");
    // The columns appear twice: quoted, as gather's third argument, and bare, as the column
    // definition a record-returning function needs. The alias QELVAN_PIECES keeps the outer
    // statement's references to it working.
    host.replace(at, kPieces.size(),
                 "(SELECT * FROM qelvan.gather(" + textArray(links) + "," + textArray(pieces) + "," +
                     quotedSql(columns, '\'') + ") AS QELVAN_PIECES(" + columns + "))");
    return host;
}

std::string prepareStatement(const std::vector<std::string>& links)
{
    // A link that is not a plain identifier is left out rather than refused.
    std::vector<std::string> plain;
    for (const std::string& link : links)
        if (plainIdentifier(plainLinkName(link)))
            plain.push_back(plainLinkName(link));
    return "SELECT qelvan.prepare(" + textArray(plain) + ")";
}

std::string explainGatherFailure(const std::string& serverMessage, const GatheredStatement& statement)
{
    // No match makes this return empty, so the caller keeps the server's own message.
    static const QRegularExpression named(QStringLiteral("qelvan_gather: link ([A-Za-z_][A-Za-z0-9_]*): "));
    const QString message = QString::fromStdString(serverMessage);
    const QRegularExpressionMatch m = named.match(message);
    if (!m.hasMatch())
        return {};
    const std::string link = m.captured(1).toStdString();
    std::string words = trimmed(message.mid(m.capturedEnd()).toStdString());
    // The server's own framing around the branch's words.
    for (const char* tail : {"\nCONTEXT:", "\n(QPSQL", "\nQPSQL"}) {
        const auto at = words.find(tail);
        if (at != std::string::npos)
            words.resize(at);
    }
    words = trimmed(words);

    std::string companies;
    // piece.link is upper-cased before it is compared with the captured name. A piece's own
    // companies text is used at once; otherwise the codes from every matching piece's GSDW00
    // condition are joined with "、".
    for (const LinkPiece& piece : statement.pieces) {
        if (asciiUpper(piece.link) != link)
            continue;
        if (!piece.companies.empty()) {
            companies = piece.companies;
            break;
        }
        for (const std::string& code : companiesOf(piece.statement))
            companies += (companies.empty() ? "" : "、") + code;
    }
    std::string who = "数据库链接“" + link + "”";
    if (!companies.empty())
        who += "（公司 " + companies + "）";

    std::string what;
    // rfind(x, 0) == 0 tests for a prefix. The reason is the text after "DETAIL:" (7 bytes), or
    // all of the words when there is none.
    if (words.rfind("could not establish connection", 0) == 0) {
        const auto detail = words.find("DETAIL:");
        std::string reason = detail == std::string::npos ? words : words.substr(detail + 7);
        reason.erase(0, reason.find_first_not_of(' '));
        what = "无法连接" + who + "的服务器：" + trimmed(reason);
    } else if (words.rfind("no answer within", 0) == 0) {
        what = who + "的服务器没有应答：" + words;
    } else if (words.find("terminating connection") != std::string::npos ||
               words.find("server closed the connection") != std::string::npos ||
               words.find("could not send query") != std::string::npos ||
               words.find("could not receive data") != std::string::npos) {
        what = who + "的服务器中断了连接：" + words;
    } else {
        what = who + "出错：" + words;
    }
    // Cut after assembly, so the link and companies at the front always stay.
    return cut(what);
}

} // namespace qelvan::db
