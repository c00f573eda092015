/*
 * Keeps a double as a sign, its significant decimal digits without trailing zeros, and pointPos,
 * the point's place counted from the first digit: fromDouble fills them, roundAt rounds half up at
 * a digit index, and integerDigits and fractionDigits read them back padded with zeros.
 */
#include "DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qelvan::format {

DecimalDigits DecimalDigits::fromDouble(double value)
{
    DecimalDigits d;
    d.negative = std::signbit(value);
    // Zero keeps no digits but keeps its sign, so -0.0 comes back negative.
    if (value == 0.0)
        return d;
    // Scientific form keeps huge and tiny magnitudes short: "d.ddde±x".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const char* p = buf;
    const char* end = res.ptr;
    int exponent = 0;
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    if (p != end) {
        const char* e = p + 1;
        if (e != end && *e == '+')   // from_chars takes a minus sign only
            ++e;
        std::from_chars(e, end, exponent);
    }
    // The scientific exponent counts from after the first digit, so 123.45 ("1.2345e+02") gives
    // digits 12345 and pointPos 3.
    d.pointPos = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

void DecimalDigits::roundAt(int keep)
{
    if (keep >= static_cast<int>(digits.size()))
        return;
    // A place before the first digit rounds everything away, as 0.001 to one decimal does.
    if (keep < 0) {
        digits.clear();
        return;
    }
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
            } else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        // A carry out of every digit: 9.95 to one decimal becomes digits 1 at pointPos 2, that is
        // 10.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++pointPos;
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}

void DecimalDigits::roundToFraction(int fractionDigits)
{
    roundAt(pointPos + fractionDigits);
}

void DecimalDigits::roundToSignificant(int count)
{
    roundAt(count);
}

std::string DecimalDigits::integerDigits() const
{
    if (pointPos <= 0 || digits.empty())
        return {};
    std::string out = digits.substr(0, static_cast<size_t>(pointPos));
    out.append(static_cast<size_t>(pointPos) - out.size(), '0');
    return out;
}

std::string DecimalDigits::fractionDigits(int count) const
{
    std::string out(static_cast<size_t>(count), '0');
    for (int i = 0; i < count; ++i) {
        // Places outside the digits read 0: 0.05 (5, pointPos -1) gives 05 for two.
        const int idx = pointPos + i;
        if (idx >= 0 && idx < static_cast<int>(digits.size()))
            out[static_cast<size_t>(i)] = digits[static_cast<size_t>(idx)];
    }
    return out;
}

} // namespace qelvan::format
