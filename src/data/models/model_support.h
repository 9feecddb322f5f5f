#pragma once

#include "data/models/json_helpers.h"
#include "platform/local_zone.h"

#include <QHashFunctions>
#include <QJsonObject>

#include <optional>
#include <type_traits>
#include <utility>

// What the domain models share in their conversions: the id first and the three common times
// last, enumerations that must be text, and hashing of optional fields. For the models' own .cpp
// files; not part of the models' interface.

namespace quelmo::detail {

// Reads "createdAt", "updatedAt" and "deletedAt" into the model.
template<class M>
M withJsonTimes(M model, const QJsonObject &json)
{
    model.createdAt = readJsonTime(json, u"createdAt");
    model.updatedAt = readJsonTime(json, u"updatedAt");
    model.deletedAt = readJsonTime(json, u"deletedAt");
    return model;
}

// Reads "id" (text or null) and the three times into the model.
template<class M>
M withCommonJson(M model, const QJsonObject &json)
{
    model.id = readJsonText(json, u"id");
    return withJsonTimes(std::move(model), json);
}

// Adds the three common times (UTC ISO-8601 text, or null), after the model's own keys.
template<class Json, class M>
Json withCommonTimesJson(Json json, const M &model)
{
    json.insert(QStringLiteral("createdAt"), timeToJson(model.createdAt));
    json.insert(QStringLiteral("updatedAt"), timeToJson(model.updatedAt));
    json.insert(QStringLiteral("deletedAt"), timeToJson(model.deletedAt));
    return json;
}

// Copies the id and the three common times of a row record into the model.
template<class M, class R>
M withCommonRow(M model, const R &row)
{
    model.id = row.id;
    model.createdAt = row.createdAt;
    model.updatedAt = row.updatedAt;
    model.deletedAt = row.deletedAt;
    return model;
}

// An enumeration whose key must hold text (or be absent / null): a value of another kind is a
// conversion error; otherwise readJsonEnum's fallbacks apply.
template<AppEnum E>
JsonEnum<E> readTextJsonEnum(const QJsonObject &json, QStringView key)
{
    readJsonText(json, key); // only checks the kind
    return readJsonEnum<E>(json, key);
}

// The text form of whatever a key holds ("5" for the number 5), or nothing for null / absent.
std::optional<QString> readJsonTextForm(const QJsonObject &json, QStringView key);

template<class T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    if (!value)
        return qHashMulti(seed, false);
    if constexpr (std::is_enum_v<T>)
        return qHashMulti(seed, true, int(*value)); // Qt 6.4 has no qHash for enumerations
    else
        return qHashMulti(seed, true, *value);
}

inline size_t hashOptional(const std::optional<QDateTime> &value, size_t seed)
{
    // By instant, as QDateTime compares, without asking the system's zone for each local one.
    return value ? qHashMulti(seed, true, LocalZone::toMSecsSinceEpoch(*value)) : qHashMulti(seed, false);
}

} // namespace quelmo::detail
