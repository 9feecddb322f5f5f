#pragma once

struct sqlite3;

namespace quelmo::sql::detail {

// Registers the scalar functions every connection offers: power(x, y), sqrt(x), sin, cos, tan,
// asin, acos, atan (radians), regexp(pattern, text) behind the REGEXP operator,
// contains(text, part[, caseSensitive]), current_time_millis(), and local_day(seconds) and
// local_month(seconds) (see functions.cpp). Returns an SQLite result code.
int registerScalarFunctions(sqlite3 *db);

} // namespace quelmo::sql::detail
