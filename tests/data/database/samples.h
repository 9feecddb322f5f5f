/*
 * Builds one fully populated record of each table type, a result row for any record, and a fixture
 * that gives each test a fresh database. Each sample overload is picked by a std::type_identity
 * tag, so sampleOf<R>() can reach the right one from a template without needing a value of type R.
 * Date-times come from at(), in whole local seconds, so a sample compares directly with what a
 * read returns. SchemaTest builds its temporary directory before the database that lives in it.
 * Its run() hands each job to the database as a transaction and blocks until the result is back.
 */
#pragma once

#include "data/database/app_database.h"
#include "data/database/tables.h"
#include "support/async_test.h"
#include "support/temp_dir.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

namespace quelmo::test {

// Whole seconds in local time: what reading a stored date-time gives back.
inline QDateTime at(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::LocalTime);
}

// More than ten bytes, with 0 and 255.
inline QByteArray sampleBytes()
{
    // The bytes come from a hex literal, so the zero byte sits inside the array instead of ending
    // a C string. The hotel and room-image samples share this value for their blobs.
    return QByteArray::fromHex("89504e470d0a1a0a00ff10203040");
}

// One row of each table, every nullable field set but `deletedAt` on some, each field distinct.
inline Group sample(std::type_identity<Group>)
{
    // Group, Amenity and ReservationExtra are the samples with deletedAt set, so both the filled
    // and the NULL form of that column are exercised. The group's three times (1735725600,
    // 1735729200, 1735732800) are 3600 seconds apart, so a swap of created, updated or deleted
    // would change the row.
    return {.id = "g-1",
            .synced = true,
            .createdAt = at(1735725600),
            .updatedAt = at(1735729200),
            .deletedAt = at(1735732800),
            .name = "Groupe Atlantique",
            .logo = "https://x/logo.png",
            .address = "1 rue du Port",
            .website = "https://atlantique.example"};
}
inline Hotel sample(std::type_identity<Hotel>)
{
    // The ids chain together: this hotel's groupId is the group sample's "g-1", and later samples
    // point at "h-1", "rt-1", "r-1" and so on, so the set can be stored as linked rows.
    return {.id = "h-1",
            .synced = false,
            .createdAt = at(1735725600),
            .updatedAt = at(1735729200),
            .deletedAt = std::nullopt,
            .name = "Hôtel du Lac",
            .logo = "logo.png",
            .bytes = sampleBytes(),
            .type = HotelType::residence,
            .description = "Au bord de l'eau",
            .address = "2 quai",
            .city = "Annecy",
            .email = "lac@example.com",
            .phone = "+33 4 00 00 00",
            .website = "https://lac.example",
            .currency = "XOF",
            .groupId = "g-1"};
}
inline User sample(std::type_identity<User>)
{
    // The length 2 is passed explicitly because the QByteArray constructor without a length stops
    // at the first zero byte, which would leave this blob empty. Timestamps of 1 and 2 seconds are
    // small but still distinct.
    return {.id = "u-1",
            .synced = true,
            .createdAt = at(1),
            .updatedAt = at(2),
            .deletedAt = std::nullopt,
            .name = "Awa",
            .phone = "0700",
            .role = UserRole::housekeeper,
            .email = "awa@example.com",
            .picture = "awa.png",
            .bytes = QByteArray("\x00\x01", 2),
            .password = "$2b$10$hash",
            .isActive = true,
            .hotelId = "h-1"};
}
inline Activity sample(std::type_identity<Activity>)
{
    // createdAt equals updatedAt here, while date is one second later (1735725601). A value read
    // from the wrong time column would therefore be off by exactly one second.
    return {.id = "a-1",
            .synced = false,
            .createdAt = at(1735725600),
            .updatedAt = at(1735725600),
            .deletedAt = std::nullopt,
            .label = "reservation_created",
            .description = "26-FFAV-7",
            .date = at(1735725601),
            .userId = "u-1"};
}
inline Amenity sample(std::type_identity<Amenity>)
{
    return {.id = "am-1",
            .synced = true,
            .createdAt = at(10),
            .updatedAt = at(20),
            .deletedAt = at(30),
            .label = "Wi-Fi"};
}
inline Client sample(std::type_identity<Client>)
{
    return {.id = "c-1",
            .synced = false,
            .createdAt = at(100),
            .updatedAt = at(200),
            .deletedAt = std::nullopt,
            .idNumber = "CI-0042",
            .name = "Koffi SARL",
            .type = ClientType::company,
            .phone = "0101",
            .email = "koffi@example.com",
            .fidelityStatus = FidelityStatus::platinum,
            .preferences = "calme",
            .groupId = "g-1"};
}
inline Extra sample(std::type_identity<Extra>)
{
    // The price 2500.5 has a fractional part, so a round trip that kept only whole numbers would
    // not compare equal.
    return {.id = "e-1",
            .synced = true,
            .createdAt = at(100),
            .updatedAt = at(100),
            .deletedAt = std::nullopt,
            .label = "Petit-déjeuner",
            .price = 2500.5,
            .hotelId = "h-1"};
}
inline RoomCategory sample(std::type_identity<RoomCategory>)
{
    return {.id = "rc-1",
            .synced = false,
            .createdAt = at(5),
            .updatedAt = at(6),
            .deletedAt = std::nullopt,
            .label = "Suites"};
}
inline RoomType sample(std::type_identity<RoomType>)
{
    return {.id = "rt-1",
            .synced = true,
            .createdAt = at(5),
            .updatedAt = at(6),
            .deletedAt = std::nullopt,
            .label = "Suite junior",
            .categoryId = "rc-1"};
}
inline Room sample(std::type_identity<Room>)
{
    // A floor of -1 puts a negative value through the INTEGER column. The price 15000.0 is a whole
    // number held as a double.
    return {.id = "r-1",
            .synced = false,
            .createdAt = at(1735725600),
            .updatedAt = at(1735729200),
            .deletedAt = std::nullopt,
            .number = "101",
            .price = 15000.0,
            .capacity = 2,
            .floor = -1,
            .hkStatus = HKStatus::doNotDisturb,
            .occStatus = OccupancyStatus::occupied,
            .typeId = "rt-1",
            .hotelId = "h-1"};
}
inline Reservation sample(std::type_identity<Reservation>)
{
    // checkOut is 172800 seconds (1735905600 − 1735732800) after checkIn. isCancelled is true, so
    // the flag's non-zero form is stored.
    return {.id = "res-1",
            .synced = true,
            .createdAt = at(1735725600),
            .updatedAt = at(1735729200),
            .deletedAt = std::nullopt,
            .reference = "25-FFAV-7",
            .checkIn = at(1735732800),
            .checkOut = at(1735905600),
            .stayStatus = StayStatus::checkedIn,
            .discount = 12.5,
            .paymentStatus = PaymentStatus::partial,
            .isCancelled = true,
            .clientId = "c-1",
            .roomId = "r-1"};
}
inline PaymentMethod sample(std::type_identity<PaymentMethod>)
{
    return {.id = "pm-1",
            .synced = true,
            .createdAt = at(7),
            .updatedAt = at(8),
            .deletedAt = std::nullopt,
            .label = "Espèces"};
}
inline Payment sample(std::type_identity<Payment>)
{
    return {.id = "p-1",
            .synced = false,
            .createdAt = at(1735725600),
            .updatedAt = at(1735725600),
            .deletedAt = std::nullopt,
            .amount = 30000.25,
            .date = at(1735725600),
            .reservationId = "res-1",
            .paymentMethodId = "pm-1"};
}
inline ReservationExtra sample(std::type_identity<ReservationExtra>)
{
    return {.id = "re-1",
            .synced = false,
            .createdAt = at(11),
            .updatedAt = at(12),
            .deletedAt = at(13),
            .date = at(14),
            .extraId = "e-1",
            .reservationId = "res-1"};
}
inline RoomAmenity sample(std::type_identity<RoomAmenity>)
{
    return {.id = "ra-1",
            .synced = true,
            .createdAt = at(11),
            .updatedAt = at(12),
            .deletedAt = std::nullopt,
            .amenityId = "am-1",
            .roomId = "r-1"};
}
inline Task sample(std::type_identity<Task>)
{
    // assignerId "u-1" and assigneeId "u-2" differ, so a swap of the two columns would be caught.
    // No sample carries the id "u-2".
    return {.id = "t-1",
            .synced = false,
            .createdAt = at(1735725600),
            .updatedAt = at(1735725600),
            .deletedAt = std::nullopt,
            .reference = "TSK-25FAV7",
            .label = "Changer les draps",
            .description = "Chambre 101",
            .status = TaskStatus::doing,
            .priority = TaskPriority::urgent,
            .dueDate = at(1735812000),
            .roomId = "r-1",
            .assignerId = "u-1",
            .assigneeId = "u-2"};
}
inline SyncMetaData sample(std::type_identity<SyncMetaData>)
{
    // SyncMetaData carries only a key and a value, with none of the id, synced and timestamp
    // fields of the other samples.
    return {.key = "rooms_last_pull", .value = "2025-03-01T11:00:00.000Z"};
}
inline RoomImage sample(std::type_identity<RoomImage>)
{
    return {.id = "ri-1",
            .synced = false,
            .createdAt = at(1),
            .updatedAt = at(2),
            .deletedAt = std::nullopt,
            .link = "https://x/101.jpg",
            .image = sampleBytes(),
            .roomId = "r-1"};
}

