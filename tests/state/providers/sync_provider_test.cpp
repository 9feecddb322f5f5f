/*
 * Tests of the synchronisation notifier against a loopback server and a local database. Each test
 * reaches the notifier through a container, starts runs by signing in, by connectivity, by the
 * timer or by calling trySync directly, then checks the status, the requests the server recorded
 * and the rows the database worker reads back. A run is counted by its request to groups/sync, and
 * waitForRuns also waits for the notifier to stop syncing, so later checks see a finished run. The
 * tests cover offline check-outs and check-ins, overlapping runs, failing collections, held
 * records and refused or missing tokens.
 */
#include "state/providers/sync_provider.h"

#include "data/dao/reservation_dao.h"
#include "data/models/json_helpers.h"
#include "base/log_service.h"
#include "state/providers/auth_provider.h"
#include "state/services/held_records.h"
#include "base/helpers.h"
#include "platform/net/auth_interceptors.h"
#include "platform/net/http_error.h"

#include "support/sync_fixture.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;
using namespace std::chrono_literals;

namespace {

// The server learns this address and password in SetUp, and signIn uses them, so every sign-in in
// these tests reaches a known server account.
const QString awaEmail = QStringLiteral("awa@hotel.test");
const QString password = QStringLiteral("Tér@nga-2026");

// The container lives as long as the test, and the one-hour interval keeps the timer from starting
// runs unless a test shortens it.
class SyncNotifierTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        // The server needs the user before any test signs in, so it is added before the inventory
        // is seeded.
        server.addUser(serverUserRecord(QStringLiteral("u1"), awaEmail), password);
        seedInventory();
    }

    void TearDown() override
    {
        // The container, and with it the notifier and its timer, goes before the app fixture is
        // torn down, so no run is still using what that teardown removes.
        container.reset();
        AppFixture::TearDown();
    }

    // Both helpers wait until the authentication notifier has finished, so the sign-in or sign-out
    // has fully happened when they return.
    void signIn() { await(container->notifier(authUserProvider)->login(awaEmail, password)); }
    void signOut() { await(container->notifier(authUserProvider)->logout()); }

    // The first call in a container builds the notifier, and building it can start a run at once,
    // so a test may call this only to start one.
    std::shared_ptr<SyncNotifier> notifier() { return container->notifier(syncProvider); }
    SyncStatus status() { return container->read(syncProvider); }

    // Runs that pushed and pulled: each pulls "groups" first and once.
    int runs() const { return int(server.requestsTo(QStringLiteral("groups/sync")).size()); }
    bool waitForRuns(int count)
    {
        // Asks for at least count runs, not exactly count, and also for the notifier to be idle.
        // This way a run that started but has not finished is not taken as done. Tests assert on
        // the result, so a run that never comes ends the test there.
        return spinUntil([&] { return runs() >= count && !notifier()->isSyncing(); });
    }

    QString stay(const QDateTime &checkIn, const QDateTime &checkOut, StayStatus status)
    {
        // Inserts an already synced reservation for the seeded room and client "client1", with a
        // random eight-character reference, and returns its id. Only a run's own status changes
        // can then make it unsynced.
        return job([=, this](sql::Connection &c) {
            return insert(c, ReservationsCompanion{.synced = Value(true),
                                                   .reference = Value(generateUuid().left(8)),
                                                   .checkIn = Value(checkIn),
                                                   .checkOut = Value(checkOut),
                                                   .stayStatus = Value(status),
                                                   .paymentStatus = Value(PaymentStatus::pending),
                                                   .isCancelled = Value(false),
                                                   .clientId = Value(QStringLiteral("client1")),
                                                   .roomId = Value(roomId)});
        });
    }
    static QString stayStatusOf(const QString &id)
    {
        // Reads the stored status as text, such as "checkedIn", which is the form the tests
        // compare against.
        return job([id](sql::Connection &c) {
            return c
                .selectValue(QStringLiteral("SELECT stay_status FROM reservations WHERE id = ?"),
                             {sql::Value(id)})
                .toText();
        });
    }
    QString occupancy() const
    {
        // Captures the room id by value because the query runs on the database worker, not on this
        // thread.
        return job([id = roomId](sql::Connection &c) {
            return c
                .selectValue(QStringLiteral("SELECT occ_status FROM rooms WHERE id = ?"), {sql::Value(id)})
                .toText();
        });
    }

    // One hour is far longer than any test, so the timer never adds a run unless a test installs a
    // shorter interval.
    ScopedSyncInterval longInterval{1h};
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
};

