#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"
#include "data/models/enums.h"

#include <QByteArray>

#include <optional>

namespace quelmo {

// A row of "users": a member of a hotel's staff; `email` is the sign-in name, `password` the bcrypt
// hash, the picture a link in `picture` and the image in `bytes`.
struct User
{
    using Companion = UsersCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString name{};
    std::optional<QString> phone{};
    UserRole role = UserRole::admin;
    QString email{};
    std::optional<QString> picture{};
    std::optional<QByteArray> bytes{};
    QString password{};
    bool isActive = false;
    QString hotelId{};
};

struct UsersCompanion
{
    using Record = User;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> name{};
    ColumnValue<std::optional<QString>> phone{};
    ColumnValue<UserRole> role{};
    ColumnValue<QString> email{};
    ColumnValue<std::optional<QString>> picture{};
    ColumnValue<std::optional<QByteArray>> bytes{};
    ColumnValue<QString> password{};
    ColumnValue<bool> isActive{};
    ColumnValue<QString> hotelId{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<User, UsersCompanion> &tableDefinition(const User *);

} // namespace quelmo
