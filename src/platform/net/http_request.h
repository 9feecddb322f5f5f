#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quelmo::net {

// Request or answer headers in the order they were set. Names compare without regard to case, as
// HTTP says; setting a name that is present replaces its value in place.
class HttpHeaders
{
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    void set(const QByteArray &name, const QByteArray &value);
    void remove(const QByteArray &name);
    bool contains(const QByteArray &name) const;
    std::optional<QByteArray> value(const QByteArray &name) const;
    // Every entry of `other` set over these ones.
    void merge(const HttpHeaders &other);

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<Entry> m_entries;
};

// An HTTP date ("Date", "Last-Modified"; RFC 9110): the preferred form "Sun, 06 Nov 1994 08:49:37
// GMT", and the two obsolete ones a recipient must still read ("Sunday, 06-Nov-94 08:49:37 GMT",
// "Sun Nov  6 08:49:37 1994"), as a UTC time; nothing for any other text.
std::optional<QDateTime> parseHttpDate(const QByteArray &text);
// The preferred form of a time, in GMT.
QByteArray formatHttpDate(const QDateTime &time);

// Query parameters in order, as text; they are percent-encoded when the address is built.
using HttpQuery = QList<std::pair<QString, QString>>;

// One request as the client sends it. The body is kept as bytes, so a request can be sent again
// exactly as it was (the token refresh repeats requests).
struct HttpRequest
{
    QByteArray method = "GET";
    QString path = {}; // joined to the client's base address as text
    HttpQuery query = {};
    HttpHeaders headers = {}; // over the client's default headers
    QByteArray body = {};
    // False: a successful answer's body is left as it came (HttpResponse::data stays undefined),
    // for a caller that decodes it on another thread; a failed one is decoded all the same.
    bool decodeAnswer = true;
    // The largest answer body this request takes, in bytes, below the client's own cap (zero: the
    // client's cap alone): what the caller knows its answer can reasonably hold.
    qint64 maxAnswerBytes = 0;
};

// The value "Bearer <token>" of an "authorization" header, and the token back from it.
QByteArray bearer(const QString &token);
std::optional<QString> bearerToken(const HttpHeaders &headers);

// multipart/form-data: text fields first, then file parts, in the order given.
struct MultipartField
{
    QString name;
    QString value;
};

struct MultipartFile
{
    QString field;    // the form field the file belongs to
    QString fileName; // the file name the receiver sees
    QByteArray bytes;
    QByteArray contentType = "application/octet-stream";
};

struct MultipartForm
{
    QList<MultipartField> fields;
    QList<MultipartFile> files;
};

struct EncodedMultipart
{
    QByteArray contentType; // "multipart/form-data; boundary=..."
    QByteArray body;
};

// Encodes a form with a random boundary that occurs in none of its parts. Quotes and line breaks
// in names and file names are percent-escaped, so no name can break out of its header.
EncodedMultipart encodeMultipart(const MultipartForm &form);

} // namespace quelmo::net