// Overriding the interval for a scope changes what interval() reports, and reading the status
// alone starts no run, so it stays pending.
TEST_F(SyncNotifierTest, theTimerTicksEvery120SecondsUnlessToldOtherwise)
{
    EXPECT_EQ(SyncNotifier::defaultInterval, 120s);
    {
        ScopedSyncInterval standard(SyncNotifier::defaultInterval);
        EXPECT_EQ(notifier()->interval(), 120s);
    }
    EXPECT_EQ(status(), SyncStatus::pending);
}

TEST_F(SyncNotifierTest, aSignedInUserGetsARunAtOnceAndTheTimerRepeatsIt)
{
    // Right after sign-in the status is still pending, because the run it starts has not reached
    // the server yet.
    signIn();
    EXPECT_EQ(status(), SyncStatus::pending);
    ASSERT_TRUE(waitForRuns(1));
    EXPECT_EQ(status(), SyncStatus::success);
    drainEvents();
    // With the one-hour interval, draining events adds no second run, which shows the timer did
    // not fire early.
    EXPECT_EQ(runs(), 1) << "one run at start, the next one an interval later";

    // A fresh container builds a new notifier. The 30 ms interval is installed before notifier()
    // builds it, so the new notifier ticks fast, and three runs can only come from the timer.
    container = std::make_unique<state::Container>();
    server.clearRequests();
    ScopedSyncInterval fast(30ms);
    notifier();
    EXPECT_TRUE(waitForRuns(3)) << "ticks";
}

TEST_F(SyncNotifierTest, everyCompletedSignInStartsARunTheSameUsersAgainToo)
{
    EXPECT_EQ(status(), SyncStatus::pending);
    drainEvents();
    // Without a signed-in user, building the notifier and draining events sends no request.
    EXPECT_EQ(runs(), 0) << "nobody signed in: no run at start";

    signIn();
    ASSERT_TRUE(waitForRuns(1));
    signOut();
    drainEvents();
    // After sign-out the count stays at one, and the second sign-in of the same user raises it to
    // two.
    EXPECT_EQ(runs(), 1) << "signing out starts nothing";
    signIn();
    EXPECT_TRUE(waitForRuns(2));
    EXPECT_EQ(status(), SyncStatus::success);
}

TEST_F(SyncNotifierTest, connectivityComingBackStartsARun)
{
    signIn();
    notifier();
    ASSERT_TRUE(waitForRuns(1));
    // Only a change from offline to online starts a run. Setting online twice in a row changes
    // nothing, so the count stays at two.
    connectivity.setOnline(false);
    drainEvents();
    connectivity.setOnline(true);
    ASSERT_TRUE(waitForRuns(2));
    connectivity.setOnline(true);
    drainEvents();
    EXPECT_EQ(runs(), 2) << "online to online is no change";
}

TEST_F(SyncNotifierTest, anOfflineRunChecksOutThenInSendsNothingAndEndsPending)
{
    // Room 101: a guest leaves at 11:00 and the next one is due from 12:00 (noon now).
    const QString leaving = stay(localNoon(8), localNoon(10).addSecs(-3600), StayStatus::checkedIn);
    const QString arriving = stay(localNoon(10), localNoon(12), StayStatus::expected);
    // Offline, trySync sends nothing and ends pending, yet it still checks the past stay out and
    // the due stay in. The room is then occupied by the arriving guest.
    connectivity.setOnline(false);

    await(notifier()->trySync());
    EXPECT_EQ(status(), SyncStatus::pending);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(stayStatusOf(leaving), "checkedOut");
    EXPECT_EQ(stayStatusOf(arriving), "checkedIn");
    EXPECT_EQ(occupancy(), "occupied") << "the arriving guest's room is not left available";
}

