#pragma once

#include "platform/net/ordered_json.h"
#include "data/database/schema_fwd.h"
#include "data/models/enums.h"
#include "data/models/undifined.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quelmo {

// The fields UserModel::copyWith can replace; a member left out keeps the current value,
// std::nullopt clears it.
struct UserCopy
{
    Arg<std::optional<QString>> name{};
    Arg<std::optional<QString>> phone{};
    Arg<std::optional<QString>> email{};
    Arg<std::optional<QByteArray>> bytes{};
};

// A member of a hotel's staff. `password` is the bcrypt hash, never a typed password; it is only
// ever sent to the server, never kept on the machine outside the database (toStorageJson).
struct UserModel
{
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<QString> phone{};
    std::optional<UserRole> role{};
    std::optional<QString> email{};
    std::optional<QString> picture{};
    std::optional<QByteArray> bytes{};
    std::optional<QString> password{};
    std::optional<bool> isActive{};
    std::optional<QString> hotelId{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // The server record. "bytes" is an object of byte values; a role text that names no role,
    // and an absent role, give no role; a nested "hotel" is ignored. Throws JsonConversionError.
    static UserModel fromJson(const QJsonObject &json);
    // The server record without its null entries: "id", "name", "role", "email", "phone",
    // "picture", "bytes" (a list of numbers), "password", "isActive", "hotelId" and the times,
    // in that order.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // The form kept in the preferences store: toJson() without "password".
    QJsonObject toStorageJson() const;
    // Reads the storage form, where "bytes" is a list of byte values. Throws JsonConversionError.
    static UserModel fromStorageJson(const QJsonObject &json);

    static UserModel fromData(const User &row);

    // The copy carries every other field, the three times included.
    UserModel copyWith(const UserCopy &changes = {}) const;
};

} // namespace quelmo
