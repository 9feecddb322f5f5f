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
// order met), those whose push waited behind one that failed, and the pulled records not stored
// yet; and how many local rows a pull found the server holding an older copy of.
class SyncOutcome
{
public:
    struct Failure
    {
        QString collection; // "rooms"
        std::exception_ptr error;
    };

    void addFailure(QString collection, std::exception_ptr error);
    void addHeldBack(QString collection) { m_heldBack.append(std::move(collection)); }
    void addWaitingRecords(int count) { m_waitingRecords += count; }
    void addResentRows(int count) { m_resentRows += count; }
    void merge(const SyncOutcome &other);

    const QList<Failure> &failures() const { return m_failures; }
    QStringList failedCollections() const;
    // Not pushed in this run: a collection they refer to failed.
    const QStringList &heldBackCollections() const { return m_heldBack; }
    // Records listed by the server and not stored: those held back to be tried again (of every
    // collection), and those that cannot be kept (no id).
    int waitingRecords() const { return m_waitingRecords; }
    // Synchronised rows the pull marked to go up again: the server held an older or other copy.
    int resentRows() const { return m_resentRows; }
    bool isComplete() const { return m_failures.isEmpty() && m_heldBack.isEmpty() && m_waitingRecords == 0; }

    // Nothing when complete; else the first failure as it was raised (an HttpError stays one, so a
    // 401 reaches the header as such), or SyncIncompleteError when only records are waiting.
    void throwIfIncomplete() const;

private:
    QList<Failure> m_failures;
    QStringList m_heldBack;
    int m_waitingRecords = 0;
    int m_resentRows = 0;
};

// A run that stored everything it could but not every record the server listed (they are in the
// log, by collection and id; those with an id are kept and tried again at each run).
class SyncIncompleteError : public std::runtime_error
{
public:
    explicit SyncIncompleteError(int waitingRecords);
    int waitingRecords() const { return m_waitingRecords; }

private:
    int m_waitingRecords;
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
// the offline refusal, no stored token, 401 after the refresh) ends the push or pull at once:
// every later collection would fail the same way. Any other failure of a collection (an answer
// that did not come or end in time, an answer outside 200..299, an answer over the client's size
// cap, an answer without "result", a local database failure) is that collection's: it is logged,
// the collection keeps its bookmark, and the next collection goes on (a pulled record whose
// parent did not arrive is held and lands once the parent does; a push holds back the
// collections that refer to a failed one). Each failure is logged once
// until it changes or its collection succeeds, so a run that fails the same way every two minutes
// does not fill the log.
//
//     SyncOutcome outcome = co_await SyncService::pushChanges();
//     outcome.merge(co_await SyncService::pullChanges());
//     if (outcome.resentRows() > 0) // rows the server held older copies of
//         outcome.merge(co_await SyncService::pushChanges());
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
    // flight stays unsynchronised and goes with the next push. The fixed order sends parents before
    // the rows that name them; when a collection fails, the collections whose tables refer to it
    // (directly or through another held back) are not pushed in this run, the others still are.
    // Throws a run-ending failure; returns the collections that failed or were held back otherwise.
    static QCoro::Task<SyncOutcome> pushChanges();

    // Pulls every collection (syncCollection), each after the one before. Throws a run-ending
    // failure; returns otherwise the collections that failed, the records still waiting (held
    // back in any collection, or without an id) and the rows marked to go up again.
    static QCoro::Task<SyncOutcome> pullChanges();

    // One collection of the push: reads its unsynchronised rows, sends them and marks them.
    // Returns how many rows were sent. Throws what the read, the request or the mark throws.
    static QCoro::Task<int> uploadBatch(QString collection);

    // One collection of the pull: GET "<collection>/sync?since=<bookmark>" (firstBookmark()
    // before the first pull). The server answers "since" by its own rule; what counts is the
    // answer's "result". Then on the database worker, in one transaction:
    //   - every record of "result" is taken, whatever its "updatedAt" says about "since"; it
    //     becomes a partial row marked synchronised, a field the record leaves null left out (it
    //     keeps the local value; a null "deletedAt" never revives a deleted row);
    //   - it is stored by the rules of detail::decidePull (sync_pull_store.h): never over a local
    //     row not synchronised (that change goes up with the next push), never over a newer
    //     synchronised row (a repeated or older answer rolls nothing back), and the rows the
    //     server holds an older copy of are marked to go up again;
    //   - a record that cannot be read or stored (unknown value, missing field, wrong kind,
    //     refused by the table's rules) is held in "sync_meta" and tried again at each later
    //     pull of the collection until it lands; its id and reason are logged once, never its
    //     content; a record without an id is logged the same way and cannot be kept;
    //   - the bookmark becomes the answer's "Date" less pullOverlap: the server's clock, so that
    //     no local clock, ahead or behind, can move it past a change the server has not listed
    //     yet. An answer without a readable "Date" leaves it where it was.
    // Before that, the answer's "Date", with the moments its request left and its answer came
    // back, teaches the shared clock (ServerClockLearner, platform/clock.h); an offset it moves
    // applies at once and is stored in "sync_meta".
    // A failed request or an unreadable answer writes nothing and keeps the bookmark. Returns
    // how many records of the collection are not stored (held back, or without an id).
    static QCoro::Task<int> syncCollection(QString collection);

    // The collections whose last push the server refused (an answer 400..499 other than 401),
    // in push order, with the answer's status and code ("INVALID_RECORDS", empty when it gave
    // none): their rows wait on this machine. A collection leaves the list when a later push of
    // it is accepted. Kept for the process.
    struct PushRefusal
    {
        QString collection;
        int status = 0;
        QString code;
    };
    static QList<PushRefusal> pushRefusals();

    // Forgets which failures were logged already, and what the shared clock learned (tests).
    static void resetForTesting();
};

} // namespace quelmo
