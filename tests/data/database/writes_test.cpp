/*
 * Tests the write layer of the table descriptors. One part checks the integrity reports that
 * refuse inserts and updates and the exact text of their messages. The other part checks what
 * reaches the database: ids and times filled on insert, the application's clock, update stamps
 * that never go back, absent and null slots, upserts, binding of conditions, watched selects and a
 * round trip for each record type. The `Integrity` tests need only the descriptors, while
 * `WritesTest` and `RoundTrip` run their statements through the `run` and `m_database` of
 * `test::SchemaTest`.
 */
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "platform/clock.h"
#include "platform/sql/error.h"
#include "samples.h"
#include "support/async_test.h"
#include "support/temp_dir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace quelmo;
using test::at;
using test::sampleOf;

namespace {

// The text given for each required slot left absent on an insert; tests build expected messages
// from it with `%1`.
const QString missing = QStringLiteral("This value was required, but isn't present");
// The text given for a slot that is present but null in a NOT NULL column.
const QString notNullable = QStringLiteral(
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");

// Runs `write` and returns the message of the `InvalidDataException` it throws, after checking
// that `what()` gives the same text. If nothing is thrown, it records a failure and returns an
// empty string, so the caller's comparison fails too. Any other exception type passes through
// uncaught.
QString messageOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const InvalidDataException &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), error.message());
        return error.message();
    }
    ADD_FAILURE() << "the write was not refused";
    return {};
}

// The failing field names in report order, so tests can check both which columns failed and that
// they come in column order.
std::vector<QString> fields(const IntegrityReport &report)
{
    std::vector<QString> names;
    for (const IntegrityFailure &failure : report.failures())
        names.push_back(failure.field);
    return names;
}

// A room whose slots are complete enough to pass the insert check, as the upsert tests need; `id`
// and `number` vary so the rows stay distinct.
RoomsCompanion room(const QString &id, const QString &number)
{
    return {.id = Value(id),
            .number = Value(number),
            .price = Value(15000),
            .capacity = Value(2),
            .floor = Value(1),
            .hkStatus = Value(HKStatus::clean),
            .occStatus = Value(OccupancyStatus::available),
            .typeId = Value(QStringLiteral("rt-1")),
            .hotelId = Value(QStringLiteral("h-1"))};
}

class WritesTest : public test::SchemaTest
{
protected:
    QList<Room> rooms()
    {
        // An empty `sql::Expr` applies no condition, so every room is read, including ones with
        // `deletedAt` set.
        return run([](sql::Connection &c) { return readRecords(c, RoomsTable(), sql::Expr()); });
    }
};

} // namespace

TEST(Integrity, anEmptyGroupsInsertReportsTheMissingNameInTheExactLayout)
{
    // The report prints the whole companion field by field, with `Value.absent()` for each empty
    // slot, then one bullet line per failure after "because: ".
    const QString expected = QStringLiteral(
        "Sorry, GroupsCompanion(id: Value.absent(), synced: Value.absent(), createdAt: Value.absent(), "
        "updatedAt: Value.absent(), deletedAt: Value.absent(), name: Value.absent(), logo: Value.absent(), "
        "address: Value.absent(), website: Value.absent(), rowid: Value.absent()) cannot be used for that "
        "because: \n\u2022 name: This value was required, but isn't present\n");
    EXPECT_EQ(messageOf([] { GroupsTable().insertStatement(GroupsCompanion{}); }), expected);
    // Without the second argument the companion is checked as an update, where absent slots are
    // allowed, so the same empty companion passes.
    EXPECT_TRUE(GroupsTable().checkIntegrity(GroupsCompanion{}).isValid()); // as an update
}

