/*
 * Converts journal entries between server JSON, ordered JSON and database rows, and hashes the
 * journal's period filter. The fields particular to an entry are set here; the detail helpers add
 * the fields common to every model.
 */
#include "data/models/activity_model.h"

#include "data/database/tables/activity_table.h"
#include "data/database/tables/user_table.h"
#include "data/models/json_helpers.h"
#include "data/models/model_support.h"

namespace quelmo {

ActivityModel ActivityModel::fromJson(const QJsonObject &json)
{
    // The id and the three times are not set in this initializer; they come from json through
    // detail::withCommonJson.
    return detail::withCommonJson(ActivityModel{.label = readJsonText(json, u"label"),
                                                .description = readJsonText(json, u"description"),
                                                .date = readJsonTime(json, u"date"),
                                                .userId = readJsonText(json, u"userId")},
                                  json);
}

net::OrderedJsonObject ActivityModel::toOrderedJson() const
{
    // The id is placed first, explicitly; withCommonTimesJson supplies only the times, and the
    // user is never written.
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("label"), optionalToJson(label)},
                               {QStringLiteral("description"), optionalToJson(description)},
                               {QStringLiteral("date"), timeToJson(date)},
                               {QStringLiteral("userId"), optionalToJson(userId)}},
        *this);
}

ActivityModel ActivityModel::fromData(const Activity &row)
{
    // Without a joined users row the entry's user stays empty while userId keeps the row's value.
    return fromData(row, std::nullopt);
}

ActivityModel ActivityModel::fromData(const Activity &row, const std::optional<User> &user)
{
    return detail::withCommonRow(
        ActivityModel{.label = row.label,
                      .description = row.description,
                      .date = row.date,
                      .userId = row.userId,
                      .user = user ? std::optional(UserModel::fromData(*user)) : std::nullopt},
        row);
}

size_t qHash(const ActivityFilter &filter, size_t seed) noexcept
{
    // Both ends are hashed, in order, with the seed; filters that compare equal must hash alike,
    // since std::hash goes through this function too.
    return qHashMulti(seed, LocalZone::toMSecsSinceEpoch(filter.from),
                      LocalZone::toMSecsSinceEpoch(filter.to));
}

} // namespace quelmo
