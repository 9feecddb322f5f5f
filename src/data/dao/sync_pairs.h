#pragma once

// The read-and-mark pair behind every synchronised table. The synchronisation reads the rows not
// yet pushed (soft-deleted ones included, so deletions reach the server), sends their toJson forms,
// and after the request succeeded marks them pushed.
//
// A row edited while its push was in flight must not be marked: the edit would then never be sent.
// So the mark takes the models that were pushed and, in one job, sets `synced` only on the rows
// that still read back as exactly those models (their server form compared field by field); a
// row changed since is left unsynchronised and goes with the next push. Marking touches `synced`
// alone: `updated_at` and `deleted_at` keep their values.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "platform/sql/id_slices.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

namespace quelmo {

// Every row of `table` whose `synced` is false, deleted ones included, as models without relations.
template<class Model, class R, class C>
QCoro::Task<QList<Model>> readUnsynced(TableDescriptor<R, C> table)
{
    auto job = [table](sql::Connection &connection) {
        QList<Model> models;
        for (const R &record : readRecords(connection, table, col(&R::synced).eq(false)))
            models.append(Model::fromData(record));
        return models;
    };
    co_return co_await db().run(std::move(job));
}

namespace detail {

// Synchronous form, for a job that already holds the connection. Returns the ids marked.
template<class Model, class R, class C>
QStringList markSyncedIfUnchanged(sql::Connection &connection, const TableDescriptor<R, C> &table,
                                  const QList<Model> &pushed)
{
    QHash<QString, const Model *> byId;
    byId.reserve(pushed.size());
    QStringList ids;
    for (const Model &model : pushed) {
        if (model.id && !byId.contains(*model.id)) {
            byId.insert(*model.id, &model);
            ids.append(*model.id);
        }
    }
    QStringList marked;
    if (ids.isEmpty())
        return marked;
    connection.transaction([&](sql::Connection &c) {
        // The pushed rows are read back a slice of ids at a time.
        sql::forEachIdSlice(ids, [&](const QList<QString> &part) {
            QStringList unchanged;
            for (const R &stored : readRecords(c, table, col(&R::id).isIn(part))) {
                const Model *sent = byId.value(stored.id);
                if (!sent || stored.synced || Model::fromData(stored).toJson() != sent->toJson())
                    continue;
                unchanged.append(stored.id);
            }
            if (!unchanged.isEmpty())
                update(c, C{.synced = Value(true)}, col(&R::id).isIn(unchanged));
            marked.append(unchanged);
        });
        return 0;
    });
    return marked;
}

} // namespace detail

// Marks synchronised the rows that still hold what was pushed; returns their ids. A model whose
// row has changed (or is gone) is skipped and stays unsynchronised.
template<class Model, class R, class C>
QCoro::Task<QStringList> markSyncedIfUnchanged(TableDescriptor<R, C> table, QList<Model> pushed)
{
    auto job = [table, pushed = std::move(pushed)](sql::Connection &connection) {
        return detail::markSyncedIfUnchanged(connection, table, pushed);
    };
    co_return co_await db().run(std::move(job));
}

} // namespace quelmo
