/*
 * Converts the room inventory models between the server's JSON, database rows and their own
 * copies, and gives images and room filters their hashes and rooms their list order. Each fromJson
 * reads its fields with the shared readers and each fromData copies its row's columns; the fields
 * every model shares are left to the detail:: helpers they are passed through. Each toOrderedJson
 * builds its keys in a fixed order before the times are added. Related rows (type, category) are
 * converted only when the caller passes them, and any reader's JsonConversionError is left to
 * propagate.
 */
#include "data/models/room_model.h"

#include "data/database/tables/room_image.h"
#include "data/database/tables/room_table.h"
#include "data/models/json_helpers.h"
#include "data/models/model_support.h"
#include "platform/sql/functions.h"

#include <QJsonArray>

namespace quelmo {
namespace {

// A list of texts, or nothing for null / absent; anything else fails.
std::optional<QStringList> readTextList(const QJsonObject &json, QStringView key)
{
    // Null and absent both give nothing, so a record that omits the key reads the same as one that
    // sends null; an empty array gives an empty list, not nothing. One non-text item fails the
    // whole list, naming the key.
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isArray())
        throw JsonConversionError(QStringLiteral("\"%1\": expected a list of texts").arg(key));
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            throw JsonConversionError(QStringLiteral("\"%1\": a list item is not text").arg(key));
        texts.append(item.toString());
    }
    return texts;
}

// Same null and absent rule as readTextList; any other non-object value, such as a bare text id,
// throws rather than being skipped.
std::optional<QJsonObject> readObject(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        throw JsonConversionError(QStringLiteral("\"%1\": expected an object").arg(key));
    return value.toObject();
}

} // namespace

// ---- RoomTypeModel ----

RoomTypeModel RoomTypeModel::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(
        RoomTypeModel{.label = readJsonText(json, u"label"), .categoryId = readJsonText(json, u"categoryId")},
        json);
}

net::OrderedJsonObject RoomTypeModel::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("label"), optionalToJson(label)},
                               {QStringLiteral("categoryId"), optionalToJson(categoryId)}},
        *this);
}

RoomTypeModel RoomTypeModel::fromData(const RoomType &row)
{
    // The one-argument form goes through the same path with no category, so both overloads build
    // the type alike.
    return fromData(row, std::nullopt);
}

RoomTypeModel RoomTypeModel::fromData(const RoomType &row, const std::optional<RoomCategory> &category)
{
    // The category is converted only when a row is given; otherwise the type keeps just its
    // categoryId.
    return detail::withCommonRow(
        RoomTypeModel{.label = row.label,
                      .categoryId = row.categoryId,
                      .category =
                          category ? std::optional(RoomCategoryModel::fromData(*category)) : std::nullopt},
        row);
}

// ---- RoomModel ----

RoomModel RoomModel::fromJson(const QJsonObject &json)
{
    // amenityIds is read here, but toOrderedJson does not write it back, so it only comes in from
    // the server.
    return detail::withCommonJson(
        RoomModel{.number = readJsonText(json, u"number"),
                  .price = readJsonDecimal(json, u"price"),
                  .capacity = readJsonInteger(json, u"capacity"),
                  .floor = readJsonInteger(json, u"floor"),
                  .hkStatus = detail::readTextJsonEnum<HKStatus>(json, u"hkStatus"),
                  .occStatus = detail::readTextJsonEnum<OccupancyStatus>(json, u"occStatus"),
                  .typeId = readJsonText(json, u"typeId"),
                  .hotelId = readJsonText(json, u"hotelId"),
                  .amenityIds = readTextList(json, u"amenityIds")},
        json);
}

net::OrderedJsonObject RoomModel::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("number"), optionalToJson(number)},
                               {QStringLiteral("price"), optionalToJson(price)},
                               {QStringLiteral("capacity"), optionalToJson(capacity)},
                               {QStringLiteral("floor"), optionalToJson(floor)},
                               {QStringLiteral("hkStatus"), enumToJson(hkStatus)},
                               {QStringLiteral("occStatus"), enumToJson(occStatus)},
                               {QStringLiteral("typeId"), optionalToJson(typeId)},
                               {QStringLiteral("hotelId"), optionalToJson(hotelId)}},
        *this);
}

RoomModel RoomModel::fromData(const Room &row)
{
    // With neither a type nor a category, the room's roomType stays empty.
    return fromData(row, std::nullopt, std::nullopt);
}

RoomModel RoomModel::fromData(const Room &row, const std::optional<RoomType> &roomType,
                              const std::optional<RoomCategory> &category)
{
    // The category reaches RoomTypeModel::fromData only inside the roomType branch, which is why a
    // category given without a type is dropped. A row leaves amenityIds and amenities empty.
    return detail::withCommonRow(
        RoomModel{.number = row.number,
                  .price = row.price,
                  .capacity = row.capacity,
                  .floor = row.floor,
                  .hkStatus = row.hkStatus,
                  .occStatus = row.occStatus,
                  .typeId = row.typeId,
                  .hotelId = row.hotelId,
                  .roomType =
                      roomType ? std::optional(RoomTypeModel::fromData(*roomType, category)) : std::nullopt},
        row);
}

