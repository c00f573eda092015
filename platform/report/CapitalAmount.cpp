#include "CapitalAmount.h"

#include "format/DecimalDigits.h"

#include <cmath>
#include <string>

namespace qelvan::report {

namespace {

const QChar kDigits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
// Units inside a group of four digits, from the group's last digit up.
const QString kPlaces[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
// Sixteen digits reach 仟万亿. A seventeenth would need 亿亿, a unit stacked
// on itself that the rules for documents do not name, and a double no longer
// holds such an amount to the yuan anyway.
constexpr size_t kMaxYuanDigits = 16;

QChar digit(char c)
{
    return kDigits[c - '0'];
}

// The yuan part, without 元, counted as amounts are read: 万 every four
// digits, 亿 every eight, and the number of 亿 counted again with 万
// (壹万亿 for 10^12, 壹万贰仟叁佰肆拾伍亿 for 1,2345,0000,0000, never
// 壹万亿贰仟…亿). `digits` has no leading zeros.
QString yuanText(const std::string& digits)
{
    QString out;
    bool zeroPending = false;
    const size_t count = digits.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t position = count - 1 - i;   // 0 for the yuan digit
        if (digits[i] == '0') {
            zeroPending = true;
        } else {
            if (zeroPending)
                out += kDigits[0];
            zeroPending = false;
            out += digit(digits[i]);
            out += kPlaces[position % 4];
        }
        // Everything above 亿 is a number of 亿, never zero here (no leading
        // zeros). A group of four zeros gets no 万 of its own; the zeros
        // before and after it still make a single 零 (壹亿零壹元).
        if (position == 8) {
            out += u'亿';
        } else if (position % 4 == 0 && position > 0) {
            const std::string group = digits.substr(i + 1 < 4 ? 0 : i + 1 - 4, std::min<size_t>(4, i + 1));
            if (group.find_first_not_of('0') != std::string::npos)
                out += u'万';
        }
    }
    return out;
}

} // namespace

std::optional<QString> capitalAmount(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Rounded as the number patterns round, so the words match the total
    // printed beside them.
    format::DecimalDigits decimal = format::DecimalDigits::fromDouble(value);
    decimal.roundToSignificant(15);
    decimal.roundToFraction(2);
    const std::string yuan = decimal.integerDigits();
    if (yuan.size() > kMaxYuanDigits)
        return std::nullopt;
    const std::string cents = decimal.fractionDigits(2);
    const char jiao = cents[0];
    const char fen = cents[1];

    if (decimal.isZero())
        return QStringLiteral("零元整");

    QString out;
    if (decimal.negative)
        out += u'负';
    if (!yuan.empty()) {
        out += yuanText(yuan) + u'元';
        if (jiao == '0' && fen == '0')
            return out + u'整';
        if (jiao == '0')
            out += kDigits[0];
    }
    if (jiao != '0')
        out += digit(jiao) + QStringLiteral("角");
    // 整 after 角 as after 元: the accounting rules want it wherever 分 is
    // missing, the payment rules allow it there.
    if (fen == '0')
        return out + u'整';
    return out + digit(fen) + QStringLiteral("分");
}

} // namespace qelvan::report
