/*
 * Turns each collection's pulled model into a companion row for storing, and builds the multipart
 * form that pushes records carrying images. Every pulled function starts from commonSlots, which
 * fills the id, the synced flag and the three times, then copies the model's own fields. Most
 * fields go through absentIfNull, while a few are wrapped in Value, so their slot is set whatever
 * the model holds. The three byte accessors hand a model's image data to a push. multipartPushForm
 * flattens each record's JSON into bracketed field names with flatten, then appends one file for
 * each record that has non-empty image bytes.
 */
#include "state/services/sync_records.h"

#include "base/helpers.h"

namespace quelmo {
namespace {

// The five columns every synchronised table begins with.
template<class C, class M>
C commonSlots(const M &model)
{
    // A model without an id gives an empty-string id rather than an absent slot. synced is true
    // because the row now holds the server's copy.
    C row;
    row.id = Value(model.id.value_or(QString()));
    row.synced = Value(true);
    row.createdAt = absentIfNull(model.createdAt);
    row.updatedAt = absentIfNull(model.updatedAt);
    row.deletedAt = absentIfNull(model.deletedAt);
    return row;
}

// A number as the text a form field carries: whole numbers without a fraction.
QString numberText(double number)
{
    return formatDecimal(number);
}

// Recurses down to leaf values, adding [key] to the name for each object member. An array of
// scalars repeats the same name for every element: ["a","b"] under n gives two fields, n=a and
// n=b. An element that is itself an object or array gets its index instead, so [{"k":1}] under n
// gives n[0][k]=1. Null and undefined still add a field with an empty value, so the key is sent
// rather than dropped.
void flatten(const QString &name, const QJsonValue &value, QList<net::MultipartField> &fields)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            flatten(name + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value(), fields);
        return;
    }
    case QJsonValue::Array: {
        const QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QJsonValue element = list.at(i);
            if (element.isObject() || element.isArray())
                flatten(name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), element, fields);
            else
                flatten(name, element, fields);
        }
        return;
    }
    // Booleans go as the words true and false, not as 1 and 0.
    case QJsonValue::Bool:
        fields.append({name, value.toBool() ? QStringLiteral("true") : QStringLiteral("false")});
        return;
    case QJsonValue::Double:
        fields.append({name, numberText(value.toDouble())});
        return;
    case QJsonValue::String:
        fields.append({name, value.toString()});
        return;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        fields.append({name, QString()});
        return;
    }
}

} // namespace

GroupsCompanion pulledGroup(const GroupModel &model)
{
    auto row = commonSlots<GroupsCompanion>(model);
    row.name = absentIfNull(model.name);
    row.logo = absentIfNull(model.logo);
    row.address = absentIfNull(model.address);
    row.website = absentIfNull(model.website);
    return row;
}

HotelsCompanion pulledHotel(const HotelModel &model)
{
    auto row = commonSlots<HotelsCompanion>(model);
    row.name = absentIfNull(model.name);
    row.logo = absentIfNull(model.logo);
    row.bytes = absentIfNull(model.bytes);
    row.type = absentIfNull(model.type);
    row.description = absentIfNull(model.description);
    row.address = absentIfNull(model.address);
    row.city = absentIfNull(model.city);
    row.email = absentIfNull(model.email);
    row.phone = absentIfNull(model.phone);
    row.website = absentIfNull(model.website);
    row.currency = absentIfNull(model.currency);
    row.groupId = absentIfNull(model.groupId);
    return row;
}

UsersCompanion pulledUser(const UserModel &model)
{
    auto row = commonSlots<UsersCompanion>(model);
    row.name = absentIfNull(model.name);
    row.phone = absentIfNull(model.phone);
    row.role = absentIfNull(model.role);
    row.email = absentIfNull(model.email);
    row.picture = absentIfNull(model.picture);
    row.bytes = absentIfNull(model.bytes);
    row.password = absentIfNull(model.password);
    row.isActive = absentIfNull(model.isActive);
    row.hotelId = absentIfNull(model.hotelId);
    return row;
}

ClientsCompanion pulledClient(const ClientModel &model)
{
    auto row = commonSlots<ClientsCompanion>(model);
    row.idNumber = absentIfNull(model.idNumber);
    row.name = absentIfNull(model.name);
    row.type = absentIfNull(model.type);
    row.phone = absentIfNull(model.phone);
    row.email = absentIfNull(model.email);
    // Unlike the fields around it, fidelityStatus is wrapped in Value, so this slot is always
    // present in the row.
    row.fidelityStatus = Value(model.fidelityStatus);
    row.preferences = absentIfNull(model.preferences);
    row.groupId = absentIfNull(model.groupId);
    return row;
}

template<class Row>
typename Row::Companion pulledLabelled(const LabelledModel<Row> &model)
{
    auto row = commonSlots<typename Row::Companion>(model);
    row.label = absentIfNull(model.label);
    return row;
}
// These explicit instantiations emit the three labelled variants here, so code that sees only the
// template's declaration can link to them.
template AmenitiesCompanion pulledLabelled<Amenity>(const AmenityModel &);
template RoomCategoriesCompanion pulledLabelled<RoomCategory>(const RoomCategoryModel &);
template PaymentMethodsCompanion pulledLabelled<PaymentMethod>(const PaymentMethodModel &);

RoomTypesCompanion pulledRoomType(const RoomTypeModel &model)
{
    auto row = commonSlots<RoomTypesCompanion>(model);
    row.label = absentIfNull(model.label);
    row.categoryId = absentIfNull(model.categoryId);
    return row;
}

