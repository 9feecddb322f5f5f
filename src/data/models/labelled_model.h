#pragma once

#include "platform/net/ordered_json.h"
#include "data/database/schema_fwd.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quelmo {

// The models that are an id, a label and the common times: AmenityModel, RoomCategoryModel and
// PaymentMethodModel, one type per table (the row record). Server record: "id", "label",
// "createdAt", "updatedAt", "deletedAt", null values included. No copyWith, no value equality.
template<class Row>
struct LabelledModel
{
    std::optional<QString> id{};
    std::optional<QString> label{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // Throws JsonConversionError when "id" or "label" is not text, or a time does not parse.
    static LabelledModel fromJson(const QJsonObject &json);
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static LabelledModel fromData(const Row &row);
};

extern template struct LabelledModel<Amenity>;
extern template struct LabelledModel<RoomCategory>;
extern template struct LabelledModel<PaymentMethod>;

using AmenityModel = LabelledModel<Amenity>;
using RoomCategoryModel = LabelledModel<RoomCategory>;
using PaymentMethodModel = LabelledModel<PaymentMethod>;

} // namespace quelmo
