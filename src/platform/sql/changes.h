#pragma once

#include "platform/sql/value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quelmo::sql {

// One row as a committed write found it or left it: the values of the columns that the
// connection tracks for its table (Connection::trackRows). An update gives two of them, the row
// before and the row after; an insert gives the row after, a delete the row before.
class ChangedRow
{
public:
    enum class Image { before, after };

    ChangedRow(std::shared_ptr<const QStringList> columns, std::vector<Value> values, Image image,
               bool inserted)
        : m_columns(std::move(columns))
        , m_values(std::move(values))
        , m_image(image)
        , m_inserted(inserted)
    {}

    // The stored value of `column` (its SQL name, lower case); nullptr when it is not tracked, in
    // which case a test must take the row as one that may matter.
    const Value *value(QStringView column) const
    {
        const qsizetype at = m_columns->indexOf(column);
        return at < 0 || size_t(at) >= m_values.size() ? nullptr : &m_values[size_t(at)];
    }
    Image image() const { return m_image; }
    // The row did not exist before the transaction that wrote it (an update of a row that same
    // transaction inserted counts as part of its insert).
    bool inserted() const { return m_inserted; }

private:
    std::shared_ptr<const QStringList> m_columns;
    std::vector<Value> m_values;
    Image m_image;
    bool m_inserted;
};

// What committed writes did to one table: the rows they touched, or, when they are not known (a
// table whose rows are not tracked, more rows than are kept, an engine without the hook that sees
// them), the mark that any row may have changed.
struct TableChanges
{
    bool anyRow = false;
    std::vector<ChangedRow> rows;
};

// The tables (lower-case SQL names) that committed writes changed, each with its rows.
using Changes = QHash<QString, TableChanges>;

// Every table of `changes` taken as changed in any row (a merge of several commits keeps it).
void merge(Changes &into, Changes from);

// Which writes a watched query must run again for: any change of the tables it reads, or, for a
// table given a row test, only a change that touched a row the test accepts (in its state before
// or after the write). A narrow test (one hotel, one period, one stay) keeps the query from
// running for writes that cannot change what it shows.
class WatchScope
{
public:
    using RowTest = std::function<bool(const ChangedRow &)>;

    WatchScope() = default;
    // Any change of these tables.
    explicit WatchScope(const QStringList &tables);

    // Any change of `table`, whatever tests it was also given.
    WatchScope &table(const QString &table);
    // Only the changes of `table` to a row that `test` accepts; several tests of one table add
    // up (a row any of them accepts counts).
    WatchScope &rows(const QString &table, RowTest test);

    // Told, on the UI thread, every commit's changes while the watch is listened to, in the order
    // of their commit numbers (Connection::commitSequence), whether or not they run it: what a read
    // that keeps its figure up to date from the rows written needs to know.
    using Observer = std::function<void(const Changes &changes, quint64 sequence)>;
    WatchScope &observe(Observer observer);

    QStringList tables() const;
    // True when `changes` may change what the query reads.
    bool touchedBy(const Changes &changes) const;
    void observed(const Changes &changes, quint64 sequence) const;

private:
    struct Entry
    {
        QString table;
        bool anyChange;
        std::vector<RowTest> tests;
    };
    Entry &entry(const QString &table);

    std::vector<Entry> m_entries;
    std::vector<Observer> m_observers;
};

} // namespace quelmo::sql
