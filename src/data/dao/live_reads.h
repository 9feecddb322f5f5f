#pragma once

// The plain read of a table's live rows, as models without relations, in stored order (internal
// to data/dao): every live row, or those that `where` also selects; once or watched.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace quelmo::dao {

// A join on a select of typed rows (every column of the table) or on a plain select (none of
// them), so that one function can lay out the joins of a list and of its figures.
template<class R, class C>
void joinTo(JoinedSelect &query, const TableDescriptor<R, C> &table, const sql::Expr &on)
{
    query.join(table, on);
}

template<class R, class C>
void joinTo(sql::Select &query, const TableDescriptor<R, C> &table, const sql::Expr &on)
{
    query.join(table.sqlName(), on);
}

template<class Model, class R, class C>
QList<Model> readLiveRows(sql::Connection &connection, const TableDescriptor<R, C> &table,
                          const sql::Expr &where)
{
    QList<Model> models;
    for (const R &record : readRecords(connection, table, where && col(&R::deletedAt).isNull()))
        models.append(Model::fromData(record));
    return models;
}

template<class Model, class R, class C>
QCoro::Task<QList<Model>> readLive(TableDescriptor<R, C> table, sql::Expr where = {})
{
    auto job = [table, where = std::move(where)](sql::Connection &connection) {
        return readLiveRows<Model>(connection, table, where);
    };
    co_return co_await db().run(std::move(job));
}

// The same rows again after every committed write to the table. Keep the Stream object alive while
// listening: a Subscription alone does not keep the query running.
template<class Model, class R, class C>
Stream<QList<Model>> watchLive(TableDescriptor<R, C> table, sql::Expr where = {})
{
    return db().watch({table.sqlName()}, [table, where = std::move(where)](sql::Connection &connection) {
        return readLiveRows<Model>(connection, table, where);
    });
}

} // namespace quelmo::dao
