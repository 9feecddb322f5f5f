/*
 * Decodes the records of a sync push and builds the answers of the test server's pull and push
 * routes. A push body is either a JSON list or multipart form data. decodeMultipart takes the
 * multipart records from a JSON "data" field, or rebuilds them from flattened data[i][key] fields
 * through unflattened and typedRecord. It then hands each file part to the record whose id names
 * it. Every read failure is thrown as RecordError, which pushAnswer turns into a 400 answer before
 * the store is touched. pullAnswer turns the since query into epoch milliseconds and asks the
 * store for the records after it.
 */
#include "support/sync_routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>

#include <stdexcept>

namespace quelmo::test {
namespace {

// Writes value under the nested keys path[at..], making the objects in between. For path
// {"room","id"} and at 0, it reads object["room"] (an empty object when it is absent or not an
// object) and sets child["id"]. It then stores the child back, because value() hands out a copy
// and the nested change would otherwise be lost. The path must hold at least one key; unflattened
// checks this first.
void setPath(QJsonObject &object, const QStringList &path, qsizetype at, const QJsonValue &value)
{
    if (at == path.size() - 1) {
        object.insert(path[at], value);
        return;
    }
    QJsonObject child = object.value(path[at]).toObject();
    setPath(child, path, at + 1, value);
    object.insert(path[at], child);
}

// The flattened form's text values back to the kinds the record had.
QJsonObject typedRecord(const SyncCollection &collection, QJsonObject record)
{
    // The byte key is tested before the empty-text rule, so an empty text under the byte key fails
    // toInt and throws. An empty text under a boolean key becomes null instead.
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString &key = it.key();
        if (key == collection.bytesKey) {
            // A field sent once arrives as one string and a repeated field as an array; both
            // become one list of numbers, e.g. "12" gives [12] and ["0","255"] gives [0,255].
            const QJsonArray texts = it->isArray() ? it->toArray() : QJsonArray{*it};
            QJsonArray bytes;
            for (const QJsonValue &text : texts) {
                bool ok = false;
                const int byte = text.toString().toInt(&ok);
                // Texts such as "256", "-1" or "x" are rejected.
                if (!ok || byte < 0 || byte > 255)
                    throw RecordError(QStringLiteral("\"%1\" holds a value that is not a byte").arg(key));
                bytes.append(byte);
            }
            *it = bytes;
        } else if (it->isString() && it->toString().isEmpty()) {
            *it = QJsonValue(QJsonValue::Null);
        } else if (collection.booleanKeys.contains(key)) {
            // A repeated boolean field is an array here; its toString() is empty, so it throws
            // like any text other than "true" or "false".
            const QString text = it->toString();
            if (text != QLatin1String("true") && text != QLatin1String("false"))
                throw RecordError(QStringLiteral("\"%1\" is not \"true\" or \"false\"").arg(key));
            *it = text == QLatin1String("true");
        }
    }
    return record;
}

// data[i][key]... fields back to the list of records, in the order of i.
QJsonArray unflattened(const SyncCollection &collection, const QList<ReceivedPart> &fields)
{
    // Matches "data" followed by one or more bracketed segments without nested brackets, e.g.
    // "data[0][room][id]". Fields such as "data" or "token" are skipped.
    static const QRegularExpression namePattern(QStringLiteral(R"(^data((?:\[[^\[\]]*\])+)$)"));
    QStringList names; // in order of first appearance
    QHash<QString, QJsonArray> values;
    for (const ReceivedPart &field : fields) {
        if (!namePattern.match(field.name).hasMatch())
            continue;
        if (!values.contains(field.name))
            names.append(field.name);
        // A name sent twice collects both texts in order, e.g. data[0][tags] with "a" then "b"
        // gives ["a","b"].
        values[field.name].append(QString::fromUtf8(field.bytes));
    }
    // Keyed by index, so records come out in ascending index and gaps are allowed: indexes 0 and 5
    // give two records.
    QMap<qint64, QJsonObject> records;
    for (const QString &name : names) {
        // "data[0][room][id]" -> "0", "room", "id"
        QStringList path = name.mid(5, name.size() - 6).split(QStringLiteral("]["));
        bool ok = false;
        // "data[x][id]" fails the number check, and "data[0]" leaves no key after the index; both
        // throw.
        const qint64 index = path.takeFirst().toLongLong(&ok);
        if (!ok || index < 0 || path.isEmpty())
            throw RecordError(QStringLiteral("the field \"%1\" names no record key").arg(name));
        const QJsonArray &list = values[name];
        // One text stays a string; several become an array, which typedRecord then reads per key.
        setPath(records[index], path, 0, list.size() == 1 ? list.first() : QJsonValue(list));
    }
    QJsonArray out;
    for (const QJsonObject &record : std::as_const(records))
        out.append(typedRecord(collection, record));
    return out;
}

QList<IncomingRecord> decodeMultipart(const SyncCollection &collection, const ReceivedRequest &request)
{
    QList<ReceivedPart> parts;
    try {
        // A parser failure is rethrown as RecordError so that pushAnswer's single catch covers it.
        parts = parseMultipart(request);
    } catch (const std::runtime_error &error) {
        throw RecordError(QString::fromUtf8(error.what()));
    }
    QList<ReceivedPart> fields;
    QHash<QString, QByteArray> files;
    // Points into parts, which stays unchanged for the rest of the function. When "data" repeats,
    // the last one wins.
    const ReceivedPart *data = nullptr;
    for (const ReceivedPart &part : std::as_const(parts)) {
        // Parts without a file name are text fields; parts with one are files keyed by their field
        // name.
        if (part.fileName.isEmpty()) {
            fields.append(part);
            if (part.name == QLatin1String("data"))
                data = &part;
        } else if (files.contains(part.name)) {
            throw RecordError(QStringLiteral("two file parts are named \"%1\"").arg(part.name));
        } else {
            files.insert(part.name, part.bytes);
        }
    }
    QList<IncomingRecord> records;
    if (data) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(data->bytes, &error);
        if (error.error != QJsonParseError::NoError)
            throw RecordError(QStringLiteral("the field \"data\" is not JSON"));
        records =
            incomingRecords(collection, document.isArray() ? QJsonValue(document.array()) : QJsonValue());
    } else {
        records = incomingRecords(collection, unflattened(collection, fields));
    }
    if (!files.isEmpty() && collection.bytesKey.isEmpty())
        throw RecordError(QStringLiteral("%1 records carry no file").arg(collection.name));
    for (IncomingRecord &record : records) {
        // Each file goes to the first record with its id text and is then erased. A second record
        // with the same id gets none, and files left unclaimed fail below.
        const auto file = files.find(record.fields.value(QStringLiteral("id")).toString());
        if (file == files.end())
            continue;
        record.bytes = *file;
        files.erase(file);
    }
    if (!files.isEmpty())
        throw RecordError(QStringLiteral("the file part \"%1\" names no record").arg(files.begin().key()));
    return records;
}

} // namespace

