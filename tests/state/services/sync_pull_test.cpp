/*
 * Tests of the pull side of the sync service against a loopback server. They cover which pulled
 * record replaces which local row (the decidePull table) and how each collection's bookmark starts
 * and moves with the server's answer Date. They also cover how a refused, slow, endless or
 * unstorable answer fails only its own collection, and how records the local tables refuse, or
 * whose parent no desk holds, are held and retried on later runs. Each test seeds the server
 * through putRecords, editRecord or addFault, runs pull() or push() from SyncFixture, and then
 * reads local rows, bookmarks, the outcome's counts and the log. SyncPullTest adds a raw row
 * reader and a step of the server clock.
 */
#include "state/services/sync_service.h"

#include "data/dao/payment_dao.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/room_dao.h"
#include "base/log_service.h"
#include "state/services/held_records.h"
#include "state/services/sync_pull_store.h"

#include "data/dao/dao_fixture.h"
#include "support/record_store.h"
#include "support/sync_fixture.h"
#include "support/unwritable.h"
#include "base/ex_to_string.h"
#include "base/l10n/app_localizations.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <tuple>

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;

namespace {

// A JSON null, put under "deletedAt" so that the server's record carries the key as null instead
// of leaving it out.
const QJsonValue kNull(QJsonValue::Null);

// A live room as the server lists it, in camelCase keys, of hotel "h1" and type "type1". There is
// no "updatedAt", so the record carries whatever the server adds. hkStatus can be set, so a test
// can tell a pulled change from the stored value.
QJsonObject serverRoom(const QString &id, const QString &number,
                       const QString &hkStatus = QStringLiteral("clean"))
{
    return QJsonObject{{"id", id},
                       {"number", number},
                       {"price", 25000},
                       {"capacity", 2},
                       {"floor", 1},
                       {"hkStatus", hkStatus},
                       {"occStatus", "available"},
                       {"typeId", "type1"},
                       {"hotelId", "h1"},
                       {"createdAt", "2024-01-01T08:00:00.000Z"},
                       {"deletedAt", kNull}};
}

QJsonObject serverClient(const QString &id, const QString &idNumber)
{
    return QJsonObject{{"id", id},
                       {"idNumber", idNumber},
                       {"name", "Client " + idNumber},
                       {"type", "company"},
                       {"phone", "+237 6"},
                       {"email", idNumber + "@mail.test"},
                       {"fidelityStatus", "gold"},
                       {"preferences", ""},
                       {"groupId", "g1"},
                       {"createdAt", "2024-01-01T08:00:00.000Z"},
                       {"deletedAt", kNull}};
}

// Returns a changed copy of record. Only an undefined value removes the key; any other value is
// inserted. A default QJsonValue() is a JSON null, so passing it stores "key": null.
QJsonObject with(QJsonObject record, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        record.remove(key);
    else
        record.insert(key, value);
    return record;
}

// Each case gives decidePull a pulled row, the local row (or none), whether the local row is
// synced, whether the answer is current rather than a repeat of an older one, and the time the
// pull asked from. It then checks the effect and the four parts of the decision: upsert, resend, a
// deletion time and an update time.
TEST(PullDecision, aRecordReplacesOnlyWhatItIsNotOlderThanAndTheServersOlderCopiesGoUpAgain)
{
    using quelmo::detail::PullEffect;
    // A pulled row whose only content column is "label", so "the same" or "changed" rests on it
    // alone. "deleted_at" is present only when a deletion is given.
    auto row = [](qint64 updatedAt, const char *label, std::optional<qint64> deletedAt = std::nullopt) {
        sql::ColumnValues values{{"id", sql::Value("x")},
                                 {"synced", sql::Value(true)},
                                 {"updated_at", sql::Value(updatedAt)},
                                 {"label", sql::Value(label)}};
        if (deletedAt)
            values.push_back({"deleted_at", sql::Value(*deletedAt)});
        return values;
    };
    // Every column of the local row: a null deletion is there as null.
    auto local = [&](qint64 updatedAt, const char *label, std::optional<qint64> deletedAt = std::nullopt) {
        // Built without a deletion first, so that "deleted_at" is appended exactly once, as a
        // value or as SQL null.
        sql::ColumnValues values = row(updatedAt, label);
        values.push_back({"deleted_at", deletedAt ? sql::Value(*deletedAt) : sql::Value()});
        return std::optional(values);
    };
    // One row of the decision table: the inputs first, then the expected effect and flags.
    struct Case
    {
        const char *name;
        sql::ColumnValues pulled;
        std::optional<sql::ColumnValues> local;
        bool localSynced;
        // False for an answer that repeats one from before the local row's last change: an older
        // row there is left alone instead of sent up again.
        bool current;
        PullEffect effect;
        bool upsert;
        bool resend;
        bool deletes;
        bool takesTime;
        // The time the pull asked from, in the same units as updated_at; none when the pull gives
        // none.
        std::optional<qint64> since = std::nullopt;
    };
    // Read case by case. An unpushed local change is kept, and a newer row is stored. An older,
    // different row on a current answer sends the local copy up again, while on a repeated answer
    // it is only marked older. An older row equal in content stays as is. With a since time of 40
    // its stamp of 50 lies after it, so the decision takes the row's time. With a since time of 90
    // the stamp of 50 lies before it, so the local copy is resent instead. An older deletion sets
    // deleted_at without an upsert. A newer live row over a local deletion is upserted, and is
    // also resent only when the answer is current.
    const Case cases[] = {
        {"new", row(100, "a"), std::nullopt, true, true, PullEffect::stored, true, false, false, false},
        {"a change not pushed", row(200, "b"), local(100, "a"), false, true, PullEffect::keptLocal, false,
         false, false, false},
        {"newer", row(200, "b"), local(100, "a"), true, true, PullEffect::stored, true, false, false, false},
        {"as held", row(100, "a"), local(100, "a"), true, true, PullEffect::unchanged, false, false, false,
         false},
        {"older, current", row(50, "b"), local(100, "a"), true, true, PullEffect::resent, false, true, false,
         false},
        {"older, repeated", row(50, "b"), local(100, "a"), true, false, PullEffect::older, false, false,
         false, false},
        {"older but the same", row(50, "a"), local(100, "a"), true, true, PullEffect::unchanged, false, false,
         false, true},
        {"older but the same, stamped after the time asked from", row(50, "a"), local(100, "a"), true, true,
         PullEffect::unchanged, false, false, false, true, 40},
        // A desk's late push of the same row under its older stamp, kept so by the server.
        {"older but the same, stamped before the time asked from", row(50, "a"), local(100, "a"), true, true,
         PullEffect::resent, false, true, false, false, 90},
        {"an older deletion", row(50, "a", 60), local(100, "a"), true, false, PullEffect::stored, false,
         false, true, false},
        {"newer but live, current", row(200, "b"), local(100, "a", 90), true, true, PullEffect::resent, true,
         true, false, false},
        {"newer but live, repeated", row(200, "b"), local(100, "a", 90), true, false, PullEffect::stored,
         true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The decision is checked field by field, so a failing case names which flag differs,
        // under the case's trace.
        const quelmo::detail::PullDecision d =
            quelmo::detail::decidePull(c.pulled, c.local, c.localSynced, c.current, c.since);
        EXPECT_EQ(d.effect, c.effect);
        EXPECT_EQ(d.upsert, c.upsert);
        EXPECT_EQ(d.resend, c.resend);
        EXPECT_EQ(d.deletedAt.has_value(), c.deletes);
        EXPECT_EQ(d.updatedAt.has_value(), c.takesTime);
    }
}

class SyncPullTest : public SyncFixture
{
protected:
    // The local row of a table by id, as one JSON-like map of its columns (null when absent).
    static std::optional<sql::Row> localRow(const QString &collection, const QString &id)
    {
        // The table name comes from the collection through tableOf and is quoted for the SQL. The
        // id is bound as a parameter. The result is empty when no row has that id.
        const QString sql = QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(tableOf(collection));
        return job([sql, id](sql::Connection &c) { return c.selectOne(sql, {sql::Value(id)}); });
    }

    // Moves the fixture's serverTime, by one second unless told otherwise, so that a later server
    // edit or answer is dated after the one before.
    void advanceServer(int seconds = 1) { serverTime = serverTime.addSecs(seconds); }
};

TEST_F(SyncPullTest, everyCollectionHasItsBookmarkKey)
{
    // Pairs with SyncService::collections() index by index, so the two lists must keep the same
    // order. "res_extra_last_sync" shows that a key need not spell its collection's name.
    const QStringList keys = {
        "groups_last_sync",     "hotels_last_sync",          "users_last_sync",
        "clients_last_sync",    "amenities_last_sync",       "room_categories_last_sync",
        "room_types_last_sync", "rooms_last_sync",           "room_amenities_last_sync",
        "extras_last_sync",     "payment_methods_last_sync", "reservations_last_sync",
        "res_extra_last_sync",  "payments_last_sync",        "activities_last_sync",
        "tasks_last_sync",      "room_images_last_sync"};
    // Ties the service's order of collections to the fixture's own list before the keys are
    // compared by position.
    ASSERT_EQ(SyncService::collections(), syncCollections());
    for (qsizetype i = 0; i < keys.size(); ++i)
        EXPECT_EQ(SyncService::bookmarkKey(SyncService::collections()[i]), keys[i]);
}

// The server's clock here starts at 08:00:00, so every bookmark ends at 07:55:00. After
// advanceServer(600) the answers are dated 08:10:00, and the bookmark becomes 08:05:00.
TEST_F(SyncPullTest, theFirstPullStartsIn1970AndTheBookmarkIsTheServersTimeLessTheOverlap)
{
    server.putRecords("rooms", QJsonArray{serverRoom("ra", "201"), serverRoom("rb", "202")});

    EXPECT_TRUE(pull().isComplete());
    EXPECT_EQ(requestedCollections("sync"), syncCollections());
    for (const ReceivedRequest &request : server.requests())
        EXPECT_EQ(request.queryValue("since"), "1970-01-01T00:00:00Z") << request.path.toStdString();
    // The server's clock (its answers' Date) less five minutes, not this machine's (seven years
    // ahead), for every collection, those that had nothing new too.
    for (const QString &collection : syncCollections())
        EXPECT_EQ(bookmarkOf(collection), "2024-01-05T07:55:00.000Z") << collection.toStdString();
    // The stored row is marked synced, since it came from the server and has nothing to push.
    const std::optional<sql::Row> stored = localRow("rooms", "rb");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["synced"].toInt64(), 1);
    EXPECT_EQ((*stored)["number"].toText(), "202");

    // A change made on the server afterwards comes with the next pull, asked from the bookmark.
    advanceServer(600);
    // The edit is made after the server clock moved ten minutes, so it falls after the 07:55
    // bookmark the second pull asks from.
    ASSERT_TRUE(server.editRecord("rooms", "ra", QJsonObject{{"hkStatus", "dirty"}}));
    server.clearRequests();
    pull();
    const QList<ReceivedRequest> asked = server.requestsTo("rooms/sync");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].queryValue("since"), "2024-01-05T07:55:00.000Z");
    EXPECT_EQ((*localRow("rooms", "ra"))["hk_status"].toText(), "dirty");
    EXPECT_EQ(bookmarkOf("rooms"), "2024-01-05T08:05:00.000Z");
    // Read straight from sync_meta by its key, so the bookmark of a collection with nothing new is
    // really written, not only reported.
    EXPECT_TRUE(job([](sql::Connection &c) {
        return !c.selectValue(QStringLiteral("SELECT value FROM sync_meta WHERE key = 'res_extra_last_sync'"))
                    .isNull();
    }));
}

