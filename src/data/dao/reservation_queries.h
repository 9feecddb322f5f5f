#pragma once

// What the reservation reads share (internal to data/dao): the select of the reservations
// whose room, room type and client are live, and the conditions of a list's filter. The lists
// and the figures built on them (counts, occupancy) read the same rows this way.

#include "data/dao/watch_scopes.h"
#include "data/models/reservation_model.h"
#include "platform/sql/builders.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace quelmo::sql {
class Connection;
}

namespace quelmo::dao {

// Reservations through their three inner joins (room, room type, client), each joined row live.
// With relations, every column of the four tables; without, the reservation's columns alone.
sql::Select joinedReservations(bool withRelations);
// The same joins without any column, for the figures' own.
sql::Select reservationJoins();

// The rows of a joinedReservations() select as models. A room or client met again is not read
// again: the reservations share one model of it.
QList<ReservationModel> readReservations(sql::Connection &c, const sql::Statement &statement,
                                         bool withRelations);
// The same with the relations whose columns the select holds: none, the client alone (the
// reservations' and the clients' columns), or all three. With `guestsMissing`, the select joins
// the client to the left (dayStaysWithMissingGuests()): a row without a live client is not listed,
// and its stay's client id goes into the set.
enum class Relations { none, client, all };
QList<ReservationModel> readReservations(sql::Connection &c, const sql::Statement &statement,
                                         Relations relations, QSet<QString> *guestsMissing = nullptr);
// joinedReservations(true) with the client joined to the left: the stays whose guest is missing
// come too, with null client columns, which readReservations() sets aside with `guestsMissing`.
// One statement gives a day's list and the guests its watch waits for.
sql::Select dayStaysWithMissingGuests();

// The hotel's live reservations (on a joinedReservations() select).
sql::Expr hotelReservations(const QString &hotelId);
// The same for the stays a filter selects: those of one day (its arrivals or departures) are
// sought by their date rather than through the hotel's rooms.
sql::Expr hotelReservations(const QString &hotelId, const std::optional<ReservationFilter> &filter);

// The hotel's live, uncancelled stays overlapping [from, to) (check-out after `from`, check-in
// before `to`, each bound only when given), on a joinedReservations() or reservationJoins() select.
void narrowToActive(sql::Select &select, const QString &hotelId, const std::optional<QDateTime> &from,
                    const std::optional<QDateTime> &to);

// The filter's conditions, its limit aside: arriving on the local day of `checkin`, leaving on
// that of `checkout`, of `paymentStatus`, with a reference containing `ref` as typed (SQL LIKE,
// ASCII case ignored).
sql::Expr filterConditions(const ReservationFilter &filter);
// Those conditions on a select.
void narrowByFilter(sql::Select &select, const ReservationFilter &filter);

// What can change a read of the hotel's stays of a day's filter (arriving or leaving that day)
// through the joins, with their payments and booked extras when `withRelated`: the stays of that
// day, the payments and extras of the stays `shown` holds, the guests it lets through, any change
// of the rooms, types, methods and extras. Nothing for a filter without a day: every write to the
// tables read counts then.
std::optional<sql::WatchScope> dayScope(const std::optional<ReservationFilter> &filter, const ShownStays &shown,
                                        bool withRelated);
// The guests that the stays `filter` selects in the hotel name but whose live row is missing:
// the guests whose arrival can show a stay the joined read leaves out.
sql::Statement missingGuests(const QString &hotelId, const ReservationFilter &filter);
// The same for the stays that `where` selects (on a reservationJoins() select).
sql::Statement missingGuests(const sql::Expr &where);
// The ids of the first column of the statement's rows.
QSet<QString> readIds(sql::Connection &c, const sql::Statement &statement);

// 00:00 of the local day of `time`.
QDateTime startOfDay(const QDateTime &time);

} // namespace quelmo::dao
