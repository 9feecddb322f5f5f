#pragma once

#include <QString>

struct sqlite3;

namespace quelmo::sql {

// Text as a French or English reader compares it: letters without their accents (É, è, ç, ï...)
// and without case, the ligatures œ and æ written out ("oe", "ae"), ß as "ss". Other characters
// stay as they are. SQL: fold_text(text); null stays null.
QString foldedText(const QString &text);

// The order of names as a reader expects it: by their folded text (Élodie with the E, after
// Eddy and before Fabrice), then, for names that fold alike, by their characters, so that the
// order is total. Negative, 0 or positive. SQL: the collation "names" (name COLLATE names).
int compareNames(const QString &a, const QString &b);

// A text whose plain order (by character codes, as SQLite's BINARY collation compares) is the
// order of compareNames: the folded text, a character below every other (U+0001), then the name
// itself. What the clients' stored sort key holds, so that a plain index keeps the names in a
// reader's order and the stock sqlite3 program reads the file without any function of ours.
// SQL: name_key(text); null stays null.
QString nameKey(const QString &text);

// A text whose plain order (by character codes) is the natural order of labels that mix digits
// and letters, such as room numbers: each run of digits compares by its value (2 before 10 before
// 101, "A2" before "A12"), letters without case, digits before letters. Labels that differ only by
// leading zeros or case give the same key. Exact for runs of up to 15 digits. SQL:
// natural_key(text); null stays null.
QString naturalKey(const QString &text);

// A text whose plain order is the order of labels by naturalKey, then, for labels alike there,
// by their characters: naturalKey, U+0001, the label. What the rooms' stored sort key of their
// numbers holds. SQL: number_key(text); null stays null.
QString numberKey(const QString &text);

} // namespace quelmo::sql

namespace quelmo::sql::detail {

// Registers the scalar functions every connection offers: power(x, y), sqrt(x), sin, cos, tan,
// asin, acos, atan (radians), regexp(pattern, text) behind the REGEXP operator,
// contains(text, part[, caseSensitive]), current_time_millis(), local_day(seconds) and
// local_month(seconds), fold_text(text), natural_key(text), name_key(text) and number_key(text), and the collation "names" (see
// functions.cpp and above). Returns an SQLite result code.
int registerScalarFunctions(sqlite3 *db);

} // namespace quelmo::sql::detail
