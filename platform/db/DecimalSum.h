#pragma once
// SUM for the embedded backend that adds decimals as the server it stands in
// for does: exactly. Three lines of 0.1, 0.2 and -0.3 cartons sum to 0, not
// to 5.55e-17 (which made an average price of 9e16 where a zero quantity
// has none).

#include <cstdint>
#include <string>

struct sqlite3;

namespace qelvan::db {

/// Replaces SUM(x) on `connection`: NULLs are skipped and a sum of no
/// values is NULL; whole numbers add up exactly to a whole number (an
/// "integer overflow" error past 64 bits), as SQLite's own SUM does. Any
/// other value makes the sum a floating-point number: each value counts as
/// the decimal that `decimalOf` gives, those decimals are added exactly, at
/// any magnitude a double reaches, and the exact sum is rounded once to the
/// nearest double. Infinities of one sign give that infinity; both signs
/// together have no sum and fail the statement with a Chinese message.
/// Returns the SQLite result code of the registration.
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

} // namespace qelvan::db
