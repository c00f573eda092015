#include "db/DecimalSum.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>

namespace qelvan::db {

namespace {

constexpr int kMostDecimals = 15;
// Integers up to here are exact in a double, and so is a decimal scaled to one.
constexpr double kExactIntegers = 9007199254740992.0;   // 2^53
constexpr double kPowersOfTen[kMostDecimals + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr double kTenths[kMostDecimals + 1] = {1e0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                              1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};

// Lives in SQLite's aggregate context, which starts zeroed: all fields are
// valid at zero.
struct SumState {
    sqlite3_int64 values;   // counted, so that a window can let them go again
    sqlite3_int64 whole;    // the whole numbers, exactly
    double sum;             // everything else, Neumaier-compensated
    double carry;
    int decimals;           // the most among the other values
    bool fraction;          // some value was not a whole number
    bool overflow;          // the whole numbers left 64 bits
    bool unbounded;         // some value had no short decimal form
};

void addDouble(SumState& s, double x)
{
    const double t = s.sum + x;
    if (std::fabs(s.sum) >= std::fabs(x))
        s.carry += (s.sum - t) + x;
    else
        s.carry += (x - t) + s.sum;
    s.sum = t;
}

// True when `x` is, to a few units in its last place, a decimal of
// `decimals` places whose digits fit a double's exact integers.
bool hasDecimals(double x, int decimals)
{
    const double scaled = std::nearbyint(x * kPowersOfTen[decimals]);
    return std::fabs(scaled) < kExactIntegers
        && std::fabs(scaled * kTenths[decimals] - x) <= 4 * DBL_EPSILON * std::fabs(x);
}

void noteDecimals(SumState& s, double x)
{
    // Most values have no more decimals than those before them: one check.
    if (s.unbounded || hasDecimals(x, s.decimals))
        return;
    for (int d = s.decimals + 1; d <= kMostDecimals; ++d) {
        if (hasDecimals(x, d)) {
            s.decimals = d;
            return;
        }
    }
    s.unbounded = true;
}

void add(SumState& s, sqlite3_value* value, int sign)
{
    s.values += sign;
    // Numeric text is its number; other text reads as the number it starts
    // with, as in SQLite's own SUM.
    if (sqlite3_value_numeric_type(value) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(value);
        if (!s.overflow && !(sign > 0 ? __builtin_add_overflow(s.whole, v, &s.whole)
                                      : __builtin_sub_overflow(s.whole, v, &s.whole)))
            return;
        if (!s.overflow) {   // from here on the whole numbers are added as doubles
            s.overflow = true;
            addDouble(s, double(s.whole));
            s.whole = 0;
        }
        addDouble(s, sign * double(v));
        return;
    }
    const double x = sqlite3_value_double(value);
    s.fraction = true;
    noteDecimals(s, x);
    addDouble(s, sign * x);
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
    add(*s, argv[0], +1);
}

void inverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    if (SumState* s = state(ctx, true))
        add(*s, argv[0], -1);
}

void result(sqlite3_context* ctx)
{
    const SumState* s = state(ctx, false);
    if (!s || s->values <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!s->fraction) {
        if (s->overflow)
            sqlite3_result_error(ctx, "integer overflow", -1);
        else
            sqlite3_result_int64(ctx, s->whole);
        return;
    }
    SumState total = *s;
    addDouble(total, double(s->whole));
    // Past the largest double the carry is infinite too, and would make NaN.
    double value = std::isfinite(total.sum) ? total.sum + total.carry : total.sum;
    // The values were decimals of at most this many places, so their sum is
    // one too: what is left beyond it is the binary fractions' noise.
    if (!s->unbounded) {
        const double scaled = value * kPowersOfTen[s->decimals];
        if (std::fabs(scaled) < kExactIntegers)
            value = std::nearbyint(scaled) / kPowersOfTen[s->decimals];
    }
    sqlite3_result_double(ctx, value == 0 ? 0.0 : value);   // no -0
}

} // namespace

int registerDecimalSum(sqlite3* connection)
{
    // Deterministic like the built-in it replaces, so statements and indexes
    // that the built-in allows stay allowed.
    return sqlite3_create_window_function(connection, "SUM", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                          nullptr, step, result, result, inverse, nullptr);
}

} // namespace qelvan::db
