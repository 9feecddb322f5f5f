#pragma once

// The hotels: the current hotel's information and the hotels of a group. Hotels are created and
// deleted only through the synchronisation's pull.
//
// The watched read returns a Stream; keep the Stream object alive while listening: a
// Subscription alone does not keep the query running.

#include "data/models/hotel_model.h"
#include "platform/async/stream.h"
#include "platform/sql/connection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

class HotelDao final
{
public:
    HotelDao() = delete;

    // Writes name, logo link, logo bytes, type, description, address, city, phone, e-mail, website
    // and currency where the model has them (an absent field keeps its column), `synced` false and
    // `updated_at` now, then "hotel_updated", in one transaction. The group never changes.
    // std::invalid_argument when the model has no id; sql::Error (a unique constraint's) when the
    // name is held by another live hotel, leaving nothing behind.
    static void updateHotel(sql::Connection &connection, const HotelModel &hotel,
                            const std::optional<QString> &userId);
    static QCoro::Task<void> updateHotel(HotelModel hotel, std::optional<QString> userId);

    // The live hotel with this id, or nothing; emits when first listened to and after every
    // committed write to "hotels". Without an id: one absent value, and no query.
    static Stream<std::optional<HotelModel>> watchHotelById(const std::optional<QString> &id);

    // The live hotels of a group, in no fixed order.
    static QCoro::Task<QList<HotelModel>> getHotelsByGroupId(QString groupId);

    // The read-and-mark pair of the synchronisation (deleted rows included; the mark sets only
    // `synced`, on the pushed rows still unchanged, and returns their ids).
    static QCoro::Task<QList<HotelModel>> getUnsyncedHotels();
    static QCoro::Task<QStringList> markHotelSynced(QList<HotelModel> pushed);
    static QStringList markHotelSynced(sql::Connection &connection, const QList<HotelModel> &pushed);
};

} // namespace quelmo