TEST(Integrity, aTasksInsertWithOnlyTheReferenceReportsSixFieldsInColumnOrder)
{
    const TasksCompanion task{.reference = Value(QStringLiteral("TSK-1"))};
    // Checked as an insert (`true`): the six listed columns fail, while columns not listed, such
    // as `id` and the times, are not reported.
    const IntegrityReport report = TasksTable().checkIntegrity(task, true);
    EXPECT_EQ(fields(report), (std::vector<QString>{"label", "description", "dueDate", "roomId", "assignerId",
                                                    "assigneeId"}));
    const QString message = messageOf([&] { TasksTable().insertStatement(task); });
    EXPECT_TRUE(
        message.endsWith(QStringLiteral(" cannot be used for that because: \n\u2022 label: %1\n\u2022 "
                                        "description: %1\n\u2022 dueDate: %1\n"
                                        "\u2022 roomId: %1\n\u2022 assignerId: %1\n\u2022 assigneeId: %1\n")
                             .arg(missing)))
        << message.toStdString();
    // Present slots print as `Value(...)`, and the printout follows column order, absent ones
    // included.
    EXPECT_TRUE(
        message.contains("deletedAt: Value.absent(), reference: Value(TSK-1), label: Value.absent()"));
}

TEST(Integrity, presentNullsFailOnlyInNotNullColumnsWhetherOrNotTheyHaveADefault)
{
    // Present nulls in the nullable `deletedAt` and `logo` pass even as an insert.
    const GroupsCompanion group{
        .deletedAt = Value(std::nullopt), .name = Value(QStringLiteral("G")), .logo = Value(std::nullopt)};
    EXPECT_TRUE(GroupsTable().checkIntegrity(group, true).isValid());

    // A null date-time (an invalid QDateTime) is bound as NULL: refused for NOT NULL columns, with
    // or without a default.
    const ReservationsCompanion nulls{.createdAt = Value(QDateTime()),
                                      .deletedAt = Value(std::optional<QDateTime>(QDateTime())),
                                      .checkIn = Value(QDateTime())};
    // Checked as an update: `deletedAt` is nullable, so only `createdAt` and `checkIn` fail, one
    // with a default and one without.
    const IntegrityReport report = ReservationsTable().checkIntegrity(nulls, false);
    EXPECT_EQ(fields(report), (std::vector<QString>{"createdAt", "checkIn"}));
    EXPECT_EQ(report.failures().front().message, notNullable);
    // `updateStatement` throws on the same report, with the not-nullable text for both fields.
    EXPECT_TRUE(
        messageOf([&] { ReservationsTable().updateStatement(nulls, sql::Expr()); })
            .endsWith(
                QStringLiteral("because: \n\u2022 createdAt: %1\n\u2022 checkIn: %1\n").arg(notNullable)));
}

TEST(Integrity, everyTableAcceptsAnUpdateOfSyncedAloneAndSyncMetaNeedsKeyAndValue)
{
    // Every table tested accepts `synced` alone as an update, which a sync pass may write by
    // itself.
    EXPECT_TRUE(GroupsTable().checkIntegrity(GroupsCompanion{.synced = Value(true)}).isValid());
    EXPECT_TRUE(TasksTable().checkIntegrity(TasksCompanion{.synced = Value(true)}).isValid());
    EXPECT_TRUE(RoomImagesTable().checkIntegrity(RoomImagesCompanion{.synced = Value(true)}).isValid());
    // As an insert `sync_meta` needs both its key and its value, but as an update `value` alone
    // passes.
    EXPECT_EQ(fields(SyncMetaTable().checkIntegrity(SyncMetaCompanion{}, true)),
              (std::vector<QString>{"key", "value"}));
    EXPECT_TRUE(
        SyncMetaTable().checkIntegrity(SyncMetaCompanion{.value = Value(QStringLiteral("v"))}).isValid());
    // Enumeration columns are left to the database.
    EXPECT_TRUE(UsersTable()
                    .checkIntegrity(UsersCompanion{.name = Value(QStringLiteral("A")),
                                                   .email = Value(QStringLiteral("a@b")),
                                                   .password = Value(QStringLiteral("h")),
                                                   .hotelId = Value(QStringLiteral("h-1"))},
                                    true)
                    .isValid());
}

