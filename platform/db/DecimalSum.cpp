#include "db/DecimalSum.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace qelvan::db {

namespace {

constexpr int kMostDecimals = 15;
// A decimal of at most 15 digits reads back from its double unchanged,
// whatever its magnitude: these are the digits every double holds.
constexpr double kFifteenDigits = 1e15;
constexpr double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kTenths[32] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10,
                                1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21,
                                1e-22, 1e-23, 1e-24, 1e-25, 1e-26, 1e-27, 1e-28, 1e-29, 1e-30, 1e-31};
// Noise of arithmetic on decimals stays within this many units in the last
// place (a product of three decimals rounds four times)...
constexpr std::uint64_t kNoiseUlps = 4;
// ...but a double that a decimal of 16 digits reads back as may be that
// decimal (6022140760.000001, a price of six decimals, is one unit from
// 6022140760): it counts as noise only within two units and past the
// twelfth decimal, where no product of two stored decimals of six places
// reaches...
constexpr std::uint64_t kSixteenDigitNoiseUlps = 2;
constexpr double kSixteenDigitNoise = 1e-12;
// ...and a value is taken for a shorter decimal only where the double holds
// this many more digits after it, all zeros: above about 1e12 a cent's
// fraction is a real digit, not noise.
constexpr int kGuardDigits = 3;

using Wide128 = __int128;

struct PowersOfTen128 {
    Wide128 value[39];
    constexpr PowersOfTen128() : value()
    {
        value[0] = 1;
        for (int i = 1; i < 39; ++i)
            value[i] = value[i - 1] * 10;
    }
};
constexpr PowersOfTen128 kPowers128;

// The exact sum of everything that fits: a 128-bit integer in units of
// 10^-decimals. Past it, the rest goes to a fixed-point integer wide enough
// for any sum of doubles (10^309 times 2^63 values, down to 10^-324).
constexpr int kSmallMostDecimals = 36;
constexpr int kWideScale = 340;    // units of 10^-340
constexpr int kWideLimbs = 36;     // 2304 bits, two's complement

} // namespace

struct WideSum {
    std::uint64_t limb[kWideLimbs];
};

