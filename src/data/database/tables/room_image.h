#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"

#include <QByteArray>

#include <optional>

namespace quelmo {

// A row of "room_images": an image of a room, by link and as bytes, both optional.
struct RoomImage
{
    using Companion = RoomImagesCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    std::optional<QString> link{};
    std::optional<QByteArray> image{};
    QString roomId{};
};

struct RoomImagesCompanion
{
    using Record = RoomImage;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<std::optional<QString>> link{};
    ColumnValue<std::optional<QByteArray>> image{};
    ColumnValue<QString> roomId{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<RoomImage, RoomImagesCompanion> &tableDefinition(const RoomImage *);

} // namespace quelmo
