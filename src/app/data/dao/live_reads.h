#pragma once

// The plain read of a table's live rows, as models without relations, in stored order (internal
// to app/data/dao): every live row, or those that `where` also selects.

#include "app/data/database/app_database.h"
#include "app/data/database/table_access.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace quelmo::dao {

template<class Model, class R, class C>
QCoro::Task<QList<Model>> readLive(TableDescriptor<R, C> table, sql::Expr where = {})
{
    auto job = [table, where = std::move(where)](sql::Connection &connection) {
        QList<Model> models;
        for (const R &record : readRecords(connection, table, where && col(&R::deletedAt).isNull()))
            models.append(Model::fromData(record));
        return models;
    };
    co_return co_await db().run(std::move(job));
}

} // namespace quelmo::dao