namespace {

void wideAdd(WideSum& to, const std::uint64_t* value, bool subtract)
{
    unsigned carry = subtract ? 1 : 0;
    for (int i = 0; i < kWideLimbs; ++i) {
        const std::uint64_t v = subtract ? ~value[i] : value[i];
        const unsigned __int128 s = (unsigned __int128)to.limb[i] + v + carry;
        to.limb[i] = std::uint64_t(s);
        carry = unsigned(s >> 64);
    }
}

// `magnitude` * 10^`power` into `out` (kWideLimbs limbs).
void wideScaled(std::uint64_t* out, unsigned __int128 magnitude, int power)
{
    std::memset(out, 0, sizeof(std::uint64_t) * kWideLimbs);
    out[0] = std::uint64_t(magnitude);
    out[1] = std::uint64_t(magnitude >> 64);
    int used = 2;
    while (power > 0) {
        const int step = power < 19 ? power : 19;
        power -= step;
        std::uint64_t factor = 1;
        for (int i = 0; i < step; ++i)
            factor *= 10;
        std::uint64_t carry = 0;
        for (int i = 0; i < used; ++i) {
            const unsigned __int128 p = (unsigned __int128)out[i] * factor + carry;
            out[i] = std::uint64_t(p);
            carry = std::uint64_t(p >> 64);
        }
        if (carry && used < kWideLimbs)
            out[used++] = carry;
    }
}

bool wideIsZero(const WideSum& w)
{
    for (std::uint64_t l : w.limb)
        if (l)
            return false;
    return true;
}

// The SQL SUM's state lives in SQLite's aggregate context, which starts
// zeroed: all fields are valid at zero, the wide sum inline.
struct SumState : SumCore {
    WideSum wide;
    WideSum& wideSum() { return wide; }
    const WideSum& wideSum() const { return wide; }
};

Wide128 small(const SumCore& s)
{
    Wide128 v;
    std::memcpy(&v, s.smallBytes, sizeof v);
    return v;
}

void setSmall(SumCore& s, Wide128 v)
{
    std::memcpy(s.smallBytes, &v, sizeof v);
}

void addScaled(WideSum& to, unsigned __int128 magnitude, int exponent, bool negative)
{
    std::uint64_t scaled[kWideLimbs];
    wideScaled(scaled, magnitude, exponent + kWideScale);
    wideAdd(to, scaled, negative);
}

template <class S>
void addToWide(S& s, unsigned __int128 magnitude, int exponent, bool negative)
{
    addScaled(s.wideSum(), magnitude, exponent, negative);
    s.wideUsed = true;
}

template <class S>
void flushSmall(S& s)
{
    const Wide128 v = small(s);
    if (v == 0)
        return;
    const bool negative = v < 0;
    const unsigned __int128 magnitude = negative ? -(unsigned __int128)v : (unsigned __int128)v;
    addToWide(s, magnitude, -s.decimals, negative);
    setSmall(s, 0);
}

// Adds ±`magnitude` * 10^`exponent` exactly.
template <class S>
void addDecimal(S& s, std::uint64_t magnitude, int exponent, bool negative)
{
    if (magnitude == 0)
        return;
    const int decimals = exponent < 0 ? -exponent : 0;
    if (decimals <= kSmallMostDecimals && exponent <= 38) {
        if (decimals > s.decimals) {
            Wide128 rescaled;
            if (__builtin_mul_overflow(small(s), kPowers128.value[decimals - s.decimals], &rescaled))
                flushSmall(s);
            else
                setSmall(s, rescaled);
            s.decimals = decimals;
        }
        Wide128 term = Wide128(magnitude);
        const int scale = s.decimals + exponent;
        // Below 10^18 the product of a 64-bit magnitude cannot leave 127
        // bits: a plain multiplication, no checked one.
        if (scale <= 18)
            term = Wide128(magnitude) * kPowers128.value[scale];
        if (scale <= 18
            || (scale <= 38 && !__builtin_mul_overflow(Wide128(magnitude), kPowers128.value[scale], &term))) {
            if (negative)
                term = -term;
            Wide128 sum;
            if (!__builtin_add_overflow(small(s), term, &sum)) {
                setSmall(s, sum);
                return;
            }
        }
    }
    addToWide(s, magnitude, exponent, negative);
}

std::uint64_t orderedBits(double x)
{
    std::int64_t i;
    std::memcpy(&i, &x, sizeof i);
    // Doubles of either sign in the order of the integers: adjacent doubles
    // are adjacent integers.
    return std::uint64_t(i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i) ^ (std::uint64_t(1) << 63);
}

std::uint64_t ulpsBetween(double a, double b)
{
    const std::uint64_t x = orderedBits(a), y = orderedBits(b);
    return x > y ? x - y : y - x;
}

int digitCount(std::uint64_t n)
{
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

Decimal fromScaled(std::int64_t n, int k)
{
    Decimal d;
    d.negative = n < 0;
    d.digits = std::uint64_t(n < 0 ? -n : n);
    d.exponent = -k;
    while (d.digits != 0 && d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
    if (d.digits == 0)
        d.exponent = 0;
    return d;
}

// x - n·10^-k, where `y` is the double of n·10^-k, to a relative error far
// below what it is compared with.
double signedDistance(double x, double y, std::int64_t n, int k)
{
    return (x - y) + std::fma(y, kPowersOfTen[k], -double(n)) / kPowersOfTen[k];
}

// Whether `x`, `distance` from the decimal `n` * 10^-`k`, has three more
// digits after that decimal's last, all zeros.
bool guardDigitsZero(double distance, std::int64_t n, int k)
{
    const double d = std::fabs(distance);
    if (d <= kTenths[k + kGuardDigits])
        return true;   // the decimal's own last digit is at k or before
    std::uint64_t digits = std::uint64_t(n < 0 ? -n : n);
    int decimals = k;
    while (decimals > 0 && digits % 10 == 0) {
        digits /= 10;
        --decimals;
    }
    return d <= kTenths[decimals + kGuardDigits];
}

bool sixteenDigitNoise(double x, double y, double distance)
{
    return std::fabs(distance) < kSixteenDigitNoise && ulpsBetween(x, y) <= kSixteenDigitNoiseUlps;
}

enum class Noise { No, Yes, Unsure };

// Whether `x` is the noise of arithmetic around the decimal `n` * 10^-`k`
// (at most 15 digits, its double `y`, which is not `x`, within four units),
// as decimalOf decides it. Unsure where the doubles' rounding leaves open
// whether a decimal of 16 digits reads back as `x`; the caller then asks for
// the shortest digits.
// When a decimal of 16 digits reads back as `x`, `sixteen` (if given) is
// set to it: the shortest digits of `x`.
Noise noiseAround(double x, double y, std::int64_t n, int k, Decimal* sixteen = nullptr)
{
    const double delta = signedDistance(x, y, n, k);
    if (!guardDigitsZero(delta, n, k))
        return Noise::No;
    if (sixteenDigitNoise(x, y, delta))
        return Noise::Yes;

    // Noise now only if its shortest digits are 17: no decimal of 16 digits
    // lies within half a unit in the last place of x.
    const double ax = std::fabs(x);
    int decade = digitCount(std::uint64_t(n < 0 ? -n : n)) - 1 - k;
    if (ax < (decade >= 0 ? kPowersOfTen[decade] : kTenths[-decade]))
        --decade;
    if (15 - decade >= 32 || decade > 15)
        return Noise::Unsure;
    const double step16 = kTenths[15 - decade];
    std::uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    if ((bits & ((std::uint64_t(1) << 52) - 1)) == 0)
        return Noise::Unsure;   // a power of two reads back from an uneven interval
    double next;
    const std::uint64_t nextBits = bits + 1;
    std::memcpy(&next, &nextBits, sizeof next);
    const double halfUlp = (next - ax) / 2;
    const double steps = std::nearbyint(delta / step16);
    const double off = std::fabs(delta - steps * step16);
    if (off > halfUlp * 1.000001)
        return Noise::Yes;
    if (off >= halfUlp * 0.999999)
        return Noise::Unsure;
    // n·10^-k on the grid of 16 digits, and the steps to x's own decimal.
    const int decimals16 = 15 - decade;
    if (sixteen && decimals16 - k <= 18) {
        std::int64_t scaled = n;
        for (int i = k; i < decimals16; ++i)
            scaled *= 10;
        *sixteen = fromScaled(scaled + std::int64_t(steps), decimals16);
    }
    return Noise::No;
}

struct Probe {
    std::int64_t n;
    double y;
    bool fits;   // n has at most 15 digits
};

Probe probe(double x, int k)
{
    const double scaled = std::nearbyint(x * kPowersOfTen[k]);
    if (!(std::fabs(scaled) < kFifteenDigits))
        return {0, 0, false};
    return {std::int64_t(scaled), scaled / kPowersOfTen[k], true};
}


// The shortest digits that read back as `x`; `count` their number.
Decimal shortestDecimal(double x, int& count)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text - 1, x, std::chars_format::scientific);
    *written.ptr = 0;
    Decimal d;
    int digits = 0;
    int exponent = 0;
    bool point = false;
    const char* p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < written.ptr; ++p) {
        if (*p == '.') {
            point = true;
        } else if (*p == 'e') {
            exponent += std::atoi(p + 1);
            break;
        } else {
            if (d.digits != 0 || *p != '0') {
                d.digits = d.digits * 10 + std::uint64_t(*p - '0');
                ++digits;
            }
            if (point)
                --exponent;
        }
    }
    count = digits;
    d.exponent = exponent;
    if (d.digits == 0)
        return Decimal{d.negative, 0, 0};
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
    return d;
}