TEST(Integrity, aRecordIsCheckedThroughItsColumnMap)
{
    // A whole record is checked through its column map: the `std::nullopt` logo becomes a present
    // null in a nullable column and passes.
    Group group = sampleOf<Group>();
    group.logo = std::nullopt;
    EXPECT_TRUE(GroupsTable().checkIntegrity(group, true).isValid());
}

TEST_F(WritesTest, anInsertAppliesTheDefaultsAndGivesEachRowItsOwnId)
{
    // Taken before the insert so the default `createdAt` can be bounded from below, to the whole
    // second.
    const QDateTime before = QDateTime::currentDateTime();
    const Reservation stored = run([](sql::Connection &c) {
        // `insertReturning` gives back the row as stored, with every default filled in.
        return insertReturning(c, ReservationsCompanion{.reference = Value(QStringLiteral("25-AAAA-2")),
                                                        .checkIn = Value(at(1000)),
                                                        .checkOut = Value(at(2000)),
                                                        .stayStatus = Value(StayStatus::expected),
                                                        .paymentStatus = Value(PaymentStatus::pending),
                                                        .clientId = Value(QStringLiteral("c-1")),
                                                        .roomId = Value(QStringLiteral("r-1"))});
    });
    // The random-UUID form: lowercase hex in 8-4-4-4-12 groups, version digit 4, variant digit 8,
    // 9, a or b.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuid.match(stored.id).hasMatch()) << stored.id.toStdString();
    EXPECT_FALSE(stored.synced);
    EXPECT_FALSE(stored.isCancelled);
    EXPECT_EQ(stored.discount, 0.0);
    EXPECT_GE(stored.createdAt.toSecsSinceEpoch(), before.toSecsSinceEpoch());
    // Both times come from the same moment on insert.
    EXPECT_EQ(stored.createdAt, stored.updatedAt);
    EXPECT_FALSE(stored.deletedAt.has_value());

    const auto ids = run([](sql::Connection &c) {
        // Two inserts in one batch must still get two distinct generated ids.
        WriteBatch batch;
        for (const char *email : {"a@x", "b@x"}) {
            batch.insert(UsersCompanion{.name = Value(QStringLiteral("N")),
                                        .role = Value(UserRole::manager),
                                        .email = Value(QString::fromLatin1(email)),
                                        .password = Value(QStringLiteral("h")),
                                        .hotelId = Value(QStringLiteral("h-1"))});
        }
        batch.run(c);
        return readRecords(c, UsersTable(), sql::Expr());
    });
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0].id, ids[1].id);
    // 36 = 32 hex digits plus 4 hyphens.
    EXPECT_EQ(ids[0].id.size(), 36);
    // `isActive` is absent in the companions, so its default is false.
    EXPECT_FALSE(ids[0].isActive);
}

// The moment a row is made comes from the application's clock (the one every desk shares), not
// from SQLite's, which reads this machine's own; a time given stays as given, and an upsert over
// a stored row leaves its creation as it was.
TEST_F(WritesTest, theTimesARowGetsByDefaultAreTheApplicationsClock)
{
    const QDateTime local(QDate(2031, 3, 10), QTime(12, 0));
    // While `use` lives, the fixed `ManualClock` stands in as the application's clock for the
    // defaults written below.
    ManualClock clock(local);
    ScopedClockOverride use(clock);
    // A trivial query so the database is open before the shared offset is set.
    run([](sql::Connection &c) { return c.selectValue(QStringLiteral("SELECT 1")).toInt64(); }); // opened
    // -86,400,000 ms × 365 = one year back, so a default time is the manual clock minus 365 days,
    // as `shared` computes.
    setSharedClockOffset(-86'400'000LL * 365); // the server's clock a year behind this machine's
    const QDateTime shared = local.addDays(-365);
    const Group made = run([](sql::Connection &c) {
        return insertReturning(c, GroupsCompanion{.name = Value(QStringLiteral("G"))});
    });
    EXPECT_EQ(made.createdAt, shared);
    EXPECT_EQ(made.updatedAt, shared);

    // A given `updatedAt` is written as given, while the absent `createdAt` still takes the shared
    // clock.
    const QDateTime given = at(5000);
    const Group kept = run([given](sql::Connection &c) {
        return insertReturning(
            c, GroupsCompanion{.updatedAt = Value(given), .name = Value(QStringLiteral("H"))});
    });
    EXPECT_EQ(kept.updatedAt, given);
    EXPECT_EQ(kept.createdAt, shared);

    // The clock moves 60 s before the upsert, so an unchanged `createdAt` shows the upsert kept
    // the stored creation time rather than taking the new default.
    clock.advanceSecs(60);
    const QList<Group> after = run([id = made.id](sql::Connection &c) {
        upsert(c, GroupsCompanion{.id = Value(id), .name = Value(QStringLiteral("G2"))});
        return readRecords(c, GroupsTable(), col(&Group::id).eq(id));
    });
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].name, QStringLiteral("G2"));
    EXPECT_EQ(after[0].createdAt, shared);
    // Clears the shared offset so the clock returns to plain local time.
    setSharedClockOffset(std::nullopt);
}