RoomsCompanion pulledRoom(const RoomModel &model)
{
    auto row = commonSlots<RoomsCompanion>(model);
    row.number = absentIfNull(model.number);
    row.price = absentIfNull(model.price);
    row.capacity = absentIfNull(model.capacity);
    row.floor = absentIfNull(model.floor);
    row.hkStatus = absentIfNull(model.hkStatus);
    // occStatus is always set from the model, while the other room fields may be left absent.
    row.occStatus = Value(model.occStatus);
    row.typeId = absentIfNull(model.typeId);
    row.hotelId = absentIfNull(model.hotelId);
    return row;
}

RoomAmenitiesCompanion pulledRoomAmenity(const RoomAmenityModel &model)
{
    auto row = commonSlots<RoomAmenitiesCompanion>(model);
    row.amenityId = absentIfNull(model.amenityId);
    row.roomId = absentIfNull(model.roomId);
    return row;
}

ExtrasCompanion pulledExtra(const ExtraModel &model)
{
    auto row = commonSlots<ExtrasCompanion>(model);
    row.label = absentIfNull(model.label);
    row.price = absentIfNull(model.price);
    row.hotelId = absentIfNull(model.hotelId);
    return row;
}

ReservationsCompanion pulledReservation(const ReservationModel &model)
{
    auto row = commonSlots<ReservationsCompanion>(model);
    row.reference = absentIfNull(model.reference);
    row.checkIn = absentIfNull(model.checkIn);
    row.checkOut = absentIfNull(model.checkOut);
    row.stayStatus = absentIfNull(model.stayStatus);
    // discount and isCancelled are always written, in the same way as departedAt below.
    row.discount = Value(model.discount);
    row.paymentStatus = absentIfNull(model.paymentStatus);
    row.isCancelled = Value(model.isCancelled);
    row.clientId = absentIfNull(model.clientId);
    row.roomId = absentIfNull(model.roomId);
    // Always written: a stay checked in again at another desk has no departure any more.
    row.departedAt = Value(model.departedAt);
    return row;
}

ReservationExtrasCompanion pulledReservationExtra(const ReservationExtraModel &model)
{
    auto row = commonSlots<ReservationExtrasCompanion>(model);
    row.date = absentIfNull(model.date);
    row.extraId = absentIfNull(model.extraId);
    row.reservationId = absentIfNull(model.reservationId);
    return row;
}

PaymentsCompanion pulledPayment(const PaymentModel &model)
{
    auto row = commonSlots<PaymentsCompanion>(model);
    row.amount = absentIfNull(model.amount);
    row.date = absentIfNull(model.date);
    row.reservationId = absentIfNull(model.reservationId);
    row.paymentMethodId = absentIfNull(model.paymentMethodId);
    return row;
}

ActivitiesCompanion pulledActivity(const ActivityModel &model)
{
    auto row = commonSlots<ActivitiesCompanion>(model);
    row.label = absentIfNull(model.label);
    row.description = absentIfNull(model.description);
    row.date = absentIfNull(model.date);
    row.userId = absentIfNull(model.userId);
    return row;
}

TasksCompanion pulledTask(const TaskModel &model)
{
    auto row = commonSlots<TasksCompanion>(model);
    row.reference = absentIfNull(model.reference);
    row.label = absentIfNull(model.label);
    row.description = absentIfNull(model.description);
    row.status = absentIfNull(model.status);
    row.priority = absentIfNull(model.priority);
    row.dueDate = absentIfNull(model.dueDate);
    row.roomId = absentIfNull(model.roomId);
    row.assignerId = absentIfNull(model.assignerId);
    row.assigneeId = absentIfNull(model.assigneeId);
    return row;
}

RoomImagesCompanion pulledRoomImage(const RoomImageModel &model)
{
    auto row = commonSlots<RoomImagesCompanion>(model);
    row.link = absentIfNull(model.link);
    row.image = absentIfNull(model.image);
    row.roomId = absentIfNull(model.roomId);
    return row;
}

// Each accessor returns the image bytes a push sends, or none when the model has none. A hotel's
// logo and a user's picture come from bytes, and a room image's from image.
std::optional<QByteArray> hotelLogo(const HotelModel &hotel)
{
    return hotel.bytes;
}

std::optional<QByteArray> userPicture(const UserModel &user)
{
    return user.bytes;
}

std::optional<QByteArray> roomImageBytes(const RoomImageModel &image)
{
    return image.image;
}

net::MultipartForm multipartPushForm(const QList<MultipartRecord> &records, const QString &filePrefix,
                                     const QDateTime &now)
{
    net::MultipartForm form;
    // One file name serves every file in the form: the prefix, then the local time to the
    // millisecond, then .jpg. Two pushes within the same millisecond would therefore give the same
    // name.
    const QString fileName = filePrefix +
                             now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
                             QStringLiteral(".jpg");
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Records are numbered by their position in the list, so key k of record i becomes the
        // field data[i][k], and nested values extend that name further through flatten.
        const QString prefix = QStringLiteral("data[%1]").arg(i);
        for (const auto &[key, value] : records[i].record.entries())
            flatten(prefix + QLatin1Char('[') + key + QLatin1Char(']'), value, form.fields);
    }
    // Files come after all the fields. Each file uses its record's id as its part name. A record
    // whose image is absent or empty sends no file, so the form can hold fewer files than records.
    for (const MultipartRecord &entry : records) {
        if (entry.image && !entry.image->isEmpty())
            form.files.append({entry.id, fileName, *entry.image, QByteArrayLiteral("image/jpeg")});
    }
    return form;
}

} // namespace quelmo
