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

// The reservations that may still be under way at `from`: those that arrived after `from` less the
// longest stay there is (sought on the stays' length index), since a stay leaving after `from`
// arrived at most that long before it. Added to "leaving after `from`, arriving before `to`", it
// bounds the arrivals on both sides, so that the stays overlapping a period are sought between two
// dates in place of every stay leaving after `from` (all the bookings to come). Names
// "reservations" only.
sql::Expr arrivedWithinLongestStayOf(const QDateTime &from);

// The reservations whose guest is in the room: live, not cancelled, checked in
// (occupiesItsRoom() of stay_rules.h). Names "reservations" only.
sql::Expr occupiesItsRoom();

// The order of rooms by number, as roomNumberLess() of room_model.h: ORDER BY these terms, then the
// room's id or rowid. Names "rooms" only.
std::vector<sql::Expr> roomNumberOrder();

// When a live, uncancelled reservation stopped, or stops, taking up its room: its check-out, or
// for a guest checked out before it the time the guest left (departed_at, kept with the stay on
// every desk, never after the check-out); a no-show never took the room up and stops at its
// check-in. The occupancy
// figures count a stay over [check-in, this). Names "reservations" only.
sql::Expr stayEnd();

// The same term, which no index may serve ("+x" in SQLite): so that a query begins from the rows
// that its other terms select far fewer of (a period's dates rather than the hotel's rooms).
sql::Expr notIndexed(const sql::Expr &term);

// An id column of a counted table, the ids that it may name for a row to count (a select of one
// column), and whether the column holds few distinct ids (rooms, staff) or many (guests).
struct WantedId
{
    sql::Expr column;
    sql::Statement wanted;
    bool fewDistinct = true;
};

// The ids that `id.column` holds in `table` outside `id.wanted`: another hotel's rooms or staff, a
// deleted room or guest, one not received yet. The column's distinct ids are read through its
// index, a seek from each to the next when they are few, a walk along it when they are many.
struct Unwanted
{
    static Unwanted read(sql::Connection &connection, const QString &table, const WantedId &id);
    // Whether the ids are few enough to be listed in the statement.
    bool fewEnough() const;
    // `column` is none of the ids (no condition when there are none).
    sql::Expr excludedFrom(const sql::Expr &column) const;

    std::vector<sql::Value> values;
};

// COUNT(*) of the rows of `table` that `ownRows` selects and whose every id in `ids` is wanted,
// counted without joins: the unwanted ids are found first, and each row is tested against those
// alone (none in a hotel's own file). `joined` counts the same rows through their joins, for when
// too many ids are unwanted.
qint64 countWanted(sql::Connection &connection, const QString &table, const sql::Expr &ownRows,
                   const std::vector<WantedId> &ids, const sql::Statement &joined);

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
