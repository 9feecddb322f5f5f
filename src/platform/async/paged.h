#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantList>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

namespace quelmo {

// How many rows a list reads at a time: its first look carries this many, and each later page.
inline constexpr qint64 pageRows = 50;

// Where a page of a list starts: `offset` rows from the top; when `after` holds the sort key of the
// row just before (the last key of the page above, read in the same look), the page is read from
// that key instead, which costs the same at any depth, while an offset costs its length.
struct PageStart
{
    qint64 offset = 0;
    QVariantList after;
};

// Rows of a list and the sort key of the last of them (empty without rows).
template<class T>
struct Page
{
    QList<T> rows;
    QVariantList lastKey;
};

// One look at a list that is read page by page: its first page, whether it is all of the list,
// and how to read any page of the same query. A watched list gives a new look after each write
// that can change it; a screen keeps the rows it shows and asks for the pages it scrolls to. No
// look counts the rows: counting a long joined list costs as much as reading it.
//
//     Paged<ClientModel> look = ...;                           // from a provider
//     look.head.rows;                                          // rows 0..49
//     Page<ClientModel> next = co_await look.page({.offset = 50, .after = look.head.lastKey}, 50);
//
// A page read later may see a newer state of the data than the head did; a write that changed the
// list brings the next look at once in that case.
template<class T>
struct Paged
{
    using Reader = std::function<QCoro::Task<Page<T>>(PageStart start, qint64 limit)>;

    Page<T> head;
    // True when the head is the whole list.
    bool complete = true;
    // Reads up to `limit` rows from `start`, in the list's order; none when the head is complete.
    std::shared_ptr<const Reader> reader;
    // Tells two looks apart: each look made has its own, and only equal revisions compare equal.
    quint64 revision = 0;

    // Up to `limit` rows from `start`: read, or from the head when it is the whole list.
    QCoro::Task<Page<T>> page(PageStart start, qint64 limit) const
    {
        if (complete || !reader)
            co_return Page<T>{head.rows.mid(start.offset, limit), {}};
        const std::shared_ptr<const Reader> read = reader;
        // Named: g++ 12 destroys a temporary made inside co_await twice.
        QCoro::Task<Page<T>> reading = (*read)(std::move(start), limit);
        co_return co_await std::move(reading);
    }

    // A look at an empty list, or at one read whole.
    static Paged whole(QList<T> rows = {})
    {
        Paged look;
        look.head.rows = std::move(rows);
        look.revision = nextRevision();
        return look;
    }

    static quint64 nextRevision()
    {
        static std::atomic<quint64> s_revision{0};
        return ++s_revision;
    }

    friend bool operator==(const Paged &a, const Paged &b) { return a.revision == b.revision; }
};

} // namespace quelmo
