#pragma once

#include "data/models/enums.h"
#include "platform/sql/builders.h"
#include "platform/sql/value.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>
#include <vector>

namespace quelmo {

// The kinds of column of the local database, each with its SQL type and storage rule:
//   Text (TEXT), Integer (INTEGER, 64 bits), Real (REAL), Blob (BLOB);
//   Boolean (INTEGER: 1 for true, 0 for false; read back false only for 0);
//   DateTime (INTEGER: whole Unix seconds, the fraction dropped; read back as local time);
//   Enumeration (TEXT: the constant's name; read back by exact name, else InvalidEnumNameError;
//       or a server value this version cannot read, see unreadStoredValue()).
// The same conversions apply to values bound as parameters (see ColumnRef and toSqlValue).
enum class ColumnKind { Text, Integer, Real, Blob, Boolean, DateTime, Enumeration };

QString sqlType(ColumnKind kind);

// A default that the database applies when an INSERT leaves the column out. A plain constant is
// written bare ("DEFAULT 0"), any other expression in parentheses.
struct SqlDefault
{
    QString text;
    bool constant = true;

    static SqlDefault value(QString text) { return {std::move(text), true}; }
    static SqlDefault expression(QString text) { return {std::move(text), false}; }
    // The database's current UTC time in whole seconds, the unit of every stored date-time.
    static SqlDefault currentTime();
};

// One declared column: immutable once made.
struct ColumnInfo
{
    QString sqlName;   // snake case: "check_in"
    QString fieldName; // the camelCase form: "checkIn" (record field, slot, report key)
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    std::optional<SqlDefault> sqlDefault;
    bool clientDefault = false; // the system computes a value when an insert leaves it out
    QString constraint;         // written after the default: "UNIQUE", "REFERENCES hotels (id)", ...
    // Enumerations: whether a server form's text is the JSON name of one of the constants.
    bool (*isJsonName)(QStringView text) = nullptr;

    bool isEnumeration() const { return kind == ColumnKind::Enumeration; }
    // NOT NULL with no default of either kind: an insert must carry it.
    bool requiredOnInsert() const { return !nullable && !sqlDefault && !clientDefault; }
    // "\"synced\" INTEGER NOT NULL DEFAULT 0 CHECK (\"synced\" IN (0, 1))"
    QString definition() const;
};

// "check_in" -> "checkIn"
QString camelCase(const QString &sqlName);

// A column object of a descriptor: the declared column and the name under which its table stands in
// statements (the descriptor's alias or its SQL name).
class TableColumn
{
public:
    TableColumn(const ColumnInfo &info, QString tableName)
        : m_info(&info)
        , m_tableName(std::move(tableName))
    {}

    const ColumnInfo &info() const { return *m_info; }
    const QString &sqlName() const { return m_info->sqlName; }
    const QString &tableName() const { return m_tableName; }
    // "table"."column"
    sql::Expr expr() const { return sql::Expr::column(m_tableName, m_info->sqlName); }

