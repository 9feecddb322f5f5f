/*
 * Converts a staff user between two JSON forms, the database row and the model. The server form
 * and the storage form differ only in how "bytes" is written, so each reads its bytes its own way
 * and hands them to readUser for the rest. Writing drops null entries, the storage form also drops
 * the password, and copyWith replaces only name, phone, email and bytes.
 */
#include "data/models/user_model.h"

#include "data/database/tables/user_table.h"
#include "data/models/json_helpers.h"
#include "data/models/model_support.h"

#include <QJsonArray>

namespace quelmo {
namespace {

std::optional<UserRole> readRole(const QJsonObject &json)
{
    const std::optional<QString> text = readJsonText(json, u"role");
    // An absent role text skips the name lookup; otherwise the result of fromName<UserRole>
    // decides the role.
    return text ? fromName<UserRole>(*text) : std::nullopt;
}

// The storage form's bytes: a list of whole numbers 0..255, or null.
std::optional<QByteArray> readByteList(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    // A null or missing key means no bytes, unlike an empty list, which gives empty but present
    // bytes.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isArray())
        throw JsonConversionError(QStringLiteral("\"%1\": expected a list of bytes").arg(key));
    const QJsonArray list = value.toArray();
    QByteArray bytes;
    bytes.reserve(list.size());
    for (const QJsonValue &item : list) {
        const double number = item.toDouble(-1);
        // Order matters: int(number) is reached only once the value lies in 0..255, so the cast
        // cannot overflow. Examples: 3.5 fails because int gives 3, 256 and -1 fail the range, and
        // a text item fails isDouble.
        if (!item.isDouble() || number < 0 || number > 255 || number != double(int(number)))
            throw JsonConversionError(QStringLiteral("\"%1\": a list item is not a byte").arg(key));
        // A value such as 200 is stored as the single byte 200.
        bytes.append(char(int(number)));
    }
    return bytes;
}

// Everything but the bytes, which the two forms write differently.
UserModel readUser(const QJsonObject &json, std::optional<QByteArray> bytes)
{
    return detail::withCommonJson(UserModel{.name = readJsonText(json, u"name"),
                                            .phone = readJsonText(json, u"phone"),
                                            .role = readRole(json),
                                            .email = readJsonText(json, u"email"),
                                            .picture = readJsonText(json, u"picture"),
                                            .bytes = std::move(bytes),
                                            .password = readJsonText(json, u"password"),
                                            .isActive = readJsonBool(json, u"isActive"),
                                            .hotelId = readJsonText(json, u"hotelId")},
                                  json);
}

} // namespace

UserModel UserModel::fromJson(const QJsonObject &json)
{
    return readUser(json, readJsonBytes(json, u"bytes"));
}

UserModel UserModel::fromStorageJson(const QJsonObject &json)
{
    return readUser(json, readByteList(json, u"bytes"));
}

net::OrderedJsonObject UserModel::toOrderedJson() const
{
    net::OrderedJsonObject json{
        {QStringLiteral("id"), optionalToJson(id)},
        {QStringLiteral("name"), optionalToJson(name)},
        {QStringLiteral("role"), enumToJson(role)},
        {QStringLiteral("email"), optionalToJson(email)},
        {QStringLiteral("phone"), optionalToJson(phone)},
        {QStringLiteral("picture"), optionalToJson(picture)},
        {QStringLiteral("bytes"), bytesToJson(bytes)},
        {QStringLiteral("password"), optionalToJson(password)},
        {QStringLiteral("isActive"), optionalToJson(isActive)},
        {QStringLiteral("hotelId"), optionalToJson(hotelId)},
    };
    // The times are added before the nulls are stripped, so an unset createdAt, updatedAt or
    // deletedAt is left out as well.
    return withoutNullEntries(detail::withCommonTimesJson(std::move(json), *this));
}

QJsonObject UserModel::toStorageJson() const
{
    QJsonObject json = toJson();
    // Removed from the already null-stripped object; for a user without a password the remove
    // changes nothing.
    json.remove(QStringLiteral("password"));
    return json;
}

UserModel UserModel::fromData(const User &row)
{
    return detail::withCommonRow(UserModel{.name = row.name,
                                           .phone = row.phone,
                                           .role = row.role,
                                           .email = row.email,
                                           .picture = row.picture,
                                           .bytes = row.bytes,
                                           .password = row.password,
                                           .isActive = row.isActive,
                                           .hotelId = row.hotelId},
                                 row);
}

UserModel UserModel::copyWith(const UserCopy &changes) const
{
    UserModel copy = *this;
    // Only these four fields can change; std::nullopt clears one, so copyWith({.email =
    // std::nullopt}) keeps the name and drops the email.
    copy.name = resolve(changes.name, name);
    copy.phone = resolve(changes.phone, phone);
    copy.email = resolve(changes.email, email);
    copy.bytes = resolve(changes.bytes, bytes);
    return copy;
}

} // namespace quelmo
