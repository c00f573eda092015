#pragma once
// Sums by key without sorting, for the embedded engine. Its GROUP BY sorts
// every row it groups, spilling to temporary files once they outgrow its
// cache: a year of a company's sales lines grouped by product spent half its
// time there. A hash table of the keys does the same work in one pass.

struct sqlite3;

namespace qelvan::db {

/// Registers on `connection`:
///
/// SUMS_BY(key, v1, ..., vN), N from 1 to 8, an aggregate: each value summed
/// per key as SUM sums (exactly, db/DecimalSum.h: a whole-number sum stays
/// whole, NULLs are skipped, a key whose values are all NULL sums to NULL).
/// Keys are told apart as GROUP BY tells them apart: by the BINARY
/// collation, a number and a text are different keys, NULL keys are one
/// group. A whole REAL is the key of the integer it equals, as = compares
/// them (where the engine's sort may keep 1 and 1.0 apart). Its value
/// serves only as the argument of:
///
/// SUMS_AGAIN_BY(key1, key2, v1, ..., vN), the same by a pair of keys, for
/// sums already exact (totals grouped before a join): each value summed as
/// SUM_AGAIN sums, a group of one value giving it back as it came.
///
/// GROUPED_SUMS(<the SUMS_BY or SUMS_AGAIN_BY value>), a table-valued
/// function with a row per key (or pair): KEY, then SUM1 ... SUM8 (NULL past
/// N), then KEY2 (NULL for SUMS_BY). The rows come in no particular order,
/// or, where the statement orders them by KEY (and KEY2) ascending, in that
/// order without the engine's sort: only the keys are sorted. Typical use,
/// the aggregate in a scalar subquery:
///
///   SELECT KEY,SUM1,SUM2 FROM GROUPED_SUMS((SELECT SUMS_BY(K,A,B) FROM T WHERE ...))
///
/// Any other argument fails the statement with a message. A connection
/// keeps the memory of its last grouping of each kind for the next one
/// (64 MB at most for all connections together). Returns the SQLite result
/// code of the registrations.
int registerGroupedSums(sqlite3* connection);

} // namespace qelvan::db
