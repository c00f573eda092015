#pragma once
// SUM for the embedded backend that adds decimals as the server it stands in
// for does: exactly. Three lines of 0.1, 0.2 and -0.3 cartons sum to 0, not
// to 5.55e-17 (which made an average price of 9e16 where a zero quantity
// has none).

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace qelvan::db {

/// Replaces SUM(x) on `connection`: NULLs are skipped and a sum of no
/// values is NULL; whole numbers add up exactly to a whole number (an
/// "integer overflow" error past 64 bits), as SQLite's own SUM does. Any
/// other value makes the sum a floating-point number: each value counts as
/// the decimal that `decimalOf` gives, those decimals are added exactly, at
/// any magnitude a double reaches, and the exact sum is rounded once to the
/// nearest double. Infinities of one sign give that infinity; both signs
/// together have no sum and fail the statement with a Chinese message.
///
/// Also SUM_AGAIN(x), for sums of sums that are already exact (totals
/// grouped before a join): several values add up as SUM adds them; one
/// value is its own sum, given back as it is (a whole number as one, a
/// double as that double, -0 as 0), where SUM would read it again as a
/// decimal. Returns the SQLite result code of the registrations.
int registerDecimalSum(sqlite3* connection);

/// The decimal a finite double stands for, as digits and a power of ten
/// (`digits` * 10^`exponent`, `digits` without trailing zeros, "0" for zero,
/// `negative` for values below zero): the shortest decimal that reads back as
/// the double, so only digits the double really holds count. A double of
/// 17 such digits within four units in its last place of a decimal of at
/// most 15 digits, where the double holds three zeros after that decimal's
/// last digit, is the noise of arithmetic on decimals (0.1 * 3.5 is
/// 0.35000000000000003) and counts as that decimal; so does one of 16 digits
/// within two units whose difference lies past the twelfth decimal. Above
/// about 1e12 a cent's fraction is a digit of its own.
struct Decimal {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};
Decimal decimalOf(double value);

struct WideSum;

/// What the exact SUM has added so far; all zero before the first value.
struct SumCore {
    std::int64_t values;   ///< counted, so that a window can let them go again
    std::int64_t positiveInfinities;
    std::int64_t negativeInfinities;
    /// In units of 10^-decimals: a 128-bit integer, kept as bytes because
    /// SQLite aligns its aggregate contexts for 8 bytes only.
    unsigned char smallBytes[16];
    int decimals;
    int probeDecimals;   ///< the most decimals a value was found at so far
    bool fraction;       ///< some value was not a whole number
    bool wideUsed;       ///< past 128 bits: the rest is in the wide sum
};

/// The exact SUM above outside a statement, for sums kept by the thousand
/// (one a group and column): the wide sum, which few sums ever need, is
/// allocated only when needed, so one costs about 64 bytes.
class ExactSum {
public:
    ExactSum();
    ~ExactSum();
    ExactSum(ExactSum&&) noexcept;
    ExactSum& operator=(ExactSum&&) noexcept;

    /// Adds the value as SUM does; NULL is skipped.
    void add(sqlite3_value* value);
    /// SUM's result for what was added: NULL, a whole number, the exact sum
    /// rounded once, or SUM's error.
    void setResult(sqlite3_context* context) const;
    /// True while nothing past 128 bits was added: destroying it frees
    /// nothing, so storage holding many may be let go without destroying each.
    bool holdsNothingElsewhere() const noexcept { return !m_state.wide; }

    struct State : SumCore {
        // Out of line, where the wide sum is a complete type.
        State();
        ~State();
        State(State&&) noexcept;
        State& operator=(State&&) noexcept;

        std::unique_ptr<WideSum> wide;
        WideSum& wideSum();
        const WideSum& wideSum() const;
    };

private:
    friend class ExactSumAgain;   // starts a sum with the value it kept
    State m_state;
};

/// SUM_AGAIN above outside a statement, as ExactSum is SUM: one value is
/// given back as it came, several add up as ExactSum adds them. A value kept
/// as it came costs 24 bytes; the exact sum is made for a second.
class ExactSumAgain {
public:
    ExactSumAgain() noexcept = default;
    ~ExactSumAgain();
    ExactSumAgain(ExactSumAgain&&) noexcept;
    ExactSumAgain& operator=(ExactSumAgain&&) noexcept;

    /// Adds the value as SUM_AGAIN does; NULL is skipped. Throws
    /// std::bad_alloc when a second value finds no memory for the sum.
    void add(sqlite3_value* value);
    /// SUM_AGAIN's result for what was added.
    void setResult(sqlite3_context* context) const;
    /// True while it holds no more than the one value it kept: destroying
    /// it frees nothing.
    bool holdsNothingElsewhere() const noexcept { return !m_many; }

private:
    int m_firstType = 0;   // of the one number kept; 0 before one, or once there are several
    union {
        std::int64_t m_whole = 0;
        double m_real;
    };
    std::unique_ptr<ExactSum> m_many;
};

} // namespace qelvan::db
