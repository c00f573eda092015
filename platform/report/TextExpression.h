#pragma once
// The text of a template object, compiled once per preparation: literal
// pieces, and expressions in square brackets. Variables and the print
// date/time do not change while a report is prepared, so they are resolved
// at compile time; fields and page numbers are read per band. A function
// call over variables only is worked out at compile time as well.

#include "ReportTemplate.h"

#include "format/NumberFormat.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace qelvan::report {

class DataLink;

/// A function templates can call: its value from the values of its
/// arguments (a null variant shows nothing). Throws ReportError with the
/// reason when it cannot use them.
using ReportFunction = QVariant (*)(const std::vector<QVariant>& arguments);

/// One argument of a call: a field of a data link, read per row, or a
/// value fixed at compile time (a variable's).
struct CallArgument {
    const DataLink* link = nullptr;
    int field = -1;
    QVariant value;
};

struct TextSegment {
    enum class Kind { Literal, Field, Page, Pages, Row, Call };
    Kind kind = Kind::Literal;
    QString text;                   ///< the literal
    const DataLink* link = nullptr; ///< for Field
    int field = -1;                 ///< for Field
    ReportFunction function = nullptr;   ///< for Call
    std::vector<CallArgument> arguments; ///< for Call
};

struct CompiledText {
    std::vector<TextSegment> segments;
    format::NumberPattern pattern;  ///< the object's display format, parsed
    bool isConstant() const { return segments.empty() || (segments.size() == 1 && segments[0].kind == TextSegment::Kind::Literal); }
    bool usesPageCount() const;
};

struct CompileContext {
    std::function<const DataLink*(const QString& name)> findLink;
    QDateTime printTime;
};

/// Throws ReportError naming the object and the faulty expression: an
/// unknown variable, data link, field or built-in value, an unterminated
/// bracket, an invalid display format, a function called with the wrong
/// number of arguments, or one that cannot use the variables it is given.
CompiledText compileText(const TextObject& object, const CompileContext& context);

/// A value as text: numbers through the display pattern when there is one
/// (in the general form otherwise), texts as they are, NULL as nothing.
QString formatValue(const QVariant& value, const format::NumberPattern& pattern);

/// The text of one segment that is not a literal. A call whose field
/// arguments it cannot use (a text that is not a number) shows nothing.
QString segmentText(const TextSegment& segment, const format::NumberPattern& pattern, int page, int pageCount,
                    int row);

} // namespace qelvan::report