// A change made here is never stamped before the version it changes (a row stamped by a desk whose
// clock was ahead): it keeps that stamp, so the other desks do not take it for an older copy. A
// pulled record, stored synchronised, keeps the server's stamp whatever the stored one.
TEST_F(WritesTest, aChangeIsNeverStampedBeforeTheVersionItChanges)
{
    // Three moments passed to `at()` in order: `ahead` after `now` after `earlier`.
    const QDateTime ahead = at(90'000), now = at(5'000), earlier = at(1'000);
    run([ahead, earlier](sql::Connection &c) {
        insert(c, GroupsCompanion{.id = Value(QStringLiteral("g1")),
                                  .updatedAt = Value(ahead),
                                  .name = Value(QStringLiteral("G"))});
        insert(c, GroupsCompanion{.id = Value(QStringLiteral("g2")),
                                  .updatedAt = Value(earlier),
                                  .name = Value(QStringLiteral("H"))});
    });
    const QList<Group> after = run([=](sql::Connection &c) {
        // Local edits (`synced` false) stamped `now`: g1's stored stamp is later and is kept,
        // while g2's is earlier and is replaced.
        for (const char *id : {"g1", "g2"})
            update(c,
                   GroupsCompanion{.synced = Value(false),
                                   .updatedAt = Value(now),
                                   .name = Value(QStringLiteral("edited"))},
                   col(&Group::id).eq(QString::fromLatin1(id)));
        // g3 is stored stamped ahead, so the pulled update below must lower its stamp.
        insert(c, GroupsCompanion{.id = Value(QStringLiteral("g3")),
                                  .updatedAt = Value(ahead),
                                  .name = Value(QStringLiteral("I"))});
        // With `synced` true the update counts as pulled and takes `now` even though the stored
        // stamp is later.
        update(c,
               GroupsCompanion{
                   .synced = Value(true), .updatedAt = Value(now), .name = Value(QStringLiteral("pulled"))},
               col(&Group::id).eq(QStringLiteral("g3")));
        return readRecords(c, GroupsTable(), sql::Expr());
    });
    // Keyed by id so the checks do not depend on the order `readRecords` returns.
    std::map<QString, QDateTime> stamps;
    for (const Group &group : after)
        stamps[group.id] = group.updatedAt;
    EXPECT_EQ(stamps[QStringLiteral("g1")], ahead) << "an edit of a row stamped ahead keeps that stamp";
    EXPECT_EQ(stamps[QStringLiteral("g2")], now) << "an edit of an older row takes the time of the edit";
    EXPECT_EQ(stamps[QStringLiteral("g3")], now) << "a pulled record keeps the server's stamp";
}

TEST_F(WritesTest, insertReturnsThePrimaryKeyItWrote)
{
    // `insert` returns the primary key in every case: the id given (r-1), a generated 36-character
    // id when none is given, and `sync_meta`'s `key`.
    const auto [given, made, key] = run([](sql::Connection &c) {
        return std::tuple{insert(c, room("r-1", "101")),
                          insert(c, AmenitiesCompanion{.label = Value(QStringLiteral("Wi-Fi"))}),
                          insert(c, SyncMetaCompanion{.key = Value(QStringLiteral("k")),
                                                      .value = Value(QStringLiteral("v"))})};
    });
    EXPECT_EQ(given, "r-1");
    EXPECT_EQ(made.size(), 36);
    EXPECT_EQ(key, "k");
}

TEST_F(WritesTest, absentSlotsKeepStoredValuesAndPresentNullsClearThem)
{
    run([](sql::Connection &c) {
        // `address` is a present null and `website` is absent; both end up NULL after the insert.
        insert(c, GroupsCompanion{.id = Value(QStringLiteral("g-1")),
                                  .name = Value(QStringLiteral("G")),
                                  .logo = Value(QStringLiteral("logo.png")),
                                  .address = Value(std::nullopt)});
    });
    // Reads the single group; dereferencing assumes the row exists.
    auto group = [this] {
        return *run(
            [](sql::Connection &c) { return readRecord(c, GroupsTable(), GroupsTable().select().build()); });
    };
    EXPECT_EQ(group().logo, "logo.png");
    EXPECT_EQ(group().address, std::nullopt);
    EXPECT_EQ(group().website, std::nullopt); // absent on insert: NULL

    // `update` returns the number of rows changed: one here, matched by id.
    const qint64 changed = run([](sql::Connection &c) {
        return update(c, GroupsCompanion{.website = Value(QStringLiteral("w"))},
                      col(&Group::id).eq(QStringLiteral("g-1")));
    });
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(group().logo, "logo.png"); // absent: kept
    EXPECT_EQ(group().website, "w");

    // A present null writes NULL to `logo`; other slots, `name` among them, are left as stored.
    run([](sql::Connection &c) {
        update(c, GroupsCompanion{.logo = Value(std::nullopt)}, col(&Group::id).eq(QStringLiteral("g-1")));
    });
    EXPECT_EQ(group().logo, std::nullopt); // present null: cleared
    EXPECT_EQ(group().name, "G");
}

TEST_F(WritesTest, anUpdateWithNoSlotPresentRunsNoStatement)
{
    const auto [changed, statements] = run([](sql::Connection &c) {
        insert(c, room("r-1", "101"));
        QStringList traced;
        // The trace collects every SQL statement the connection runs from here on.
        c.setTrace([&](const QString &sql) { traced.append(sql); });
        // A companion with no present slot writes nothing: no statement is traced and 0 rows are
        // reported.
        const qint64 n = update(c, RoomsCompanion{}, sql::Expr());
        // The trace is removed before the lambda returns, so the callback holding a reference to
        // `traced` does not outlive it.
        c.setTrace({});
        return std::pair{n, traced};
    });
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(statements.isEmpty()) << statements.join("; ").toStdString();
}

TEST_F(WritesTest, anUpsertIsCheckedAsAnInsertEvenWhenTheRowExists)
{
    run([](sql::Connection &c) { insert(c, room("r-1", "101")); });
    // A pulled record carrying only some columns: refused, although "r-1" is stored.
    const RoomsCompanion partial{
        .id = Value(QStringLiteral("r-1")), .synced = Value(true), .number = Value(QStringLiteral("201"))};
    // `upsert` checks the companion as an insert, so the missing required slots refuse it even
    // though row r-1 exists.
    EXPECT_THROW(run([&](sql::Connection &c) { upsert(c, partial); }), InvalidDataException);
    // In a batch the faulty row abandons everything before it runs.
    EXPECT_THROW(run([&](sql::Connection &c) {
                     WriteBatch batch;
                     // `upsert` returns the batch, so calls chain. The check on `partial` throws
                     // before the batch runs, which leaves r-2 unwritten as well.
                     batch.upsert(room("r-2", "102")).upsert(partial);
                     batch.run(c);
                 }),
                 InvalidDataException);
    // Only the first r-1 is stored, with its original number.
    ASSERT_EQ(rooms().size(), 1);
    EXPECT_EQ(rooms().front().number, "101");
}

TEST_F(WritesTest, anUpsertWritesTheCarriedSlotsOverTheStoredRowAndKeepsTheOthers)
{
    run([](sql::Connection &c) {
        RoomsCompanion stored = room("r-1", "101");
        // `deletedAt` is set on the stored row so that keeping it can be seen after the upsert.
        stored.deletedAt = Value(at(5000));
        insert(c, stored);
    });
    RoomsCompanion pulled = room("r-1", "101B");
    pulled.synced = Value(true);
    pulled.hkStatus = Value(HKStatus::toInspect);
    // The pulled record replaces `number`, `synced` and `hkStatus` on r-1; its absent `deletedAt`
    // leaves the stored one.
    run([&](sql::Connection &c) { upsert(c, pulled); });
    // No stored r-2, so this upsert inserts.
    run([&](sql::Connection &c) { upsert(c, room("r-2", "102")); });

    const QList<Room> stored = rooms();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].number, "101B");
    EXPECT_TRUE(stored[0].synced);
    EXPECT_EQ(stored[0].hkStatus, HKStatus::toInspect);
    EXPECT_EQ(stored[0].deletedAt, at(5000)); // absent in the pulled record: kept
    EXPECT_EQ(stored[1].id, "r-2");

    // sync_meta conflicts on its key; a plain insert of a stored key is refused.
    const auto meta = run([](sql::Connection &c) {
        // Both upserts use the key "rooms": the second overwrites the first, leaving one row with
        // "last".
        for (const char *value : {"first", "last"})
            upsert(c, SyncMetaCompanion{.key = Value(QStringLiteral("rooms")),
                                        .value = Value(QString::fromLatin1(value))});
        return readRecords(c, SyncMetaTable(), sql::Expr());
    });
    ASSERT_EQ(meta.size(), 1);
    EXPECT_EQ(meta.front().value, "last");
    // A plain insert of a key already stored fails in the database as `sql::Error`, not in the
    // integrity check.
    EXPECT_THROW(run([](sql::Connection &c) {
                     insert(c, SyncMetaCompanion{.key = Value(QStringLiteral("rooms")),
                                                 .value = Value(QStringLiteral("x"))});
                 }),
                 sql::Error);
}

