#pragma once

// Storing one pull's records on the database worker: which record goes where (the rules of
// detail::decidePull), the records held back to be tried again, and the collection's bookmark.
// Used by sync_service.cpp (and its benchmark). Nothing here needs the UI thread.

#include "data/dao/sync_dao.h"
#include "state/services/sync_records.h"
#include "state/services/unread_values.h"
#include "platform/sql/id_slices.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace quelmo {

// One pull's answer on its way to the database worker.
struct PullInput
{
    QString collection;                  // "rooms"
    QString bookmarkKey;                 // "rooms_last_sync"
    QString since;                       // the "since" the pull asked for
    QJsonArray records;                  // the answer's "result"
    std::optional<QDateTime> serverTime; // the answer's "Date", when it has a readable one
    // Instead of `records`, for an answer read from its file: its records a batch at a time (none
    // once they are all read), each batch stored before the next is read, so that memory holds
    // one batch whatever the answer's size. It throws when the answer is not what a pull gives.
    std::function<std::optional<QJsonArray>()> nextBatch = {};
};

// How far before the server's time of an answer the next pull of the collection asks from. The
// server answers "since" by its own change stamps, which this machine never sees: the overlap
// covers changes stamped before the answer's time but listed only after it (a write still being
// committed, the server's machines' clocks a little apart). Records pulled twice are harmless.
inline constexpr std::chrono::minutes pullOverlap{5};

// The bookmark an answer dated `serverTime` leaves: that time less pullOverlap, never later.
QString bookmarkAfter(const QDateTime &serverTime);

// What storing one pull did. Labels name records by id ("#<position>" without one), never by
// content.
struct PulledRecords
{
    int received = 0;  // records in the answer
    int stored = 0;    // written into the table
    int unchanged = 0; // the local row holds them already (a record pulled twice)
    int keptLocal = 0; // the local row has a change not pushed yet: it goes up with the next push
    int older = 0;     // older than the local row, which stays
    // The server's copy is older than, or differs from, this machine's synchronised row: the row
    // is marked unsynchronised, so that it goes up again and every side ends with the same one.
    int resent = 0;
    int released = 0;      // held records stored (or settled) at last
    QStringList newlyHeld; // "<id>: <reason>", records held now, or held again for a new reason
    int held = 0;          // this collection's records held back after the pull
    // Derived values the pull made right (a room's occupancy, a stay's payment status): the rows
    // are marked unsynchronised, so that they go up like any other change.
    int settled = 0;
    struct Unkeepable
    {
        QString label; // "#3: not an object"
        QByteArray fingerprint;
    };
    QList<Unkeepable> unkeepable;    // records without an id: reported, but nothing can keep them
    std::optional<QString> bookmark; // the bookmark written, when the answer was dated
};

// Stores one pull's records and its bookmark; runs on the database worker inside the caller's
// transaction. Throws what the database throws beyond the refusal of one row (the pull of the
// collection then fails as a whole and nothing of it is kept).
using PulledRecordsStore = std::function<PulledRecords(sql::Connection &connection, const PullInput &input)>;

