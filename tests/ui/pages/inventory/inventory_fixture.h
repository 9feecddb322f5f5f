#pragma once

// The inventory's tests: two categories (Chambres with the types Double and Suite, Salles with
// none of its types holding a room), two amenities, and rooms of the current hotel.

#include "ui/pages/settings_pages_fixture.h"

namespace quelmo::test {

class InventoryTest : public SettingsPagesTest
{
protected:
    void SetUp() override
    {
        SettingsPagesTest::SetUp();
        seedHotels();
        rooms = category(QStringLiteral("Chambres"));
        halls = category(QStringLiteral("Salles"));
        doubleType = roomType(QStringLiteral("Double"), rooms);
        suiteType = roomType(QStringLiteral("Suite"), rooms);
        hallType = roomType(QStringLiteral("Conférence"), halls);
        wifi = amenity(QStringLiteral("Wi-Fi"));
        tv = amenity(QStringLiteral("TV"));
    }

    // Every row of the rooms table (deleted ones included).
    static QList<Room> storedRooms()
    {
        return job([](sql::Connection &c) { return readRecords(c, RoomsTable(), sql::Expr()); });
    }

    static std::optional<Room> storedRoom(const QString &number)
    {
        for (const Room &row : storedRooms())
            if (row.number == number)
                return row;
        return std::nullopt;
    }

    // The live pictures and amenity links of a room.
    static QList<RoomImage> storedPictures(const QString &roomId)
    {
        QList<RoomImage> live;
        for (const RoomImage &row :
             job([](sql::Connection &c) { return readRecords(c, RoomImagesTable(), sql::Expr()); }))
            if (row.roomId == roomId && !row.deletedAt)
                live.append(row);
        return live;
    }

    static QStringList storedAmenityIds(const QString &roomId)
    {
        QStringList ids;
        for (const RoomAmenity &row :
             job([](sql::Connection &c) { return readRecords(c, RoomAmenitiesTable(), sql::Expr()); }))
            if (row.roomId == roomId && !row.deletedAt)
                ids.append(row.amenityId);
        ids.sort();
        return ids;
    }

    QString rooms, halls, doubleType, suiteType, hallType, wifi, tv;
};

} // namespace quelmo::test
