#pragma once

// The records of the synchronisation, between the server's JSON and the local tables: the partial
// row each pulled record becomes, and the multipart form of a push with images. Used by
// sync_service.cpp and sync_pull_store.h (and the benchmark).

#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "data/models/activity_model.h"
#include "data/models/client_model.h"
#include "data/models/extra_model.h"
#include "data/models/hotel_model.h"
#include "data/models/json_helpers.h"
#include "data/models/labelled_model.h"
#include "data/models/payment_model.h"
#include "data/models/reservation_model.h"
#include "data/models/room_model.h"
#include "data/models/task_model.h"
#include "data/models/user_model.h"
#include "platform/net/http_request.h"
#include "platform/sql/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

// ---- pulled records as partial rows ----
// Each sets id, synced (true), the three times and the collection's fields from the model; a
// field the model holds no value for is left absent, so it keeps the stored value of an existing
// row (a null "deletedAt" never clears a local deletion) and takes the column's default in a new
// one.
GroupsCompanion pulledGroup(const GroupModel &model);
HotelsCompanion pulledHotel(const HotelModel &model);
UsersCompanion pulledUser(const UserModel &model);
ClientsCompanion pulledClient(const ClientModel &model);
template<class Row>
typename Row::Companion pulledLabelled(const LabelledModel<Row> &model); // amenities, categories, methods
RoomTypesCompanion pulledRoomType(const RoomTypeModel &model);
RoomsCompanion pulledRoom(const RoomModel &model);
RoomAmenitiesCompanion pulledRoomAmenity(const RoomAmenityModel &model);
ExtrasCompanion pulledExtra(const ExtraModel &model);
ReservationsCompanion pulledReservation(const ReservationModel &model);
ReservationExtrasCompanion pulledReservationExtra(const ReservationExtraModel &model);
PaymentsCompanion pulledPayment(const PaymentModel &model);
ActivitiesCompanion pulledActivity(const ActivityModel &model);
TasksCompanion pulledTask(const TaskModel &model);
RoomImagesCompanion pulledRoomImage(const RoomImageModel &model);

// ---- the multipart push ----

// Where a multipart collection keeps the image its rows send as file parts.
template<class Model>
struct MultipartImages
{
    std::optional<QByteArray> (*bytes)(const Model &) = nullptr;
    QString filePrefix = {}; // "user_image_"
};

std::optional<QByteArray> hotelLogo(const HotelModel &hotel);
std::optional<QByteArray> userPicture(const UserModel &user);
std::optional<QByteArray> roomImageBytes(const RoomImageModel &image);

// One row of a multipart push: its record, and the image that goes as its file part.
struct MultipartRecord
{
    net::OrderedJsonObject record;
    QString id;
    std::optional<QByteArray> image;
};

// The form: first the records as text fields, the record at position i giving data[i][key] per
// key (an object value goes on with [key], a list element that is an object or a list with
// [index], a list of plain values gives one field per element under the same name; numbers and
// booleans as text, null as the empty text); then one file part per record with image bytes,
// named with its id, file name <prefix><local time, yyyy-MM-ddTHH:mm:ss.zzz>.jpg, type image/jpeg.
// The bytes go both ways, as the record's own field (data[i][bytes], one field per byte) and as
// the file part: a server may read either.
net::MultipartForm multipartPushForm(const QList<MultipartRecord> &records, const QString &filePrefix,
                                     const QDateTime &now);

template<class Model>
net::MultipartForm multipartPushForm(const QList<Model> &rows, const MultipartImages<Model> &images,
                                     const QDateTime &now)
{
    QList<MultipartRecord> records;
    records.reserve(rows.size());
    for (const Model &row : rows)
        records.append({row.toOrderedJson(), row.id.value_or(QString()), images.bytes(row)});
    return multipartPushForm(records, images.filePrefix, now);
}

} // namespace quelmo
