/*
 * Compiles a text object's content, with its bracketed expressions, into a list of segments once,
 * then renders them per page and row through segmentText. Compiler::run copies plain text, turns
 * "[[" into "[" and hands each [ ... ] to compileExpression. That tries a system value (@page and
 * the like), then a function call, a variable, and finally link.field. Variables, print date and
 * time, and calls over variables only are folded into literal text. Page, page count, row, fields
 * and calls over fields stay as segments read when rendered.
 */
#include "TextExpression.h"

#include "CapitalAmount.h"
#include "DataLink.h"
#include "ReportError.h"
#include "Variables.h"

#include "format/DateFormat.h"
#include "format/FormatSettings.h"
#include "format/NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace qelvan::report {

namespace {

// A function's number: nothing for NULL and blank text. The sales window's
// totals are texts as the grid shows them (" 20100.00", "-3.20": no grouping;
// a negative quantity total " 0.00" shows as "- 12.00", the sign before the
// pattern's blank), so text is read with the process's decimal point and
// nothing else; a text with another separator is refused rather than misread.
std::optional<double> numberArgument(const QVariant& value)
{
    // NULL and blank text count as no value, so the function returns NULL rather than failing.
    if (value.isNull())
        return std::nullopt;
    // Non-text values convert directly; one that gives no finite number is an error.
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
        throw ReportError(QStringLiteral("“%1”不是数字").arg(value.toString()));
    }
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // A sign set apart from the digits by blanks is joined to them, so "- 12.00" reads as -12.00.
    if (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))
        text = text.front() + text.mid(1).trimmed();
    const QChar point = format::processSettings().decimalSeparator;
    QString plain;
    plain.reserve(text.size());
    // Maps the process decimal point to '.' for the C locale and any other '.' or ',' to '#',
    // which makes the parse fail. Example: with ',' as the point, "3,20" becomes "3.20", but
    // "1.000,5" becomes "1#000.5" and is refused.
    for (QChar c : text) {
        if (c == point)
            plain += QLatin1Char('.');
        else if (c == QLatin1Char('.') || c == QLatin1Char(','))
            plain += QLatin1Char('#');
        else
            plain += c;
    }
    bool ok = false;
    const double number = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(number))
        throw ReportError(QStringLiteral("“%1”不是数字").arg(text));
    return number;
}

QVariant capitalFunction(const std::vector<QVariant>& arguments)
{
    // The arity check made when compiling guarantees exactly one argument here.
    const std::optional<double> amount = numberArgument(arguments[0]);
    if (!amount)
        return {};
    // An amount beyond what capital numerals write gets the mark a number
    // too wide for its box gets (format/TextFit.h): the rest of the report
    // is still worth having, and nothing passes for a wrong amount.
    return capitalAmount(*amount).value_or(QStringLiteral("###"));
}

QVariant divideFunction(const std::vector<QVariant>& arguments)
{
    const std::optional<double> dividend = numberArgument(arguments[0]);
    const std::optional<double> divisor = numberArgument(arguments[1]);
    // A missing operand or a zero divisor gives NULL, which formatValue renders as empty text.
    // Example: 10 and 4 give 2.5, and 10 and 0 give nothing.
    if (!dividend || !divisor || *divisor == 0)
        return {};
    return *dividend / *divisor;
}

struct FunctionEntry {
    QLatin1String name;
    // How many arguments a call must have, checked when compiling.
    size_t arity;
    ReportFunction function;
};

const FunctionEntry kFunctions[] = {
    {QLatin1String("capital"), 1, &capitalFunction},
    {QLatin1String("divide"), 2, &divideFunction},
};