template<class R>
R sampleOf()
{
    // The empty tag makes overload resolution alone choose the sample. A type with no sample
    // overload fails to compile here.
    return sample(std::type_identity<R>{});
}

// A result row holding a record's columns under their SQL names (with "<prefix>." when given), as
// a select would return it.
template<class R>
sql::Row rowOf(const R &record, const std::optional<QString> &prefix = std::nullopt)
{
    std::vector<QString> names;
    std::vector<sql::Value> values;
    // names and values are filled in step in columnMap's order, so index i of one always matches
    // index i of the other.
    for (const sql::ColumnValue &entry : columnMap(record, false)) {
        // With prefix "r", the column "id" becomes "r.id". Without a prefix, the bare SQL name is
        // used.
        names.push_back(prefix ? *prefix + QLatin1Char('.') + entry.column : entry.column);
        values.push_back(entry.value);
    }
    // The column names are moved into a shared ColumnNames, the form sql::Row takes them in, and
    // the values are moved in beside them.
    return sql::Row(std::make_shared<sql::ColumnNames>(std::move(names)), std::move(values));
}

// A fresh database file with the whole schema, behind db(), for each test.
class SchemaTest : public ::testing::Test
{
protected:
    // m_dir is declared before m_database, so it is built first and its path exists when
    // resetForTesting opens the database there. Reordering the two fields would hand over the path
    // of a directory not yet constructed.
    SchemaTest()
        : m_database(AppDatabase::resetForTesting(m_dir.path()))
    {}

    // Runs a job in a transaction on the worker and waits for its result.
    template<class F>
    auto run(F job)
    {
        // The job is moved into transaction(), and await blocks until its result is ready, so a
        // test reads the job's return value directly.
        return await(m_database.transaction(std::move(job)));
    }

    TempDir m_dir;
    // A reference, not a copy, to the database that resetForTesting returns for m_dir's path.
    AppDatabase &m_database;
};

} // namespace quelmo::test