    friend bool operator==(const TableColumn &a, const TableColumn &b)
    {
        return a.m_info == b.m_info && a.m_tableName == b.m_tableName;
    }

private:
    const ColumnInfo *m_info;
    QString m_tableName;
};

// ---- Conversions of the field types, by kind ----
// The field types: QString, qint64, double, QByteArray, bool, QDateTime, the enumerations, and
// std::optional of each for nullable columns.

template<class T>
struct Unwrapped
{
    using Type = T;
};
template<class T>
struct Unwrapped<std::optional<T>>
{
    using Type = T;
};
template<class T>
using UnwrappedT = typename Unwrapped<T>::Type;

// The bound value of a field, as the column stores it.
inline sql::Value toSqlValue(const QString &v)
{
    return v;
}
inline sql::Value toSqlValue(qint64 v)
{
    return v;
}
inline sql::Value toSqlValue(double v)
{
    return v;
}
inline sql::Value toSqlValue(const QByteArray &v)
{
    return v;
}
inline sql::Value toSqlValue(bool v)
{
    return v;
}
inline sql::Value toSqlValue(const QDateTime &v)
{
    return v; // whole Unix seconds, truncated
}
template<AppEnum E>
sql::Value toSqlValue(E v)
{
    return constantName(v);
}
template<class T>
sql::Value toSqlValue(const std::optional<T> &v)
{
    return v ? toSqlValue(*v) : sql::Value();
}

// A value the server sent for an enumeration that names none of this version's constants (a
// status of a newer version of the application) is stored as '?' followed by the server's text,
// so that the row goes back to the server with it, unchanged, until a write here sets a constant
// of its own. No constant name begins with '?'. The stored form reads as the constant that the
// server form's reading gives for a text it does not know (the first one).
inline constexpr char16_t unreadValueMark = u'?';
QString unreadStoredValue(const QString &serverText);
// The server's text of a stored value of that kind, or nothing for any other value.
std::optional<QString> unreadServerText(const sql::Value &stored);

// Reading a non-null stored value as a field (throws sql::ValueError, InvalidEnumNameError).
template<class T>
struct FieldTag
{};
QString fromSqlValue(const sql::Value &v, FieldTag<QString>);
qint64 fromSqlValue(const sql::Value &v, FieldTag<qint64>);
double fromSqlValue(const sql::Value &v, FieldTag<double>);
QByteArray fromSqlValue(const sql::Value &v, FieldTag<QByteArray>);
bool fromSqlValue(const sql::Value &v, FieldTag<bool>);
QDateTime fromSqlValue(const sql::Value &v, FieldTag<QDateTime>);
template<AppEnum E>
E fromSqlValue(const sql::Value &v, FieldTag<E>)
{
    const QString text = v.toText();
    // A role is never kept unread: an unknown role is no role, and no fallback may grant one.
    if constexpr (!std::same_as<E, UserRole>) {
        if (text.startsWith(QChar(unreadValueMark)))
            return E(0);
    }
    return enumFromConstantName<E>(text);
}

// The text of a field in the text forms of records and partial rows: text unchanged; integers in
// decimal; reals in their shortest form, always with a fraction ("15000.0"); booleans "true" /
// "false"; date-times as local "yyyy-MM-dd HH:mm:ss.zzz"; bytes "[1, 2, 3]";
// enumerations "HKStatus.toInspect"; null "null".
QString fieldText(const QString &v);
QString fieldText(qint64 v);
QString fieldText(double v);
QString fieldText(const QByteArray &v);
QString fieldText(bool v);
QString fieldText(const QDateTime &v);
template<AppEnum E>
QString fieldText(E v)
{
    return toString(v);
}
template<class T>
QString fieldText(const std::optional<T> &v)
{
    return v ? fieldText(*v) : QStringLiteral("null");
}

// A field in a record's JSON map: date-times as epoch milliseconds, bytes as a list of numbers,
// enumerations by constant name, null as null.
QJsonValue fieldJson(const QString &v);
QJsonValue fieldJson(qint64 v);
QJsonValue fieldJson(double v);
QJsonValue fieldJson(const QByteArray &v);
QJsonValue fieldJson(bool v);
QJsonValue fieldJson(const QDateTime &v);
template<AppEnum E>
QJsonValue fieldJson(E v)
{
    return constantName(v);
}
template<class T>
QJsonValue fieldJson(const std::optional<T> &v)
{
    return v ? fieldJson(*v) : QJsonValue(QJsonValue::Null);
}

// Field equality of records: reals numerically (NaN equals nothing); date-times when they denote
// the same instant and are both local or both UTC; bytes by content; absent equals absent.
bool fieldEquals(const QDateTime &a, const QDateTime &b);
template<class T>
bool fieldEquals(const T &a, const T &b)
{
    return a == b;
}
template<class T>
bool fieldEquals(const std::optional<T> &a, const std::optional<T> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || fieldEquals(*a, *b);
}

// Field hashes, by content; an absent value contributes a fixed value.
size_t fieldHash(const QString &v, size_t seed);
size_t fieldHash(qint64 v, size_t seed);
size_t fieldHash(double v, size_t seed);
size_t fieldHash(const QByteArray &v, size_t seed);
size_t fieldHash(bool v, size_t seed);
size_t fieldHash(const QDateTime &v, size_t seed);
template<AppEnum E>
size_t fieldHash(E v, size_t seed)
{
    return fieldHash(qint64(v), seed);
}
template<class T>
size_t fieldHash(const std::optional<T> &v, size_t seed)
{
    return v ? fieldHash(*v, seed) : fieldHash(qint64(-0x5f3759df), seed);
}

// A typed column in a condition: an sql::Expr for "table"."column" whose comparisons take values of
// the field's type and bind them as the column stores them (date-times as whole seconds, booleans
// as 1/0, enumerations by constant name). Comparing with another expression (a column of another
// table) goes through the sql::Expr forms.
//
//     col(&Room::hotelId).eq(hotelId) && col(&Room::deletedAt).isNull()
//     col(&Room::hkStatus).eq(HKStatus::dirty)           // "rooms"."hk_status" = 'dirty'
//     col(&Reservation::checkIn).lt(getEndDay(day))       // compared in whole seconds
//     col(&RoomType::id).eq(col(&Room::typeId))           // a join condition
template<class T>
class ColumnRef : public sql::Expr
{
public:
    using Field = UnwrappedT<T>;

    ColumnRef(const QString &table, const QString &column)
        : sql::Expr(sql::Expr::column(table, column))
    {}

    using sql::Expr::eq;
    using sql::Expr::ge;
    using sql::Expr::gt;
    using sql::Expr::le;
    using sql::Expr::lt;
    using sql::Expr::ne;

    sql::Expr eq(const Field &v) const { return sql::Expr::eq(bound(v)); }
    sql::Expr ne(const Field &v) const { return sql::Expr::ne(bound(v)); }
    sql::Expr lt(const Field &v) const { return sql::Expr::lt(bound(v)); }
    sql::Expr le(const Field &v) const { return sql::Expr::le(bound(v)); }
    sql::Expr gt(const Field &v) const { return sql::Expr::gt(bound(v)); }
    sql::Expr ge(const Field &v) const { return sql::Expr::ge(bound(v)); }
    sql::Expr between(const Field &low, const Field &high) const
    {
        return sql::Expr::between(bound(low), bound(high));
    }
    sql::Expr isIn(const QList<Field> &values) const
    {
        std::vector<sql::Expr> items;
        items.reserve(size_t(values.size()));
        for (const Field &v : values)
            items.push_back(bound(v));
        return sql::Expr::in(items);
    }

private:
    static sql::Expr bound(const Field &v) { return sql::Expr::bound(toSqlValue(v)); }
};

} // namespace quelmo
