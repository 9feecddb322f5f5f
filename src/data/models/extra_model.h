#pragma once

#include "platform/net/ordered_json.h"
#include "data/database/schema_fwd.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quelmo {

// A billable extra service of a hotel. No copyWith, no value equality.
struct ExtraModel
{
    std::optional<QString> id{};
    std::optional<QString> label{};
    std::optional<double> price{};
    std::optional<QString> hotelId{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // "price" a number or numeric text (anything else: no price). Throws JsonConversionError.
    static ExtraModel fromJson(const QJsonObject &json);
    // "id", "label", "price", "hotelId" and the times, null values included.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static ExtraModel fromData(const Extra &row);
};

} // namespace quelmo
