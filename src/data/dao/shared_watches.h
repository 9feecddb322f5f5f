#pragma once

// One watched query per key while it is listened to (internal to data/dao).

#include "data/database/app_database.h"
#include "platform/async/stream.h"

#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace quelmo::dao {

// The live watches of one kind of read, by key (the read's parameters). A read asked for again
// while an earlier Stream of it is still held and up to date (listened to, its latest value
// standing for every commit so far) gets that Stream: its query keeps following the writes, and a
// new listener receives that value at once, as a fresh run would give it. So a provider that is
// rebuilt (invalidated after a write the watch has already seen) listens on again instead of
// reading its rows from scratch; the provider's build holds its earlier Stream until the new
// listen is made. Any other time the read gets a watch of its own, which runs. A watch belongs to
// the database db() gave when it was made. UI thread only.
template<class Key, class T>
class SharedWatches
{
public:
    // `make(handle)` makes the watch with Database::watch, passing it `handle`.
    template<class Make>
    Stream<T> get(const Key &key, Make make)
    {
        sql::Database *database = &db();
        std::erase_if(m_live, [](const Entry &e) { return e.stream.expired() || !e.database; });
        const auto found = std::find_if(m_live.cbegin(), m_live.cend(), [&](const Entry &e) {
            return e.database == database && e.key == key;
        });
        if (found != m_live.cend() && found->watch.upToDate()) {
            if (Stream<T> shared = found->stream.lock(); shared.isValid())
                return shared;
        }
        sql::WatchHandle handle;
        Stream<T> stream = make(&handle);
        Entry entry{key, QPointer<sql::Database>(database), WeakStream<T>(stream), handle};
        if (found != m_live.cend())
            m_live[size_t(found - m_live.cbegin())] = std::move(entry); // the newer one is shared
        else
            m_live.push_back(std::move(entry));
        return stream;
    }

private:
    struct Entry
    {
        Key key;
        QPointer<sql::Database> database;
        WeakStream<T> stream;
        sql::WatchHandle watch;
    };
    std::vector<Entry> m_live;
};

} // namespace quelmo::dao
