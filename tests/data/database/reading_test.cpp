/*
 * Tests how stored SQL values become records: date-times, booleans and enumeration names are
 * converted field by field, rows are read by bare or prefixed column names, and nulls are checked
 * against each column's nullability. Single-table cases build rows in memory from sample records
 * through rowOf and roomRowWith, then call readRow on a table descriptor. The joined case instead
 * writes companions through the fixture's run, builds a JoinedSelect with an inner and a left
 * join, and reads each joined row per table. It ends with one hand-built row passed to readRows.
 */
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "platform/sql/error.h"
#include "samples.h"
#include "support/async_test.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace quelmo;
using test::at;
using test::rowOf;
using test::sampleOf;

namespace {

// The sample row of "rooms" with one column replaced.
sql::Row roomRowWith(const QString &column, sql::Value value)
{
    // Only the value at the named column changes; the same column names are reused, so the row
    // still reads under the bare names that readRow expects without a prefix.
    sql::Row row = rowOf(sampleOf<Room>());
    std::vector<sql::Value> values = row.values();
    values[size_t(row.indexOf(column))] = std::move(value);
    return sql::Row(row.columns(), std::move(values));
}

using DatabaseTest = test::SchemaTest;

} // namespace

TEST(Reading, dateTimesAreStoredInWholeSecondsTruncatedAndReadBackInLocalTime)
{
    struct Case
    {
        qint64 msecs;
        qint64 seconds;
    };
    // Conversion truncates toward zero rather than flooring: 999 ms stores 0, 1704067200900 drops
    // its 900 ms, -1 ms stores 0, and -1500 ms stores -1 where flooring would give -2.
    const Case cases[] = {
        {0, 0}, {999, 0}, {1000, 1}, {1704067200900, 1704067200}, {-1, 0}, {-1500, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msecs);
        const QDateTime written = QDateTime::fromMSecsSinceEpoch(c.msecs, Qt::UTC);
        const sql::Value stored = toSqlValue(written);
        EXPECT_EQ(stored, sql::Value(c.seconds));
        const QDateTime read = fromSqlValue(stored, FieldTag<QDateTime>{});
        // Local: the wall clock of the local zone, and never a UTC date-time.
        EXPECT_NE(read.timeSpec(), Qt::UTC);
        EXPECT_EQ(read.date(), read.toLocalTime().date());
        EXPECT_EQ(read.time(), read.toLocalTime().time());
        // The instant read back is the truncated one, so sub-second parts never return: -1500 ms
        // comes back as -1000.
        EXPECT_EQ(read.toMSecsSinceEpoch(), c.seconds * 1000);
    }
}

TEST(Reading, booleansReadFalseOnlyForZero)
{
    // Any nonzero number, negative or fractional, reads true; only integer or real zero reads
    // false.
    const std::pair<sql::Value, bool> cases[] = {
        {sql::Value(0), false}, {sql::Value(1), true},    {sql::Value(2), true},
        {sql::Value(-1), true}, {sql::Value(0.0), false}, {sql::Value(0.5), true},
    };
    for (const auto &[stored, expected] : cases) {
        SCOPED_TRACE(stored.debugText().toStdString());
        EXPECT_EQ(RoomsTable().readRow(roomRowWith("synced", stored)).synced, expected);
    }
}

TEST(Reading, enumerationsReadByTheirExactConstantName)
{
    EXPECT_EQ(RoomsTable().readRow(roomRowWith("hk_status", "toInspect")).hkStatus, HKStatus::toInspect);
    EXPECT_EQ(RoomsTable().readRow(roomRowWith("hk_status", "doNotDisturb")).hkStatus,
              HKStatus::doNotDisturb);
    // Matching is exact: a different case, an empty name, another spelling or a trailing space all
    // fail.
    for (const char *stored : {"ToInspect", "", "to_inspect", "toinspect "}) {
        SCOPED_TRACE(stored);
        try {
            RoomsTable().readRow(roomRowWith("hk_status", stored));
            // Reached only if readRow returned instead of throwing.
            ADD_FAILURE() << "read without failing";
        } catch (const InvalidEnumNameError &error) {
            // The error names the argument and carries the stored text unchanged, so a trailing
            // space stays visible.
            EXPECT_EQ(error.message(), "No enum value with that name");
            EXPECT_EQ(error.argumentName(), "name");
            EXPECT_EQ(error.invalidValue(), stored);
        }
    }
}

TEST(Reading, keysAreBareWithoutPrefixAndPrefixedWithOneEvenWhenEmpty)
{
    const Room room = sampleOf<Room>();
    // Without a prefix argument, readRow looks columns up by their bare names.
    EXPECT_EQ(RoomsTable().readRow(rowOf(room)), room);
    EXPECT_EQ(RoomsTable().readRow(rowOf(room, "rooms"), "rooms"), room);
    EXPECT_EQ(RoomsTable().readRow(rowOf(room, ""), ""), room); // ".id", ".number", ...
    // A prefix mismatch in either direction finds no matching column, and this surfaces as
    // NullValueError rather than as a separate lookup error.
    EXPECT_THROW(RoomsTable().readRow(rowOf(room, "rooms")), NullValueError);
    EXPECT_THROW(RoomsTable().readRow(rowOf(room), ""), NullValueError);
}

