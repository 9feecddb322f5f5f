#pragma once

#include "data/models/reservation_model.h"
#include "platform/sql/connection.h"
#include "platform/sql/builders.h"

#include <QList>
#include <QString>

#include <optional>

// The reads that the reservation data access's writes share with its lists.
namespace quelmo::reservationReads {

// The stored rows matching `where`, without their relations.
QList<ReservationModel> readPlain(sql::Connection &c, const sql::Expr &where);
// The reservation as getReservationById reads it: with client, room and type, payments and
// booked extras; nothing when it, its room, the room's type or its client is deleted.
std::optional<ReservationModel> readReservation(sql::Connection &c, const QString &id);

} // namespace quelmo::reservationReads
