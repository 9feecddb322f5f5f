#pragma once

// The row tests of the watched reads (internal to data/dao): which written rows can change what a
// read shows, so that a write elsewhere (another period, another hotel) leaves it alone.

#include "platform/sql/changes.h"
#include "platform/sql/connection.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <algorithm>

namespace quelmo::dao {

// Tells the connection which columns of the written rows the tests below read.
void trackWatchedRows(sql::Connection &connection);

// A stay (a row of reservations) whose [check-in, check-out) overlaps [from, to), each bound only
// when given. A stay without its dates, or a column not tracked, passes.
sql::WatchScope::RowTest staysOverlapping(std::optional<QDateTime> from, std::optional<QDateTime> to);
// A stay arriving within [from, to] (inclusive), each bound only when given.
sql::WatchScope::RowTest staysArrivingWithin(std::optional<QDateTime> from, std::optional<QDateTime> to);
// A stay leaving within [from, to] (inclusive), each bound only when given.
sql::WatchScope::RowTest staysLeavingWithin(std::optional<QDateTime> from, std::optional<QDateTime> to);
// Both.
sql::WatchScope::RowTest bothOf(sql::WatchScope::RowTest first, sql::WatchScope::RowTest second);

// A read of `tables` that runs again for a stay the test accepts and for any change of its other
// tables.
sql::WatchScope staysOnly(const QStringList &tables, sql::WatchScope::RowTest stays);

// What the last run of a watched read of stays showed, for the tests of the rows it reads
// through them: their payments and booked extras name a shown stay; a guest's new row can show a
// stay only when a stay it selects names that guest but lacks its row (not received yet, or
// deleted). Each run records it on the worker, before its result is delivered; the tests read it
// on the UI thread when a commit's changes arrive. Any run that ran before that commit recorded it
// by then, and a run after it saw the commit's rows anyway, so a test never misses a row. Before
// the first run every row counts. Copies share one record.
class ShownStays;

// The commits a value kept from the writes stands for, and whether every commit since was
// observed (used under the kept read's lock).
struct KeptSince
{
    quint64 base = 0;     // the commit the value stands for
    quint64 observed = 0; // the last commit observed
    quint64 observedSinceBase = 0;

    // Notes commit `sequence`; false when the value stands for it already.
    bool note(quint64 sequence)
    {
        if (sequence <= base)
            return false;
        ++observedSinceBase;
        observed = std::max(observed, sequence);
        return true;
    }
    // Every commit up to `now` was observed since the value was read.
    bool seenAll(quint64 now) const { return observed == now && observedSinceBase == now - base; }
    // The value now stands for every commit up to `now`.
    void readAt(quint64 now)
    {
        base = now;
        observed = std::max(observed, now);
        observedSinceBase = 0;
    }
};

// A read of the stays a row test selects, through their live rooms, types and guests, that keeps
// its last result across the commits whose only rows in its scope are guests' new rows named by
// no stay but those the commits wrote (which the test judged): a booking of another period with
// its new guest. scope() runs the read for such a row too, and the run looks the guest's stays up
// by their index instead of reading everything again. Any other row in scope, a commit not
// observed (while not listened to, or whose news has not arrived yet) or a first run reads again.
// The observer runs on the UI thread, the read on the worker; copies share one state.
template<class T>
class KeptAcrossNewGuests
{
public:
    KeptAcrossNewGuests(const QStringList &tables, sql::WatchScope::RowTest stays);

    sql::WatchScope scope() const;
    template<class Read>
    T read(sql::Connection &c, const Read &read) const;

private:
    void observe(const sql::Changes &changes, quint64 sequence) const;

    struct State
    {
        std::mutex mutex;
        sql::WatchScope otherRows; // the scope without guests' new rows
        std::optional<T> value;
        KeptSince since;
        bool again = false;
        QStringList newGuests;
        QSet<QString> writtenStays;
    };
    QStringList m_tables;
    sql::WatchScope::RowTest m_stays;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Whether one of `guests` is named by a stay not among `written`.
bool namedByAnotherStay(sql::Connection &c, const QStringList &guests, const QSet<QString> &written);

class ShownStays
{
public:
    void record(QSet<QString> ids, QSet<QString> missingGuests) const;
    // A row whose `column` names a shown stay (or that does not tell).
    sql::WatchScope::RowTest naming(const QString &column) const;
    // A guest's row that can change what is shown: any but a new one, unless a stay names it.
    sql::WatchScope::RowTest guests() const;

private:
    struct State
    {
        std::mutex mutex;
        bool known = false;
        QSet<QString> ids;
        QSet<QString> missingGuests;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template<class T>
KeptAcrossNewGuests<T>::KeptAcrossNewGuests(const QStringList &tables, sql::WatchScope::RowTest stays)
    : m_tables(tables)
    , m_stays(std::move(stays))
{
    const QString guests = QStringLiteral("clients");
    QStringList others = tables;
    others.removeAll(guests);
    m_state->otherRows = staysOnly(others, m_stays);
    m_state->otherRows.rows(guests, [](const sql::ChangedRow &row) { return !row.inserted(); });
}

template<class T>
sql::WatchScope KeptAcrossNewGuests<T>::scope() const
{
    sql::WatchScope scope = staysOnly(m_tables, m_stays);
    scope.observe(
        [kept = *this](const sql::Changes &changes, quint64 sequence) { kept.observe(changes, sequence); });
    return scope;
}

template<class T>
void KeptAcrossNewGuests<T>::observe(const sql::Changes &changes, quint64 sequence) const
{
    std::lock_guard lock(m_state->mutex);
    State &s = *m_state;
    if (!s.since.note(sequence))
        return; // read already
    if (s.again || s.otherRows.touchedBy(changes)) {
        s.again = true;
        return;
    }
    if (const auto guests = changes.constFind(QStringLiteral("clients")); guests != changes.cend()) {
        for (const sql::ChangedRow &row : guests->rows) {
            const sql::Value *id = row.value(u"id");
            if (!id)
                s.again = true;
            else
                s.newGuests.append(id->toText());
        }
    }
    if (const auto stays = changes.constFind(QStringLiteral("reservations")); stays != changes.cend()) {
        for (const sql::ChangedRow &row : stays->rows) {
            if (const sql::Value *id = row.value(u"id"))
                s.writtenStays.insert(id->toText());
        }
    }
}

template<class T>
template<class Read>
T KeptAcrossNewGuests<T>::read(sql::Connection &c, const Read &read) const
{
    // What was observed, taken under the lock; the statements run without it. No commit runs
    // meanwhile (this is the worker), and news of those before `now` arriving meanwhile is of
    // commits the value stands for.
    const quint64 now = c.commitSequence();
    std::optional<T> value;
    QStringList guests;
    QSet<QString> written;
    {
        std::lock_guard lock(m_state->mutex);
        const State &s = *m_state;
        if (s.value && !s.again && s.since.seenAll(now)) {
            value = s.value;
            guests = s.newGuests;
            written = s.writtenStays;
        }
    }
    if (!value || namedByAnotherStay(c, guests, written))
        value = read(c);
    std::lock_guard lock(m_state->mutex);
    State &s = *m_state;
    s.value = value;
    s.since.readAt(now);
    s.again = false;
    s.newGuests.clear();
    s.writtenStays.clear();
    return *value;
}

} // namespace quelmo::dao
