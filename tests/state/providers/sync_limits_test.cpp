// The synchronisation against a hostile server: answers that never end, that are far too large,
// that trickle in. Each request is cut off at the client's size cap or as a trickle (short ones here),
// the run says why, and it never keeps the later runs from pushing and pulling.

#include "state/providers/sync_provider.h"

#include "state/http.h"
#include "base/l10n/app_localizations.h"
#include "platform/net/http_error.h"
#include "base/ex_to_string.h"

#include "support/sync_fixture.h"

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;
using namespace std::chrono_literals;
using StreamMode = LoopbackFault::Stream;

namespace {

constexpr qint64 megabyte = 1024 * 1024;

class SyncLimitsTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        seedInventory();
    }

    // The client with a 4 MB cap, this deadline, and a trickle below 64 KB in a second.
    void limitClient(std::chrono::milliseconds deadline)
    {
        Http::resetForTesting();
        await(Http::init({.baseUrl = server.baseUrl(),
                          .connectTimeout = 10s,
                          .receiveTimeout = 10s,
                          .deadline = deadline,
                          .maxAnswerBytes = 4 * megabyte,
                          .trickleWindow = 1s,
                          .trickleMinBytes = 64 * 1024}));
    }

    void TearDown() override
    {
        container.reset();
        AppFixture::TearDown();
    }

    std::shared_ptr<SyncNotifier> notifier() { return container->notifier(syncProvider); }
    SyncStatus status() { return container->read(syncProvider); }

    // The failure a run ends with, in English as the header shows it; empty when it succeeds.
    QString failureOf(QCoro::Task<void> run)
    {
        try {
            await(std::move(run));
        } catch (...) {
            return exToString(lookupAppLocalizations(QStringLiteral("en")), std::current_exception());
        }
        return {};
    }

    ScopedSyncInterval longInterval{1h};
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
};

} // namespace

// A push answer that trickles in a byte at a time holds the run only until it is seen to trickle; a run
// started meanwhile leaves push and pull to it, and the next run pushes again and succeeds.
TEST_F(SyncLimitsTest, aTricklingAnswerEndsItsRunAndTheNextRunPushesAndPulls)
{
    limitClient(5s);
    job([](sql::Connection &c) { return c.execute(QStringLiteral("UPDATE rooms SET synced = 0")); });
    server.addFault(QStringLiteral("rooms/createSync"),
                    {.stream = StreamMode::trickle, .trickleInterval = 50ms});
    QCoro::Task<void> stuck = notifier()->trySync();
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo(QStringLiteral("rooms/createSync")).size() == 1; }));
    EXPECT_EQ(failureOf(notifier()->trySync()), QString()) << "a run meanwhile checks stays and ends";
    EXPECT_EQ(server.requestsTo(QStringLiteral("rooms/createSync")).size(), 1);

    EXPECT_EQ(failureOf(std::move(stuck)), QStringLiteral("The server took too long to answer"));
    EXPECT_EQ(status(), SyncStatus::error);
    EXPECT_FALSE(notifier()->isSyncing());
    EXPECT_EQ(server.requestsTo(QStringLiteral("groups/sync")).size(), 1) << "the pull went on past the push";
    EXPECT_TRUE(spinUntil([&] { return server.streamsOpen() == 0; }));

    EXPECT_EQ(failureOf(notifier()->trySync()), QString());
    EXPECT_EQ(status(), SyncStatus::success);
    EXPECT_EQ(unsyncedCount(QStringLiteral("rooms")), 0);
}

// A pull answer past the cap, endless or merely huge, fails its own collection: the later
// collections are pulled in the same run, and the next run pulls that one normally.
TEST_F(SyncLimitsTest, aPullAnswerOverTheCapFailsItsCollectionAloneAndTheNextRunIsNormal)
{
    limitClient(60s);
    const LoopbackFault faults[] = {{.stream = StreamMode::endless},
                                    {.stream = StreamMode::sized, .streamBytes = 50 * megabyte}};
    for (const LoopbackFault &fault : faults) {
        server.clearRequests();
        server.addFault(QStringLiteral("users/sync"), fault);
        EXPECT_EQ(failureOf(notifier()->trySync()), QStringLiteral("The server's answer is too large"));
        EXPECT_EQ(status(), SyncStatus::error);
        EXPECT_EQ(server.requestsTo(QStringLiteral("room-images/sync")).size(), 1) << "the pull went on";
        EXPECT_TRUE(spinUntil([&] { return server.streamsOpen() == 0; })) << "the answer was cut off";

        EXPECT_EQ(failureOf(notifier()->trySync()), QString());
        EXPECT_EQ(status(), SyncStatus::success);
        EXPECT_EQ(server.requestsTo(QStringLiteral("users/sync")).size(), 2);
    }
}

// A users answer larger than the cap the client once had (128 MiB; five 2 MB pictures come as
// about 157 MB of JSON) is received into a file, decoded on the database worker and stored.
TEST_F(SyncLimitsTest, aUsersAnswerLargerThanTheOldCapIsStored)
{
    Http::resetForTesting();
    await(Http::init({.baseUrl = server.baseUrl(), .connectTimeout = 10s, .receiveTimeout = 10s}));
    const QJsonArray records{serverUserRecord(QStringLiteral("u-large"), QStringLiteral("large@hotel.test"))};
    server.addFault(QStringLiteral("users/sync"),
                    {.stream = StreamMode::sized, .streamBytes = 129 * megabyte, .streamRecords = records});
    EXPECT_EQ(await(SyncService::syncCollection(QStringLiteral("users"))), 0);
    EXPECT_EQ(
        job([](sql::Connection &c) {
            return c.selectValue(QStringLiteral("SELECT count(*) FROM users WHERE id = 'u-large'")).toInt64();
        }),
        1);
}

// A first pull on a slow line: an answer that keeps coming at a steady rate is stored although it
// takes several times the deadline, which is only for the wait until an answer begins.
TEST_F(SyncLimitsTest, aSlowButSteadyPullAnswerOutlastingTheDeadlineIsStored)
{
    limitClient(500ms);
    const QJsonArray records{serverUserRecord(QStringLiteral("u-slow"), QStringLiteral("slow@hotel.test"))};
    // 3 MB at 96 KB every 50 ms: about 1.6 s.
    server.addFault(QStringLiteral("users/sync"), {.stream = StreamMode::sized,
                                                   .streamBytes = 3 * megabyte,
                                                   .trickleInterval = 50ms,
                                                   .streamRecords = records,
                                                   .paceBytes = 96 * 1024});
    EXPECT_EQ(await(SyncService::syncCollection(QStringLiteral("users"))), 0);
    EXPECT_EQ(
        job([](sql::Connection &c) {
            return c.selectValue(QStringLiteral("SELECT count(*) FROM users WHERE id = 'u-slow'")).toInt64();
        }),
        1);
}
