#pragma once

struct sqlite3;

namespace quelmo::sql::detail {

// Registers the scalar functions every connection offers: power(x, y), sqrt(x), sin, cos, tan,
// asin, acos, atan (radians), regexp(pattern, text) behind the REGEXP operator,
// contains(text, part[, caseSensitive]) and current_time_millis(). Returns an SQLite result code.
int registerScalarFunctions(sqlite3 *db);

} // namespace quelmo::sql::detail
