// The embedded engine's SUM against an exact reference: each line counts as
// the decimal its double holds (decimalOf, checked on its own by the tests),
// the reference adds those decimals digit by digit and rounds once, and SUM
// must give that double, that whole number or that refusal, whatever the
// magnitudes, signs and noise of the lines.

#include "db/DecimalSum.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A magnitude in base 10^9, lowest limb first.
using Limbs = std::vector<std::uint32_t>;
// Each limb holds 0 to 999999999, so two limbs plus a carry always fit in 64 bits.
constexpr std::uint32_t kBase = 1000000000;

// Appends `zeros` zeros to scale the digits to the common lowest exponent, then cuts nine digits
// at a time from the right. "1234567890123" with no zeros gives {567890123, 1234}.
Limbs fromDigits(const std::string& digits, int zeros)
{
    std::string all = digits + std::string(size_t(zeros), '0');
    Limbs out;
    for (int end = int(all.size()); end > 0; end -= 9) {
        const int start = end > 9 ? end - 9 : 0;
        out.push_back(std::uint32_t(std::strtoul(all.substr(size_t(start), size_t(end - start)).c_str(), nullptr, 10)));
    }
    return out;
}

// Grows `to` to the longer length and adds limb by limb with carry. A carry left at the end
// becomes a new top limb: {999999999} plus {1} gives {0, 1}.
void addTo(Limbs& to, const Limbs& v)
{
    if (to.size() < v.size())
        to.resize(v.size(), 0);
    std::uint64_t carry = 0;
    for (size_t i = 0; i < to.size(); ++i) {
        const std::uint64_t s = std::uint64_t(to[i]) + (i < v.size() ? v[i] : 0) + carry;
        to[i] = std::uint32_t(s % kBase);
        carry = s / kBase;
    }
    if (carry)
        to.push_back(std::uint32_t(carry));
}

