/*
 * Keeps a JSON object's keys in insertion order and writes it as compact JSON by hand. The object
 * emits braces, commas and colons itself and hands each key and value to appendValue, which
 * borrows QJsonDocument's writer for escaping and number formatting. toCompactJsonList joins
 * several objects into one array the same way, appending into a single buffer.
 */
#include "platform/net/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace quelmo::net {
namespace {

// One value as compact JSON text. QJsonDocument writes only arrays and objects, so a scalar goes
// through a one-element array whose brackets are then dropped.
void appendValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    // An undefined value, such as a missing key read back through value(), is written as null so
    // the output stays valid JSON.
    case QJsonValue::Undefined:
        out += "null";
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::Object:
        out += QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        return;
    case QJsonValue::Array:
        out += QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
        return;
    case QJsonValue::Double:
    case QJsonValue::String: {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // The compact form of [x] is "[" + x + "]", so dropping the first and last byte leaves x:
        // 1.5 gives "[1.5]" and then "1.5".
        out.append(wrapped.constData() + 1, wrapped.size() - 2);
        return;
    }
    }
}

} // namespace

OrderedJsonObject::OrderedJsonObject(std::initializer_list<Entry> entries)
{
    m_entries.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

void OrderedJsonObject::insert(const QString &key, QJsonValue value)
{
    // A linear scan keeps the first position of a key; with no hash, each lookup costs time in
    // proportion to the object's size.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry &entry) { return entry.first == key; });
    if (it != m_entries.end())
        it->second = std::move(value);
    else
        m_entries.append({key, std::move(value)});
}

void OrderedJsonObject::remove(QStringView key)
{
    m_entries.removeIf([&](const Entry &entry) { return entry.first == key; });
}

bool OrderedJsonObject::contains(QStringView key) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry &entry) { return entry.first == key; });
}

QJsonValue OrderedJsonObject::value(QStringView key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QJsonObject OrderedJsonObject::toObject() const
{
    QJsonObject object;
    for (const Entry &entry : m_entries)
        object.insert(entry.first, entry.second);
    return object;
}

void OrderedJsonObject::appendCompactJson(QByteArray &out) const
{
    out += '{';
    bool first = true;
    for (const Entry &entry : m_entries) {
        if (!first)
            out += ',';
        first = false;
        // The key goes through appendValue as a string, so quotes and control characters in it are
        // escaped like any value.
        appendValue(out, QJsonValue(entry.first));
        out += ':';
        appendValue(out, entry.second);
    }
    out += '}';
}

QByteArray OrderedJsonObject::toCompactJson() const
{
    QByteArray out;
    appendCompactJson(out);
    return out;
}

QByteArray toCompactJsonList(const QList<OrderedJsonObject> &records)
{
    QByteArray out;
    out += '[';
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += ',';
        records[i].appendCompactJson(out);
    }
    out += ']';
    return out;
}

} // namespace quelmo::net
