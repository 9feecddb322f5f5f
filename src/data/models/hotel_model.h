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

struct HotelCopy
{
    Arg<std::optional<QByteArray>> bytes{};
};

// A hotel of a group. No value equality.
struct HotelModel
{
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<QString> logo{};     // the logo's address
    std::optional<QByteArray> bytes{}; // the logo itself
    std::optional<HotelType> type{};
    std::optional<QString> description{};
    std::optional<QString> address{};
    std::optional<QString> city{};
    std::optional<QString> email{};
    std::optional<QString> phone{};
    std::optional<QString> website{};
    std::optional<QString> currency{};
    std::optional<QString> groupId{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // "bytes" an object of byte values or null; "type" text or null (an unknown name gives
    // hotel, none gives no type). Throws JsonConversionError.
    static HotelModel fromJson(const QJsonObject &json);
    // "id", "name", "logo", "bytes" (a list of numbers), "type", "description", "address",
    // "city", "email", "phone", "website", "currency", "groupId" and the times, without null
    // entries.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static HotelModel fromData(const Hotel &row);

    // Carries every other field, the three times included.
    HotelModel copyWith(const HotelCopy &changes = {}) const;
};

} // namespace quelmo
