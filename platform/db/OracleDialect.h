#pragma once
// The Oracle functions the embedded backend adds to SQLite. Exposed so that
// tools that write embedded databases (the demo generator) can create indexes
// on TRUNC(date column) with the very same deterministic functions.

#include <string>
#include <string_view>

struct sqlite3;

namespace qelvan::db {

inline constexpr std::string_view kNotADate = "不是日期";

/// TRUNC's error for a text that is no date: "“2453137.9”不是日期", the text
/// cut to 40 characters.
std::string notADateMessage(std::string_view text);

/// `message` with the column TRUNC read it from in front ("列 A.YWRQ00
/// 中的“…”不是日期") when it is TRUNC's error and every TRUNC of
/// `statement` reads the same column; else `message` as it is.
std::string nameTruncatedColumn(const std::string& message, std::string_view statement);

/// Registers TRUNC and TO_DATE (deterministic, UTF-8) on `connection`.
/// TRUNC reads a text as a date and fails on any other text (with a number
/// of places, a numeric text is read as the number); numbers it truncates.
/// Returns the SQLite result code of the first failing registration, or 0.
int registerOracleFunctions(sqlite3* connection);

} // namespace qelvan::db