// One bad item rejects the whole list; no partial result is returned.
QList<IncomingRecord> incomingRecords(const SyncCollection &collection, const QJsonValue &list)
{
    if (!list.isArray())
        throw RecordError(QStringLiteral("the records are not a JSON list"));
    QList<IncomingRecord> out;
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject())
            throw RecordError(QStringLiteral("a record is not a JSON object"));
        out.append(incomingRecord(collection, item.toObject()));
    }
    return out;
}

QList<IncomingRecord> decodePush(const SyncCollection &collection, const ReceivedRequest &request)
{
    // A missing header counts as empty and takes the JSON path. The prefix compare is
    // case-sensitive.
    if (request.header("content-type").value_or(QByteArray()).startsWith("multipart/form-data"))
        return decodeMultipart(collection, request);
    return incomingRecords(collection, request.json());
}

std::optional<qint64> pullSince(const ReceivedRequest &request)
{
    const std::optional<QString> text = request.queryValue(QStringLiteral("since"));
    if (!text)
        return 0;
    // Surrounding spaces are ignored; fractions finer than milliseconds do not survive
    // toMSecsSinceEpoch.
    QDateTime since = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!since.isValid())
        return std::nullopt;
    // A time written without "Z" or an offset parses as local time; its date and time are reread
    // as UTC so the result does not depend on the machine's zone.
    if (since.timeSpec() == Qt::LocalTime)
        since = QDateTime(since.date(), since.time(), Qt::UTC);
    return since.toMSecsSinceEpoch();
}

LoopbackAnswer pullAnswer(const RecordStore &store, const SyncCollection &collection,
                          const ReceivedRequest &request)
{
    const std::optional<qint64> since = pullSince(request);
    // A since that does not parse is answered with 400 before the store is read.
    if (!since)
        return LoopbackAnswer::error(400, QStringLiteral("INVALID_SINCE"));
    return LoopbackAnswer::json(
        QJsonObject{{QStringLiteral("result"), store.changedSince(collection, *since)}});
}

LoopbackAnswer pushAnswer(RecordStore &store, const SyncCollection &collection,
                          const ReceivedRequest &request)
{
    QList<IncomingRecord> records;
    try {
        records = decodePush(collection, request);
    } catch (const RecordError &error) {
        return LoopbackAnswer::json(
            QJsonObject{{QStringLiteral("message"), QStringLiteral("INVALID_RECORDS")},
                        {QStringLiteral("detail"), QString::fromUtf8(error.what())}},
            400);
    }
    // replace runs only once the whole body has decoded. "received" counts the decoded records,
    // and "changed" is whatever the store reports.
    const int changed = store.replace(collection, records);
    return LoopbackAnswer::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("success")},
                                            {QStringLiteral("received"), records.size()},
                                            {QStringLiteral("changed"), changed}});
}

} // namespace quelmo::test
