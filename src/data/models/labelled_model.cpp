/*
 * Defines LabelledModel's conversions. fromJson reads label, then id and times; toOrderedJson
 * writes id and label before the common times; fromData copies a row the same way.
 */
#include "data/models/labelled_model.h"

#include "data/database/tables/amenity_table.h"
#include "data/database/tables/payment_table.h"
#include "data/database/tables/room_table.h"
#include "data/models/model_support.h"

namespace quelmo {

template<class Row>
LabelledModel<Row> LabelledModel<Row>::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(LabelledModel{.label = readJsonText(json, u"label")}, json);
}

template<class Row>
net::OrderedJsonObject LabelledModel<Row>::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("label"), optionalToJson(label)}},
        *this);
}

template<class Row>
LabelledModel<Row> LabelledModel<Row>::fromData(const Row &row)
{
    return detail::withCommonRow(LabelledModel{.label = row.label}, row);
}

// The definitions live in this file, so these instantiations are what the header's extern
// declarations link to.
template struct LabelledModel<Amenity>;
template struct LabelledModel<RoomCategory>;
template struct LabelledModel<PaymentMethod>;

} // namespace quelmo
