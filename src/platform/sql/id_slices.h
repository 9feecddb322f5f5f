#pragma once

#include <QList>
#include <QtGlobal>

namespace quelmo::sql {

// SQLite limits the parameters one statement binds (999 in older builds), so a statement about a
// long list of ids takes them a slice at a time: at most this many per statement.
inline constexpr qsizetype idsPerStatement = 500;

// Calls f(slice) on each run of at most idsPerStatement items of `items`, in their order; not at
// all when `items` is empty.
//     forEachIdSlice(ids, [&](const QList<QString> &part) { read(c, col(&R::id).isIn(part)); });
template<class T, class F>
void forEachIdSlice(const QList<T> &items, F &&f)
{
    for (qsizetype start = 0; start < items.size(); start += idsPerStatement)
        f(items.mid(start, idsPerStatement));
}

} // namespace quelmo::sql
