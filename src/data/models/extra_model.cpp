/*
 * Converts a hotel's billable extras between a server JSON object, an ordered JSON object and an
 * Extra database row. Each conversion sets only the extra's own fields and leaves id and the times
 * to the shared detail helpers, which receive the source.
 */
#include "data/models/extra_model.h"

#include "data/database/tables/extra_table.h"
#include "data/models/json_helpers.h"
#include "data/models/model_support.h"

namespace quelmo {

// price goes through readJsonDecimal into an optional double, while label and hotelId are plain
// optional texts.
ExtraModel ExtraModel::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(ExtraModel{.label = readJsonText(json, u"label"),
                                             .price = readJsonDecimal(json, u"price"),
                                             .hotelId = readJsonText(json, u"hotelId")},
                                  json);
}

net::OrderedJsonObject ExtraModel::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("label"), optionalToJson(label)},
                               {QStringLiteral("price"), optionalToJson(price)},
                               {QStringLiteral("hotelId"), optionalToJson(hotelId)}},
        *this);
}

// Copies the three same-named columns; id and the times are left to withCommonRow.
ExtraModel ExtraModel::fromData(const Extra &row)
{
    return detail::withCommonRow(ExtraModel{.label = row.label, .price = row.price, .hotelId = row.hotelId},
                                 row);
}

} // namespace quelmo
