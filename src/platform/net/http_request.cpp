/*
 * Builds the pieces of a request: a header list keyed without regard to case, HTTP date parsing
 * and formatting, bearer tokens and multipart bodies. HttpHeaders keeps a QList of pairs searched
 * linearly, so set, value and remove each scan the entries. Set overwrites the first match in
 * place, which keeps the order in which names first appeared. encodeMultipart draws a boundary and
 * redraws it while any part contains it. It then writes text fields before files, opens each part
 * with the boundary and closes the body with it followed by two dashes.
 */
#include "platform/net/http_request.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace quelmo::net {
namespace {

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names inside a Content-Disposition header: a quote or a line break would end the value or the
// header, so they are percent-escaped as browsers do.
QByteArray quotedName(const QString &name)
{
    QByteArray out = name.toUtf8();
    // Only these three bytes are escaped: a name a"b becomes a%22b inside the quotes.
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return '"' + out + '"';
}

QByteArray headerSafe(QByteArray value)
{
    // Line breaks are dropped rather than escaped: a content type is not a quoted value, so a
    // stray CR or LF would otherwise start a new header line.
    value.replace('\r', "");
    value.replace('\n', "");
    return value;
}

QByteArray randomBoundary()
{
    // Sixteen random bytes, written as 32 hex digits after the "quelmo-" prefix.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    return "quelmo-" + QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

bool occursIn(const QByteArray &boundary, const MultipartForm &form)
{
    for (const MultipartField &field : form.fields)
        if (field.name.toUtf8().contains(boundary) || field.value.toUtf8().contains(boundary))
            return true;
    for (const MultipartFile &file : form.files)
        if (file.bytes.contains(boundary) || file.fileName.toUtf8().contains(boundary))
            return true;
    return false;
}

} // namespace

// Duplicates in the list collapse through set: {{"A","1"},{"a","2"}} leaves one entry named "A"
// with the value "2".
HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries)
{
    for (const Entry &entry : entries)
        set(entry.first, entry.second);
}

void HttpHeaders::set(const QByteArray &name, const QByteArray &value)
{
    for (Entry &entry : m_entries) {
        if (sameName(entry.first, name)) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({name, value});
}

void HttpHeaders::remove(const QByteArray &name)
{
    m_entries.removeIf([&](const Entry &entry) { return sameName(entry.first, name); });
}

bool HttpHeaders::contains(const QByteArray &name) const
{
    return value(name).has_value();
}

std::optional<QByteArray> HttpHeaders::value(const QByteArray &name) const
{
    for (const Entry &entry : m_entries)
        if (sameName(entry.first, name))
            return entry.second;
    return std::nullopt;
}

void HttpHeaders::merge(const HttpHeaders &other)
{
    for (const Entry &entry : other.m_entries)
        set(entry.first, entry.second);
}

namespace {

// 1 to 12 for "Jan" to "Dec" (the names are case-sensitive), 0 otherwise.
int monthNumber(QStringView name)
{
    static const QStringList names{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                   QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                   QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                   QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // indexOf gives -1 for an unknown name, so adding one yields 0, which then makes the QDate
    // invalid; "Nov" sits at index 10 and gives 11.
    return int(names.indexOf(name)) + 1;
}

std::optional<QDateTime> utcTime(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Out-of-range fields such as 31 Feb or 25:00 fail here, so matching the pattern alone does
    // not give a time.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<QDateTime> parseHttpDate(const QByteArray &text)
{
    static const QRegularExpression preferred(
        QStringLiteral(R"(^[A-Z][a-z]{2}, (\d{2}) ([A-Z][a-z]{2}) (\d{4}) (\d{2}):(\d{2}):(\d{2}) GMT$)"));
    static const QRegularExpression rfc850(
        QStringLiteral(R"(^[A-Z][a-z]+, (\d{2})-([A-Z][a-z]{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}) GMT$)"));
    static const QRegularExpression asctime(
        QStringLiteral(R"(^[A-Z][a-z]{2} ([A-Z][a-z]{2}) ([ \d]\d) (\d{2}):(\d{2}):(\d{2}) (\d{4})$)"));
    const QString value = QString::fromLatin1(text.trimmed());
    auto number = [](const QRegularExpressionMatch &match, int group) {
        return match.captured(group).trimmed().toInt();
    };
    if (const QRegularExpressionMatch m = preferred.match(value); m.hasMatch()) {
        return utcTime(number(m, 3), monthNumber(m.capturedView(2)), number(m, 1), number(m, 4), number(m, 5),
                       number(m, 6));
    }
    if (const QRegularExpressionMatch m = rfc850.match(value); m.hasMatch()) {
        // Two-digit years: 70 to 99 are the 1900s, the others this century.
        const int year = number(m, 3);
        // For example "Sunday, 06-Nov-94" gives 1994, and "05" gives 2005.
        return utcTime(year < 70 ? 2000 + year : 1900 + year, monthNumber(m.capturedView(2)), number(m, 1),
                       number(m, 4), number(m, 5), number(m, 6));
    }
    if (const QRegularExpressionMatch m = asctime.match(value); m.hasMatch()) {
        // The asctime day may be padded with a space (" 6"); number trims it before toInt.
        return utcTime(number(m, 6), monthNumber(m.capturedView(1)), number(m, 2), number(m, 3), number(m, 4),
                       number(m, 5));
    }
    return std::nullopt;
}

QByteArray formatHttpDate(const QDateTime &time)
{
    // The C locale keeps the day and month names in English whatever the system language.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

std::optional<QString> bearerToken(const HttpHeaders &headers)
{
    const std::optional<QByteArray> value = headers.value("authorization");
    // The header name is looked up without regard to case, but the "Bearer " prefix must match
    // exactly; mid(7) drops those seven bytes.
    if (!value || !value->startsWith("Bearer "))
        return std::nullopt;
    return QString::fromUtf8(value->mid(7));
}

EncodedMultipart encodeMultipart(const MultipartForm &form)
{
    QByteArray boundary = randomBoundary();
    // Redrawn until no field name, field value, file's bytes or file name contains it, so the
    // boundary cannot appear inside those parts.
    while (occursIn(boundary, form))
        boundary = randomBoundary();

    QByteArray body;
    for (const MultipartField &field : form.fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quotedName(field.name) + "\r\n\r\n";
        body += field.value.toUtf8() + "\r\n";
    }
    for (const MultipartFile &file : form.files) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quotedName(file.field) +
                "; filename=" + quotedName(file.fileName) + "\r\n";
        body += "Content-Type: " + headerSafe(file.contentType) + "\r\n\r\n";
        body += file.bytes + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    // The content type carries the same boundary the body uses, so the two must be sent together.
    return {"multipart/form-data; boundary=" + boundary, body};
}

} // namespace quelmo::net
