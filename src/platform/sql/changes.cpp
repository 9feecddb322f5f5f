/*
 * Combines what committed writes did to each table, and decides whether a watched query is
 * affected by them. merge() folds one commit's changes into an accumulated map, where a table's
 * anyRow mark absorbs its row lists. WatchScope keeps one entry per lower-cased table name, filled
 * by table() and rows(). touchedBy() compares a Changes map against those entries, and observed()
 * forwards the changes to the observers.
 */
#include "platform/sql/changes.h"

#include <algorithm>

namespace quelmo::sql {

void merge(Changes &into, Changes from)
{
    // into[] creates an entry for every key in `from`, even one that brings no rows. A target
    // already marked anyRow takes nothing more, and a source marked anyRow clears the rows the
    // target held.
    for (auto it = from.begin(); it != from.end(); ++it) {
        TableChanges &target = into[it.key()];
        if (target.anyRow)
            continue;
        if (it->anyRow) {
            target.anyRow = true;
            target.rows.clear();
            continue;
        }
        std::move(it->rows.begin(), it->rows.end(), std::back_inserter(target.rows));
    }
}

WatchScope::WatchScope(const QStringList &tables)
{
    for (const QString &name : tables)
        table(name);
}

WatchScope::Entry &WatchScope::entry(const QString &table)
{
    // Lower-casing means "Stay" and "stay" share one entry. The returned reference is invalidated
    // by a later push_back.
    const QString name = table.toLower();
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.table == name; });
    if (found != m_entries.end())
        return *found;
    m_entries.push_back(Entry{name, false, {}});
    return m_entries.back();
}

WatchScope &WatchScope::table(const QString &table)
{
    entry(table).anyChange = true;
    return *this;
}

WatchScope &WatchScope::rows(const QString &table, RowTest test)
{
    entry(table).tests.push_back(std::move(test));
    return *this;
}

WatchScope &WatchScope::observe(Observer observer)
{
    m_observers.push_back(std::move(observer));
    return *this;
}

void WatchScope::observed(const Changes &changes, quint64 sequence) const
{
    // Observers are called in the order they were added.
    for (const Observer &observer : m_observers)
        observer(changes, sequence);
}

QStringList WatchScope::tables() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        names.append(e.table);
    return names;
}

bool WatchScope::touchedBy(const Changes &changes) const
{
    for (const Entry &e : m_entries) {
        // The lookup uses the lower-cased entry name, so keys in `changes` must be lower case to
        // match. A table changed as anyRow, or an entry given table(), matches at once; otherwise
        // the first row that any test accepts decides.
        const auto found = changes.constFind(e.table);
        if (found == changes.cend())
            continue;
        if (e.anyChange || found->anyRow)
            return true;
        for (const ChangedRow &row : found->rows) {
            for (const RowTest &test : e.tests) {
                if (test(row))
                    return true;
            }
        }
    }
    return false;
}

} // namespace quelmo::sql
