/*
 * Implements the column helpers declared with ColumnInfo: the SQL type and definition text used
 * when tables are created, snake-to-camel field names, and the '?'-marked storage of enumeration
 * values this version cannot read. It also holds the per-type overloads that read a stored
 * sql::Value as a field and turn a field into its text form, JSON value, equality and hash. The
 * field's C++ type picks the overload (FieldTag does so for reading), and the header's templates
 * send optional and enumeration fields to these.
 */
#include "data/database/column.h"

#include "platform/local_zone.h"
#include "base/helpers.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <cmath>

namespace quelmo {

QString sqlType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
    case ColumnKind::Enumeration:
        return QStringLiteral("TEXT");
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
    case ColumnKind::DateTime:
        return QStringLiteral("INTEGER");
    case ColumnKind::Real:
        return QStringLiteral("REAL");
    case ColumnKind::Blob:
        return QStringLiteral("BLOB");
    }
    return {};
}

SqlDefault SqlDefault::currentTime()
{
    // strftime('%s') yields text. The cast makes the default an INTEGER like every stored
    // date-time, and expression() makes definition() wrap it in parentheses.
    return expression(QStringLiteral("CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)"));
}

QString ColumnInfo::definition() const
{
    QString text = sql::quoteIdentifier(sqlName);
    text += QLatin1Char(' ');
    text += sqlType(kind);
    text += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (sqlDefault) {
        text += QStringLiteral(" DEFAULT ");
        // SQLite takes a literal default bare, but any other expression must be parenthesised, as
        // in "DEFAULT (CAST(...))".
        if (sqlDefault->constant) {
            text += sqlDefault->text;
        } else {
            text += QLatin1Char('(');
            text += sqlDefault->text;
            text += QLatin1Char(')');
        }
    }
    if (!constraint.isEmpty()) {
        text += QLatin1Char(' ');
        text += constraint;
    }
    return text;
}

QString camelCase(const QString &sqlName)
{
    QString name;
    name.reserve(sqlName.size());
    // Each underscore is dropped and raises the next character: "check_in" gives "checkIn" and
    // "a__b" gives "aB". The first character is never raised, and a trailing underscore just
    // disappears.
    bool upper = false;
    for (QChar c : sqlName) {
        if (c == QLatin1Char('_')) {
            upper = true;
            continue;
        }
        name += upper ? c.toUpper() : c;
        upper = false;
    }
    return name;
}

QString unreadStoredValue(const QString &serverText)
{
    return QChar(unreadValueMark) + serverText;
}

std::optional<QString> unreadServerText(const sql::Value &stored)
{
    const QString *text = stored.text();
    // A null or non-text value, or a text without the mark, gives nothing. The mark is one UTF-16
    // unit, so mid(1) returns the server's text exactly: "?archived" gives "archived".
    if (!text || !text->startsWith(QChar(unreadValueMark)))
        return std::nullopt;
    return text->mid(1);
}

// ---- reading ----

QString fromSqlValue(const sql::Value &v, FieldTag<QString>)
{
    return v.toText();
}

qint64 fromSqlValue(const sql::Value &v, FieldTag<qint64>)
{
    return v.toInt64();
}

double fromSqlValue(const sql::Value &v, FieldTag<double>)
{
    return v.toDouble();
}

QByteArray fromSqlValue(const sql::Value &v, FieldTag<QByteArray>)
{
    return v.toBlob();
}

bool fromSqlValue(const sql::Value &v, FieldTag<bool>)
{
    return v.toBool();
}

QDateTime fromSqlValue(const sql::Value &v, FieldTag<QDateTime>)
{
    return v.toDateTime();
}

// ---- text forms ----

QString fieldText(const QString &v)
{
    return v;
}

QString fieldText(qint64 v)
{
    return QString::number(v);
}

QString fieldText(double v)
{
    // NaN and the infinities get fixed words. Only finite values reach formatDecimal, with 1 as
    // its second argument.
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return formatDecimal(v, 1);
}

QString fieldText(const QByteArray &v)
{
    QString text = QStringLiteral("[");
    // Each byte is cast to unsigned before printing, so 0xFF shows as 255 rather than -1: bytes 1,
    // 2, 255 give "[1, 2, 255]", and an empty array gives "[]".
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += QString::number(static_cast<unsigned char>(v[i]));
    }
    text += QLatin1Char(']');
    return text;
}

QString fieldText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QString fieldText(const QDateTime &v)
{
    // The value is converted to local time first, so a UTC value and a local value of the same
    // instant print alike.
    return LocalZone::toLocal(v).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// ---- JSON map ----

QJsonValue fieldJson(const QString &v)
{
    return v;
}

QJsonValue fieldJson(qint64 v)
{
    return v;
}

QJsonValue fieldJson(double v)
{
    return v;
}

QJsonValue fieldJson(const QByteArray &v)
{
    QJsonArray list;
    // The same unsigned cast applies here, so every list entry lies in 0..255.
    for (char byte : v)
        list.append(int(static_cast<unsigned char>(byte)));
    return list;
}

QJsonValue fieldJson(bool v)
{
    return v;
}

QJsonValue fieldJson(const QDateTime &v)
{
    return v.toMSecsSinceEpoch();
}

// ---- equality and hash ----

bool fieldEquals(const QDateTime &a, const QDateTime &b)
{
    // QDateTime's own == compares instants only. Requiring the same UTC-ness as well makes a UTC
    // value and a local value of one instant unequal fields.
    const bool aUtc = a.timeSpec() == Qt::UTC;
    const bool bUtc = b.timeSpec() == Qt::UTC;
    return aUtc == bUtc && a == b;
}

size_t fieldHash(const QString &v, size_t seed)
{
    return qHash(v, seed);
}

size_t fieldHash(qint64 v, size_t seed)
{
    return ::qHash(v, seed);
}

size_t fieldHash(double v, size_t seed)
{
    return ::qHash(v, seed);
}

size_t fieldHash(const QByteArray &v, size_t seed)
{
    return qHash(v, seed);
}

size_t fieldHash(bool v, size_t seed)
{
    return ::qHash(v, seed);
}

size_t fieldHash(const QDateTime &v, size_t seed)
{
    // The hash uses the milliseconds LocalZone computes for the value, not the value's time spec.
    return ::qHash(LocalZone::toMSecsSinceEpoch(v), seed);
}

} // namespace quelmo
