#pragma once

// Small helpers shared by the data-access objects' sources.

#include "data/database/column_value.h"
#include "platform/sql/error.h"
#include "platform/sql/builders.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace quelmo::sql {
class Connection;
} // namespace quelmo::sql

namespace quelmo::dao {

// The id of a model that an update names its row by; std::invalid_argument naming `operation`
// when the model has none, so that nothing is written.
const QString &requireId(const std::optional<QString> &id, const char *operation);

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

// The reservations that hold their room over [from, to): those that hold it at all (live, not
// cancelled, expected or checked in: holdsItsRoom() of stay_rules.h) and stay across part of the
// period (checking in before `to` and out after `from`, so a guest leaving at noon frees the room
// for one arriving at noon). The condition names "reservations" and says nothing of the room: the
// caller adds which one.
sql::Expr holdsItsRoomOver(const QDateTime &from, const QDateTime &to);

// The reservations whose guest is in the room: live, not cancelled, checked in
// (occupiesItsRoom() of stay_rules.h). Names "reservations" only.
sql::Expr occupiesItsRoom();

// The order of rooms by number, as roomNumberLess() of room_model.h: ORDER BY these terms, then the
// room's id or rowid. Names "rooms" only.
std::vector<sql::Expr> roomNumberOrder();

// When a live, uncancelled reservation stopped, or stops, taking up its room: its check-out, or
// for a guest checked out before it the time of the check-out (the row's last change, never after
// the check-out); a no-show never took the room up and stops at its check-in. The occupancy
// figures count a stay over [check-in, this). Names "reservations" only.
sql::Expr stayEnd();

// The same term, which no index may serve ("+x" in SQLite): so that a query begins from the rows
// that its other terms select far fewer of (a period's dates rather than the hotel's rooms).
sql::Expr notIndexed(const sql::Expr &term);

// The ids that a count of `table` takes from one of its columns, found before counting so that
// the rows need no join. `values` are the distinct values of `column` in `table`, each read once
// through the column's index, for which `wanted` does not hold: a condition on the value, which
// it names as kept(). A count of the rows whose id is wanted then tests each row only against
// the few that are not (none in a hotel's own file), or falls back to its joins when too many
// are: another hotel's staff or rooms, a deleted room or guest, a guest not yet received.
struct Unwanted
{
    static sql::Expr kept();
    static Unwanted read(sql::Connection &connection, const QString &table, const sql::Expr &column,
                         const sql::Expr &wanted);
    // Whether the ids are few enough to be listed in the statement.
    bool fewEnough() const;
    // `column` is none of the ids (no condition when there are none).
    sql::Expr excludedFrom(const sql::Expr &column) const;

    std::vector<sql::Value> values;
};

// An id column of a counted table, and the condition (on Unwanted::kept()) that its value names
// a row the count takes.
struct WantedId
{
    sql::Expr column;
    sql::Expr wanted;
};

// COUNT(*) of the rows of `table` that `ownRows` selects and whose every id in `ids` is wanted:
// the rows tested against the unwanted ids alone, or counted by `joined` (the same rows through
// their joins) when too many ids are unwanted.
qint64 countWanted(sql::Connection &connection, const QString &table, const sql::Expr &ownRows,
                   const std::vector<WantedId> &ids, const sql::Statement &joined);

// EXISTS (`select`): a subquery written with the builders, as a condition.
sql::Expr exists(const sql::Statement &select);

// Whether a live row of `table` other than `except` holds `value` in `column`. The tables keep
// every record the server holds, another desk's copy of a guest or of a room number included, so
// nothing in the file refuses a second one: the uniqueness that staff meet is checked here, where
// they create or edit a record, over live rows (a deleted copy frees its value).
bool liveValueTaken(sql::Connection &connection, const QString &table, const QString &column,
                    const QString &value, const std::optional<QString> &except = std::nullopt);

// The rows whose `column` contains `text` as a reader matches it, accents and letter case ignored
// (sql::foldedText: "elo" finds "Élodie", "Éric" finds "Eric"); "%" and "_" are plain characters.
// An empty text keeps every row.
sql::Expr containsText(const sql::Expr &column, const QString &text);

// Draws references with `generate` until no row of `table` holds one, deleted rows included, so
// that a reference names one stay or task for good. Run it in the transaction of the insert, so
// that nothing can take the reference in between.
QString freeReference(sql::Connection &connection, const QString &table, QString (*generate)());

} // namespace quelmo::dao