// A pull brings what other desks did: a guest checked in there whose stay has ended, and one due
// to arrive. The run checks them out and in as it does its own, and sends that, so that the room
// is not left occupied by a stay that has ended while the dashboard counts it free.
TEST_F(SyncNotifierTest, theStaysAPullBringsAreCheckedOutAndInByTheSameRun)
{
    // The server spells stay statuses in snake case ("checked_in"), while the local column reads
    // "checkedIn", as the checks below compare.
    const auto serverStay = [this](const QString &id, const QDateTime &in, const QDateTime &out,
                                   const char *status) {
        return QJsonObject{{"id", id},
                           {"reference", "REF-" + id},
                           {"checkIn", formatJsonTime(in)},
                           {"checkOut", formatJsonTime(out)},
                           {"stayStatus", status},
                           {"paymentStatus", "pending"},
                           {"isCancelled", false},
                           {"clientId", "client1"},
                           {"roomId", roomId}};
    };
    // Gives the pulled stays a local client that matches their clientId "client1".
    insertSyncedClient(QStringLiteral("client1"), QStringLiteral("CNI-1"));
    serverTime = clock.now().toUTC(); // the shared clock learns the server's: the same here
    server.putRecords(QStringLiteral("reservations"),
                      QJsonArray{serverStay(QStringLiteral("leaving"), localNoon(8), localNoon(10).addSecs(-3600),
                                            "checked_in"),
                                 serverStay(QStringLiteral("arriving"), localNoon(10), localNoon(12), "expected")});
    signIn();
    // Counted after sign-in, so the wait below is for the run that building the notifier starts.
    const int first = runs();
    notifier(); // its first run starts at once
    ASSERT_TRUE(waitForRuns(first + 1));
    EXPECT_EQ(status(), SyncStatus::success);
    EXPECT_EQ(stayStatusOf(QStringLiteral("leaving")), "checkedOut");
    EXPECT_EQ(stayStatusOf(QStringLiteral("arriving")), "checkedIn");
    EXPECT_EQ(occupancy(), "occupied");
    EXPECT_EQ(unsyncedCount(QStringLiteral("reservations")), 0);
    // The server's copy now reads checked_out, so the check-out the pull led to was pushed in the
    // same run.
    EXPECT_EQ(server.record(QStringLiteral("reservations"), QStringLiteral("leaving"))->value("stayStatus"),
              "checked_out");
}

TEST_F(SyncNotifierTest, aRunStartedDuringAnotherChecksStaysAndLeavesPushAndPullToIt)
{
    // Delaying groups/sync by 300 ms keeps the first run inside its pull while the second run
    // starts and finishes.
    server.addFault(QStringLiteral("groups/sync"), LoopbackFault{.delay = 300ms});
    QCoro::Task<void> first = notifier()->trySync();
    ASSERT_TRUE(spinUntil([&] { return runs() == 1; }));
    // The stay is added after the first run has begun. The second trySync returns with it checked
    // in while the first run is still syncing. In the end the server saw one groups/sync and one
    // rooms/sync, so the second run sent nothing itself.
    const QString arriving = stay(localNoon(10), localNoon(12), StayStatus::expected);

    await(notifier()->trySync());
    EXPECT_EQ(stayStatusOf(arriving), "checkedIn");
    EXPECT_EQ(status(), SyncStatus::syncing) << "the first run is still under way";
    await(std::move(first));
    EXPECT_EQ(status(), SyncStatus::success);
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("rooms/sync")).size(), 1);
}

