/*
 * Turns single keys of a server record into model values, and model values back into JSON. Each
 * reader treats absent and null alike, through readPresent or its own check, then converts the
 * value. A wrong value throws JsonConversionError through fail, whose message starts with the
 * quoted key. The writers format times by hand in UTC and write bytes as a list of numbers, and
 * withoutNullEntries strips null values from a model's finished object.
 */
#include "data/models/json_helpers.h"

#include "base/validators.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quelmo {
namespace {

[[noreturn]] void fail(QStringView key, const QString &problem)
{
    throw JsonConversionError(QStringLiteral("\"%1\": %2").arg(key, problem));
}

// Names the kind of a value for failure messages; Undefined, which QJsonObject::value gives for a
// missing key, reads as absent.
QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("absent");
}

// A text of the record as a failure quotes it: whole when short, else its start and its length, so
// that a value of megabytes never travels into a log line.
QString quoted(const QString &text)
{
    // Texts of up to 40 characters are shown whole, so shortening always saves more than eight; a
    // text of 100 characters shows its first 32, an ellipsis and "(100 characters)".
    constexpr qsizetype shown = 32;
    if (text.size() <= shown + 8)
        return QStringLiteral("\"%1\"").arg(text);
    return QStringLiteral("\"%1\u2026\" (%2 characters)").arg(text.left(shown)).arg(text.size());
}

bool isAbsent(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}

// A JSON number without fraction, within 64 bits.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Rejects infinities, NaN and fractions such as 2.5. The bounds are -2^63 inclusive and 2^63
    // exclusive, so a double of exactly 2^63, which qint64 cannot hold, fails here rather than
    // reaching the cast below.
    if (!std::isfinite(number) || std::trunc(number) != number || number >= 9223372036854775808.0 ||
        number < -9223372036854775808.0)
        return std::nullopt;
    return value.toInteger(qint64(number));
}

QByteArray bytesOf(const QJsonValue &value, QStringView key)
{
    if (!value.isObject())
        fail(key, QStringLiteral("expected an object of bytes, got %1").arg(kindOf(value)));
    const QJsonObject object = value.toObject();
    // QJsonObject keeps its keys sorted as text ("10" before "2"): order them by their number.
    std::vector<std::pair<qint64, int>> bytes;
    bytes.reserve(size_t(object.size()));
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        // Any text toLongLong reads as a number counts, so "-1" sorts first. Keys need not run
        // without gaps: {"0": 7, "5": 9} gives two bytes.
        const qint64 index = it.key().toLongLong(&ok);
        if (!ok)
            fail(key,
                 QStringLiteral("the key %1 of a byte object is not a whole number").arg(quoted(it.key())));
        const std::optional<qint64> byte = wholeNumber(it.value());
        if (!byte || *byte < 0 || *byte > 255)
            fail(key, QStringLiteral("the value under %1 is not a byte").arg(quoted(it.key())));
        bytes.emplace_back(index, int(*byte));
    }
    // Sorts by index, and by byte where indexes tie. Keys arriving in text order "0", "1", "10",
    // "2" leave as the bytes under 0, 1, 2 and 10.
    std::sort(bytes.begin(), bytes.end());
    QByteArray result;
    result.reserve(qsizetype(bytes.size()));
    for (const auto &[index, byte] : bytes)
        result.append(char(byte));
    return result;
}

// The value under `key` read by `convert`, or nothing when it is absent or null.
template<class F>
auto readPresent(const QJsonObject &json, QStringView key, F convert)
    -> std::optional<decltype(convert(QJsonValue()))>
{
    // A missing key yields an Undefined value, so absent and null take the same path and convert
    // is never called for either.
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    return convert(value);
}

} // namespace

JsonConversionError::JsonConversionError(const QString &message)
    : std::runtime_error(message.toStdString())
{}

std::optional<QString> readJsonText(const QJsonObject &json, QStringView key)
{
    return readPresent(json, key, [key](const QJsonValue &value) {
        if (!value.isString())
            fail(key, QStringLiteral("expected text, got %1").arg(kindOf(value)));
        return value.toString();
    });
}

QString readRequiredJsonText(const QJsonObject &json, QStringView key)
{
    // Goes through the text reader so that a wrong kind still fails with its own message; only
    // absent or null reach the check below.
    std::optional<QString> text = readJsonText(json, key);
    if (!text)
        fail(key, QStringLiteral("a text is required, but the value is absent"));
    return std::move(*text);
}