const FunctionEntry* findFunction(QStringView name)
{
    // Names match in any case, so DIVIDE(...) calls divide.
    for (const FunctionEntry& f : kFunctions)
        if (name.compare(f.name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The arguments between a call's parentheses, split at commas outside quotes.
QStringList splitArguments(const QString& s)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    // Quote characters stay in the parts for unquote to strip later. Example: "a,b", x splits into
    // "a,b" (quotes kept) and x. An empty argument text gives one empty part.
    for (QChar c : s) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current.trimmed();
    return parts;
}

QVariant callValue(const TextSegment& call)
{
    std::vector<QVariant> values;
    values.reserve(call.arguments.size());
    for (const CallArgument& a : call.arguments)
        values.push_back(a.link ? a.link->value(a.field) : a.value);
    return call.function(values);
}

QString unquote(QString s)
{
    s = s.trimmed();
    // Only a pair of quotes enclosing the whole trimmed text is removed; a lone quote stays.
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        return s.mid(1, s.size() - 2);
    return s;
}

// The first '.' outside double quotes, or -1.
qsizetype dotOutsideQuotes(const QString& s)
{
    bool quoted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A '.' inside quotes belongs to a name, so "a.b".c splits at the dot after the closing
        // quote.
        if (s[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (s[i] == QLatin1Char('.') && !quoted)
            return i;
    }
    return -1;
}

class Compiler {
public:
    Compiler(const TextObject& object, const CompileContext& context) : m_object(object), m_context(context) {}

    CompiledText run()
    {
        // An invalid format is reported against the first expression in the content, or the whole
        // content when it has none.
        if (!m_object.format.isEmpty() && !format::isValidPattern(m_object.format))
            fail(firstExpression(), QStringLiteral("显示格式“%1”无效").arg(m_object.format));
        m_out.pattern = format::NumberPattern(m_object.format);

        const QString& s = m_object.content;
        QString literal;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] != QLatin1Char('[')) {
                literal += s[i];
                continue;
            }
            // Only '[' is doubled to escape it; a ']' outside an expression is plain text.
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('[')) {   // "[[" is a literal bracket
                literal += s[i];
                ++i;
                continue;
            }
            const qsizetype end = closingBracket(s, i + 1);
            if (end < 0)
                fail(s.mid(i), QStringLiteral("缺少“]”"));
            const QString expression = s.mid(i, end - i + 1);
            TextSegment segment = compileExpression(expression, s.mid(i + 1, end - i - 1).trimmed());
            // Expressions that compiled to text merge into the surrounding literal. Example: "Date
            // [@date] of [@page]" yields one literal holding the formatted date, then a Page
            // segment.
            if (segment.kind == TextSegment::Kind::Literal) {
                literal += segment.text;
            } else {
                flush(literal);
                m_out.segments.push_back(std::move(segment));
            }
            // Resumes after the ']'; the loop's increment steps past it.
            i = end;
        }
        flush(literal);
        return std::move(m_out);
    }