namespace detail {

// One record to store: from the answer, or held from an earlier pull (the newer of the two when
// both have the id).
struct PullCandidate
{
    QString id;
    QJsonObject record;
    bool fromAnswer = true;
    std::optional<HeldRecord> held; // the entry held under this id, if any
};

struct PullPlan
{
    std::vector<PullCandidate> candidates; // one per id
    QList<PulledRecords::Unkeepable> unkeepable;
};
// `firstIndex`: the position of the first of `records` in the answer (for the labels of those
// without an id).
PullPlan planPull(const QJsonArray &records, const QList<HeldRecord> &held, qsizetype firstIndex = 0);

// Whether the answer is later than the one the stored bookmark came from, so that what it says of
// the server's copies is current. A repeated or cached older answer keeps its old "Date": it
// stores what is newer and corrects nothing.
bool isCurrentAnswer(const QString &since, const std::optional<QDateTime> &serverTime);
// The time a pull asked from, in seconds since the epoch; none when it cannot be read.
std::optional<qint64> sinceSecs(const QString &since);

// What one pulled row does to the local row of the same id. Rules, in this order:
//   - no local row: the record is stored;
//   - a local row not synchronised: it is left for the next push (last writer wins there);
//   - a record not older than the local row (by "updatedAt", in whole seconds, as stored) is
//     written over it; one the same as the row is not written again;
//   - an older one never rolls the row back, with one exception: a deletion is final, so an older
//     deletion still deletes the row (its other columns stay);
//   - from a current answer, when the server's copy then still differs from the local row (older
//     content, or a live copy of a row deleted here: a pulled record never clears a deletion), the
//     row goes up again; when it is the same but older, the row takes the server's time when the
//     server stamped that copy itself (its time is after `since`, the time the pull asked from,
//     as every change a server stamps itself and lists is), so that later comparisons are made
//     on the server's clock. A copy listed as changed under a time before `since` carries the
//     time a desk gave it (a server that keeps records as pushed, holding another desk's late
//     push of the same row under its older stamp): the row keeps its later time and goes up
//     again, since taking the older time would let an edit stamped between the two win.
enum class PullEffect { stored, unchanged, keptLocal, older, resent };
struct PullDecision
{
    PullEffect effect = PullEffect::stored;
    bool upsert = false;                 // write the pulled row
    std::optional<sql::Value> deletedAt; // set the local row's deletion to this
    std::optional<sql::Value> updatedAt; // set the local row's change time to this
    bool resend = false;                 // mark the local row unsynchronised
};
// `pulled`: the present slots of the pulled row; `local`: every column of the local row, or none.
// `since`: the time the pull asked from, in seconds since the epoch; none when not known.
PullDecision decidePull(const sql::ColumnValues &pulled, const std::optional<sql::ColumnValues> &local,
                        bool localSynced, bool current, std::optional<qint64> since = std::nullopt);
// The partial writes of a decision (deletion, change time, re-sending) on one row of the table.
void applyToRow(sql::Connection &connection, const QString &table, const QString &id,
                const PullDecision &decision);
void count(PulledRecords &result, PullEffect effect);

// Holds the candidate when it was refused, releases its held entry when it was not.
void settleHeld(sql::Connection &connection, const QString &collection, const PullCandidate &candidate,
                const std::optional<QString> &refusal, PulledRecords &result);
// The rows whose derived values follow from the rows a pull of the collection wrote: the rooms of
// "rooms", the stays and their rooms of "reservations", the stays of "payments" and
// "reservation-extras". Read after the pull's writes (the rooms and stays the rows name now);
// addFormerParent adds the room or stay a written row named before (a stay moved to another room).
struct Dependents
{
    QSet<QString> rooms;
    QSet<QString> stays;
};
Dependents dependentsOf(sql::Connection &connection, const QString &collection, const QList<QString> &ids);
void addFormerParent(Dependents &dependents, const QString &collection, const sql::ColumnValues &local);
// Makes the derived values of the dependents what the stored rows give: a room is occupied while
// one of its live, uncancelled stays is checked in; a stay's payment status is that of its total
// and its payments. Returns how many rows it changed.
int settleDependents(sql::Connection &connection, const QString &collection, const Dependents &dependents);
// Writes the bookmark of a dated answer.
void storeBookmark(sql::Connection &connection, const PullInput &input, PulledRecords &result);

// The parents without which no list shows a record: a stay's room and guest, a payment's and an
// extra's stay. A pulled record that names one this desk does not hold at all (live or deleted:
// the parents' collections are pulled before it, so no desk has pushed it) would be stored and
// shown nowhere; it is held instead, with this reason, and lands once the parent arrives.
std::optional<QString> missingParent(sql::Connection &connection, const QString &collection,
                                     const sql::ColumnValues &pulled);
// The fields an integrity check refused, without their values.
QString integrityReason(const IntegrityReport &report);
// A refusal of this one row by the table (a constraint, a value of the wrong type): the record is
// held. Anything else fails the whole pull of the collection.
bool isRecordRefusal(const sql::Error &error);

template<class R, class C>
QHash<QString, R> localRows(sql::Connection &connection, const TableDescriptor<R, C> &table,
                            const std::vector<PullCandidate> &candidates)
{
    QHash<QString, R> rows;
    QList<QString> ids;
    ids.reserve(qsizetype(candidates.size()));
    for (const PullCandidate &candidate : candidates)
        ids.append(candidate.id);
    sql::forEachIdSlice(ids, [&](const QList<QString> &part) {
        for (R &row : readRecords(connection, table, col(&R::id).isIn(part)))
            rows.insert(row.id, std::move(row));
    });
    return rows;
}

template<class Model, class C>
PulledRecords storePulledRecords(sql::Connection &connection, const PullInput &input,
                                 C (*pulledRow)(const Model &))
{
    using R = typename C::Record;
    const DescriptorOfCompanion<C> table;
    const bool current = isCurrentAnswer(input.since, input.serverTime);
    const std::optional<qint64> since = sinceSecs(input.since);
    const std::vector<ColumnInfo> keepingUnread = unreadKeepingColumns(table.info());
    QList<QString> changed; // the ids of the rows the pull wrote
    Dependents dependents;  // with the rooms and stays the rows named before
    PulledRecords result;
    // One batch of the answer's records, with the held entries of their ids.
    auto storeBatch = [&](const QJsonArray &records, const QList<HeldRecord> &held) {
        const PullPlan plan = planPull(records, held, result.received);
        const QHash<QString, R> local = localRows(connection, table, plan.candidates);
        result.received += int(records.size());
        result.unkeepable += plan.unkeepable;
        for (const PullCandidate &candidate : plan.candidates) {
            std::optional<QString> refusal;
            std::optional<C> row;
            try {
                row = pulledRow(Model::fromJson(candidate.record));
                const auto found = local.constFind(candidate.id);
                const bool exists = found != local.cend();
                // The row is compared and stored with the server's own text where this desk cannot
                // read it, so that it goes back as it came.
                sql::ColumnValues pulled = columnMap(*row);
                const sql::ColumnValues unread = keepUnreadValues(keepingUnread, candidate.record, pulled);
                // A record naming a parent this desk does not hold waits for it.
                refusal = missingParent(connection, input.collection, pulled);
                if (!refusal) {
                    const PullDecision decision =
                        decidePull(pulled, exists ? std::optional(columnMap(*found, false)) : std::nullopt,
                                   !exists || found->synced, current && candidate.fromAnswer, since);
                    // An existing row is updated: a column the record leaves out keeps its value,
                    // required or not; a new one is inserted and must carry every required column.
                    if (decision.upsert && exists)
                        connection.execute(table.updateStatement(*row, col(&R::id).eq(candidate.id)));
                    else if (decision.upsert)
                        connection.execute(table.upsertStatement(*row));
                    if (decision.upsert)
                        writeUnreadValues(connection, table.sqlName(), candidate.id, unread);
                    applyToRow(connection, table.sqlName(), candidate.id, decision);
                    count(result, decision.effect);
                    if (decision.upsert || decision.deletedAt) {
                        changed.append(candidate.id);
                        if (exists)
                            addFormerParent(dependents, input.collection, columnMap(*found, false));
                    }
                }
            } catch (const InvalidDataException &) {
                refusal = row ? integrityReason(table.checkIntegrity(*row, !local.contains(candidate.id)))
                              : QStringLiteral("refused by the table's rules");
            } catch (const JsonConversionError &error) {
                refusal = QString::fromUtf8(error.what());
            } catch (const sql::Error &error) {
                if (!isRecordRefusal(error))
                    throw;
                refusal = error.message();
            }
            settleHeld(connection, input.collection, candidate, refusal, result);
        }
    };
    QList<HeldRecord> held = SyncMetaDao::heldRecords(connection, input.collection);
    if (input.nextBatch) {
        while (const std::optional<QJsonArray> batch = input.nextBatch()) {
            QSet<QString> ids;
            for (const QJsonValue &record : *batch)
                ids.insert(record.toObject().value(QLatin1String("id")).toString());
            QList<HeldRecord> theirs;
            held.removeIf([&](const HeldRecord &entry) {
                if (!ids.contains(entry.id))
                    return false;
                theirs.append(entry);
                return true;
            });
            storeBatch(*batch, theirs);
        }
        storeBatch({}, held); // the held records the answer did not list
    } else {
        storeBatch(input.records, held);
    }
    const Dependents after = dependentsOf(connection, input.collection, changed);
    dependents.rooms.unite(after.rooms);
    dependents.stays.unite(after.stays);
    result.settled = settleDependents(connection, input.collection, dependents);
    storeBookmark(connection, input, result);
    return result;
}

} // namespace detail

template<class Model, class C>
PulledRecordsStore pulledRecordsStore(C (*pulledRow)(const Model &))
{
    return [pulledRow](sql::Connection &connection, const PullInput &input) {
        return detail::storePulledRecords<Model, C>(connection, input, pulledRow);
    };
}

} // namespace quelmo
