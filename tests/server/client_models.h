#pragma once

// The application's own reading of the server's records, for the tests that check the server
// against the client: each collection's model read from a record and written back.

#include "data/models/activity_model.h"
#include "data/models/client_model.h"
#include "data/models/extra_model.h"
#include "data/models/hotel_model.h"
#include "data/models/labelled_model.h"
#include "data/models/payment_model.h"
#include "data/models/reservation_model.h"
#include "data/models/room_model.h"
#include "data/models/task_model.h"
#include "data/models/user_model.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace quelmo::test {

// Model::fromJson (which throws on a record the client cannot read), then Model::toJson.
using ModelReader = std::function<QJsonObject(const QJsonObject &record)>;

template<class M>
QJsonObject readWithModel(const QJsonObject &record)
{
    return M::fromJson(record).toJson();
}

inline const QHash<QString, ModelReader> &clientModelReaders()
{
    static const QHash<QString, ModelReader> readers{
        {QStringLiteral("groups"), readWithModel<GroupModel>},
        {QStringLiteral("hotels"), readWithModel<HotelModel>},
        {QStringLiteral("users"), readWithModel<UserModel>},
        {QStringLiteral("clients"), readWithModel<ClientModel>},
        {QStringLiteral("amenities"), readWithModel<AmenityModel>},
        {QStringLiteral("room-categories"), readWithModel<RoomCategoryModel>},
        {QStringLiteral("room-types"), readWithModel<RoomTypeModel>},
        {QStringLiteral("rooms"), readWithModel<RoomModel>},
        {QStringLiteral("room-amenities"), readWithModel<RoomAmenityModel>},
        {QStringLiteral("extras"), readWithModel<ExtraModel>},
        {QStringLiteral("payment-methods"), readWithModel<PaymentMethodModel>},
        {QStringLiteral("reservations"), readWithModel<ReservationModel>},
        {QStringLiteral("reservation-extras"), readWithModel<ReservationExtraModel>},
        {QStringLiteral("payments"), readWithModel<PaymentModel>},
        {QStringLiteral("activities"), readWithModel<ActivityModel>},
        {QStringLiteral("tasks"), readWithModel<TaskModel>},
        {QStringLiteral("room-images"), readWithModel<RoomImageModel>},
    };
    return readers;
}

} // namespace quelmo::test
