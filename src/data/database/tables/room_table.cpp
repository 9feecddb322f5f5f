/*
 * Declares the four room tables, each in a function that builds its definition once into a static
 * and returns it by reference. Each column list starts with the five common columns from
 * withTableMixin, then the table's own columns in the order of its record's members. The
 * references chain rooms to room_types to room_categories, and tie rooms to hotels and
 * room_amenities to amenities and rooms.
 */
#include "data/database/tables/room_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

// The parameter only picks the overload by record type; its value is never read.
const TableDefinition<RoomCategory, RoomCategoriesCompanion> &tableDefinition(const RoomCategory *)
{
    using R = RoomCategory;
    using C = RoomCategoriesCompanion;
    static const auto table =
        declareTable<R, C>(u"room_categories", u"RoomCategory", u"RoomCategoriesCompanion",
                           withTableMixin<R, C>(column(u"label", &R::label, &C::label)));
    return table;
}

const TableDefinition<RoomType, RoomTypesCompanion> &tableDefinition(const RoomType *)
{
    using R = RoomType;
    using C = RoomTypesCompanion;
    static const auto table = declareTable<R, C>(
        u"room_types", u"RoomType", u"RoomTypesCompanion",
        withTableMixin<R, C>(
            column(u"label", &R::label, &C::label),
            column(u"category_id", &R::categoryId, &C::categoryId).references(u"room_categories (id)")));
    return table;
}

const TableDefinition<Room, RoomsCompanion> &tableDefinition(const Room *)
{
    using R = Room;
    using C = RoomsCompanion;
    // keeping() is given number_key, the column the rooms table stores though no Room member
    // carries it.
    static const auto table = declareTable<R, C>(
        u"rooms", u"Room", u"RoomsCompanion",
        withTableMixin<R, C>(
            column(u"number", &R::number, &C::number), column(u"price", &R::price, &C::price),
            column(u"capacity", &R::capacity, &C::capacity), column(u"floor", &R::floor, &C::floor),
            column(u"hk_status", &R::hkStatus, &C::hkStatus),
            column(u"occ_status", &R::occStatus, &C::occStatus),
            column(u"type_id", &R::typeId, &C::typeId).references(u"room_types (id)"),
            column(u"hotel_id", &R::hotelId, &C::hotelId).references(u"hotels (id)")))
                                  .keeping(QStringLiteral("number_key"));
    return table;
}

const TableDefinition<RoomAmenity, RoomAmenitiesCompanion> &tableDefinition(const RoomAmenity *)
{
    using R = RoomAmenity;
    using C = RoomAmenitiesCompanion;
    // Both ids only reference their tables; nothing here makes an (amenity, room) pair unique, so
    // the same link can be stored twice.
    static const auto table = declareTable<R, C>(
        u"room_amenities", u"RoomAmenity", u"RoomAmenitiesCompanion",
        withTableMixin<R, C>(
            column(u"amenity_id", &R::amenityId, &C::amenityId).references(u"amenities (id)"),
            column(u"room_id", &R::roomId, &C::roomId).references(u"rooms (id)")));
    return table;
}

} // namespace quelmo
