#pragma once

#include "app/data/models/json_helpers.h"

#include <QJsonObject>

// What every domain model shares in its conversions: the id first and the three common times
// last. For the models' own .cpp files; not part of the models' interface.

namespace quelmo::detail {

// Reads "id", "createdAt", "updatedAt" and "deletedAt" into the model.
template<class M>
M withCommonJson(M model, const QJsonObject &json)
{
    model.id = readJsonText(json, u"id");
    model.createdAt = readJsonTime(json, u"createdAt");
    model.updatedAt = readJsonTime(json, u"updatedAt");
    model.deletedAt = readJsonTime(json, u"deletedAt");
    return model;
}

// Adds the three common times (UTC ISO-8601 text, or null).
template<class M>
QJsonObject withCommonTimesJson(QJsonObject json, const M &model)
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

} // namespace quelmo::detail
