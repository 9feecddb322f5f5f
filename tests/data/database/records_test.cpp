/*
 * Tests the record, companion and table-descriptor types: how records map to SQL columns, JSON and
 * a text form, how equality and hashing treat bytes, instants and NaN, and how descriptors name
 * tables and columns. Records turn date-times into whole seconds for SQL but milliseconds for
 * JSON, and enumerations into their constant names. Companions hold optional slots, and their maps
 * contain only the present ones. The keys and names helpers flatten column maps and column lists
 * into names, so that whole lists can be compared in order.
 */
#include "data/database/tables.h"
#include "samples.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

using namespace quelmo;
using test::at;
using test::sampleOf;

namespace {

QStringList keys(const sql::ColumnValues &map)
{
    QStringList names;
    for (const sql::ColumnValue &entry : map)
        names.append(entry.column);
    return names;
}

// Uses the camelCase field name, not the SQL column name.
QStringList names(const std::vector<TableColumn> &columns)
{
    QStringList list;
    for (const TableColumn &column : columns)
        list.append(column.info().fieldName);
    return list;
}

} // namespace

TEST(Records, aGroupWithoutItsNullableFieldsMapsOnlyItsSetColumns)
{
    // Only non-null fields are set; the nullable deletedAt, logo, address and website are left
    // absent.
    const Group group{.id = "g-1", .synced = true, .createdAt = at(0), .updatedAt = at(60), .name = "G"};
    // By default columnMap leaves out absent nullable fields; passing false keeps them as nulls,
    // giving all 9 columns.
    EXPECT_EQ(keys(columnMap(group)), (QStringList{"id", "synced", "created_at", "updated_at", "name"}));
    EXPECT_EQ(keys(columnMap(group, false)).size(), 9);

    // JSON holds every field, with absent ones as null, and uses camelCase keys where the column
    // map uses snake_case names.
    const QJsonObject json = jsonMap(group);
    EXPECT_EQ(json.size(), 9);
    for (const char *key : {"deletedAt", "logo", "address", "website"})
        EXPECT_TRUE(json.value(key).isNull()) << key;
    // Date-times go to JSON as epoch milliseconds, so at(0) gives 0.
    EXPECT_EQ(json.value("createdAt").toInteger(), 0);
    EXPECT_EQ(json.value("synced").toBool(), true);
    // The text form names the type, then lists every field, with absent ones printed as null.
    EXPECT_TRUE(toString(group).startsWith("Group(id: g-1, synced: true, createdAt: "));
    EXPECT_TRUE(toString(group).endsWith(", name: G, logo: null, address: null, website: null)"));
}

TEST(Records, fieldsTakeTheirStoredFormsInMapsAndTheirOwnInTheTextForm)
{
    Room room = sampleOf<Room>();
    room.hkStatus = HKStatus::toInspect;
    room.createdAt = QDateTime::fromString("2024-01-01T00:00:00Z", Qt::ISODate);
    const QJsonObject json = jsonMap(room);
    EXPECT_EQ(json.value("hkStatus").toString(), "toInspect");
    // The same instant appears as 1704067200000 ms in JSON but as 1704067200 s in the column map,
    // a factor of 1000.
    EXPECT_EQ(json.value("createdAt").toInteger(), 1704067200000);
    EXPECT_EQ(json.value("price").toDouble(), 15000.0);
    for (const sql::ColumnValue &entry : columnMap(room)) {
        if (entry.column == "hk_status") {
            EXPECT_EQ(entry.value, sql::Value("toInspect"));
        }
        if (entry.column == "created_at") {
            EXPECT_EQ(entry.value, sql::Value(1704067200));
        }
    }
    const QString text = toString(room);
    // The text form prints doubles with a decimal part and prefixes enumeration constants with
    // their type name, unlike the bare names in the maps.
    EXPECT_TRUE(text.contains("price: 15000.0, capacity: 2, floor: -1, hkStatus: HKStatus.toInspect, "
                              "occStatus: OccupancyStatus.occupied"))
        << text.toStdString();
    // Created-at is printed in local time, including milliseconds.
    EXPECT_TRUE(text.contains(room.createdAt.toLocalTime().toString("'createdAt: 'yyyy-MM-dd HH:mm:ss.zzz")));

    const Hotel hotel = sampleOf<Hotel>();
    // Bytes print as a decimal list and go to JSON as an array with one element per byte.
    EXPECT_TRUE(toString(hotel).contains("bytes: [137, 80, 78, 71, 13, 10, 26, 10, 0, 255, 16, 32, 48, 64]"));
    EXPECT_EQ(jsonMap(hotel).value("bytes").toArray().size(), 14);
    EXPECT_TRUE(toString(sampleOf<SyncMetaData>()).startsWith("SyncMetaData(key: "));
    EXPECT_EQ(keys(columnMap(sampleOf<SyncMetaData>())), (QStringList{"key", "value"}));
}