std::optional<QDateTime> readJsonTime(const QJsonObject &json, QStringView key)
{
    return readPresent(json, key, [key](const QJsonValue &value) {
        if (!value.isString())
            fail(key, QStringLiteral("expected an ISO-8601 time, got %1").arg(kindOf(value)));
        const QString text = value.toString();
        // Qt reads "2025-03-01T11:00:00.123Z", "+01:00" offsets, a blank for the "T" and a date alone.
        const QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        if (!time.isValid())
            fail(key, QStringLiteral("%1 is not an ISO-8601 time").arg(quoted(text)));
        // Times without a zone stay local. Those with Z or an offset become UTC and keep their
        // instant, so 12:00+01:00 is stored as 11:00 UTC.
        return time.timeSpec() == Qt::LocalTime ? time : time.toUTC();
    });
}

std::optional<double> readJsonDecimal(const QJsonObject &json, QStringView key)
{
    // Unlike the other readers, this one never throws: a value of any other kind, a boolean
    // included, gives nothing.
    const QJsonValue value = json.value(key);
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.isString())
        return parseDecimal(value.toString().trimmed());
    return std::nullopt;
}

std::optional<qint64> readJsonInteger(const QJsonObject &json, QStringView key)
{
    return readPresent(json, key, [key](const QJsonValue &value) {
        const std::optional<qint64> number = wholeNumber(value);
        if (!number)
            fail(key, QStringLiteral("expected a whole number, got %1").arg(kindOf(value)));
        return *number;
    });
}

std::optional<bool> readJsonBool(const QJsonObject &json, QStringView key)
{
    return readPresent(json, key, [key](const QJsonValue &value) {
        if (!value.isBool())
            fail(key, QStringLiteral("expected a boolean, got %1").arg(kindOf(value)));
        return value.toBool();
    });
}

std::optional<QByteArray> readJsonBytes(const QJsonObject &json, QStringView key)
{
    return readPresent(json, key, [key](const QJsonValue &value) { return bytesOf(value, key); });
}

QString formatJsonTime(const QDateTime &time)
{
    // Written by hand: the push writes three or four times per row, and QDateTime::toString
    // costs more than the rest of a row's JSON form together. Same text as
    // time.toUTC().toString(Qt::ISODateWithMs), which serves the years it does not cover.
    constexpr qint64 msPerDay = 86'400'000;
    const qint64 ms = time.toMSecsSinceEpoch();
    // Floor division, so times before the epoch land on the earlier day. For ms = -1 this gives
    // days = -1 and msOfDay = 86'399'999, which prints as 23:59:59.999.
    const qint64 days = ms >= 0 ? ms / msPerDay : -((-ms + msPerDay - 1) / msPerDay);
    const qint64 msOfDay = ms - days * msPerDay;
    // Civil date of a day count from 1970-01-01 (the proleptic Gregorian calendar).
    const qint64 z = days + 719'468;
    const qint64 era = (z >= 0 ? z : z - 146'096) / 146'097;
    const qint64 dayOfEra = z - era * 146'097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 to 9 are March to December, while 10 and 11 are January and
    // February, which belong to the next calendar year, hence the +1 below.
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // The hand-written form has four digits for the year, so years outside 1..9999 go to Qt's
    // formatter instead.
    if (year < 1 || year > 9999)
        return time.toUTC().toString(Qt::ISODateWithMs);

    // Holds exactly the 24 characters of YYYY-MM-DDTHH:MM:SS.mmmZ with no terminator, since
    // fromLatin1 is given the length.
    char text[24];
    // Writes value into width digits from the right, padding with zeros: put(5, 3, 2) writes "03".
    auto put = [&text](int at, qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, month, 2);
    text[7] = '-';
    put(8, day, 2);
    text[10] = 'T';
    put(11, msOfDay / 3'600'000, 2);
    text[13] = ':';
    put(14, msOfDay / 60'000 % 60, 2);
    text[16] = ':';
    put(17, msOfDay / 1000 % 60, 2);
    text[19] = '.';
    put(20, msOfDay % 1000, 3);
    text[23] = 'Z';
    return QString::fromLatin1(text, 24);
}

QJsonValue timeToJson(const std::optional<QDateTime> &time)
{
    // An invalid time is written as null rather than handed to formatJsonTime.
    if (!time || !time->isValid())
        return QJsonValue::Null;
    return formatJsonTime(*time);
}

QJsonValue bytesToJson(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return QJsonValue::Null;
    QJsonArray list;
    for (char byte : *bytes)
        list.append(int(static_cast<unsigned char>(byte)));
    return list;
}

bool isNullEntry(const QJsonValue &value)
{
    return isAbsent(value);
}

QJsonObject withoutNullEntries(QJsonObject json)
{
    // erase returns the next entry, so the iterator advances only when nothing was removed.
    for (auto it = json.begin(); it != json.end();) {
        if (isNullEntry(it.value()))
            it = json.erase(it);
        else
            ++it;
    }
    return json;
}

net::OrderedJsonObject withoutNullEntries(net::OrderedJsonObject json)
{
    json.removeIf(isNullEntry);
    return json;
}

} // namespace quelmo
