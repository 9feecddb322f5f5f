#pragma once

#include "data/database/column_value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The five columns that every synchronised table begins with, in this order: `id` (text UUID,
// primary key, a new one made on the client when an insert carries none), `synced` (false by
// default), `created_at` and `updated_at` (the database's current time by default) and
// `deleted_at` (null for a live row, the soft deletion's time otherwise). "sync_meta" alone has
// none of them.
//
// They open the field list of each record and the slot list of each partial row, so that both
// keep one member per column in column order (and designated initialisers reach them). Their
// column declarations are withTableMixin() in table_mixin_columns.h.

#define QUELMO_TABLE_MIXIN_FIELDS                                                                            \
    QString id{};                                                                                            \
    bool synced = false;                                                                                     \
    QDateTime createdAt{};                                                                                   \
    QDateTime updatedAt{};                                                                                   \
    std::optional<QDateTime> deletedAt{};

#define QUELMO_TABLE_MIXIN_SLOTS                                                                             \
    ::quelmo::ColumnValue<QString> id{};                                                                     \
    ::quelmo::ColumnValue<bool> synced{};                                                                    \
    ::quelmo::ColumnValue<QDateTime> createdAt{};                                                            \
    ::quelmo::ColumnValue<QDateTime> updatedAt{};                                                            \
    ::quelmo::ColumnValue<std::optional<QDateTime>> deletedAt{};
