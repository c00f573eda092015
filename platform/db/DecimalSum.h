#pragma once
// SUM for the embedded backend that adds decimals as the server it stands in
// for does: exactly. Three lines of 0.1, 0.2 and -0.3 cartons sum to 0, not
// to 5.55e-17 (which made an average price of 9e16 where a zero quantity
// has none).

struct sqlite3;

namespace qelvan::db {

/// Replaces SUM(x) on `connection`: NULLs are skipped and a sum of no
/// values is NULL; whole numbers add up exactly to a whole number (an
/// "integer overflow" error past 64 bits), as SQLite's own SUM does. Any
/// other value makes the sum a floating-point number, added with
/// compensation and then rounded to the most decimals among the values
/// added, where every value has at most 15 decimals and a sum scaled to them
/// stays within a double's exact integers; otherwise it is left unrounded.
/// A value a few units in its last place away from a short decimal (the
/// product of two stored decimals, 0.1 * 3.5) counts as that decimal.
/// Returns the SQLite result code of the registration.
int registerDecimalSum(sqlite3* connection);

} // namespace qelvan::db
