#pragma once

// The declarations of the five common columns (see table_mixin.h), for the tables' declaration
// files only.

#include "data/database/table_definition.h"
#include "base/helpers.h"

#include <tuple>

namespace quelmo {

template<class R, class C, class... Own>
auto withTableMixin(Own... own)
{
    return std::tuple_cat(
        std::tuple{
            column(u"id", &R::id, &C::id).withClientDefault(&generateUuid),
            column(u"synced", &R::synced, &C::synced).withSqlDefault(SqlDefault::value(QStringLiteral("0"))),
            column(u"created_at", &R::createdAt, &C::createdAt).withSqlDefault(SqlDefault::currentTime()),
            column(u"updated_at", &R::updatedAt, &C::updatedAt).withSqlDefault(SqlDefault::currentTime()),
            column(u"deleted_at", &R::deletedAt, &C::deletedAt),
        },
        std::tuple{std::move(own)...});
}

} // namespace quelmo