// Shortest digits first; a double of 16 or 17 digits that is noise around a
// shorter decimal then counts as that decimal.
Decimal decimalFromText(double x)
{
    int digits = 0;
    const Decimal d = shortestDecimal(x, digits);
    if (digits < 16)
        return d;
    for (int k = 0; k <= kMostDecimals; ++k) {
        const Probe c = probe(x, k);
        if (!c.fits)
            break;
        if (c.y == x || c.n == 0)
            continue;
        const double delta = signedDistance(x, c.y, c.n, k);
        if (!guardDigitsZero(delta, c.n, k))
            continue;
        if (digits == 17 ? ulpsBetween(x, c.y) <= kNoiseUlps : sixteenDigitNoise(x, c.y, delta))
            return fromScaled(c.n, k);
    }
    return d;
}

template <class S>
void addValue(S& s, double x, bool subtract)
{
    if (!std::isfinite(x)) {
        // SQLite stores no NaN; only the infinities reach here.
        (x > 0 ? s.positiveInfinities : s.negativeInfinities) += subtract ? -1 : 1;
        return;
    }
    // Most values of a column have no more decimals than those before them,
    // or are the noise around such a decimal: one multiplication, one
    // division.
    const int current = s.probeDecimals;
    const Probe first = probe(x, current);
    if (first.fits && first.y == x) {
        addDecimal(s, std::uint64_t(first.n < 0 ? -first.n : first.n), -current, (first.n < 0) != subtract);
        return;
    }
    // Within a few units of a short decimal, that decimal is the only one
    // that can be x or the noise around it: no other scale need be tried.
    const auto near = [x](const Probe& c) { return c.n != 0 && ulpsBetween(x, c.y) <= kNoiseUlps; };
    bool candidate = first.fits && near(first);
    Decimal sixteen;
    Noise noise = candidate ? noiseAround(x, first.y, first.n, current, &sixteen) : Noise::No;
    Probe found = first;
    int foundDecimals = current;
    for (int k = first.fits ? current + 1 : 0; !candidate && k <= kMostDecimals; ++k) {
        if (k == current)
            continue;
        const Probe c = probe(x, k);
        if (!c.fits)
            break;
        found = c;
        foundDecimals = k;
        if (c.y == x) {
            s.probeDecimals = std::max(s.probeDecimals, k);
            addDecimal(s, std::uint64_t(c.n < 0 ? -c.n : c.n), -k, (c.n < 0) != subtract);
            return;
        }
        candidate = near(c);
        if (candidate)
            noise = noiseAround(x, c.y, c.n, k, &sixteen);
    }
    if (noise == Noise::Yes) {
        s.probeDecimals = std::max(s.probeDecimals, foundDecimals);
        addDecimal(s, std::uint64_t(found.n < 0 ? -found.n : found.n), -foundDecimals, (found.n < 0) != subtract);
        return;
    }
    int digits = 0;
    const bool found16 = sixteen.digits != 0;
    const Decimal d = !candidate || noise != Noise::No ? decimalFromText(x)
                      : found16                        ? sixteen
                                                       : shortestDecimal(x, digits);
    addDecimal(s, d.digits, d.exponent, d.negative != subtract);
}

