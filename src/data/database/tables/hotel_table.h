/*
 * Declares the record and partial row of "hotels" and the accessor for its descriptor.
 * hotel_table.cpp lists one column per member here, in the same order.
 */
#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"
#include "data/models/enums.h"

#include <QByteArray>

#include <optional>

namespace quelmo {

// A row of "hotels": an establishment of a group, with its logo (a link in `logo`, the image in
// `bytes`), its kind and its currency.
struct Hotel
{
    using Companion = HotelsCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString name{};
    std::optional<QString> logo{};
    std::optional<QByteArray> bytes{};
    // This is an Enumeration column. The default of hotel only shows on a record built without
    // reading, since read assigns every declared column.
    HotelType type = HotelType::hotel;
    std::optional<QString> description{};
    std::optional<QString> address{};
    std::optional<QString> city{};
    std::optional<QString> email{};
    std::optional<QString> phone{};
    std::optional<QString> website{};
    std::optional<QString> currency{};
    QString groupId{};
};

// Each slot may be absent. insertValues and columnMap send only the present slots, apart from
// columns given a client default.
struct HotelsCompanion
{
    using Record = Hotel;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> name{};
    ColumnValue<std::optional<QString>> logo{};
    ColumnValue<std::optional<QByteArray>> bytes{};
    ColumnValue<HotelType> type{};
    ColumnValue<std::optional<QString>> description{};
    ColumnValue<std::optional<QString>> address{};
    ColumnValue<std::optional<QString>> city{};
    ColumnValue<std::optional<QString>> email{};
    ColumnValue<std::optional<QString>> phone{};
    ColumnValue<std::optional<QString>> website{};
    ColumnValue<std::optional<QString>> currency{};
    ColumnValue<QString> groupId{};
    // rowid must stay after every column slot, or the constructor's order check throws.
    ColumnValue<qint64> rowid{};
};

const TableDefinition<Hotel, HotelsCompanion> &tableDefinition(const Hotel *);

} // namespace quelmo
