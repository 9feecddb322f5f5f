#pragma once

// The billable extra services of a hotel and the extras booked on a reservation. Read only here:
// extras arrive through the synchronisation's pull, bookings are written with their reservation.
//
// The watched read returns a Stream that emits when first listened to and again after every
// committed write to "reservation_extras" or "extras". Keep the Stream object alive while
// listening: a Subscription alone does not keep the query running.

#include "data/models/extra_model.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace quelmo {

namespace sql {
class Connection;
}

class ExtraDao final
{
public:
    ExtraDao() = delete;

    // The hotel's live extras, in no fixed order.
    static QCoro::Task<QList<ExtraModel>> getExtrasByHotelId(QString hotelId);
    // The same, again after every committed write to "extras" (the pull's included).
    static Stream<QList<ExtraModel>> watchExtrasByHotelId(const QString &hotelId);

    // The live extras booked on a reservation, once per live booking (an extra booked twice is
    // listed twice), in no fixed order. The reservation itself is not looked at.
    static QCoro::Task<QList<ExtraModel>> getExtrasByResId(QString reservationId);
    static Stream<QList<ExtraModel>> watchByResId(const QString &reservationId);

    // The read-and-mark pair of the synchronisation (deleted rows included; the mark sets only
    // `synced`, on the pushed rows still unchanged, and returns their ids).
    static QCoro::Task<QList<ExtraModel>> getUnsyncedExtras();
    static QCoro::Task<QStringList> markExtraSynced(QList<ExtraModel> pushed);
    static QStringList markExtraSynced(sql::Connection &connection, const QList<ExtraModel> &pushed);
};

} // namespace quelmo