template <class S>
void addWhole(S& s, sqlite3_int64 v, bool subtract)
{
    const std::uint64_t magnitude = v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v);
    addDecimal(s, magnitude, 0, (v < 0) != subtract);
}

template <class S>
void addReal(S& s, double x, bool subtract)
{
    s.fraction = true;
    addValue(s, x, subtract);
}

template <class S>
void add(S& s, sqlite3_value* value, bool subtract)
{
    s.values += subtract ? -1 : 1;
    // Numeric text is its number; other text reads as the number it starts
    // with, as in SQLite's own SUM.
    if (sqlite3_value_numeric_type(value) == SQLITE_INTEGER)
        addWhole(s, sqlite3_value_int64(value), subtract);
    else
        addReal(s, sqlite3_value_double(value), subtract);
}

SumState* state(sqlite3_context* ctx, bool create)
{
    return static_cast<SumState*>(sqlite3_aggregate_context(ctx, create ? int(sizeof(SumState)) : 0));
}

void step(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    SumState* s = state(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    add(*s, argv[0], false);
}

void inverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    if (SumState* s = state(ctx, true))
        add(*s, argv[0], true);
}

// The exact sum, rounded once to the nearest double.
template <class S>
double nearestDouble(const S& s)
{
    if (!s.wideUsed) {
        const Wide128 v = small(s);
        if (v > -(Wide128(1) << 53) && v < (Wide128(1) << 53) && s.decimals <= 22)
            return double(v) / kPowersOfTen[s.decimals];   // both exact: one rounding
    }
    WideSum magnitude = s.wideUsed ? s.wideSum() : WideSum{};
    if (const Wide128 v = small(s)) {
        const bool below = v < 0;
        addScaled(magnitude, below ? -(unsigned __int128)v : (unsigned __int128)v, -s.decimals, below);
    }
    const bool negative = magnitude.limb[kWideLimbs - 1] >> 63;
    if (negative) {
        std::uint64_t zero[kWideLimbs] = {};
        WideSum negated{};
        std::memcpy(negated.limb, zero, sizeof zero);
        wideAdd(negated, magnitude.limb, true);
        magnitude = negated;
    }
    if (wideIsZero(magnitude))
        return 0;
    // Decimal digits by repeated division by 10^19, lowest group first.
    std::string groups;
    constexpr std::uint64_t kGroup = 10000000000000000000ull;
    while (!wideIsZero(magnitude)) {
        unsigned __int128 rest = 0;
        for (int i = kWideLimbs - 1; i >= 0; --i) {
            const unsigned __int128 cur = (rest << 64) | magnitude.limb[i];
            magnitude.limb[i] = std::uint64_t(cur / kGroup);
            rest = cur % kGroup;
        }
        char group[20];
        std::uint64_t g = std::uint64_t(rest);
        for (int i = 18; i >= 0; --i) {
            group[i] = char('0' + g % 10);
            g /= 10;
        }
        group[19] = 0;
        groups.insert(0, group);
    }
    std::string text = (negative ? "-" : "") + groups + "e-" + std::to_string(kWideScale);
    return std::strtod(text.c_str(), nullptr);
}

