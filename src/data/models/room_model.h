#pragma once

#include "platform/net/ordered_json.h"
#include "data/database/schema_fwd.h"
#include "data/models/enums.h"
#include "data/models/model_hash.h"
#include "data/models/labelled_model.h"
#include "data/models/undifined.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The inventory of spaces: rooms, their types and categories, amenities and their links to rooms,
// room pictures, and the filter of the room lists. (AmenityModel and RoomCategoryModel are in
// labelled_model.h, included here.)

namespace quelmo {

// A kind of room within a category.
struct RoomTypeModel
{
    std::optional<QString> id{};
    std::optional<QString> label{};
    std::optional<QString> categoryId{};
    std::optional<RoomCategoryModel> category{}; // set only by fromData with a category row
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // "id", "label", "categoryId" text or null. Throws JsonConversionError.
    static RoomTypeModel fromJson(const QJsonObject &json);
    // "id", "label", "categoryId" and the times, null values included; never the category.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static RoomTypeModel fromData(const RoomType &row);
    static RoomTypeModel fromData(const RoomType &row, const std::optional<RoomCategory> &category);
};

// The fields RoomModel::copyWith can replace (std::nullopt clears; occStatus is never empty).
struct RoomCopy
{
    Arg<std::optional<QStringList>> amenityIds{};
    Arg<std::optional<qint64>> capacity{};
    Arg<std::optional<qint64>> floor{};
    Arg<std::optional<HKStatus>> hkStatus{};
    Arg<std::optional<QString>> hotelId{};
    Arg<std::optional<QString>> number{};
    Arg<OccupancyStatus> occStatus{};
    Arg<std::optional<double>> price{};
    Arg<std::optional<QString>> typeId{};
};

// A room of a hotel. Compares by identity (no operator==).
struct RoomModel
{
    std::optional<QString> id{};
    std::optional<QString> number{};
    std::optional<double> price{}; // per night
    std::optional<qint64> capacity{};
    std::optional<qint64> floor{};
    std::optional<HKStatus> hkStatus{};
    OccupancyStatus occStatus = OccupancyStatus::available;
    std::optional<QString> typeId{};
    std::optional<QString> hotelId{};
    std::optional<RoomTypeModel> roomType{}; // set by fromData and the reads that join it
    std::optional<QStringList> amenityIds{}; // the amenities to link when the room is inserted
    // The room's amenities as screens show them; screens fill it from the room's amenity links.
    std::optional<QList<AmenityModel>> amenities{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // "price" a number or numeric text (anything else: no price); "capacity" and "floor" whole
    // numbers or null; "hkStatus" and "occStatus" required text (an unknown name: clean /
    // available); "amenityIds" a list of texts or null. Throws JsonConversionError.
    static RoomModel fromJson(const QJsonObject &json);
    // "id", "number", "price", "capacity", "floor", "hkStatus", "occStatus", "typeId", "hotelId"
    // and the times, null values included; never the type or the amenities.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static RoomModel fromData(const Room &row);
    // The room type (with its category when given); a category without a type is ignored.
    static RoomModel fromData(const Room &row, const std::optional<RoomType> &roomType,
                              const std::optional<RoomCategory> &category);

    // Carries id, roomType, amenities and the three times.
    RoomModel copyWith(const RoomCopy &changes = {}) const;
};

// The order rooms are listed in everywhere: by number as a reader counts (2 before 10 before 101,
// "A2" before "A12", letters without case), then by the number's text and by id, so that a room
// keeps its place whatever else of it changes. The same order as dao::roomNumberOrder() in SQL.
bool roomNumberLess(const RoomModel &a, const RoomModel &b);

// The link of an amenity to a room.
struct RoomAmenityModel
{
    std::optional<QString> id{};
    std::optional<QString> amenityId{};
    std::optional<QString> roomId{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    static RoomAmenityModel fromJson(const QJsonObject &json);
    // "id", "amenityId", "roomId" and the times, null values included.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static RoomAmenityModel fromData(const RoomAmenity &row);
};

struct RoomImageCopy
{
    Arg<std::optional<QString>> roomId{};
};

// One picture of a room. Two images are equal when their ids are (whatever else they hold), so
// two images that have no id yet are equal.
struct RoomImageModel
{
    std::optional<QString> id{};
    std::optional<QString> link{}; // the picture's address, as the server gives it
    std::optional<QByteArray> image{};
    std::optional<QString> roomId{};
    std::optional<RoomModel> room{}; // only when the server's record nests the room
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // "id" and "roomId" the text form of any value; "link" text or null; "image" an object of
    // bytes or null; "room" a room object or null. Throws JsonConversionError.
    static RoomImageModel fromJson(const QJsonObject &json);
    // "id", "roomId", "link" and the times, without null entries; never the bytes (they travel
    // as a file of their own).
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static RoomImageModel fromData(const RoomImage &row);

    // Carries every other field, the bytes included.
    RoomImageModel copyWith(const RoomImageCopy &changes = {}) const;

    friend bool operator==(const RoomImageModel &a, const RoomImageModel &b) { return a.id == b.id; }
};
size_t qHash(const RoomImageModel &image, size_t seed = 0) noexcept;

struct RoomFilterCopy
{
    Arg<std::optional<qint64>> floor{};
    Arg<std::optional<HKStatus>> hkStatus{};
    Arg<std::optional<OccupancyStatus>> occStatus{};
};

// The selection of a room list; an empty field selects every room. Compared and hashed by value,
// so it keys the room providers.
struct RoomFilter
{
    std::optional<qint64> floor{};
    std::optional<HKStatus> hkStatus{};
    std::optional<OccupancyStatus> occStatus{};

    RoomFilter copyWith(const RoomFilterCopy &changes = {}) const;

    friend bool operator==(const RoomFilter &, const RoomFilter &) = default;
};
size_t qHash(const RoomFilter &filter, size_t seed = 0) noexcept;

} // namespace quelmo

template<>
struct std::hash<quelmo::RoomImageModel> : quelmo::HashByQHash<quelmo::RoomImageModel>
{};

template<>
struct std::hash<quelmo::RoomFilter> : quelmo::HashByQHash<quelmo::RoomFilter>
{};