private:
    static qsizetype closingBracket(const QString& s, qsizetype from)
    {
        // A ']' inside double quotes does not close the expression, so quoted names may contain
        // it.
        bool quoted = false;
        for (qsizetype i = from; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('"'))
                quoted = !quoted;
            else if (s[i] == QLatin1Char(']') && !quoted)
                return i;
        }
        return -1;
    }

    QString firstExpression() const
    {
        const qsizetype open = m_object.content.indexOf(QLatin1Char('['));
        if (open < 0)
            return m_object.content;
        const qsizetype close = closingBracket(m_object.content, open + 1);
        return close < 0 ? m_object.content.mid(open) : m_object.content.mid(open, close - open + 1);
    }

    [[noreturn]] void fail(const QString& expression, const QString& why) const
    {
        throw ReportError(
            QStringLiteral("报表对象“%1”的表达式“%2”有错误：%3").arg(m_object.name, expression, why));
    }

    void flush(QString& literal)
    {
        // Empty runs add no segment, so adjacent expressions leave no blank literals between them.
        if (literal.isEmpty())
            return;
        TextSegment seg;
        seg.text = std::move(literal);
        m_out.segments.push_back(std::move(seg));
        literal.clear();
    }

    TextSegment compileExpression(const QString& expression, const QString& inner)
    {
        TextSegment seg;
        if (inner.isEmpty())
            fail(expression, QStringLiteral("表达式为空"));

        // Date and time are fixed from the context's print time when compiling, so every page
        // shows the same value; page, pages and row are left for rendering.
        if (inner.startsWith(QLatin1Char('@'))) {
            const QString name = inner.mid(1).toLower();
            if (name == QLatin1String("page")) seg.kind = TextSegment::Kind::Page;
            else if (name == QLatin1String("pages")) seg.kind = TextSegment::Kind::Pages;
            else if (name == QLatin1String("row")) seg.kind = TextSegment::Kind::Row;
            else if (name == QLatin1String("date")) seg.text = format::formatShortDate(m_context.printTime.date());
            else if (name == QLatin1String("time")) seg.text = m_context.printTime.time().toString(QStringLiteral("hh:mm:ss"));
            else fail(expression, QStringLiteral("未知的系统值“%1”").arg(inner));
            return seg;
        }

        // Calls are tried before variables and fields; a name that is not a known function falls
        // through to them.
        if (const auto call = functionCall(expression, inner))
            return *call;

        const qsizetype dot = dotOutsideQuotes(inner);
        // Without a dot outside quotes the expression is a variable, whose value is formatted into
        // literal text now.
        if (dot < 0) {
            const QString name = unquote(inner);
            if (!hasVariable(name))
                fail(expression, QStringLiteral("未知的变量“%1”").arg(name));
            seg.text = formatValue(variable(name), m_out.pattern);
            return seg;
        }

        return compileField(expression, inner, dot);
    }

    // "name(argument, ...)" with the name of a function; anything else is
    // not a call, so a variable named "x(y)" still reads as before.
    std::optional<TextSegment> functionCall(const QString& expression, const QString& inner)
    {
        const qsizetype open = inner.indexOf(QLatin1Char('('));
        // Needs non-empty text before the first '(' and a trailing ')'; the arguments are
        // everything between them.
        if (open <= 0 || !inner.endsWith(QLatin1Char(')')))
            return std::nullopt;
        const QString name = inner.left(open).trimmed();
        const FunctionEntry* function = findFunction(name);
        if (!function)
            return std::nullopt;

        const QStringList parts = splitArguments(inner.mid(open + 1, inner.size() - open - 2));
        if (size_t(parts.size()) != function->arity)
            fail(expression, QStringLiteral("函数“%1”需要 %2 个参数").arg(name).arg(function->arity));
        TextSegment call;
        call.kind = TextSegment::Kind::Call;
        call.function = function->function;
        // Stays true while every argument is a variable; any field argument makes the call run at
        // render time instead.
        bool constant = true;
        for (const QString& part : parts) {
            if (part.isEmpty())
                fail(expression, QStringLiteral("函数“%1”的参数为空").arg(name));
            const TextSegment value = compileArgument(expression, part);
            CallArgument argument;
            if (value.kind == TextSegment::Kind::Field) {
                argument.link = value.link;
                argument.field = value.field;
                constant = false;
            } else {
                // A variable argument's value is stored now; compileArgument has already checked
                // that the name exists.
                argument.value = variable(unquote(part));
            }
            call.arguments.push_back(std::move(argument));
        }
        if (!constant)
            return call;
        // Over variables only: worked out once, and a value it cannot use is
        // the template's fault, reported like an unknown name.
        TextSegment literal;
        try {
            // Errors from the function, such as a variable that is not a number, become compile
            // errors for this expression.
            literal.text = formatValue(callValue(call), m_out.pattern);
        } catch (const ReportError& e) {
            fail(expression, e.message());
        }
        return literal;
    }

    // A variable (checked to exist) or a field; calls do not nest.
    TextSegment compileArgument(const QString& expression, const QString& argument)
    {
        const qsizetype dot = dotOutsideQuotes(argument);
        if (dot < 0) {
            const QString name = unquote(argument);
            if (!hasVariable(name))
                fail(expression, QStringLiteral("未知的变量“%1”").arg(name));
            // An empty segment, not a Field, tells functionCall to read the variable itself.
            return {};
        }
        return compileField(expression, argument, dot);
    }

    TextSegment compileField(const QString& expression, const QString& inner, qsizetype dot)
    {
        TextSegment seg;
        const QString linkName = unquote(inner.left(dot));
        const QString fieldName = unquote(inner.mid(dot + 1));
        // A context without findLink treats every link as unknown. Example: [Orders.total] looks
        // up link Orders and field total.
        const DataLink* link = m_context.findLink ? m_context.findLink(linkName) : nullptr;
        if (!link)
            fail(expression, QStringLiteral("未知的数据连接“%1”").arg(linkName));
        const int field = link->fieldIndex(fieldName);
        if (field < 0)
            fail(expression, QStringLiteral("数据连接“%1”没有字段“%2”").arg(linkName, fieldName));
        seg.kind = TextSegment::Kind::Field;
        seg.link = link;
        seg.field = field;
        return seg;
    }

    const TextObject& m_object;
    const CompileContext& m_context;
    CompiledText m_out;
};

} // namespace

bool CompiledText::usesPageCount() const
{
    // True when any segment is a Pages marker, meaning the total page count is needed to render
    // this text.
    for (const TextSegment& s : segments)
        if (s.kind == TextSegment::Kind::Pages)
            return true;
    return false;
}

CompiledText compileText(const TextObject& object, const CompileContext& context)
{
    return Compiler(object, context).run();
}

QString formatValue(const QVariant& value, const format::NumberPattern& pattern)
{
    // NULL gives empty text. Only the listed numeric types go through the pattern; other types,
    // bool and dates included, use QVariant's own text.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return pattern.format(value.toDouble());
    default:
        return value.toString();
    }
}

QString segmentText(const TextSegment& segment, const format::NumberPattern& pattern, int page, int pageCount,
                    int row)
{
    switch (segment.kind) {
    case TextSegment::Kind::Literal: return segment.text;
    case TextSegment::Kind::Field: return formatValue(segment.link->value(segment.field), pattern);
    // Page, page count and row are ints, so they pass through the object's number pattern too.
    case TextSegment::Kind::Page: return formatValue(page, pattern);
    case TextSegment::Kind::Pages: return formatValue(pageCount, pattern);
    case TextSegment::Kind::Row: return formatValue(row, pattern);
    case TextSegment::Kind::Call:
        // A call failing at render time, such as on a field value that is not a number, prints as
        // empty text instead of stopping the report.
        try {
            return formatValue(callValue(segment), pattern);
        } catch (const ReportError&) {
            return {};
        }
    }
    return {};
}

} // namespace qelvan::report
