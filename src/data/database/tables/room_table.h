#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"
#include "data/models/enums.h"

namespace quelmo {

// A row of "room_categories": a category of room types.
struct RoomCategory
{
    using Companion = RoomCategoriesCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString label{};
};

struct RoomCategoriesCompanion
{
    using Record = RoomCategory;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> label{};
    ColumnValue<qint64> rowid{};
};

// A row of "room_types": a type of room within a category.
struct RoomType
{
    using Companion = RoomTypesCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString label{};
    QString categoryId{};
};

struct RoomTypesCompanion
{
    using Record = RoomType;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> label{};
    ColumnValue<QString> categoryId{};
    ColumnValue<qint64> rowid{};
};

// A row of "rooms": a room or other space of a hotel. The data access keeps `number` to one live
// room of its hotel (looked up by the index room_hotel_number on hotel_id and number); the file
// holds every desk's copy. The table also stores "number_key", the number's sort key
// (sql::numberKey), which no record carries: the application's connection keeps it (sort_keys.h).
struct Room
{
    using Companion = RoomsCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString number{};
    double price = 0;
    qint64 capacity = 0;
    qint64 floor = 0;
    HKStatus hkStatus = HKStatus::clean;
    OccupancyStatus occStatus = OccupancyStatus::available;
    QString typeId{};
    QString hotelId{};
};

struct RoomsCompanion
{
    using Record = Room;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> number{};
    ColumnValue<double> price{};
    ColumnValue<qint64> capacity{};
    ColumnValue<qint64> floor{};
    ColumnValue<HKStatus> hkStatus{};
    ColumnValue<OccupancyStatus> occStatus{};
    ColumnValue<QString> typeId{};
    ColumnValue<QString> hotelId{};
    ColumnValue<qint64> rowid{};
};

// A row of "room_amenities": the link of an amenity to a room (nothing makes a pair unique).
struct RoomAmenity
{
    using Companion = RoomAmenitiesCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString amenityId{};
    QString roomId{};
};

struct RoomAmenitiesCompanion
{
    using Record = RoomAmenity;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> amenityId{};
    ColumnValue<QString> roomId{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<RoomCategory, RoomCategoriesCompanion> &tableDefinition(const RoomCategory *);
const TableDefinition<RoomType, RoomTypesCompanion> &tableDefinition(const RoomType *);
const TableDefinition<Room, RoomsCompanion> &tableDefinition(const Room *);
const TableDefinition<RoomAmenity, RoomAmenitiesCompanion> &tableDefinition(const RoomAmenity *);

} // namespace quelmo
