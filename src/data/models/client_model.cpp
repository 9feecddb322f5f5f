/*
 * Converts clients and hotel groups between three forms: a server JSON object, an ordered JSON
 * object sent back to the server, and a database row (Client, Group). Each fromJson and fromData
 * fills the model's own fields with designated initializers and leaves id and the three times at
 * their empty defaults. It then passes that partial model, together with its source object or row,
 * to a detail helper. Each toOrderedJson lists the model's keys in a fixed order and passes the
 * object and *this to withCommonTimesJson, which supplies the time keys the output carries.
 */
#include "data/models/client_model.h"

#include "data/database/tables/client_table.h"
#include "data/database/tables/group_table.h"
#include "data/models/json_helpers.h"
#include "data/models/model_support.h"

namespace quelmo {

// Text fields come through readJsonText, and the two enumerations come through
// detail::readTextJsonEnum. fidelityStatus is a plain FidelityStatus rather than an optional, so
// that reader's result is stored directly. Designated initializers must follow the struct's
// declaration order, so a new field has to be inserted at the same relative place here, in
// fromData and in the struct.
ClientModel ClientModel::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(
        ClientModel{.idNumber = readJsonText(json, u"idNumber"),
                    .name = readJsonText(json, u"name"),
                    .type = detail::readTextJsonEnum<ClientType>(json, u"type"),
                    .phone = readJsonText(json, u"phone"),
                    .email = readJsonText(json, u"email"),
                    .fidelityStatus = detail::readTextJsonEnum<FidelityStatus>(json, u"fidelityStatus"),
                    .preferences = readJsonText(json, u"preferences"),
                    .groupId = readJsonText(json, u"groupId")},
        json);
}

// The keys are inserted in the order they should appear, and "id" comes first even though fromJson
// leaves id to withCommonJson. type is optional and goes through the optional overload of
// enumToJson, while fidelityStatus uses the plain overload and is therefore always written as a
// JSON name.
net::OrderedJsonObject ClientModel::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("idNumber"), optionalToJson(idNumber)},
                               {QStringLiteral("name"), optionalToJson(name)},
                               {QStringLiteral("type"), enumToJson(type)},
                               {QStringLiteral("phone"), optionalToJson(phone)},
                               {QStringLiteral("email"), optionalToJson(email)},
                               {QStringLiteral("fidelityStatus"), enumToJson(fidelityStatus)},
                               {QStringLiteral("preferences"), optionalToJson(preferences)},
                               {QStringLiteral("groupId"), optionalToJson(groupId)}},
        *this);
}

// Copies each same-named column of the row. Any conversion between column and field types is left
// to the assignments themselves.
ClientModel ClientModel::fromData(const Client &row)
{
    return detail::withCommonRow(ClientModel{.idNumber = row.idNumber,
                                             .name = row.name,
                                             .type = row.type,
                                             .phone = row.phone,
                                             .email = row.email,
                                             .fidelityStatus = row.fidelityStatus,
                                             .preferences = row.preferences,
                                             .groupId = row.groupId},
                                 row);
}

// Four text fields; the rest comes from withCommonJson, as for clients.
GroupModel GroupModel::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(GroupModel{.name = readJsonText(json, u"name"),
                                             .logo = readJsonText(json, u"logo"),
                                             .address = readJsonText(json, u"address"),
                                             .website = readJsonText(json, u"website")},
                                  json);
}

// Same layout as the client's: id first, then the group's own keys, then whatever
// withCommonTimesJson adds.
net::OrderedJsonObject GroupModel::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("name"), optionalToJson(name)},
                               {QStringLiteral("logo"), optionalToJson(logo)},
                               {QStringLiteral("address"), optionalToJson(address)},
                               {QStringLiteral("website"), optionalToJson(website)}},
        *this);
}

// Copies the four same-named columns; id and times are left to withCommonRow.
GroupModel GroupModel::fromData(const Group &row)
{
    return detail::withCommonRow(
        GroupModel{.name = row.name, .logo = row.logo, .address = row.address, .website = row.website}, row);
}

} // namespace quelmo
