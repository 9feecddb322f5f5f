/*
 * Builds the row tests that decide whether a committed write should re-run a watched query.
 * trackWatchedRows names the columns the connection records for each changed row of reservations,
 * payments, reservation extras, clients and the daily stay table, and the tests read exactly those
 * values from sql::ChangedRow. A test that cannot tell, because a value is absent or not of the
 * expected kind, lets the change through. ShownStays shares a mutex-guarded state between the
 * reader, which records the stays and missing guests it showed, and the tests made from it.
 * staysOnly puts a row test on reservations and a whole-table watch on every other table.
 */
#include "data/dao/watch_scopes.h"

#include "data/database/stay_days_summary.h"
#include "data/database/tables/reservation_table.h"
#include "platform/sql/connection.h"
#include "platform/sql/row.h"

namespace quelmo::dao {
namespace {

// Shared by the tracking and the tests, so both name the same columns.
const QString s_checkIn = QStringLiteral("check_in");
const QString s_checkOut = QStringLiteral("check_out");

// The stored seconds of a tracked time column, or nothing when it is absent or not a time.
std::optional<qint64> seconds(const sql::ChangedRow &row, QStringView column)
{
    const sql::Value *value = row.value(column);
    // An absent or non-integer value gives nothing, which the tests read as "cannot rule out".
    if (!value || !value->integer())
        return std::nullopt;
    return *value->integer();
}

std::optional<qint64> bound(const std::optional<QDateTime> &time)
{
    // An absent or invalid bound gives nothing, meaning that side is open.
    if (!time || !time->isValid())
        return std::nullopt;
    return sql::Value::toUnixSeconds(*time);
}

} // namespace

void trackWatchedRows(sql::Connection &connection)
{
    connection.trackRows(ReservationsTable().sqlName(), {QStringLiteral("id"), QStringLiteral("room_id"),
                                                         QStringLiteral("client_id"), s_checkIn, s_checkOut,
                                                         QStringLiteral("deleted_at")});
    for (const QString &table : {QStringLiteral("payments"), QStringLiteral("reservation_extras")})
        connection.trackRows(table, {QStringLiteral("id"), QStringLiteral("reservation_id")});
    // A guest's row: whether it is new is what the tests ask.
    connection.trackRows(QStringLiteral("clients"), {QStringLiteral("id")});
    // The stays counted per day (their triggers write them): which hotel's day a write changed.
    connection.trackRows(stayDays::dailyTable, {QStringLiteral("hotel_id"), QStringLiteral("day")});
}

sql::WatchScope::RowTest staysOverlapping(std::optional<QDateTime> from, std::optional<QDateTime> to)
{
    return [from = bound(from), to = bound(to)](const sql::ChangedRow &row) {
        const std::optional<qint64> checkIn = seconds(row, s_checkIn);
        const std::optional<qint64> checkOut = seconds(row, s_checkOut);
        // A stay touching the range only at an end does not overlap: with to = 1000, a check-in at
        // 1000 is skipped; with from = 500, a check-out at 500 is skipped.
        if (to && checkIn && *checkIn >= *to)
            return false;
        if (from && checkOut && *checkOut <= *from)
            return false;
        return true;
    };
}

// A stay whose time `column` lies within [from, to] (inclusive), each bound only when given.
static sql::WatchScope::RowTest staysWithin(const QString &column, std::optional<QDateTime> from,
                                     std::optional<QDateTime> to)
{
    return [column, from = bound(from), to = bound(to)](const sql::ChangedRow &row) {
        const std::optional<qint64> time = seconds(row, column);
        // Without a time the stay cannot be ruled out, so the change counts.
        if (!time)
            return true;
        // Both ends are inclusive: with from = 100 and to = 200, times 100 and 200 pass and 201
        // does not.
        return (!from || *time >= *from) && (!to || *time <= *to);
    };
}

sql::WatchScope::RowTest staysArrivingWithin(std::optional<QDateTime> from, std::optional<QDateTime> to)
{
    return staysWithin(s_checkIn, std::move(from), std::move(to));
}

sql::WatchScope::RowTest staysLeavingWithin(std::optional<QDateTime> from, std::optional<QDateTime> to)
{
    return staysWithin(s_checkOut, std::move(from), std::move(to));
}

void ShownStays::record(QSet<QString> ids, QSet<QString> missingGuests) const
{
    std::lock_guard lock(m_state->mutex);
    // Until the first record, `known` stays false and every test made by naming() and guests()
    // passes every row.
    m_state->known = true;
    m_state->ids = std::move(ids);
    m_state->missingGuests = std::move(missingGuests);
}

sql::WatchScope::RowTest ShownStays::naming(const QString &column) const
{
    return [state = m_state, column](const sql::ChangedRow &row) {
        const sql::Value *id = row.value(column);
        // A row without the column cannot be ruled out.
        if (!id)
            return true;
        std::lock_guard lock(state->mutex);
        // Once a record exists, an id that is not text or not among the shown stays is skipped.
        return !state->known || (id->text() && state->ids.contains(*id->text()));
    };
}

sql::WatchScope::RowTest ShownStays::guests() const
{
    return [state = m_state](const sql::ChangedRow &row) {
        const sql::Value *id = row.value(u"id");
        // Only insertions with a text id are tested; updates and deletions of guests always pass.
        if (!row.inserted() || !id || !id->text())
            return true;
        std::lock_guard lock(state->mutex);
        // A new guest counts only when it is one the shown list was missing.
        return !state->known || state->missingGuests.contains(*id->text());
    };
}

sql::WatchScope::RowTest bothOf(sql::WatchScope::RowTest first, sql::WatchScope::RowTest second)
{
    return [first = std::move(first), second = std::move(second)](const sql::ChangedRow &row) {
        // The second test runs only when the first passed.
        return first(row) && second(row);
    };
}

bool namedByAnotherStay(sql::Connection &c, const QStringList &guests, const QSet<QString> &written)
{
    bool other = false;
    for (const QString &guest : guests) {
        // `other` becomes true once any reservation naming the guest lies outside `written`; the
        // query still walks every row of that guest.
        c.forEach(QStringLiteral("SELECT id FROM reservations WHERE client_id = ?"), {guest},
                  [&](const sql::Row &row) { other = other || !written.contains(row[0].toText()); });
        // Stops at the first guest found named elsewhere, leaving the remaining guests unqueried.
        if (other)
            return true;
    }
    return false;
}

sql::WatchScope staysOnly(const QStringList &tables, sql::WatchScope::RowTest stays)
{
    const QString reservations = ReservationsTable().sqlName();
    sql::WatchScope scope;
    for (const QString &table : tables) {
        // Only the reservations table is filtered row by row; any write to another listed table
        // re-runs the query.
        if (table == reservations)
            scope.rows(table, stays);
        else
            scope.table(table);
    }
    return scope;
}

} // namespace quelmo::dao