TEST_F(SyncNotifierTest, aFailingCollectionEndsInErrorAfterTheOthersRanAndTheNextRunIsNormal)
{
    // Marking every room unsynced gives the push something to send, and the 500 refusal makes
    // rooms/createSync fail.
    job([](sql::Connection &c) { return c.execute(QStringLiteral("UPDATE rooms SET synced = 0")); });
    server.addFault(QStringLiteral("rooms/createSync"), LoopbackFault::refusal(500, "BOOM"));

    try {
        await(notifier()->trySync());
        ADD_FAILURE() << "the run succeeded";
    } catch (const net::HttpError &error) {
        // The caught error must carry a response, and that response has the refused status code.
        ASSERT_TRUE(error.response());
        EXPECT_EQ(error.response()->statusCode, 500);
    }
    EXPECT_EQ(status(), SyncStatus::error);
    // The pull still ran despite the failed push, and the room stays unsynced. The next run
    // succeeds and leaves nothing unsynced.
    EXPECT_EQ(runs(), 1) << "the pull still ran";
    EXPECT_EQ(unsyncedCount(QStringLiteral("rooms")), 1);

    await(notifier()->trySync());
    EXPECT_EQ(status(), SyncStatus::success);
    EXPECT_EQ(unsyncedCount(QStringLiteral("rooms")), 0);
}

TEST_F(SyncNotifierTest, aRecordRefusedOnceKeepsTheIndicatorRedUntilItLandsAtALaterRun)
{
    // A client of the server without the telephone every local client needs, until the server's
    // copy, completed elsewhere, comes.
    insertSyncedClient(QStringLiteral("local"), QStringLiteral("CNI-1"));
    // Builds a server client whose phone is the given value. A null phone is refused locally until
    // a copy with a phone arrives.
    auto client = [](const QString &id, const QJsonValue &phone) {
        return QJsonObject{
            {"id", id},       {"idNumber", "CNI-2"}, {"name", "Là-bas"},         {"type", "individual"},
            {"phone", phone}, {"email", "c@d"},      {"fidelityStatus", "gold"}, {"preferences", ""},
            {"groupId", "g1"}};
    };
    server.putRecords("clients", QJsonArray{client("newcomer", QJsonValue())});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_THROW(await(notifier()->trySync()), SyncIncompleteError);
        EXPECT_EQ(status(), SyncStatus::error);
        // Ten minutes are added to the server time before each following run.
        serverTime = serverTime.addSecs(600);
    }
    server.putRecords("clients", QJsonArray{client("newcomer", "2")});
    await(notifier()->trySync());
    EXPECT_EQ(status(), SyncStatus::success);
    // Two clients at the end: the local one and the newcomer that finally landed.
    EXPECT_EQ(job([](sql::Connection &c) {
                  return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM clients")).toInt64();
              }),
              2);
}

// A record that no later pull can put right by itself (a value the local rules refuse) keeps
// every run red until the user sets it aside: it stays held and tried, but no longer counts, and
// the runs end in success. A copy that fails the same way stays aside; a new reason counts again;
// a corrected copy lands and leaves nothing held.
TEST_F(SyncNotifierTest, aHeldRecordSetAsideNoLongerFailsTheRunsAndACorrectedCopyStillLands)
{
    // The capacity is the string "two", which the local rules refuse, so the held reason names
    // capacity.
    QJsonObject room{{"id", "bad-room"}, {"number", "404"},     {"price", 1000},
                     {"capacity", "two"}, {"floor", 4},       {"hkStatus", "clean"},
                     {"occStatus", "available"}, {"typeId", "type1"}, {"hotelId", "h1"}};
    server.putRecords("rooms", QJsonArray{room});
    auto counts = [] { return await(heldRecordCounts()); };
    // True only when the run ends in success. A SyncIncompleteError counts as false, and the
    // server time moves on ten minutes before each run.
    auto nextRun = [this] {
        serverTime = serverTime.addSecs(600);
        try {
            await(notifier()->trySync());
            return status() == SyncStatus::success;
        } catch (const SyncIncompleteError &) {
            return false;
        }
    };
    EXPECT_FALSE(nextRun());
    EXPECT_EQ(status(), SyncStatus::error);
    EXPECT_EQ(counts().waiting, 1);
    const QList<HeldRecordItem> items = await(heldRecordItems());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].label, "404");
    EXPECT_TRUE(items[0].reason.contains("capacity")) << items[0].reason.toStdString();
    EXPECT_FALSE(items[0].setAside);

    // Setting the room aside moves it from waiting to set aside, and the next run succeeds
    // although the record is still held.
    EXPECT_TRUE(await(setHeldRecordAside("rooms", "bad-room")));
    EXPECT_EQ(counts().waiting, 0);
    EXPECT_EQ(counts().setAside, 1);
    EXPECT_TRUE(nextRun());
    EXPECT_TRUE(await(heldRecordItems()).front().setAside) << "kept in the held table";

    // Changing only the price keeps the same refusal, so the record stays aside and the run still
    // succeeds.
    server.editRecord("rooms", "bad-room", QJsonObject{{"price", 2000}});
    EXPECT_TRUE(nextRun()) << "the same reason: still aside";
    // A proper capacity with a null hkStatus gives a new reason, so the record waits again and the
    // run fails.
    server.editRecord("rooms", "bad-room", QJsonObject{{"capacity", 2}, {"hkStatus", QJsonValue::Null}});
    EXPECT_FALSE(nextRun()) << "a new reason counts again";
    EXPECT_EQ(counts().waiting, 1);

    // Once every field is accepted the room lands. Nothing is held any more, and setting it aside
    // then returns false.
    server.editRecord("rooms", "bad-room", QJsonObject{{"hkStatus", "dirty"}});
    EXPECT_TRUE(nextRun());
    EXPECT_EQ(counts().total(), 0);
    EXPECT_FALSE(await(setHeldRecordAside("rooms", "bad-room"))) << "no longer held";
}

