/*
 * Gives the text form of any JSON value, for keys whose value the model keeps as text whatever
 * kind the server sends.
 */
#include "data/models/model_support.h"

#include "base/helpers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quelmo::detail {

std::optional<QString> readJsonTextForm(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        return formatDecimal(value.toDouble());
    }
    // Lists and objects become compact JSON text, so [1, 2] gives [1,2].
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

} // namespace quelmo::detail
