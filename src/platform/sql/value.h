#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <concepts>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <variant>

namespace quelmo::sql {

// One SQL value: a bound parameter or a result cell. Holds null, a 64-bit integer, a double, text
// or bytes, exactly as SQLite stores them. The storage rules of the application are applied here,
// on the way in:
//   - a bool is stored as 1 or 0;
//   - a QDateTime is stored as whole Unix seconds: milliseconds since the epoch divided by 1000,
//     truncated toward zero (the fraction of a second is lost); an invalid QDateTime is null;
//   - std::optional<T> is null when empty, otherwise T;
//   - a QByteArray is always a blob, an empty one included (use std::optional for null).
// and on the way out by the to...() readers (see each). Readers throw ValueError when the stored
// value cannot be read as the kind asked for.
class Value
{
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value)
        : m_data(qint64(value ? 1 : 0))
    {}
    template<std::integral I>
    requires(!std::same_as<I, bool>) Value(I value)
        : m_data(qint64(value))
    {}
    template<std::floating_point F>
    Value(F value)
        : m_data(double(value))
    {}
    Value(QString text)
        : m_data(std::move(text))
    {}
    Value(const char *utf8)
        : m_data(QString::fromUtf8(utf8))
    {}
    Value(QByteArray bytes)
        : m_data(std::move(bytes))
    {}
    Value(const QDateTime &time);
    template<class T>
    Value(const std::optional<T> &value)
    {
        if (value)
            *this = Value(*value);
    }

    static Value fromDateTime(const QDateTime &time) { return Value(time); }
    // The stored seconds of a time (milliseconds / 1000, truncated toward zero).
    static qint64 toUnixSeconds(const QDateTime &time);

    Type type() const { return Type(m_data.index()); }
    bool isNull() const { return m_data.index() == 0; }

    // Integer as is; real truncated toward zero; text parsed as a whole number.
    qint64 toInt64() const;
    // Real as is; integer widened; text parsed as a number.
    double toDouble() const;
    // Text as is; an integer or real in its decimal form.
    QString toText() const;
    // Bytes as is; text gives one byte per character (the low eight bits of its code).
    QByteArray toBlob() const;
    // False only for 0 (and 0.0); true for any other number.
    bool toBool() const;
    // Stored whole seconds back to a local date-time (seconds * 1000 milliseconds from the epoch),
    // in the zone that LocalZone keeps: no call to the system.
    QDateTime toDateTime() const;

    // Direct access without conversion: nullptr when the value is of another type.
    const qint64 *integer() const { return std::get_if<qint64>(&m_data); }
    const double *real() const { return std::get_if<double>(&m_data); }
    const QString *text() const { return std::get_if<QString>(&m_data); }
    const QByteArray *blob() const { return std::get_if<QByteArray>(&m_data); }

    // Same type and same content (a real NaN equals nothing).
    friend bool operator==(const Value &a, const Value &b) { return a.m_data == b.m_data; }

    // A short text for messages and test output: NULL, 42, 1.5, 'text', x'0aff'.
    QString debugText() const;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> m_data;
};

} // namespace quelmo::sql
