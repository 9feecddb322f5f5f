#pragma once

#include "platform/net/ordered_json.h"
#include "data/database/schema_fwd.h"
#include "data/models/enums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Clients (guests, persons or companies) and the groups of hotels that own them. Neither has a
// copyWith or a value equality.

namespace quelmo {

struct ClientModel
{
    std::optional<QString> id{};
    std::optional<QString> idNumber{}; // the identity document's number
    std::optional<QString> name{};
    std::optional<ClientType> type{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    FidelityStatus fidelityStatus = FidelityStatus::newClient;
    std::optional<QString> preferences{};
    std::optional<QString> groupId{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // "type" and "fidelityStatus" are required text (an unknown name gives individual /
    // newClient); the other texts may be null. Throws JsonConversionError.
    static ClientModel fromJson(const QJsonObject &json);
    // "id", "idNumber", "name", "type", "phone", "email", "fidelityStatus", "preferences",
    // "groupId" and the times, null values included.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static ClientModel fromData(const Client &row);
};

struct GroupModel
{
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<QString> logo{};
    std::optional<QString> address{};
    std::optional<QString> website{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    static GroupModel fromJson(const QJsonObject &json);
    // "id", "name", "logo", "address", "website" and the times, null values included.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static GroupModel fromData(const Group &row);
};

} // namespace quelmo
