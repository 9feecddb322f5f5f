#pragma once

#include "data/models/enums.h"
#include "platform/net/ordered_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>

namespace quelmo {

// A server record's value of the wrong kind, a time that does not parse, or an absent value where
// one is required. The models' fromJson let it through to their caller: no partial model is made.
class JsonConversionError : public std::runtime_error
{
public:
    explicit JsonConversionError(const QString &message);
};

// Readers of one key of a server record, for the models' fromJson. An absent key reads as null.
// Each names the key in its JsonConversionError.

// Text and ids: text or null; any other kind fails.
std::optional<QString> readJsonText(const QJsonObject &json, QStringView key);
// The same, where the model needs a value: null or absent fails too.
QString readRequiredJsonText(const QJsonObject &json, QStringView key);
// Times: null gives nothing; otherwise ISO-8601 text. "Z" or an offset gives a UTC time, none a
// local time; a date alone is midnight local time. Text that does not parse, or a value that is
// not text, fails.
std::optional<QDateTime> readJsonTime(const QJsonObject &json, QStringView key);
// Decimals (prices, amounts, discounts): a JSON number, or text holding a decimal number
// ("12.5", " 12.5 "); null, other text or another kind gives nothing. Non-finite values give nothing.
std::optional<double> readJsonDecimal(const QJsonObject &json, QStringView key);
// Whole numbers: a JSON number without fraction, or null; anything else fails.
std::optional<qint64> readJsonInteger(const QJsonObject &json, QStringView key);
// Booleans: true, false or null; anything else fails.
std::optional<bool> readJsonBool(const QJsonObject &json, QStringView key);
// Byte fields: null gives nothing; otherwise a JSON object whose values are the bytes (whole
// numbers 0..255), taken in the order of the integer value of their keys ("0", "1", ..., "10"),
// which is how the server numbers them. A key that is not a whole number, a value out of range,
// or a value that is not an object fails.
std::optional<QByteArray> readJsonBytes(const QJsonObject &json, QStringView key);
// Enumerations by JSON name, with the fallbacks of enumFromJson() (data/models/enums.h).
template<AppEnum E>
JsonEnum<E> readJsonEnum(const QJsonObject &json, QStringView key);

// Writers, for the models' toJson.
// UTC ISO-8601 with milliseconds and "Z": "2025-03-01T11:00:00.000Z".
QString formatJsonTime(const QDateTime &time);
// The same, or null when absent (or invalid).
QJsonValue timeToJson(const std::optional<QDateTime> &time);
// A list of whole numbers, or null when absent.
QJsonValue bytesToJson(const std::optional<QByteArray> &bytes);
// A text, number or boolean as it is, or null when absent.
template<class T>
QJsonValue optionalToJson(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The entry filter of the models whose server records leave out null entries: an entry is removed
// when its value (not its key) is null.
bool isNullEntry(const QJsonValue &value);
QJsonObject withoutNullEntries(QJsonObject json);
net::OrderedJsonObject withoutNullEntries(net::OrderedJsonObject json);

template<AppEnum E>
JsonEnum<E> readJsonEnum(const QJsonObject &json, QStringView key)
{
    try {
        return enumFromJson<E>(json.value(key));
    } catch (const JsonConversionError &error) {
        throw JsonConversionError(QStringLiteral("\"%1\": %2").arg(key, QString::fromUtf8(error.what())));
    }
}

} // namespace quelmo