// What SUM gives for the values added to `s`.
template <class S>
void setResult(sqlite3_context* ctx, const S* s)
{
    if (!s || s->values <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!s->fraction) {
        const Wide128 whole = small(*s);
        if (s->wideUsed || whole > std::numeric_limits<sqlite3_int64>::max()
            || whole < std::numeric_limits<sqlite3_int64>::min())
            sqlite3_result_error(ctx, "integer overflow", -1);
        else
            sqlite3_result_int64(ctx, sqlite3_int64(whole));
        return;
    }
    if (s->positiveInfinities > 0 && s->negativeInfinities > 0) {
        sqlite3_result_error(ctx, "求和的数值中既有无穷大又有负无穷大，合计不是有效的数值，无法汇总", -1);
        return;
    }
    if (s->positiveInfinities > 0 || s->negativeInfinities > 0) {
        sqlite3_result_double(ctx, s->positiveInfinities > 0 ? HUGE_VAL : -HUGE_VAL);
        return;
    }
    const double value = nearestDouble(*s);
    sqlite3_result_double(ctx, value == 0 ? 0.0 : value);   // no -0
}

void result(sqlite3_context* ctx)
{
    setResult(ctx, state(ctx, false));
}

// SUM_AGAIN's state: ExactSumAgain, made in SQLite's zeroed context by the
// first value that is not NULL and destroyed by the result, which SQLite
// calls once for every context it made, whatever ends the statement.
struct AgainState {
    bool made;
    alignas(ExactSumAgain) unsigned char sum[sizeof(ExactSumAgain)];

