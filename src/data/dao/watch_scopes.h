#pragma once

// The row tests of the watched reads (internal to data/dao): which written rows can change what a
// read shows, so that a write elsewhere (another period, another hotel) leaves it alone.

#include "platform/sql/changes.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace quelmo::sql {
class Connection;
}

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

} // namespace quelmo::dao