// Starting from a full copy is what carries the fields RoomCopy lacks (id, roomType, amenities,
// times). Each listed field goes through resolve with its current value as the fallback. A new
// typeId leaves the carried roomType as it was.
RoomModel RoomModel::copyWith(const RoomCopy &changes) const
{
    RoomModel copy = *this;
    copy.amenityIds = resolve(changes.amenityIds, amenityIds);
    copy.capacity = resolve(changes.capacity, capacity);
    copy.floor = resolve(changes.floor, floor);
    copy.hkStatus = resolve(changes.hkStatus, hkStatus);
    copy.hotelId = resolve(changes.hotelId, hotelId);
    copy.number = resolve(changes.number, number);
    copy.occStatus = resolve(changes.occStatus, occStatus);
    copy.price = resolve(changes.price, price);
    copy.typeId = resolve(changes.typeId, typeId);
    return copy;
}

// ---- RoomAmenityModel ----

RoomAmenityModel RoomAmenityModel::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(RoomAmenityModel{.amenityId = readJsonText(json, u"amenityId"),
                                                   .roomId = readJsonText(json, u"roomId")},
                                  json);
}

net::OrderedJsonObject RoomAmenityModel::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("amenityId"), optionalToJson(amenityId)},
                               {QStringLiteral("roomId"), optionalToJson(roomId)}},
        *this);
}

RoomAmenityModel RoomAmenityModel::fromData(const RoomAmenity &row)
{
    return detail::withCommonRow(RoomAmenityModel{.amenityId = row.amenityId, .roomId = row.roomId}, row);
}

// ---- RoomImageModel ----

RoomImageModel RoomImageModel::fromJson(const QJsonObject &json)
{
    // id and roomId are read here through readJsonTextForm, so only the times are added afterwards
    // by withJsonTimes. A malformed nested room throws from RoomModel::fromJson and fails the
    // whole image.
    const std::optional<QJsonObject> room = readObject(json, u"room");
    return detail::withJsonTimes(
        RoomImageModel{.id = detail::readJsonTextForm(json, u"id"),
                       .link = readJsonText(json, u"link"),
                       .image = readJsonBytes(json, u"image"),
                       .roomId = detail::readJsonTextForm(json, u"roomId"),
                       .room = room ? std::optional(RoomModel::fromJson(*room)) : std::nullopt},
        json);
}

net::OrderedJsonObject RoomImageModel::toOrderedJson() const
{
    // withoutNullEntries drops null values, so an image with no link sends no "link" key at all,
    // while the other models here send their nulls.
    return withoutNullEntries(
        detail::withCommonTimesJson(net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                                                           {QStringLiteral("roomId"), optionalToJson(roomId)},
                                                           {QStringLiteral("link"), optionalToJson(link)}},
                                    *this));
}

RoomImageModel RoomImageModel::fromData(const RoomImage &row)
{
    // The row's bytes are copied; room stays empty, as it is filled only from JSON.
    return detail::withCommonRow(RoomImageModel{.link = row.link, .image = row.image, .roomId = row.roomId},
                                 row);
}

RoomImageModel RoomImageModel::copyWith(const RoomImageCopy &changes) const
{
    RoomImageModel copy = *this;
    copy.roomId = resolve(changes.roomId, roomId);
    return copy;
}

size_t qHash(const RoomImageModel &image, size_t seed) noexcept
{
    // Hashes the id alone to match operator==, so all images without an id share a hash, just as
    // they compare equal.
    return detail::hashOptional(image.id, seed);
}

// ---- RoomFilter ----

RoomFilter RoomFilter::copyWith(const RoomFilterCopy &changes) const
{
    // Built fresh from the three fields, which are all a RoomFilter holds.
    return {.floor = resolve(changes.floor, floor),
            .hkStatus = resolve(changes.hkStatus, hkStatus),
            .occStatus = resolve(changes.occStatus, occStatus)};
}

size_t qHash(const RoomFilter &filter, size_t seed) noexcept
{
    // The seed runs through every field that the defaulted operator== compares, so equal filters
    // hash equal.
    seed = detail::hashOptional(filter.floor, seed);
    seed = detail::hashOptional(filter.hkStatus, seed);
    return detail::hashOptional(filter.occStatus, seed);
}

// A room without a number sorts as the empty text. The natural key decides first; for numbers with
// the same key, the exact text decides, for example "a2" against "A2", where 'A' (65) comes before
// 'a' (97).
bool roomNumberLess(const RoomModel &a, const RoomModel &b)
{
    const QString &left = a.number ? *a.number : QString();
    const QString &right = b.number ? *b.number : QString();
    if (const int byKey = sql::naturalKey(left).compare(sql::naturalKey(right)); byKey != 0)
        return byKey < 0;
    if (const int byText = left.compare(right); byText != 0)
        return byText < 0;
    // The id, with a missing one as empty, is the last tie-breaker: two rooms tie only when number
    // and id both match, giving std::sort a strict order.
    return a.id.value_or(QString()) < b.id.value_or(QString());
}

} // namespace quelmo