    ExactSumAgain& again() { return *std::launder(reinterpret_cast<ExactSumAgain*>(sum)); }
};

void againStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto* a = static_cast<AgainState*>(sqlite3_aggregate_context(ctx, int(sizeof(AgainState))));
    if (!a) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!a->made) {
        new (a->sum) ExactSumAgain;
        a->made = true;
    }
    try {
        a->again().add(argv[0]);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void againResult(sqlite3_context* ctx)
{
    auto* a = static_cast<AgainState*>(sqlite3_aggregate_context(ctx, 0));
    if (!a || !a->made) {
        setResult(ctx, static_cast<const SumState*>(nullptr));
        return;
    }
    a->again().setResult(ctx);
    a->again().~ExactSumAgain();
    a->made = false;
}

} // namespace

ExactSum::State::State() : SumCore{} {}
ExactSum::State::~State() = default;
ExactSum::State::State(State&&) noexcept = default;
ExactSum::State& ExactSum::State::operator=(State&&) noexcept = default;

ExactSum::ExactSum() = default;
ExactSum::~ExactSum() = default;
ExactSum::ExactSum(ExactSum&&) noexcept = default;
ExactSum& ExactSum::operator=(ExactSum&&) noexcept = default;

WideSum& ExactSum::State::wideSum()
{
    if (!wide)
        wide.reset(new WideSum{});
    return *wide;
}

const WideSum& ExactSum::State::wideSum() const
{
    return *wide;   // only once wideUsed
}

void ExactSum::add(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_NULL)
        qelvan::db::add(m_state, value, false);
}

void ExactSum::setResult(sqlite3_context* context) const
{
    qelvan::db::setResult(context, &m_state);
}

ExactSumAgain::~ExactSumAgain() = default;
ExactSumAgain::ExactSumAgain(ExactSumAgain&&) noexcept = default;
ExactSumAgain& ExactSumAgain::operator=(ExactSumAgain&&) noexcept = default;

void ExactSumAgain::add(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return;
    if (!m_many && !m_firstType && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
        m_firstType = type;
        if (type == SQLITE_INTEGER)
            m_whole = sqlite3_value_int64(value);
        else
            m_real = sqlite3_value_double(value);
        return;
    }
    if (!m_many) {
        m_many = std::make_unique<ExactSum>();
        ExactSum::State& sum = m_many->m_state;
        sum.values += m_firstType ? 1 : 0;
        if (m_firstType == SQLITE_INTEGER)
            addWhole(sum, m_whole, false);
        else if (m_firstType == SQLITE_FLOAT)
            addReal(sum, m_real, false);
        m_firstType = 0;
    }
    m_many->add(value);
}

void ExactSumAgain::setResult(sqlite3_context* context) const
{
    if (m_firstType == SQLITE_INTEGER)
        sqlite3_result_int64(context, m_whole);
    else if (m_firstType == SQLITE_FLOAT)
        sqlite3_result_double(context, m_real == 0 ? 0.0 : m_real);   // no -0, as SUM
    else if (m_many)
        m_many->setResult(context);
    else
        sqlite3_result_null(context);
}

Decimal decimalOf(double value)
{
    return decimalFromText(value);
}

int registerDecimalSum(sqlite3* connection)
{
    // Deterministic like the built-in it replaces, so statements and indexes
    // that the built-in allows stay allowed.
    if (const int rc = sqlite3_create_window_function(connection, "SUM", 1,
                                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                      step, result, result, inverse, nullptr))
        return rc;
    return sqlite3_create_function(connection, "SUM_AGAIN", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, nullptr, againStep, againResult);
}

} // namespace qelvan::db
