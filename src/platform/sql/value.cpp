/*
 * Each reader tries the stored type nearest the kind asked for, then converts from the others.
 * When nothing fits, cannotRead throws a ValueError that quotes the value's debugText. Times pass
 * through whole Unix seconds and LocalZone.
 */
#include "platform/sql/value.h"

#include "platform/local_zone.h"
#include "platform/sql/error.h"

#include <cmath>
#include <limits>

namespace quelmo::sql {
namespace {

[[noreturn]] void cannotRead(const Value &value, const char *kind)
{
    throw ValueError(QStringLiteral("cannot read %1 as %2").arg(value.debugText(), QLatin1String(kind)));
}

qint64 truncateReal(const Value &value, double real)
{
    // Outside this range the conversion to an integer would be undefined.
    if (!std::isfinite(real) || real >= 9223372036854775808.0 || real < -9223372036854775808.0)
        cannotRead(value, "an integer");
    return qint64(real);
}

} // namespace

Value::Value(const QDateTime &time)
{
    if (time.isValid())
        m_data = toUnixSeconds(time);
}

qint64 Value::toUnixSeconds(const QDateTime &time)
{
    // C++ integer division truncates toward zero, as the stored form requires.
    return time.toMSecsSinceEpoch() / 1000;
}

qint64 Value::toInt64() const
{
    if (const qint64 *v = integer())
        return *v;
    if (const double *v = real())
        return truncateReal(*this, *v);
    if (const QString *v = text()) {
        bool ok = false;
        // " 42 " reads as 42, but "4.2" fails here and throws rather than being truncated; null
        // also throws.
        const qint64 parsed = v->trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    cannotRead(*this, "an integer");
}

double Value::toDouble() const
{
    if (const double *v = real())
        return *v;
    if (const qint64 *v = integer())
        return double(*v);
    if (const QString *v = text()) {
        bool ok = false;
        const double parsed = v->trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    cannotRead(*this, "a real number");
}

QString Value::toText() const
{
    if (const QString *v = text())
        return *v;
    if (const qint64 *v = integer())
        return QString::number(*v);
    // max_digits10 digits let the text parse back to the same double.
    if (const double *v = real())
        return QString::number(*v, 'g', std::numeric_limits<double>::max_digits10);
    cannotRead(*this, "text");
}

QByteArray Value::toBlob() const
{
    if (const QByteArray *v = blob())
        return *v;
    if (const QString *v = text()) {
        QByteArray bytes(v->size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < v->size(); ++i)
            bytes[i] = char(v->at(i).unicode() & 0xff);
        return bytes;
    }
    cannotRead(*this, "bytes");
}

bool Value::toBool() const
{
    if (const qint64 *v = integer())
        return *v != 0;
    if (const double *v = real())
        return *v != 0.0;
    if (const QString *v = text()) {
        bool ok = false;
        // "0" is false and " 7 " is true; "true" and null throw.
        const qint64 parsed = v->trimmed().toLongLong(&ok);
        if (ok)
            return parsed != 0;
    }
    cannotRead(*this, "a boolean");
}

QDateTime Value::toDateTime() const
{
    // toInt64 makes a real truncate, parses text, and makes null throw.
    const qint64 seconds = toInt64();
    return LocalZone::fromSecsSinceEpoch(seconds);
}

QString Value::debugText() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("NULL");
    case Type::Integer:
        return QString::number(*integer());
    case Type::Real:
        return QString::number(*real(), 'g', std::numeric_limits<double>::max_digits10);
    case Type::Text:
        return QLatin1Char('\'') + *text() + QLatin1Char('\'');
    case Type::Blob:
        return QStringLiteral("x'") + QString::fromLatin1(blob()->toHex()) + QLatin1Char('\'');
    }
    return {};
}

} // namespace quelmo::sql