TEST_F(WritesTest, aMissingEnumerationPassesTheCheckAndIsRefusedByTheDatabase)
{
    // The missing `role` passes the check, as shown above, and the database refuses the row with
    // `sql::Error`.
    EXPECT_THROW(run([](sql::Connection &c) {
                     insert(c, UsersCompanion{.name = Value(QStringLiteral("A")),
                                              .email = Value(QStringLiteral("a@b")),
                                              .password = Value(QStringLiteral("h")),
                                              .hotelId = Value(QStringLiteral("h-1"))});
                 }),
                 sql::Error);
}

TEST_F(WritesTest, conditionsBindDateTimesInWholeSecondsAndEnumerationsByName)
{
    run([](sql::Connection &c) {
        // 1704067200900 ms lies in second 1704067200.
        insert(c, PaymentsCompanion{.id = Value(QStringLiteral("p-1")),
                                    .amount = Value(100.0),
                                    .date = Value(QDateTime::fromMSecsSinceEpoch(1704067200900)),
                                    .reservationId = Value(QStringLiteral("res-1")),
                                    .paymentMethodId = Value(QStringLiteral("pm-1"))});
        RoomsCompanion dirty = room("r-1", "101");
        // The enumeration is bound by its name, so the raw column reads "doNotDisturb" and a
        // condition on the enum finds the row.
        dirty.hkStatus = Value(HKStatus::doNotDisturb);
        insert(c, dirty);
    });
    // Matched in whole seconds, a 100 ms value in the same second finds the payment. The count
    // `>=` 1704067201000 ms is 0, so the stored 900 ms was cut to second 1704067200, not rounded
    // up to 1704067201.
    const auto [sameSecond, nextSecond, byStatus, stored] = run([](sql::Connection &c) {
        return std::tuple{
            readRecords(c, PaymentsTable(),
                        col(&Payment::date).eq(QDateTime::fromMSecsSinceEpoch(1704067200100)))
                .size(),
            readRecords(c, PaymentsTable(),
                        col(&Payment::date).ge(QDateTime::fromMSecsSinceEpoch(1704067201000)))
                .size(),
            readRecords(c, RoomsTable(), col(&Room::hkStatus).eq(HKStatus::doNotDisturb)).size(),
            c.selectValue(QStringLiteral("SELECT hk_status FROM rooms")).toText()};
    });
    EXPECT_EQ(sameSecond, 1);
    EXPECT_EQ(nextSecond, 0);
    EXPECT_EQ(byStatus, 1);
    EXPECT_EQ(stored, "doNotDisturb");
}

