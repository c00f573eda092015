#include "Parameters.h"

#include "Cp936.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace qelvan::entry {

namespace {

// Reads element `index`: the 32-bit length before the text, capped, and the
// text, which must end in a NUL exactly at that length and hold none before.
// Only bytes up to the first NUL (or the cap) are ever looked at, so a length
// that claims more than the host holds cannot read past the host's string.
QString readCountedString(const char* text, int index)
{
    if (!text)
        return {};
    const std::string which = "showdll: parameter " + std::to_string(index);
    std::int32_t length = 0;
    std::memcpy(&length, text - 4, sizeof length);
    if (length < 0)
        throw std::invalid_argument(which + " has a negative length (" + std::to_string(length) + ")");
    if (length > maxParameterBytes)
        throw std::invalid_argument(which + " is " + std::to_string(length) + " bytes long; at most "
                                    + std::to_string(maxParameterBytes) + " are accepted");
    const std::size_t end = strnlen(text, std::size_t(length) + 1);
    if (end < std::size_t(length))
        throw std::invalid_argument(which + " holds a NUL byte at byte " + std::to_string(end + 1) + " of its "
                                    + std::to_string(length) + "; texts cannot contain NUL bytes");
    if (end > std::size_t(length))
        throw std::invalid_argument(which + " is not terminated after its " + std::to_string(length)
                                    + " bytes (not NUL-terminated at its length)");
    return decodeCp936(std::string_view(text, std::size_t(length)));
}

// A text quoted in an error: long ones are cut, so the message stays readable.
std::string quoted(const QString& text)
{
    constexpr int shown = 40;
    if (text.size() <= shown)
        return "'" + text.toStdString() + "'";
    return "'" + text.left(shown).toStdString() + "...' (" + std::to_string(text.size()) + " characters)";
}

} // namespace

QStringList readParameters(const char* const* params, std::int32_t highIndex)
{
    if (!params)
        throw std::invalid_argument("showdll: the parameter array is null");
    if (highIndex < parameterCount - 1)
        throw std::invalid_argument("showdll: the parameter array has " + std::to_string(std::int64_t(highIndex) + 1) +
                                    " elements, at least 12 are needed");
    QStringList texts;
    texts.reserve(parameterCount);
    for (int i = 0; i < parameterCount; ++i)
        texts.append(readCountedString(params[i], i));
    return texts;
}

int parameterToInt(const QString& text, const char* what)
{
    auto fail = [&] {
        throw std::invalid_argument(quoted(text) + " is not a decimal integer (" + what + ")");
    };
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        fail();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            fail();
        value = value * 10 + (c.unicode() - '0');
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            fail();
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        fail();
    return int(value);
}

} // namespace qelvan::entry
