#pragma once

#include "support/loopback_server.h"
#include "support/record_store.h"

#include <QList>

#include <optional>

namespace quelmo::test {

// The records of a JSON list, each read by incomingRecord(). Throws RecordError when `list` is no
// list or an item no object.
QList<IncomingRecord> incomingRecords(const SyncCollection &collection, const QJsonValue &list);

// The records of one push: a JSON list; or multipart form data whose text field "data" holds that
// list, or whose text fields data[i][key] hold the records flattened (a repeated name is a list, an
// empty text is null, the collection's boolean keys are "true" / "false", its byte field one
// number per field); plus one file part per record with bytes, named with the record's id, whose
// content replaces the record's byte field. Throws RecordError when the body is none of these, a
// record has no text id, or a file part names no record of the request.
QList<IncomingRecord> decodePush(const SyncCollection &collection, const ReceivedRequest &request);

// The "since" query of a pull as milliseconds since the epoch: absent gives 0 (everything), a time
// without an offset is read as UTC, fractions below the millisecond are dropped. Nothing when the
// text is not an ISO-8601 time.
std::optional<qint64> pullSince(const ReceivedRequest &request);

// GET "<collection>/sync?since=<time>": {"result": [the records stamped strictly after since]}.
LoopbackAnswer pullAnswer(const RecordStore &store, const SyncCollection &collection,
                          const ReceivedRequest &request);
// POST "<collection>/createSync": stores the records (all or none) and answers
// {"message": "success", "received": n, "changed": m}; 400 {"message": "INVALID_RECORDS",
// "detail": why} for a body it cannot read.
LoopbackAnswer pushAnswer(RecordStore &store, const SyncCollection &collection,
                          const ReceivedRequest &request);

} // namespace quelmo::test
