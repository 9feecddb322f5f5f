#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <utility>

namespace quelmo::net {

// A JSON object that keeps its keys in the order they were written. QJsonObject sorts its keys,
// so a record built in a server's documented order would go out alphabetically; this one is
// written as it was built (toCompactJson) and becomes a plain QJsonObject for reading (toObject).
class OrderedJsonObject
{
public:
    using Entry = std::pair<QString, QJsonValue>;

    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<Entry> entries);

    // A key already present keeps its place and takes the new value; a new key goes last.
    void insert(const QString &key, QJsonValue value);
    void remove(QStringView key);
    // Removes every entry for which `drop(value)` holds, the others keeping their order.
    template<class Predicate>
    void removeIf(Predicate drop)
    {
        m_entries.removeIf([&](const Entry &entry) { return drop(entry.second); });
    }

    bool contains(QStringView key) const;
    QJsonValue value(QStringView key) const; // Undefined when absent
    const QList<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }

    QJsonObject toObject() const;
    // "{"k1":v1,"k2":v2}" in the order of the entries; nested values as QJsonDocument writes them.
    QByteArray toCompactJson() const;
    void appendCompactJson(QByteArray &out) const;

    // Same keys in the same order with the same values.
    friend bool operator==(const OrderedJsonObject &, const OrderedJsonObject &) = default;

private:
    QList<Entry> m_entries;
};

// "[record,record,...]", each record in its own key order.
QByteArray toCompactJsonList(const QList<OrderedJsonObject> &records);

} // namespace quelmo::net