TEST(Records, equalityComparesByteFieldsByContentAndTellsEmptyFromAbsent)
{
    Hotel a = sampleOf<Hotel>();
    Hotel b = sampleOf<Hotel>();
    // A copy made from raw data gets a new buffer, so equality must come from comparing contents,
    // not pointers.
    b.bytes = QByteArray(a.bytes->constData(), a.bytes->size()); // another buffer, same bytes
    EXPECT_NE(a.bytes->constData(), b.bytes->constData());
    EXPECT_EQ(a, b);
    // Equal records must hash alike under both qHash and std::hash, or set and hash lookups would
    // miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<Hotel>()(a), std::hash<Hotel>()(b));

    struct Case
    {
        const char *name;
        std::optional<QByteArray> left;
        std::optional<QByteArray> right;
        bool equal;
    };
    // An absent field differs from an empty one, while a default QByteArray and one built from an
    // empty string count as equal, since neither holds any bytes.
    const Case cases[] = {
        {"both absent", std::nullopt, std::nullopt, true},
        {"empty and absent", QByteArray(), std::nullopt, false},
        {"both empty", QByteArray(), QByteArray(""), true},
        {"one byte differs", QByteArray("abc"), QByteArray("abd"), false},
        {"prefix", QByteArray("ab"), QByteArray("abc"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        a.bytes = c.left;
        b.bytes = c.right;
        EXPECT_EQ(a == b, c.equal);
        // Hashes only have to match for equal pairs.
        if (c.equal) {
            EXPECT_EQ(qHash(a), qHash(b));
        }
    }
}

TEST(Records, equalityCoversEveryFieldInstantsAndNaN)
{
    const Reservation base = sampleOf<Reservation>();
    // std::hash lets records key unordered containers, and a fresh sample must find the stored
    // one.
    std::unordered_set<Reservation> set{base};
    EXPECT_EQ(set.count(sampleOf<Reservation>()), 1u);

    Reservation other = base;
    other.roomId = "r-2";
    EXPECT_NE(other, base);
    other = base;
    // Equality keeps the time spec: the same instant in UTC differs, while converting back to
    // local time restores equality.
    other.checkIn = base.checkIn.toUTC(); // the same instant, but UTC
    EXPECT_NE(other, base);
    other.checkIn = base.checkIn.toLocalTime();
    EXPECT_EQ(other, base);

    Reservation nan = base;
    nan.discount = std::nan("");
    EXPECT_EQ(nan, nan); // a record equals itself
    const Reservation copy = nan;
    // The copy holds the same NaN, and NaN never equals NaN, so only comparing an object with
    // itself succeeds.
    EXPECT_NE(copy, nan);
}

TEST(Companions, textFormShowsEverySlotAndTheRowId)
{
    // Every slot prints, with absent ones shown as Value.absent(), followed by a rowid slot that
    // is not one of the fields.
    EXPECT_EQ(toString(AmenitiesCompanion{.synced = Value(true)}),
              "AmenitiesCompanion(id: Value.absent(), synced: Value(true), createdAt: Value.absent(), "
              "updatedAt: Value.absent(), deletedAt: Value.absent(), label: Value.absent(), rowid: "
              "Value.absent())");
    EXPECT_EQ(toString(SyncMetaCompanion{.key = Value(QStringLiteral("k"))}),
              "SyncMetaCompanion(key: Value(k), value: Value.absent(), rowid: Value.absent())");
    const QString reservation = toString(ReservationsCompanion{
        .deletedAt = Value(std::nullopt), .stayStatus = Value(StayStatus::checkedIn), .discount = Value(10)});
    EXPECT_TRUE(reservation.contains("deletedAt: Value(null), reference: Value.absent()"));
    EXPECT_TRUE(reservation.contains("stayStatus: Value(StayStatus.checkedIn), discount: Value(10.0)"));
}

TEST(Companions, columnMapHoldsThePresentSlotsAndEqualityFollowsIt)
{
    const RoomsCompanion room{.deletedAt = Value(std::nullopt),
                              .number = Value(QStringLiteral("101")),
                              .hkStatus = Value(HKStatus::doNotDisturb)};
    const sql::ColumnValues map = columnMap(room);
    // Only present slots enter the map, in declaration order, and a present null stays as a null
    // entry.
    EXPECT_EQ(keys(map), (QStringList{"deleted_at", "number", "hk_status"}));
    EXPECT_TRUE(map[0].value.isNull());
    EXPECT_EQ(map[2].value, sql::Value("doNotDisturb"));
    EXPECT_TRUE(columnMap(RoomsCompanion{}).empty());

    EXPECT_EQ(room, (RoomsCompanion{.deletedAt = Value(std::nullopt),
                                    .number = Value(QStringLiteral("101")),
                                    .hkStatus = Value(HKStatus::doNotDisturb)}));
    // A missing slot makes companions unequal even when their common slots match.
    EXPECT_NE(room, RoomsCompanion{.number = Value(QStringLiteral("101"))});
    // Date-times are compared as stored: whole seconds.
    EXPECT_EQ(PaymentsCompanion{.date = Value(QDateTime::fromMSecsSinceEpoch(5100))},
              PaymentsCompanion{.date = Value(QDateTime::fromMSecsSinceEpoch(5900))});
}

TEST(Descriptors, anAliasKeepsTheTableAndNamesItsColumns)
{
    const RoomsTable rooms;
    // withAlias keeps the SQL table name and changes only the name used in statements and in its
    // columns' qualified SQL.
    const RoomsTable excluded = rooms.withAlias("excluded");
    EXPECT_EQ(rooms.sqlName(), "rooms");
    EXPECT_EQ(rooms.statementName(), "rooms");
    EXPECT_EQ(excluded.sqlName(), "rooms");
    EXPECT_EQ(excluded.statementName(), "excluded");
    EXPECT_EQ(excluded.columns().front().tableName(), "excluded");
    EXPECT_EQ(rooms.columns().front().tableName(), "rooms");
    EXPECT_EQ(excluded.col(&Room::hotelId).sql(), "\"excluded\".\"hotel_id\"");
    // The free col() qualifies the column with the table's own name.
    EXPECT_EQ(col(&Room::hotelId).sql(), "\"rooms\".\"hotel_id\"");
    EXPECT_EQ(rooms.columns(), rooms.columns());
}

TEST(Descriptors, equalityIsByTableAndStatementName)
{
    const RoomsTable a;
    const RoomsTable b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Equality needs both names to match: an alias differs from the plain table, and two different
    // tables under one alias differ as well.
    EXPECT_FALSE(a == a.withAlias("excluded"));
    EXPECT_FALSE(static_cast<const Table &>(a.withAlias("t")) == HotelsTable().withAlias("t"));
    EXPECT_EQ(a.withAlias("t"), b.withAlias("t"));
}

TEST(Descriptors, columnsAndPrimaryKeys)
{
    EXPECT_EQ(names(SyncMetaTable().columns()), (QStringList{"key", "value"}));
    EXPECT_EQ(names(SyncMetaTable().primaryKey()), (QStringList{"key"}));
    const QStringList common{"id", "synced", "createdAt", "updatedAt", "deletedAt"};
    // Reservations start with the five common columns, followed by their own in declaration order.
    EXPECT_EQ(names(ReservationsTable().columns()).mid(0, 5), common);
    EXPECT_EQ(names(ReservationsTable().columns()).mid(5),
              (QStringList{"reference", "checkIn", "checkOut", "stayStatus", "discount", "paymentStatus",
                           "isCancelled", "clientId", "roomId", "departedAt"}));
    EXPECT_EQ(names(TasksTable().primaryKey()), (QStringList{"id"}));
    EXPECT_EQ(HotelsTable().columns().size(), 17u);
    EXPECT_EQ(UsersTable().columns().size(), 14u);
}
