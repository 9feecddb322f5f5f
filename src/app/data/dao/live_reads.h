#pragma once

// The plain read of the reference tables: every live row, as models without relations, in stored
// order (internal to app/data/dao).

#include "app/data/database/app_database.h"
#include "app/data/database/table_access.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace quelmo::dao {

template<class Model, class R, class C>
QCoro::Task<QList<Model>> readLive(TableDescriptor<R, C> table)
{
    auto job = [table](sql::Connection &connection) {
        QList<Model> models;
        for (const R &record : readRecords(connection, table, col(&R::deletedAt).isNull()))
            models.append(Model::fromData(record));
        return models;
    };
    co_return co_await db().run(std::move(job));
}

} // namespace quelmo::dao
