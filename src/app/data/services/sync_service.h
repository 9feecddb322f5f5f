#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <stdexcept>
#include <utility>

namespace quelmo {

// What one push or pull left undone: the collections that failed (each with its failure, in the
// order met) and how many pulled records could not be stored.
class SyncOutcome
{
public:
    struct Failure
    {
        QString collection; // "rooms"
        std::exception_ptr error;
    };

    void addFailure(QString collection, std::exception_ptr error);
    void addSkippedRecords(int count) { m_skippedRecords += count; }
    void merge(const SyncOutcome &other);

    const QList<Failure> &failures() const { return m_failures; }
    int skippedRecords() const { return m_skippedRecords; }
    QStringList failedCollections() const;
    bool isComplete() const { return m_failures.isEmpty() && m_skippedRecords == 0; }

    // Nothing when complete; else the first failure as it was raised (an HttpError stays one, so a
    // 401 reaches the header as such), or SyncIncompleteError when only records were skipped.
    void throwIfIncomplete() const;

private:
    QList<Failure> m_failures;
    int m_skippedRecords = 0;
};

// A run that stored everything it could but skipped records it could not read or store (they
// are in the log, by collection and id).
class SyncIncompleteError : public std::runtime_error
{
public:
    explicit SyncIncompleteError(int skippedRecords);
    int skippedRecords() const { return m_skippedRecords; }

private:
    int m_skippedRecords;
};

// The pull answer of a collection that holds no list under "result".
class SyncAnswerError : public std::runtime_error
{
public:
    explicit SyncAnswerError(const QString &collection);
};

// The synchronisation with the REST server, collection by collection in one fixed order (groups,
// hotels, users, clients, amenities, room-categories, room-types, rooms, room-amenities, extras,
// payment-methods, reservations, reservation-extras, payments, activities, tasks, room-images),
// through http() and db(). UI thread only; the notifier lets one run at a time in.
//
// Failures. A failure that says the server cannot be reached or will not have us (no connection,
// no answer in time, the offline refusal, no stored token, 401 after the refresh) ends the push or
// pull at once: every later collection would fail the same way. Any other failure of a collection
// (an answer outside 200..299, an answer over the client's size cap, an answer without "result", a
// local database failure) is logged and
// the next collection goes on. Each failure is logged once until it changes or its collection
// succeeds, so a run that fails the same way every two minutes does not fill the log.
//
//     SyncOutcome outcome = co_await SyncService::pushChanges();
//     outcome.merge(co_await SyncService::pullChanges());
//     outcome.throwIfIncomplete();
class SyncService final
{
public:
    SyncService() = delete;

    // The 17 collection names in push and pull order, and the bookmark key of one
    // ("rooms_last_sync", "res_extra_last_sync").
    static const QStringList &collections();
    static QString bookmarkKey(const QString &collection);
    // The "since" of a collection that has no bookmark yet.
    static QString firstBookmark() { return QStringLiteral("1970-01-01T00:00:00Z"); }

    // Pushes every unsynchronised row of every collection (soft-deleted ones included): all rows
    // of a collection in one POST to "<collection>/createSync", a JSON list of their toJson forms,
    // or for hotels, users and room images multipart form data (uploadBatch). No request for a
    // collection with nothing to send. After the server accepted a collection, its rows are marked
    // synchronised, those only that still hold what was sent: a row edited while its push was in
    // flight stays unsynchronised and goes with the next push. Throws a run-ending failure;
    // returns the collections that failed otherwise.
    static QCoro::Task<SyncOutcome> pushChanges();

    // Pulls every collection (syncCollection), each after the one before. Throws a run-ending
    // failure; returns the collections that failed and the records skipped otherwise.
    static QCoro::Task<SyncOutcome> pullChanges();

    // One collection of the push: reads its unsynchronised rows, sends them and marks them.
    // Returns how many rows were sent. Throws what the read, the request or the mark throws.
    static QCoro::Task<int> uploadBatch(QString collection);

    // One collection of the pull: GET "<collection>/sync?since=<bookmark>" (firstBookmark()
    // before the first pull), then on the database worker, in one transaction:
    //   - each record of "result" becomes a partial row marked synchronised; a field the record
    //     leaves null is left out, so it keeps the local value (a null "deletedAt" never revives a
    //     deleted row);
    //   - a record whose local row is not synchronised is left for later: the local change is
    //     pushed by the next run and the server keeps the later push (last writer wins);
    //   - a record that cannot be read or stored (unknown value, missing field, wrong kind,
    //     refused by the table's rules) is skipped and logged by id, never by content;
    //   - a record stamped before "since" is a stale repeat and is left out;
    //   - the bookmark becomes the latest "updatedAt" among the records received, as the server
    //     wrote it (its own clock: no change made during the pull is missed, whatever the local
    //     clock says); it stays when nothing newer came.
    // A failed request or an unreadable answer writes nothing and keeps the bookmark. Returns
    // the records skipped.
    static QCoro::Task<int> syncCollection(QString collection);

    // Forgets which failures were logged already (tests).
    static void resetForTesting();
};

} // namespace quelmo
