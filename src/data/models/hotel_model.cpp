/*
 * Converts hotels between a server JSON object, an ordered JSON object and a Hotel database row,
 * and makes copies with a changed image. As in the other models, the own fields are set with
 * designated initializers and the shared id and time fields are left to detail helpers. The
 * outgoing JSON differs from the other models: the whole object, times included, passes through
 * withoutNullEntries last. copyWith starts from a full copy of the hotel and changes only bytes.
 */
#include "data/models/hotel_model.h"

#include "data/database/tables/hotel_table.h"
#include "data/models/json_helpers.h"
#include "data/models/model_support.h"

namespace quelmo {

// bytes is read with readJsonBytes and type with readTextJsonEnum<HotelType>; HotelType is one of
// the two enumerations whose JSON result is optional, so an absent type can stay empty here.
HotelModel HotelModel::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(HotelModel{.name = readJsonText(json, u"name"),
                                             .logo = readJsonText(json, u"logo"),
                                             .bytes = readJsonBytes(json, u"bytes"),
                                             .type = detail::readTextJsonEnum<HotelType>(json, u"type"),
                                             .description = readJsonText(json, u"description"),
                                             .address = readJsonText(json, u"address"),
                                             .city = readJsonText(json, u"city"),
                                             .email = readJsonText(json, u"email"),
                                             .phone = readJsonText(json, u"phone"),
                                             .website = readJsonText(json, u"website"),
                                             .currency = readJsonText(json, u"currency"),
                                             .groupId = readJsonText(json, u"groupId")},
                                  json);
}

// withoutNullEntries is applied after withCommonTimesJson, so it sees every key including the
// times. bytes goes through bytesToJson, and type through the optional overload of enumToJson,
// which yields null when no type is set.
net::OrderedJsonObject HotelModel::toOrderedJson() const
{
    return withoutNullEntries(detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("name"), optionalToJson(name)},
                               {QStringLiteral("logo"), optionalToJson(logo)},
                               {QStringLiteral("bytes"), bytesToJson(bytes)},
                               {QStringLiteral("type"), enumToJson(type)},
                               {QStringLiteral("description"), optionalToJson(description)},
                               {QStringLiteral("address"), optionalToJson(address)},
                               {QStringLiteral("city"), optionalToJson(city)},
                               {QStringLiteral("email"), optionalToJson(email)},
                               {QStringLiteral("phone"), optionalToJson(phone)},
                               {QStringLiteral("website"), optionalToJson(website)},
                               {QStringLiteral("currency"), optionalToJson(currency)},
                               {QStringLiteral("groupId"), optionalToJson(groupId)}},
        *this));
}

// Copies the twelve same-named columns, bytes and type included; id and the times are left to
// withCommonRow.
HotelModel HotelModel::fromData(const Hotel &row)
{
    return detail::withCommonRow(HotelModel{.name = row.name,
                                            .logo = row.logo,
                                            .bytes = row.bytes,
                                            .type = row.type,
                                            .description = row.description,
                                            .address = row.address,
                                            .city = row.city,
                                            .email = row.email,
                                            .phone = row.phone,
                                            .website = row.website,
                                            .currency = row.currency,
                                            .groupId = row.groupId},
                                 row);
}

// Every field except bytes is copied from *this regardless of what HotelCopy holds; bytes goes
// through resolve, which receives the requested change and the current value.
HotelModel HotelModel::copyWith(const HotelCopy &changes) const
{
    HotelModel copy = *this;
    copy.bytes = resolve(changes.bytes, bytes);
    return copy;
}

} // namespace quelmo