TEST_F(WritesTest, aWatchedSelectEmitsAgainAfterAWrite)
{
    // The stream runs the ordered select and emits its result again after writes.
    Stream<QList<Room>> stream =
        watchRecords(m_database, m_database.rooms(), m_database.rooms().select().orderBy(col(&Room::number)));
    QList<QList<Room>> seen;
    Subscription subscription = stream.listen([&](const QList<Room> &list) { seen.append(list); });
    // The first emission is the current state, an empty list, before anything is inserted.
    ASSERT_TRUE(test::spinUntil([&] { return seen.size() == 1; }));
    run([](sql::Connection &c) { insert(c, room("r-1", "101")); });
    // The insert leads to a second emission holding the new room.
    ASSERT_TRUE(test::spinUntil([&] { return seen.size() == 2; }));
    EXPECT_TRUE(seen[0].isEmpty());
    ASSERT_EQ(seen[1].size(), 1);
    EXPECT_EQ(seen[1].front().number, "101");
}

// ---- every table: a stored row reads back as an equal record ----

template<class R>
class RoundTrip : public WritesTest
{};

using Records = ::testing::Types<Group, Hotel, User, Activity, Amenity, Client, Extra, RoomCategory, RoomType,
                                 Room, Reservation, PaymentMethod, Payment, ReservationExtra, RoomAmenity,
                                 Task, SyncMetaData, RoomImage>;