TEST_F(SyncPullTest, aRecordIsStoredWhateverItsUpdatedAtSaysAboutSince)
{
    // Another machine's offline edit, pushed late to a server that keeps records as they come:
    // its "updatedAt" lies long before this machine's bookmark, yet the server lists it.
    server.setStamping(RecordStore::Stamping::asPushed);
    // A first pull at 08:00 sets every bookmark to 07:55 before the late and early records exist.
    pull();
    // The server clock goes to 09:00, so this pull's bookmark is 08:55, wherever the records' own
    // stamps lie.
    advanceServer(3600);
    QJsonObject late = serverRoom("rc", "203");
    late.insert("updatedAt", "2020-06-01T08:00:00.000Z");
    QJsonObject ahead = serverRoom("rd", "204");
    ahead.insert("updatedAt", "2031-03-11T12:00:00.000Z"); // a machine a day ahead
    server.putRecords("rooms", QJsonArray{late, ahead});
    pull();
    EXPECT_TRUE(localRow("rooms", "rc"));
    EXPECT_TRUE(localRow("rooms", "rd"));
    // The machine a day ahead moved no bookmark: later changes still come.
    EXPECT_EQ(bookmarkOf("rooms"), "2024-01-05T08:55:00.000Z");
    advanceServer(60);
    QJsonObject later = serverRoom("re", "205");
    // Stamped after the 08:55 bookmark. With the server stamping as pushed, it is listed because
    // it was pushed after that time.
    later.insert("updatedAt", "2024-01-05T09:01:00.000Z");
    server.putRecords("rooms", QJsonArray{later});
    pull();
    EXPECT_TRUE(localRow("rooms", "re"));

    // An answer without a Date keeps the bookmark where it was.
    server.addFault(
        "rooms/sync",
        LoopbackFault{.status = 200, .body = QJsonObject{{"result", QJsonArray{}}}, .undated = true});
    const std::optional<QString> before = bookmarkOf("rooms");
    pull();
    EXPECT_EQ(bookmarkOf("rooms"), before);
}

