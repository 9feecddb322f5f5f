#pragma once

// Small helpers shared by the data-access objects' writes (internal to app/data/dao).

#include "app/data/database/column_value.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quelmo::sql {
class Connection;
class Expr;
} // namespace quelmo::sql

namespace quelmo::dao {

// Appends the journal entry `code` for the acting user, now, inside the caller's transaction. Without
// a user the entry cannot be written (its user is required), which fails the whole write.
void appendActivity(sql::Connection &connection, const QString &code, const std::optional<QString> &userId);

// A change made on a user's behalf: the row becomes unsynchronised and changed now.
template<class C>
C changed(C row, const QDateTime &now)
{
    row.synced = Value(false);
    row.updatedAt = Value(now);
    return row;
}

// A soft deletion: deleted and changed now, unsynchronised; nothing else is written.
template<class C>
C softDeleted(const QDateTime &now)
{
    C row;
    row.deletedAt = Value(std::optional<QDateTime>(now));
    return changed(std::move(row), now);
}

// The reservations that hold their room over [from, to): live, not cancelled, and staying across
// part of it (checking in before `to` and out after `from`, so a guest leaving at noon frees the
// room for one arriving at noon). The condition names "reservations" and compares its room with
// nothing: the caller adds which room.
sql::Expr holdsItsRoomOver(const QDateTime &from, const QDateTime &to);

// Draws references with `generate` until no row of `table` holds one, deleted rows included (the
// column is unique over every row). Run it in the transaction of the insert, so that nothing can
// take the reference in between.
QString freeReference(sql::Connection &connection, const QString &table, QString (*generate)());

// The id a write needs; std::invalid_argument before anything is written when it is missing.
inline const QString &requireId(const std::optional<QString> &id, const char *what)
{
    if (!id)
        throw std::invalid_argument(std::string(what) + " without an id");
    return *id;
}

} // namespace quelmo::dao