// Compares from the highest limb down and treats missing limbs as zero, so lengths may differ.
// Returns -1, 0 or 1.
int compare(const Limbs& a, const Limbs& b)
{
    size_t n = std::max(a.size(), b.size());
    while (n-- > 0) {
        const std::uint32_t x = n < a.size() ? a[n] : 0, y = n < b.size() ? b[n] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Borrows limb by limb; the result keeps the length of `a`, so high limbs may be zero.
Limbs minus(const Limbs& a, const Limbs& b)   // a >= b
{
    Limbs out = a;
    std::int64_t borrow = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        std::int64_t d = std::int64_t(out[i]) - (i < b.size() ? b[i] : 0) - borrow;
        borrow = d < 0;
        if (d < 0)
            d += kBase;
        out[i] = std::uint32_t(d);
    }
    return out;
}

// The top limb is printed unpadded and every lower one as nine digits: {5, 1} gives "1000000005".
// Zero top limbs only add leading zeros, which strtod ignores.
std::string digitsOf(const Limbs& v)
{
    std::string out;
    for (size_t i = v.size(); i-- > 0;) {
        char part[16];
        std::snprintf(part, sizeof part, out.empty() ? "%u" : "%09u", v[i]);
        out += part;
    }
    return out.empty() ? "0" : out;
}

// One line's value: sign, then digits times ten to the exponent.
struct Term {
    bool negative;
    std::string digits;
    int exponent;
};

// What SUM must give: Null when no line counts, Whole for integers only, Real once any double is
// present, and Error for a refused sum.
struct Expected {
    enum { Null, Whole, Real, Error } kind = Null;
    std::int64_t whole = 0;
    double real = 0;
};

// Integers alone are added in 128 bits, which cannot overflow for 40 lines, and outside the int64
// range the refusal is expected. With any double, all terms are added exactly at the lowest
// exponent and rounded once by strtod. For example, 5 and a double holding 25e-1 give lowest -1,
// 50 + 25 = 75, and "75e-1" reads as 7.5.
Expected reference(const std::vector<sqlite3_int64>& wholes, const std::vector<double>& reals)
{
    Expected e;
    if (wholes.empty() && reals.empty())
        return e;
    if (reals.empty()) {
        __int128 sum = 0;
        for (sqlite3_int64 w : wholes)
            sum += w;
        if (sum > INT64_MAX || sum < INT64_MIN) {
            e.kind = Expected::Error;
            return e;
        }
        e.kind = Expected::Whole;
        e.whole = std::int64_t(sum);
        return e;
    }
    bool plus = false, minusInfinity = false;
    std::vector<Term> terms;
    for (sqlite3_int64 w : wholes) {
        // Negating in unsigned arithmetic gives INT64_MIN its magnitude 9223372036854775808
        // without overflow.
        const std::uint64_t m = w < 0 ? 0 - std::uint64_t(w) : std::uint64_t(w);
        terms.push_back({w < 0, std::to_string(m), 0});
    }
    for (double r : reals) {
        if (std::isinf(r)) {
            (r > 0 ? plus : minusInfinity) = true;
            continue;
        }
        const qelvan::db::Decimal d = qelvan::db::decimalOf(r);
        terms.push_back({d.negative, std::to_string(d.digits), d.exponent});
    }
    e.kind = Expected::Real;
    // Infinities of both signs have no sum and are expected to be refused; one sign alone gives
    // that infinity whatever the finite lines are.
    if (plus && minusInfinity) {
        e.kind = Expected::Error;
        return e;
    }
    if (plus || minusInfinity) {
        e.real = plus ? HUGE_VAL : -HUGE_VAL;
        return e;
    }
    // Starting at 0 keeps the exponent-0 integer terms and every other term at a zero count that
    // is never negative.
    int lowest = 0;
    for (const Term& t : terms)
        lowest = std::min(lowest, t.exponent);
    Limbs positive, negative;
    for (const Term& t : terms)
        addTo(t.negative ? negative : positive, fromDigits(t.digits, t.exponent - lowest));
    const int order = compare(positive, negative);
    const Limbs rest = order >= 0 ? minus(positive, negative) : minus(negative, positive);
    const std::string text = (order < 0 ? "-" : "") + digitsOf(rest) + "e" + std::to_string(lowest);
    e.real = std::strtod(text.c_str(), nullptr);
    // -0 compares equal to 0, so this turns it into +0, which matters because the check below
    // compares bits.
    if (e.real == 0)
        e.real = 0;   // no -0
    return e;
}

// Amounts of up to twelve digits with zero to eight decimal places; case 2 spreads them over the
// whole double range, giving subnormals, zeros and infinities.
double decimalLike(FuzzedDataProvider& in)
{
    static const double tenths[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
    const double a = double(in.ConsumeIntegralInRange<std::int64_t>(-999999999999, 999999999999))
                     * tenths[in.ConsumeIntegralInRange<int>(0, 8)];
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        return a;
    case 1:   // quantity times price times tax, as the summary's statements compute amounts
        return a * double(in.ConsumeIntegralInRange<int>(1, 99999)) * 1e-2 * 1.17;
    default:
        return a * std::pow(10.0, in.ConsumeIntegralInRange<int>(-320, 300));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        std::abort();
    qelvan::db::registerDecimalSum(db);
    sqlite3_exec(db, "CREATE TABLE T(V)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES(?)", -1, &insert, nullptr);

    std::vector<sqlite3_int64> wholes;
    std::vector<double> reals;
    const int lines = in.ConsumeIntegralInRange<int>(0, 40);
    for (int i = 0; i < lines && in.remaining_bytes() > 0; ++i) {
        switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0: {
            const sqlite3_int64 w = in.ConsumeIntegral<sqlite3_int64>();
            sqlite3_bind_int64(insert, 1, w);
            wholes.push_back(w);
            break;
        }
        case 1: {
            // Raw bits reach every double, including infinities, subnormals and -0. NaN is
            // inserted as NULL and kept out of the reference.
            const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
            double r;
            std::memcpy(&r, &bits, sizeof r);
            if (std::isnan(r)) {   // stored as NULL, skipped by SUM
                sqlite3_bind_null(insert, 1);
                break;
            }
            sqlite3_bind_double(insert, 1, r);
            reals.push_back(r);
            break;
        }
        default: {
            const double r = decimalLike(in);
            if (std::isnan(r)) {
                sqlite3_bind_null(insert, 1);
                break;
            }
            sqlite3_bind_double(insert, 1, r);
            reals.push_back(r);
        }
        }
        // Stepping and resetting reuses the one prepared insert, and each pass binds a new value.
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);

    const Expected want = reference(wholes, reals);
    sqlite3_stmt* sum = nullptr;
    sqlite3_prepare_v2(db, "SELECT SUM(V) FROM T", -1, &sum, nullptr);
    const int rc = sqlite3_step(sum);
    bool same = false;
    // A failed step matches only an expected refusal: int64 overflow, or infinities of both signs.
    if (rc != SQLITE_ROW) {
        same = want.kind == Expected::Error;
    } else {
        switch (sqlite3_column_type(sum, 0)) {
        case SQLITE_NULL:
            same = want.kind == Expected::Null;
            break;
        case SQLITE_INTEGER:
            same = want.kind == Expected::Whole && sqlite3_column_int64(sum, 0) == want.whole;
            break;
        case SQLITE_FLOAT: {
            const double got = sqlite3_column_double(sum, 0);
            // The bits must match exactly, so one rounding step away or a zero of the other sign
            // fails.
            same = want.kind == Expected::Real && std::memcmp(&got, &want.real, sizeof got) == 0;
            if (!same)
                std::fprintf(stderr, "SUM %.17g, exact %.17g\n", got, want.real);
            break;
        }
        // Text or blob results never match.
        default:
            break;
        }
    }
    sqlite3_finalize(sum);
    sqlite3_close(db);
    if (!same)
        std::abort();
    return 0;
}