// Changes of this machine whose push the server refuses wait too: the list names their kind and
// how many rows wait, with the server's answer, and offers no setting aside (they are sent again
// at every run); once the server accepts them the entry goes.
TEST_F(SyncNotifierTest, aPushTheServerRefusesIsListedWithItsRowsUntilItIsAccepted)
{
    job([](sql::Connection &c) { return c.execute(QStringLiteral("UPDATE rooms SET synced = 0")); });
    // Each push of the rooms is refused with 400, and the body's message shows up in the listed
    // detail as "400 INVALID_RECORDS".
    server.addFault(QStringLiteral("rooms/createSync"),
                    {.times = 0, .status = 400, .body = QJsonObject{{"message", "INVALID_RECORDS"}}});
    EXPECT_ANY_THROW(await(notifier()->trySync()));
    EXPECT_EQ(status(), SyncStatus::error);
    EXPECT_EQ(await(heldRecordCounts()).waiting, 1);
    const QList<HeldRecordItem> items = await(heldRecordItems());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].collection, "rooms");
    // The label counts rows: the one unsynced room gives "1 change(s) not sent".
    EXPECT_EQ(items[0].label, "1 change(s) not sent");
    EXPECT_TRUE(items[0].detail.contains("400 INVALID_RECORDS")) << items[0].detail.toStdString();
    EXPECT_FALSE(items[0].canSetAside);

    // Without the fault the push is accepted, and both the counts and the list of held records
    // become empty.
    server.clearFaults();
    await(notifier()->trySync());
    EXPECT_EQ(status(), SyncStatus::success);
    EXPECT_EQ(await(heldRecordCounts()).total(), 0);
    EXPECT_TRUE(await(heldRecordItems()).isEmpty());
}

TEST_F(SyncNotifierTest, aRefusedTokenEndsTheRunAtOnceWaitingForAnOnlineSignIn)
{
    // Both stored tokens are replaced by values the server refuses, so its first request is
    // answered 401.
    await(StorageService::saveApiTokens(QStringLiteral("not-a-token"), QStringLiteral("nor-this")));
    try {
        await(notifier()->trySync());
        ADD_FAILURE() << "the run succeeded";
    } catch (const net::HttpError &error) {
        ASSERT_TRUE(error.response());
        EXPECT_EQ(error.response()->statusCode, 401);
    }
    EXPECT_EQ(status(), SyncStatus::signInRequired);
    // The run stops after that one refused request: groups/sync was asked once and hotels/sync
    // never.
    EXPECT_EQ(server.requestsTo(QStringLiteral("groups/sync")).size(), 1);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("hotels/sync")).isEmpty()) << "no request after it";
}