TEST(Reading, nullInANotNullColumnFailsTheReadAndNullableNullsReadAsAbsent)
{
    Group group = sampleOf<Group>();
    // Every nullable field is made absent, so the row holds nulls that must read back as
    // std::nullopt for the records to compare equal.
    group.logo = group.address = group.website = std::nullopt;
    group.deletedAt = std::nullopt;
    EXPECT_EQ(GroupsTable().readRow(rowOf(group)), group);

    // Each of these columns is not-null in rooms, so a null there throws instead of yielding a
    // default.
    for (const char *column : {"id", "synced", "created_at", "hk_status", "hotel_id"}) {
        SCOPED_TRACE(column);
        EXPECT_THROW(RoomsTable().readRow(roomRowWith(column, nullptr)), NullValueError);
    }
    // A value of the wrong type fails in conversion with sql::ValueError, not with NullValueError.
    EXPECT_THROW(RoomsTable().readRow(roomRowWith("price", "expensive")), sql::ValueError);
}

TEST(Reading, syncMetaReadsOnlyKeyAndValue)
{
    const SyncMetaData meta = sampleOf<SyncMetaData>();
    EXPECT_EQ(SyncMetaTable().readRow(rowOf(meta)), meta);
    // A row lacking the value column reads that field as null, which its not-null rule rejects.
    sql::Row withoutValue(std::make_shared<sql::ColumnNames>(std::vector<QString>{"key"}), {sql::Value("k")});
    EXPECT_THROW(SyncMetaTable().readRow(withoutValue), NullValueError);
}

TEST_F(DatabaseTest, joinedReadSkipsAnAllNullTableAndFailsOnAPartlyNullOne)
{
    run([](sql::Connection &c) {
        // One room type and two rooms of that type, of which only r-101 has an amenity link, so
        // the left join yields one matched and one unmatched row.
        insert(c, RoomTypesCompanion{.id = Value(QStringLiteral("rt-1")),
                                     .label = Value(QStringLiteral("Suite")),
                                     .categoryId = Value(QStringLiteral("rc-1"))});
        for (const char *number : {"101", "102"}) {
            insert(c, RoomsCompanion{.id = Value(QStringLiteral("r-") + number),
                                     .number = Value(QString::fromLatin1(number)),
                                     .price = Value(100.0),
                                     .capacity = Value(2),
                                     .floor = Value(1),
                                     .hkStatus = Value(HKStatus::clean),
                                     .occStatus = Value(OccupancyStatus::available),
                                     .typeId = Value(QStringLiteral("rt-1")),
                                     .hotelId = Value(QStringLiteral("h"))});
        }
        insert(c, RoomAmenitiesCompanion{.amenityId = Value(QStringLiteral("am-1")),
                                         .roomId = Value(QStringLiteral("r-101"))});
    });
    const RoomsTable rooms = m_database.rooms();
    const RoomAmenitiesTable links = m_database.roomAmenities();
    JoinedSelect query(rooms);
    // Inner join on the room type, left join on the amenity links; ordering by number puts 101
    // before 102.
    query.join(m_database.roomTypes(), col(&RoomType::id).eq(col(&Room::typeId)))
        .leftJoin(links, col(&RoomAmenity::roomId).eq(col(&Room::id)))
        .orderBy(col(&Room::number));

    const QList<JoinedRow> rows = run([query](sql::Connection &c) { return query.read(c); });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].read(rooms).number, "101");
    EXPECT_EQ(rows[0].read(m_database.roomTypes()).label, "Suite");
    EXPECT_EQ(rows[0].readOptional(links)->amenityId, "am-1");
    EXPECT_EQ(rows[1].read(rooms).number, "102");
    EXPECT_FALSE(rows[1].readOptional(links).has_value()); // no match: no record, no failure
    // read demands a record, so an all-null left-joined table throws std::invalid_argument where
    // readOptional returns nothing.
    EXPECT_THROW(rows[1].read(links), std::invalid_argument);
    EXPECT_THROW(rows[0].read(m_database.hotels()), std::invalid_argument); // not in the select

    // A joined table with a value in one column only is read, and fails on its nulls.
    const sql::Row room = rowOf(sampleOf<Room>(), "rooms");
    // Hand-built joined row: the room columns prefixed with rooms., then every amenity column
    // prefixed with room_amenities., with only room_id set.
    std::vector<QString> names = room.columns()->names();
    std::vector<sql::Value> values = room.values();
    for (const QString &column : links.info().sqlNames()) {
        names.push_back("room_amenities." + column);
        values.push_back(column == "room_id" ? sql::Value("r-101") : sql::Value());
    }
    std::vector<sql::Row> partlyNull{sql::Row(std::make_shared<sql::ColumnNames>(names), values)};
    // Because one column of the joined table holds a value, it is not skipped as absent, and its
    // remaining nulls fail the not-null check.
    EXPECT_THROW(query.readRows(partlyNull), NullValueError);
}