TYPED_TEST_SUITE(RoundTrip, Records);

TYPED_TEST(RoundTrip, aStoredRowReadsBackAsAnEqualRecord)
{
    using R = TypeParam;
    // `sampleOf` gives a filled record of each type; it must pass the insert check before it is
    // written.
    const R original = sampleOf<R>();
    const DescriptorOfRecord<R> table;
    ASSERT_TRUE(table.checkIntegrity(original, true).isValid());
    const QList<R> read = this->run([original, table](sql::Connection &c) {
        // Written with a plain `sql::Insert` of the record's column map rather than `insert()`,
        // then read back with the table's own select.
        c.execute(sql::Insert(table.sqlName()).values(columnMap(original, false)));
        return readRecords(c, table, table.select().build());
    });
    ASSERT_EQ(read.size(), 1);
    // Both records are printed on failure so the differing field can be found.
    EXPECT_EQ(read.front(), original) << toString(read.front()).toStdString() << "\n"
                                      << toString(original).toStdString();
    // Equal records must hash equally, as hashed containers of records require.
    EXPECT_EQ(qHash(read.front()), qHash(original));
}

TEST_F(WritesTest, emptyBytesStayEmptyAndAbsentBytesStayAbsent)
{
    const auto [empty, absent] = run([](sql::Connection &c) {
        // An empty `QByteArray` given as present is stored as an empty image, not NULL; the second
        // insert leaves `image` absent.
        return std::pair{insertReturning(c, RoomImagesCompanion{.image = Value(QByteArray()),
                                                                .roomId = Value(QStringLiteral("r-1"))}),
                         insertReturning(c, RoomImagesCompanion{.roomId = Value(QStringLiteral("r-1"))})};
    });
    ASSERT_TRUE(empty.image.has_value());
    EXPECT_TRUE(empty.image->isEmpty());
    // An absent image reads back as no value, as does the `link` left absent in both.
    EXPECT_FALSE(absent.image.has_value());
    EXPECT_FALSE(absent.link.has_value());
}