TEST_F(SyncNotifierTest, withoutServerTokensEachRunFailsAtOnceAndIsLoggedOnce)
{
    TempDir documents;
    // Points the log at a temporary folder so its file can be read back and checked below.
    LogService::setDocumentsFolderOverride(documents.path());
    await(LogService::init());
    // As after an offline sign-in: no server tokens at all.
    await(secure->remove(QStringLiteral("api_token_key")));
    await(secure->remove(QStringLiteral("api_refresh_token_key")));

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        try {
            await(notifier()->trySync());
            ADD_FAILURE() << "the run succeeded";
        } catch (const net::HttpError &error) {
            // With no token stored, each run fails before any request. The error is of kind other,
            // and its cause is a MissingTokenError.
            EXPECT_EQ(error.kind(), net::HttpErrorKind::other);
            EXPECT_THROW(std::rethrow_exception(error.cause()), net::MissingTokenError);
        }
        EXPECT_EQ(status(), SyncStatus::signInRequired);
    }
    EXPECT_TRUE(server.requests().isEmpty());
    QFile log(LogService::instance().filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Three failing runs write the word "Synchronisation" to the log only once.
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("Synchronisation")), 1);
    // Clears the override so the log does not stay in the temporary folder after this test.
    LogService::setDocumentsFolderOverride(QString());
}

// After an offline sign-in, and when the server refuses the refresh of an expired token, the runs
// wait for an online sign-in; the sign-in starts a run that pushes what was kept meanwhile.
TEST_F(SyncNotifierTest, anOnlineSignInResumesTheRunsThatWaitedForItWithNothingLost)
{
    // Each case names a way to lose the server session and the sign-in cause the notifier should
    // report for it.
    struct Case
    {
        const char *name;
        std::function<void()> lose;
        SignInCause cause; // what the header says of it
    };
    const Case cases[] = {
        {"no tokens after an offline sign-in",
         [&] {
             await(secure->remove(QStringLiteral("api_token_key")));
             await(secure->remove(QStringLiteral("api_refresh_token_key")));
         },
         SignInCause::serverNotReached},
        {"the refresh refused",
         [&] {
             server.expireAccessTokens();
             await(secure->write(QStringLiteral("api_refresh_token_key"), QStringLiteral("revoked")));
         },
         SignInCause::sessionRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int first = runs();
        signIn();
        notifier(); // made once: its first run starts at once; later, the sign-in starts one
        ASSERT_TRUE(waitForRuns(first + 1));
        ASSERT_EQ(status(), SyncStatus::success);
        // The session is lost only after a successful run, so the room inserted next is the single
        // unsynced row.
        c.lose();
        // The room is inserted without a synced value, and unsyncedCount reports it as one
        // unsynced row.
        const QString room = job([this](sql::Connection &conn) {
            return insert(conn, RoomsCompanion{.number = Value(generateUuid().left(6)),
                                               .price = Value(15000.0),
                                               .capacity = Value(2),
                                               .floor = Value(1),
                                               .hkStatus = Value(HKStatus::clean),
                                               .occStatus = Value(OccupancyStatus::available),
                                               .typeId = Value(typeId),
                                               .hotelId = Value(hotelId)});
        });
        // Two runs in a row both fail with an HttpError, keep signInRequired and report the case's
        // cause, so nothing is pushed meanwhile.
        for (int run = 0; run < 2; ++run) {
            EXPECT_THROW(await(notifier()->trySync()), net::HttpError);
            EXPECT_EQ(status(), SyncStatus::signInRequired);
            EXPECT_EQ(container->read(syncSignInCauseProvider), c.cause) << run;
        }
        EXPECT_EQ(unsyncedCount(QStringLiteral("rooms")), 1);

        const int before = runs();
        // Signing in again starts a run by itself. That run pushes the kept room, leaves nothing
        // unsynced, and the server then has the room's record.
        signIn();
        ASSERT_TRUE(waitForRuns(before + 1));
        EXPECT_EQ(status(), SyncStatus::success);
        EXPECT_EQ(unsyncedCount(QStringLiteral("rooms")), 0);
        EXPECT_TRUE(server.record(QStringLiteral("rooms"), room).has_value());
    }
}

} // namespace