TEST_F(SyncPullTest, aFailedPullKeepsItsBookmarkAndTheNextCollectionsStillPull)
{
    // The fault is put on rooms only, so the collections before and after it show what a failure
    // stops.
    struct Case
    {
        const char *name;
        LoopbackFault fault;
        bool laterCollectionsPull;
    };
    // A refusal and a malformed body fail only rooms and the run goes on. A dropped connection
    // throws out of pull() and ends the run.
    const Case cases[] = {
        {"refused with 500", LoopbackFault::refusal(500, "BOOM"), true},
        {"an answer without a result list",
         LoopbackFault{.status = 200, .body = QJsonObject{{"rows", QJsonArray{}}}}, true},
        {"connection dropped", LoopbackFault{.times = 0, .drop = true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Bookmarks and the rows under test are cleared so that each case starts as a first pull.
        job([](sql::Connection &conn) {
            conn.execute(QStringLiteral("DELETE FROM sync_meta"));
            conn.execute(QStringLiteral("DELETE FROM rooms"));
            return conn.execute(QStringLiteral("DELETE FROM extras"));
        });
        server.putRecords("room-types",
                          QJsonArray{QJsonObject{{"id", "type1"}, {"label", "Double"}, {"categoryId", "c"}}});
        server.putRecords("rooms", QJsonArray{serverRoom("ra", "201")});
        server.putRecords("extras", QJsonArray{QJsonObject{
                                        {"id", "x9"}, {"label", "Spa"}, {"price", 1}, {"hotelId", "h1"}}});
        server.clearFaults();
        server.clearRequests();
        server.addFault("rooms/sync", c.fault);

        std::exception_ptr thrown;
        SyncOutcome outcome;
        try {
            outcome = pull();
        } catch (...) {
            thrown = std::current_exception();
        }
        // room-types is pulled before rooms, so its bookmark is set whatever happens to rooms.
        EXPECT_TRUE(bookmarkOf("room-types"));
        EXPECT_FALSE(bookmarkOf("rooms"));
        EXPECT_FALSE(localRow("rooms", "ra"));
        // When the run goes on, extras is stored and gets its bookmark after rooms failed. When it
        // throws, extras is never asked for.
        if (c.laterCollectionsPull) {
            EXPECT_FALSE(thrown);
            EXPECT_EQ(outcome.failedCollections(), QStringList({"rooms"}));
            EXPECT_TRUE(localRow("extras", "x9"));
            EXPECT_TRUE(bookmarkOf("extras"));
        } else {
            EXPECT_TRUE(thrown);
            EXPECT_FALSE(requestedCollections("sync").contains("extras"));
            EXPECT_FALSE(bookmarkOf("extras"));
        }
    }
    // The next pull asks rooms again from where it stood.
    server.clearFaults();
    server.clearRequests();
    EXPECT_TRUE(pull().isComplete());
    // The rooms bookmark was never written, so rooms is asked from 1970 again and nothing is
    // skipped.
    EXPECT_EQ(server.requestsTo("rooms/sync")[0].queryValue("since"), "1970-01-01T00:00:00Z");
    EXPECT_TRUE(localRow("rooms", "ra"));
}

// A server that answers one collection too slowly (late past the time-out, or trickling) fails that collection only: the others are pulled in the same run, at every run, even
// when the slow one is the first of all; the slow one keeps its bookmark and is pulled whole once
// it answers again. A push answered late holds back only the collections that refer to it.
TEST_F(SyncPullTest, aCollectionAnsweredTooSlowlyFailsAloneAndTheOthersArePulledInTheSameRun)
{
    using namespace std::chrono_literals;
    // Http is set up again with tight limits: a 300 ms receive time-out, a 1 s deadline, and a
    // trickle rule of 64 KB within 1 s. The 1500 ms delay and the 100 ms trickle both run past
    // these.
    Http::resetForTesting();
    await(Http::init(
        {.baseUrl = server.baseUrl(), .connectTimeout = 2s, .receiveTimeout = 300ms, .deadline = 1s,
         .trickleWindow = 1s, .trickleMinBytes = 64 * 1024}));
    struct Case
    {
        const char *name;
        LoopbackFault fault;
    };
    // ".times = 0" keeps the fault on every request, so both runs below meet it.
    const Case cases[] = {
        {"no answer within the deadline", LoopbackFault{.times = 0, .delay = 1500ms}},
        {"an answer trickling past the deadline",
         LoopbackFault{.times = 0, .stream = LoopbackFault::Stream::trickle, .trickleInterval = 100ms}},
    };
    server.putRecords("rooms", QJsonArray{serverRoom("ra", "201")});
    server.putRecords("clients", QJsonArray{serverClient("ca", "CNI-1")});
    server.putRecords("groups", QJsonArray{QJsonObject{{"id", "g9"}, {"name", "Groupe"}}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the bookmarks are cleared: rows pulled in a run stay, and every collection is asked
        // from 1970 again.
        job([](sql::Connection &conn) { return conn.execute(QStringLiteral("DELETE FROM sync_meta")); });
        server.clearFaults();
        server.addFault("groups/sync", c.fault);
        // Two runs, to show that the slow collection fails every run and does not stop the others
        // on a later run either.
        for (int run = 0; run < 2; ++run) {
            server.clearRequests();
            advanceServer(60);
            const SyncOutcome outcome = pull();
            EXPECT_EQ(outcome.failedCollections(), QStringList({"groups"})) << run;
            EXPECT_EQ(requestedCollections("sync"), SyncService::collections()) << run;
            EXPECT_FALSE(bookmarkOf("groups"));
            // room-images is checked because its bookmark shows that the run reached that
            // collection after groups failed.
            EXPECT_TRUE(bookmarkOf("room-images"));
            EXPECT_TRUE(localRow("rooms", "ra"));
            EXPECT_TRUE(localRow("clients", "ca"));
            EXPECT_ANY_THROW(outcome.throwIfIncomplete());
        }
    }
    server.clearFaults();
    server.clearRequests();
    EXPECT_TRUE(pull().isComplete());
    // groups kept no bookmark through the failed runs, so its first whole answer is asked from
    // 1970.
    EXPECT_EQ(server.requestsTo("groups/sync")[0].queryValue("since"), "1970-01-01T00:00:00Z");
    EXPECT_TRUE(localRow("groups", "g9"));

    // The push: rooms answered late; what refers to rooms waits, the rest goes.
    seedInventory();
    // Rooms, payment methods and users are marked unsynced so that the push has three collections
    // to send.
    job([](sql::Connection &conn) {
        conn.execute(QStringLiteral("UPDATE rooms SET synced = 0"));
        conn.execute(QStringLiteral("UPDATE payment_methods SET synced = 0"));
        return conn.execute(QStringLiteral("UPDATE users SET synced = 0"));
    });
    server.clearRequests();
    // A single late answer, past the 1 s deadline, to the rooms push only.
    server.addFault("rooms/createSync", LoopbackFault{.delay = 1500ms});
    const SyncOutcome pushed = push();
    EXPECT_EQ(pushed.failedCollections(), QStringList({"rooms"}));
    // Only these three are sent. The push does not stop after rooms, and payment-methods goes up
    // after it.
    EXPECT_EQ(requestedCollections("createSync"), QStringList({"users", "rooms", "payment-methods"}));
    EXPECT_TRUE(pushed.heldBackCollections().contains("reservations"));
    // The rooms whose push answered late stay unsynced, so the next push sends them again.
    EXPECT_EQ(unsyncedCount("rooms"), 2);
    EXPECT_EQ(unsyncedCount("payment-methods"), 0);
}

// A temporary folder that cannot take one collection's large answer (it refuses writes, or its
// disk is full) fails that collection alone: every other collection is pulled in the same run, and
// the failure says, in the person's language, what is wrong with which folder.
TEST_F(SyncPullTest, anAnswerTheTemporaryFolderCannotTakeFailsItsCollectionAloneAndNamesTheFolder)
{
    // Receives answers too large to keep in memory. The case decides whether it is full or
    // unwritable.
    TempDir spill;
    struct Case
    {
        const char *name;
        bool full;
        const char *english;
        const char *french;
    };
    const Case cases[] = {
        {"full", true, "The temporary folder is full:", "Le dossier temporaire est plein"},
        {"refuses writes", false, "The temporary folder cannot be written:", "Le dossier temporaire ne peut pas"},
    };
    server.putRecords("rooms", QJsonArray{serverRoom("ra", "201")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScopedUnwritable> unwritable;
        // The folder is made unwritable only for the refusing case. Where the system still lets it
        // be written, the case cannot be shown and the test is skipped.
        if (!c.full) {
            unwritable.emplace(spill.path());
            if (!unwritable->ok())
                GTEST_SKIP() << "this system lets the folder be written";
        }
        Http::resetForTesting();
        // With a 64 KB spill threshold, the 1 MB answer for groups must go to the folder.
        HttpSettings settings{.baseUrl = server.baseUrl(), .spillBytes = 64 * 1024, .spillFolder = spill.path()};
        if (c.full)
            settings.freeSpace = [](const QString &) { return qint64(0); };
        await(Http::init(settings));
        job([](sql::Connection &conn) { return conn.execute(QStringLiteral("DELETE FROM sync_meta")); });
        server.clearFaults();
        server.clearRequests();
        // A sized stream of 1 MB for groups alone. Every other collection answers small and stays
        // in memory.
        server.addFault("groups/sync", {.stream = LoopbackFault::Stream::sized, .streamBytes = 1024 * 1024});

        const SyncOutcome outcome = pull();
        EXPECT_EQ(outcome.failedCollections(), QStringList({"groups"}));
        EXPECT_EQ(requestedCollections("sync"), SyncService::collections());
        EXPECT_TRUE(localRow("rooms", "ra"));
        ASSERT_EQ(outcome.failures().size(), 1);
        // The same failure is rendered in English and French. The test checks each message's
        // opening words and that it names the folder in the platform's separators.
        const QString english = exToString(lookupAppLocalizations(QStringLiteral("en")), outcome.failures()[0].error);
        const QString french = exToString(lookupAppLocalizations(QStringLiteral("fr")), outcome.failures()[0].error);
        EXPECT_TRUE(english.startsWith(QString::fromUtf8(c.english))) << english.toStdString();
        EXPECT_TRUE(french.startsWith(QString::fromUtf8(c.french))) << french.toStdString();
        for (const QString &text : {english, french})
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(spill.path()))) << text.toStdString();
    }
}

// A collection whose answer never ends is cut at the cap, and for a while the runs that follow ask
// it with a far smaller cap, so it is not read to the full cap at every run; once the wait is over
// it is asked at full size again. An ordinary answer ends that at once. The other collections pull
// at every run.
TEST_F(SyncPullTest, aCollectionCutAtTheCapIsNotReadAtFullSizeAtEveryRun)
{
    // Answers are capped at 8 MB and spilled to a file above 1 MB.
    constexpr qint64 megabyte = 1024 * 1024;
    constexpr qint64 cap = 8 * megabyte;
    Http::resetForTesting();
    await(Http::init({.baseUrl = server.baseUrl(), .maxAnswerBytes = cap, .spillBytes = megabyte}));
    server.putRecords("rooms", QJsonArray{serverRoom("ra", "201")});
    server.putRecords("groups", QJsonArray{QJsonObject{{"id", "g9"}, {"name", "Groupe"}}});
    // Paced, so that what the server wrote is what the client read, give or take a step: unpaced,
    // the loopback connection takes megabytes the client never reads.
    server.addFault("groups/sync", {.times = 0,
                                    .stream = LoopbackFault::Stream::endless,
                                    .trickleInterval = std::chrono::milliseconds(5),
                                    .paceBytes = 256 * 1024});
    // The clock steps add up, so the runs fall at 0, 2, 22, 34 and 36 minutes. The first and
    // fourth read the full cap; the others read under a quarter of it.
    const struct
    {
        qint64 afterMinutes;
        bool fullSize;
    } runs[] = {{0, true}, {2, false}, {20, false}, {12, true}, {2, false}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.afterMinutes);
        clock.advanceSecs(run.afterMinutes * 60);
        server.clearRequests();
        const qint64 before = server.streamedBytes();
        const SyncOutcome outcome = pull();
        // Waits until the server has closed every stream, so the byte count below is final for
        // this run.
        EXPECT_TRUE(spinUntil([&] { return server.streamsOpen() == 0; }));
        const qint64 streamed = server.streamedBytes() - before;
        EXPECT_EQ(outcome.failedCollections(), QStringList({"groups"}));
        EXPECT_EQ(requestedCollections("sync"), SyncService::collections());
        EXPECT_TRUE(localRow("rooms", "ra"));
        if (run.fullSize)
            EXPECT_GE(streamed, cap);
        else
            EXPECT_LT(streamed, cap / 4);
    }
    server.clearFaults();
    // The last run above used the smaller cap, so this shows that a normal answer under it
    // completes the collection.
    EXPECT_TRUE(pull().isComplete()) << "an ordinary answer comes whole under the smaller cap";
    EXPECT_TRUE(localRow("groups", "g9"));
}

// An answer received into a file is stored a batch at a time: a record refused in one batch is
// held and lands when a later answer brings it corrected in another batch, one without an id is
// counted where it stands in the whole answer, and every other record is stored.
TEST_F(SyncPullTest, aLargeAnswerIsStoredABatchAtATimeWithItsHeldRecords)
{
    Http::resetForTesting();
    // With a 16 KB spill threshold, each of these answers is received into a file and stored in
    // batches.
    await(Http::init({.baseUrl = server.baseUrl(), .spillBytes = 16 * 1024}));
    // 2500 amenities. In the first answer, record 150 lacks its label and record 2400 lacks its
    // id. The corrected form keeps record 150 only: every other entry becomes a null and is
    // filtered out, so the list holds a single record.
    auto amenities = [](const QString &stamp, bool corrected) {
        QJsonArray records;
        for (int i = 0; i < 2500; ++i) {
            QJsonObject record{{"id", QStringLiteral("am-%1").arg(i)},
                               {"label", QStringLiteral("Amenity %1").arg(i)},
                               {"createdAt", "2024-01-01T08:00:00.000Z"},
                               {"updatedAt", stamp}};
            if (i == 150 && !corrected)
                record.remove("label"); // refused by the table: held
            if (i == 2400)
                record.remove("id");
            records.append(i == 150 || !corrected ? QJsonValue(record) : QJsonValue());
        }
        QJsonArray present;
        for (const QJsonValue &record : records)
            if (!record.isNull())
                present.append(record);
        return present;
    };
    auto count = [this] {
        return job([](sql::Connection &c) {
            return c.selectValue(QStringLiteral("SELECT count(*) FROM amenities")).toInt64();
        });
    };
    server.addFault(
        "amenities/sync",
        {.status = 200, .body = QJsonObject{{"result", amenities("2024-01-02T08:00:00.000Z", false)}}});
    // The result counts the two records not stored: 2500 records give 2498 rows.
    EXPECT_EQ(await(SyncService::syncCollection("amenities")), 2) << "one held, one without an id";
    EXPECT_EQ(count(), 2498);

    // The corrected record alone, at the end of a list that spans several batches.
    QJsonArray later;
    for (int i = 0; i < 2000; ++i)
        later.append(QJsonObject{{"id", QStringLiteral("other-%1").arg(i)},
                                 {"label", "Other"},
                                 {"createdAt", "2024-01-01T08:00:00.000Z"},
                                 {"updatedAt", "2024-01-03T08:00:00.000Z"}});
    // The corrected am-150 comes after 2000 other records, so it lands in a later batch than the
    // first.
    later.append(amenities("2024-01-03T08:00:00.000Z", true).at(0));
    server.addFault("amenities/sync", {.status = 200, .body = QJsonObject{{"result", later}}});
    EXPECT_EQ(await(SyncService::syncCollection("amenities")), 0);
    // 2498 earlier rows, 2000 new ones and the corrected held record: 4499.
    EXPECT_EQ(count(), 2498 + 2000 + 1);
    EXPECT_TRUE(localRow("amenities", "am-150"));
}

TEST_F(SyncPullTest, aDeletionMadeOnTheServerReachesTheLocalRow)
{
    server.putRecords("rooms", QJsonArray{serverRoom("ra", "201")});
    pull();
    // The deletion is dated by a server clock one second later than the first pull.
    advanceServer();
    server.editRecord("rooms", "ra", QJsonObject{{"deletedAt", "2024-02-01T08:00:00.000Z"}});
    pull();
    const sql::Row row = *localRow("rooms", "ra");
    // deleted_at is kept as seconds since the epoch, here for 2024-02-01 08:00 UTC.
    EXPECT_EQ(row["deleted_at"].toInt64(),
              QDateTime(QDate(2024, 2, 1), QTime(8, 0), Qt::UTC).toSecsSinceEpoch());
}

TEST_F(SyncPullTest, aNullDeletionTimeNeverRevivesALocalDeletionWhichGoesUpAgain)
{
    const QDateTime deleted = localNoon(9);
    // A synced room deleted here, with a 2023 updatedAt that is older than anything the server
    // gives.
    job([deleted](sql::Connection &c) {
        return insert(c,
                      RoomsCompanion{.id = Value(QStringLiteral("ra")),
                                     .synced = Value(true),
                                     .updatedAt = Value(QDateTime(QDate(2023, 1, 1), QTime(8, 0), Qt::UTC)),
                                     .deletedAt = Value(std::optional(deleted)),
                                     .number = Value(QStringLiteral("201")),
                                     .price = Value(1.0),
                                     .capacity = Value(1),
                                     .floor = Value(1),
                                     .hkStatus = Value(HKStatus::clean),
                                     .occStatus = Value(OccupancyStatus::available),
                                     .typeId = Value(QStringLiteral("type1")),
                                     .hotelId = Value(QStringLiteral("h1"))});
    });
    // The server holds the room live (a machine that had not seen the deletion pushed it).
    server.putRecords("rooms", QJsonArray{serverRoom("ra", "201", "dirty")});
    // Matches the decision "newer but live, current": the other columns are stored, the local
    // deletion stays, and the row is sent up again.
    const SyncOutcome outcome = pull();
    const sql::Row row = *localRow("rooms", "ra");
    EXPECT_EQ(row["deleted_at"].toInt64(), deleted.toSecsSinceEpoch());
    EXPECT_EQ(row["hk_status"].toText(), "dirty") << "the other fields came";
    EXPECT_EQ(outcome.resentRows(), 1);
    EXPECT_EQ(row["synced"].toInt64(), 0) << "a deletion is final: it goes up again";
    push();
    EXPECT_TRUE(server.record("rooms", "ra")->value("deletedAt").isString());
}

TEST_F(SyncPullTest, aLocalChangeNotYetPushedSurvivesThePullAndTheLaterPushWins)
{
    seedInventory();
    server.putRecords("rooms", QJsonArray{serverRoom(roomId, "101")});
    pull();
    // Here the room is being cleaned; on another machine someone sets it under maintenance.
    job([this](sql::Connection &c) {
        // A local change marked unsynced, as an edit would leave it, made before the server's
        // conflicting edit.
        return update(c,
                      RoomsCompanion{.synced = Value(false),
                                     .updatedAt = Value(localNoon()),
                                     .hkStatus = Value(HKStatus::cleaning)},
                      col(&Room::id).eq(roomId));
    });
    advanceServer();
    server.editRecord("rooms", roomId, QJsonObject{{"hkStatus", "maintenance"}});

    // The pulled maintenance status is newer but lands on an unpushed row, so the local value and
    // unsynced flag remain.
    pull();
    sql::Row row = *localRow("rooms", roomId);
    EXPECT_EQ(row["hk_status"].toText(), "cleaning");
    EXPECT_EQ(row["synced"].toInt64(), 0);

    // The next run pushes the local change and the server keeps it: last writer wins.
    push();
    EXPECT_EQ(server.record("rooms", roomId)->value("hkStatus").toString(), "cleaning");
    // After the push the server holds the same value, so this pull marks the row synced without
    // changing it.
    pull();
    row = *localRow("rooms", roomId);
    EXPECT_EQ(row["hk_status"].toText(), "cleaning");
    EXPECT_EQ(row["synced"].toInt64(), 1);
}

TEST_F(SyncPullTest, aRecordThatCannotBeStoredIsHeldLoggedOnceByIdAndLandsOnALaterRun)
{
    TempDir documents;
    // The log is sent to a temporary folder so that its text can be read and counted below.
    LogService::setDocumentsFolderOverride(documents.path());
    await(LogService::init());
    const QString secretHash = QStringLiteral("$2a$10$thisHashMustNeverReachTheLogFileXXXXXXXXXXXXXXXXXXXXX");
    seedInventory();
    insertSyncedClient(QStringLiteral("local-client"), QStringLiteral("CNI-TAKEN"));

    struct Case
    {
        const char *name;
        QString collection;
        QJsonObject record;
    };
    // A user with a role the local table refuses, carrying a password hash that must never be
    // written to the log.
    QJsonObject pilot = serverUserRecord("bad-role", "pilot@hotel.test");
    pilot.insert("role", "pilot");
    pilot.insert("password", secretHash);
    // Four records the local tables refuse, in three collections. Note that with() and
    // QJsonValue() give a null, not a missing key.
    const QList<Case> bad = {
        {"an unknown role", "users", pilot},
        {"a missing required status", "rooms", with(serverRoom("bad-hk", "301"), "hkStatus", QJsonValue())},
        {"a value of the wrong kind", "rooms", with(serverRoom("bad-capacity", "302"), "capacity", "two")},
        {"a missing required column", "clients",
         with(serverClient("bad-phone", "CNI-2"), "phone", QJsonValue())},
    };
    for (const Case &c : bad)
        server.putRecords(c.collection, QJsonArray{c.record});
    // A good record in each of the same collections shows that a refused record holds back only
    // itself.
    server.putRecords("users", QJsonArray{serverUserRecord("good-user", "good@hotel.test")});
    server.putRecords("rooms", QJsonArray{serverRoom("good-room", "303")});
    server.putRecords("clients", QJsonArray{serverClient("good-client", "CNI-3")});
    // Another desk's copy of a guest this desk registered too: kept beside the local one.
    server.putRecords("clients", QJsonArray{serverClient("same-guest", "CNI-TAKEN")});

    const SyncOutcome outcome = pull();
    EXPECT_TRUE(outcome.failedCollections().isEmpty());
    // Held records fail no collection, yet the outcome counts them as waiting and
    // throwIfIncomplete throws.
    EXPECT_EQ(outcome.waitingRecords(), bad.size());
    EXPECT_THROW(outcome.throwIfIncomplete(), SyncIncompleteError);
    const std::pair<const char *, const char *> landed[] = {{"users", "good-user"},
                                                            {"rooms", "good-room"},
                                                            {"clients", "good-client"},
                                                            {"clients", "same-guest"}};
    for (const auto &[collection, id] : landed)
        EXPECT_TRUE(localRow(collection, id)) << id;

    // Held, not forgotten: later pulls try them again, also once the server no longer lists
    // them, and the log names each once.
    for (int run = 0; run < 2; ++run) {
        advanceServer(3600);
        EXPECT_EQ(pull().waitingRecords(), bad.size()) << run;
    }
    // One request to rooms/sync per run: the first pull and the two repeats.
    EXPECT_EQ(server.requestsTo("rooms/sync").size(), 3);
    auto logText = [] {
        QFile file(LogService::instance().filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString log = logText();
    for (const Case &c : bad) {
        SCOPED_TRACE(c.name);
        const QString id = c.record.value("id").toString();
        EXPECT_FALSE(localRow(c.collection, id));
        // Each held id appears in the log once over three runs, not once per run.
        EXPECT_EQ(log.count(id), 1);
    }
    EXPECT_FALSE(log.contains(secretHash));
    EXPECT_FALSE(log.contains("serverSideHash"));

    // The cause goes: the server corrects the role, and the record lands at the next run.
    server.editRecord("users", "bad-role", QJsonObject{{"role", "manager"}});
    const SyncOutcome later = pull();
    EXPECT_TRUE(localRow("users", "bad-role"));
    EXPECT_EQ(later.waitingRecords(), bad.size() - 1);
    // The user that landed adds nothing to the log, and the three still held are not logged again.
    EXPECT_EQ(logText(), log) << "nothing new to say";
    LogService::setDocumentsFolderOverride(QString());
}

TEST_F(SyncPullTest, aRecordWithoutAnIdEndsTheRunInErrorAndIsLoggedOnce)
{
    TempDir documents;
    LogService::setDocumentsFolderOverride(documents.path());
    await(LogService::init());
    // Three entries: an object without an id at position 0, the number 42 at position 1, and a
    // valid amenity at position 2. The log names the first two by their positions.
    const QJsonObject answer{{"result", QJsonArray{QJsonObject{{"label", "Wi-Fi"}}, 42,
                                                   QJsonObject{{"id", "a1"}, {"label", "TV"}}}}};
    // The answer is served to the first two pulls only. The third gets the server's own list,
    // which has neither entry.
    server.addFault("amenities/sync", LoopbackFault{.times = 2, .status = 200, .body = answer});
    EXPECT_EQ(pull().waitingRecords(), 2);
    EXPECT_EQ(pull().waitingRecords(), 2) << "listed again, still not stored";
    EXPECT_TRUE(localRow("amenities", "a1"));
    QFile file(LogService::instance().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_EQ(log.count("#0: no id"), 1);
    EXPECT_EQ(log.count("#1: not an object"), 1);
    // Only the position and the reason are logged, never the record's content.
    EXPECT_FALSE(log.contains("Wi-Fi"));
    EXPECT_TRUE(pull().isComplete()) << "no longer listed: nothing can wait for it";
    LogService::setDocumentsFolderOverride(QString());
}

TEST_F(SyncPullTest, twoHotelsWithTheSameRoomNumbersBothLandWithTheirReservations)
{
    seedInventory(); // room1 is "101" of h1
    // A second hotel whose room has the same number "101" as room1 in h1.
    server.putRecords(
        "hotels", QJsonArray{QJsonObject{
                      {"id", "h2"}, {"name", "Hôtel de la Plage"}, {"type", "hotel"}, {"groupId", "g1"}}});
    server.putRecords("room-types",
                      QJsonArray{QJsonObject{{"id", "type1"}, {"label", "Double"}, {"categoryId", "cat1"}}});
    QJsonObject other = serverRoom("h2-101", "101");
    other.insert("hotelId", "h2");
    server.putRecords("rooms", QJsonArray{serverRoom(roomId, "101"), other});
    auto reservation = [](const QString &id, const QString &room) {
        return QJsonObject{{"id", id},
                           {"reference", "REF-" + id},
                           {"checkIn", "2031-03-09T12:00:00.000Z"},
                           {"checkOut", "2031-03-12T12:00:00.000Z"},
                           {"stayStatus", "checked_in"},
                           {"paymentStatus", "paid"},
                           {"clientId", "c1"},
                           {"roomId", room}};
    };
    server.putRecords("clients", QJsonArray{serverClient("c1", "CNI-1")});
    server.putRecords("reservations",
                      QJsonArray{reservation("res-h1", roomId), reservation("res-h2", "h2-101")});

    EXPECT_TRUE(pull().isComplete());
    for (const auto &[hotel, room, stay] :
         {std::tuple{"h1", roomId, "res-h1"}, std::tuple{"h2", QString("h2-101"), "res-h2"}}) {
        SCOPED_TRACE(hotel);
        // Each hotel lists exactly its own room numbered "101" and its own stay, so the shared
        // number neither merged nor refused either row.
        const QList<RoomModel> rooms = firstValue(RoomDao::watchByHotelId(QString::fromLatin1(hotel)));
        ASSERT_EQ(rooms.size(), 1);
        EXPECT_EQ(rooms[0].id, room);
        EXPECT_EQ(rooms[0].number, "101");
        const QList<ReservationModel> stays =
            firstValue(ReservationDao::watchByHotelId(std::nullopt, QString::fromLatin1(hotel)));
        ASSERT_EQ(stays.size(), 1);
        EXPECT_EQ(stays[0].id, QString::fromLatin1(stay));
    }
}

TEST_F(SyncPullTest, aValueThisDeskCannotReadGoesBackAsItCameUntilSomeoneChangesIt)
{
    seedInventory();
    server.putRecords("clients", QJsonArray{serverClient("c1", "CNI-1")});
    // A status of a newer version of the application; the server says the room is free, but a
    // stay holds it, so the pull settles the room and it goes up again.
    server.putRecords("rooms", QJsonArray{serverRoom("ra", "201", "shiny")});
    server.putRecords("reservations", QJsonArray{QJsonObject{{"id", "res1"},
                                                             {"reference", "REF-1"},
                                                             {"checkIn", "2031-03-09T12:00:00.000Z"},
                                                             {"checkOut", "2031-03-12T12:00:00.000Z"},
                                                             {"stayStatus", "checked_in"},
                                                             {"paymentStatus", "pending"},
                                                             {"clientId", "c1"},
                                                             {"roomId", "ra"}}});
    EXPECT_TRUE(pull().isComplete());
    const std::optional<RoomModel> room = await(RoomDao::getRoomById(QStringLiteral("ra")));
    ASSERT_TRUE(room);
    // The stored text stays as it came. Only its reading falls back to the first status.
    EXPECT_EQ(room->hkStatus, HKStatus::clean) << "read as the first status, as the screens show it";
    EXPECT_EQ(room->occStatus, OccupancyStatus::occupied);
    EXPECT_EQ(unsyncedCount("rooms"), 1);

    push();
    // The push sends the unreadable status back unchanged, with the occupancy settled here.
    EXPECT_EQ(server.record("rooms", "ra")->value("hkStatus").toString(), "shiny");
    EXPECT_EQ(server.record("rooms", "ra")->value("occStatus").toString(), "occupied");
    EXPECT_TRUE(pull().isComplete());
    // The server now holds exactly the local row, so the next pull leaves nothing to send.
    EXPECT_EQ(unsyncedCount("rooms"), 0) << "the kept value is what the server holds";

    // A person's choice replaces it, even the status it reads as.
    clock.advanceSecs(5);
    // The edit is written and pushed although the value it sets is the one the unreadable status
    // was already read as.
    EXPECT_TRUE(await(RoomDao::setHousekeepingStatus(QStringLiteral("ra"), HKStatus::clean, userId)));
    push();
    EXPECT_EQ(server.record("rooms", "ra")->value("hkStatus").toString(), "clean");
}

TEST_F(SyncPullTest, aRecordNamingAParentNoDeskHoldsIsHeldAndSaidUntilTheParentArrives)
{
    seedInventory();
    server.putRecords("clients", QJsonArray{serverClient("c1", "CNI-1")});
    const auto stay = [](const QString &id, const QString &room, const QString &client) {
        return QJsonObject{{"id", id},
                           {"reference", "REF-" + id},
                           {"checkIn", "2031-03-09T12:00:00.000Z"},
                           {"checkOut", "2031-03-12T12:00:00.000Z"},
                           {"stayStatus", "expected"},
                           {"paymentStatus", "pending"},
                           {"clientId", client},
                           {"roomId", room}};
    };
    struct Case
    {
        const char *name;
        QString collection, id;
        QJsonObject record;
        QString parentCollection;
        QJsonObject parent;
    };
    // Each child record names a parent no desk holds yet: a room, a guest, or a stay. The parent
    // is put on the server only after the child has been held.
    const Case cases[] = {
        {"a stay in a room no desk has", "reservations", "res-a", stay("res-a", "room-x", "c1"), "rooms",
         serverRoom("room-x", "909")},
        {"a stay of a guest no desk has", "reservations", "res-b", stay("res-b", roomId, "c-x"), "clients",
         serverClient("c-x", "CNI-X")},
        {"a payment of a stay no desk has", "payments", "pay-c",
         QJsonObject{{"id", "pay-c"},
                     {"amount", 5000},
                     {"date", "2031-03-09T10:00:00.000Z"},
                     {"reservationId", "res-x"},
                     {"paymentMethodId", "pm1"}},
         "reservations", stay("res-x", roomId, "c1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.putRecords(c.collection, QJsonArray{c.record});
        // Each step moves the server clock, so the record and later its parent are dated after the
        // bookmark left by the run before.
        advanceServer();
        EXPECT_FALSE(pull().isComplete()) << "a held record is waiting";
        EXPECT_FALSE(localRow(c.collection, c.id));
        // Exactly one held item, the child of this case. The previous case's child landed, so it
        // is no longer listed.
        const QList<HeldRecordItem> held = await(heldRecordItems());
        ASSERT_EQ(held.size(), 1);
        EXPECT_EQ(held[0].collection, c.collection);
        EXPECT_EQ(held[0].id, c.id);

        server.putRecords(c.parentCollection, QJsonArray{c.parent});
        advanceServer();
        // Once the parent is stored, the held child lands in the same run and the pull is
        // complete.
        EXPECT_TRUE(pull().isComplete());
        EXPECT_TRUE(localRow(c.collection, c.id));
        EXPECT_TRUE(await(heldRecordItems()).isEmpty());
    }
}

TEST_F(SyncPullTest, aRepeatedOlderAnswerIsLeftOut)
{
    seedInventory();
    server.putRecords("rooms", QJsonArray{serverRoom(roomId, "101")});
    pull();
    // A local change goes up; the next pull is answered with the answer of the one before.
    job([this](sql::Connection &c) {
        return update(c,
                      RoomsCompanion{.synced = Value(false),
                                     .updatedAt = Value(localNoon()),
                                     .hkStatus = Value(HKStatus::dirty)},
                      col(&Room::id).eq(roomId));
    });
    push();
    // The server answers with its answer to the previous pull, which was given before the local
    // change went up.
    server.addFault("rooms/sync", LoopbackFault{.replay = true});
    pull();
    // That repeated answer is older than the local change, so the dirty status stays and nothing
    // is resent.
    EXPECT_EQ((*localRow("rooms", roomId))["hk_status"].toText(), "dirty");
    server.clearFaults();
    // A fresh answer brings the pushed value back. It equals the local row, which ends up synced.
    pull();
    EXPECT_EQ((*localRow("rooms", roomId))["hk_status"].toText(), "dirty");
    EXPECT_EQ((*localRow("rooms", roomId))["synced"].toInt64(), 1);
}

} // namespace

// A pulled batch keeps the takings per day as the screens' own writes do: payments stored, edited
// and deleted by the pull show in the hotel's figures, and the kept days are the payments' sums.
TEST_F(SyncPullTest, pulledPaymentsReachTheTakingsKeptPerDay)
{
    seedInventory();
    server.putRecords("clients", QJsonArray{serverClient("c1", "CNI-1")});
    server.putRecords("payment-methods", QJsonArray{QJsonObject{{"id", "pm1"}, {"label", "Cash"}}});
    server.putRecords("reservations", QJsonArray{QJsonObject{{"id", "res1"},
                                                             {"reference", "REF-1"},
                                                             {"checkIn", "2031-03-09T12:00:00.000Z"},
                                                             {"checkOut", "2031-03-12T12:00:00.000Z"},
                                                             {"stayStatus", "checked_in"},
                                                             {"paymentStatus", "partial"},
                                                             {"clientId", "c1"},
                                                             {"roomId", roomId}}});
    const auto payment = [](const QString &id, double amount, const QString &date) {
        return QJsonObject{{"id", id},
                           {"amount", amount},
                           {"date", date},
                           {"reservationId", "res1"},
                           {"paymentMethodId", "pm1"},
                           {"deletedAt", kNull}};
    };
    // p1 and p2 are dated 2031-03-09 and p3 2031-03-11, so the total is 10000 + 2500 + 7000 =
    // 19500.
    server.putRecords("payments", QJsonArray{payment("p1", 10000, "2031-03-09T10:00:00.000Z"),
                                             payment("p2", 2500, "2031-03-09T18:00:00.000Z"),
                                             payment("p3", 7000, "2031-03-11T09:00:00.000Z")});
    // What the kept days hold, and what the payments themselves give, per day.
    const auto sums = [] {
        return job([](sql::Connection &c) {
            const auto perDay = [&c](const QString &sql) {
                QList<std::pair<qint64, double>> rows;
                c.forEach(sql, {}, [&](const sql::Row &row) {
                    rows.append({row[0].toInt64(), row[1].toDouble()});
                });
                return rows;
            };
            return std::pair{
                perDay(QStringLiteral("SELECT day, amount FROM takings_by_day ORDER BY day")),
                perDay(QStringLiteral("SELECT local_day(date), TOTAL(amount) FROM payments WHERE "
                                      "deleted_at IS NULL GROUP BY 1 ORDER BY 1"))};
        });
    };
    // Revenue with no time bounds, so every live payment of the hotel counts.
    const auto ever = [this] {
        return firstValue(PaymentDao::watchRevenueByHotelId(hotelId, std::nullopt, std::nullopt));
    };

    EXPECT_TRUE(pull().isComplete());
    EXPECT_EQ(ever(), 19500.0);
    auto [keptDays, fromPayments] = sums();
    EXPECT_EQ(keptDays.size(), 2);
    EXPECT_EQ(keptDays, fromPayments);

    advanceServer(600);
    // Then p1 goes from 10000 to 12000 and p3 is deleted: 12000 + 2500 = 14500, and p3's day drops
    // from the kept table.
    ASSERT_TRUE(server.editRecord("payments", "p1", QJsonObject{{"amount", 12000}}));
    ASSERT_TRUE(server.editRecord("payments", "p3", QJsonObject{{"deletedAt", "2024-01-05T08:01:00.000Z"}}));
    EXPECT_TRUE(pull().isComplete());
    EXPECT_EQ(ever(), 14500.0);
    std::tie(keptDays, fromPayments) = sums();
    EXPECT_EQ(keptDays.size(), 1);
    EXPECT_EQ(keptDays, fromPayments);
}
