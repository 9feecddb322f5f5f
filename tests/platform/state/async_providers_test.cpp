/*
 * Tests the container's asynchronous providers: future builds that wait on gates the test opens,
 * streams fed by a shared controller, and notifiers whose operations set state. Each slow build
 * pushes a new Completer onto g_gates, so the test finishes build i by completing or failing
 * g_gates[i], in whatever order it needs. The global counters record disposals, callbacks
 * registered after an await, and stream stops; SetUp zeroes them and makes a fresh feed. TearDown
 * completes every gate and drains the event loop, so no coroutine stays suspended into the next
 * test.
 */
#include "platform/async/completer.h"
#include "platform/async/stream.h"
#include "platform/state/state.h"
#include "support/async_test.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace quelmo;
using namespace quelmo::state;

namespace {

// Each slow build waits on a gate of its own, opened by the test.
std::vector<Completer<int>> g_gates;
int g_disposed = 0;
int g_lateCallbacks = 0;
std::shared_ptr<StreamController<int>> g_feed;
int g_feedStops = 0;

// The key starts at 1 and the slow build returns key * 100 + gate value, so key 1 with gate 9
// gives 109, and key 2 with gate 7 gives 207.
inline const auto keyProvider = StateProvider<int>(1);

inline const auto slowProvider = FutureProvider<int>(
    [](Ref &ref) -> QCoro::Task<int> {
        // Watching the key makes each change of keyProvider start a new build, and so push a new
        // gate, even while an earlier build is still waiting.
        const int key = ref.watch(keyProvider);
        ref.onDispose([] { ++g_disposed; });
        Completer<int> gate;
        g_gates.push_back(gate);
        // Suspends until the test opens this gate; a gate failed with an exception ends the build
        // with an error state instead of data.
        const int opened = co_await gate.task();
        // After a rebuild or a disposal this handle no longer belongs to the build in force:
        // the callback then runs at once instead of waiting for a disposal that already happened.
        ref.onDispose([] { ++g_lateCallbacks; });
        co_return key * 100 + opened;
    },
    AutoDispose);

// Awaits the data of the slow provider, and so follows it.
inline const auto twiceSlowProvider = FutureProvider<int>(
    [](Ref &ref) -> QCoro::Task<int> { co_return 2 * co_await ref.future(slowProvider); }, AutoDispose);

// Reads g_feed at build time, so SetUp must have made the controller before any watch; cancelling
// the stream runs the controller's onStop, which counts into g_feedStops.
inline const auto feedProvider = StreamProvider<int>([](Ref &) { return g_feed->stream(); }, AutoDispose);

// A source that only the returned Stream holds, as a watched database query is.
std::weak_ptr<StreamController<int>> g_ownedFeed;
inline const auto ownedFeedProvider = StreamProvider<int>(
    [](Ref &) {
        // A new controller per build; once the lambda returns, only the returned stream can keep
        // it alive, which g_ownedFeed, a weak pointer, lets the test check.
        auto controller = StreamController<int>::create();
        g_ownedFeed = controller;
        return controller->stream();
    },
    AutoDispose);

// The container keeps this one object across rebuilds and calls build again on it, so builds
// counts every build of the provider.
class CounterNotifier final : public Notifier<int>
{
public:
    int build(Ref &ref) override
    {
        ++builds;
        // Key 1 gives 10 and key 3 gives 30; any increments are lost at the next build.
        return ref.watch(keyProvider) * 10;
    }
    void increment() { setState(state() + 1); }
    // Reruns build on this same object, which resets the state to key * 10.
    void restart() { ref().invalidateSelf(); }
    int builds = 0;
};
inline const auto counterProvider = NotifierProvider<CounterNotifier>();

inline const auto savingProvider = StateProvider<bool>(false);

class ShelfNotifier final : public AsyncNotifier<QList<int>>
{
public:
    // The shelf number is the family parameter, so shelfProvider(3) builds a notifier with m_shelf
    // 3.
    explicit ShelfNotifier(int shelf)
        : m_shelf(shelf)
    {}
    QCoro::Task<QList<int>> build(Ref &ref) override
    {
        ref.onDispose([] { ++g_disposed; });
        // With shelf 3 and key 1 the first state is {3, 1}.
        co_return QList<int>{m_shelf, ref.watch(keyProvider)};
    }
    // Shaped like a saving operation: raises a flag, awaits the store, lowers the flag.
    QCoro::Task<int> store(int item)
    {
        // Both flag writes go through ref(); the tests expect the lowering after the await to
        // reach the container even when the family member was dropped meanwhile.
        ref().set(savingProvider, true);
        Completer<int> gate;
        g_gates.push_back(gate);
        const int stored = co_await gate.task();
        ref().set(savingProvider, false);
        // Replaces the built list with the stored value alone, so store(5) with gate 7 leaves {7}
        // and returns 12.
        setState(AsyncValue<QList<int>>::data({stored}));
        co_return stored + item;
    }

private:
    int m_shelf;
};
inline const auto shelfProvider = NotifierProviderFamily<ShelfNotifier, int>(AutoDispose);

class FeedNotifier final : public StreamNotifier<int>
{
public:
    // Returns the shared feed; replace sets a state that holds only until the stream's next event
    // overrides it.
    Stream<int> build(Ref &) override { return g_feed->stream(); }
    void replace(int value) { setState(AsyncValue<int>::data(value)); }
};
inline const auto feedNotifierProvider = NotifierProvider<FeedNotifier>(AutoDispose);

class AsyncProviders : public testing::Test
{
protected:
    void SetUp() override
    {
        g_gates.clear();
        g_disposed = 0;
        g_lateCallbacks = 0;
        g_feedStops = 0;
        // The onStart handler is left empty; only stops are counted.
        g_feed = StreamController<int>::create({.onStart = {}, .onStop = [] { ++g_feedStops; }});
    }
    void TearDown() override
    {
        // Builds still waiting finish (their results dropped), so nothing stays suspended.
        for (Completer<int> &gate : g_gates)
            gate.complete(0);
        // Lets the resumed builds finish and any deferred disposals run before the next test's
        // SetUp clears the globals.
        test::drainEvents();
    }
    Container container;
};

TEST_F(AsyncProviders, aStaleBuildsResultIsDroppedAndReloadsKeepThePreviousData)
{
    QObject screen;
    std::vector<std::pair<AsyncValue<int>, AsyncValue<int>>> heard;
    // The watch keeps the provider alive while screen lives; its callback is empty because the
    // test reads watch->value() directly.
    auto *watch = container.watch(slowProvider, &screen, [] {});
    const Subscription subscription =
        container.listen(slowProvider, [&](const AsyncValue<int> &previous, const AsyncValue<int> &next) {
            heard.emplace_back(previous, next);
        });
    EXPECT_TRUE(watch->value().isLoading());

    // The key changes while the first build still waits, so a second build starts and pushes a
    // second gate.
    container.set(keyProvider, 2);
    ASSERT_EQ(g_gates.size(), 2u);
    // Completing the superseded build's gate leaves the value loading, and its post-await
    // onDispose runs at once, since that build's disposal already happened.
    g_gates[0].complete(5);
    test::drainEvents();
    EXPECT_TRUE(watch->value().isLoading()) << "the first build was superseded";
    EXPECT_EQ(g_lateCallbacks, 1) << "its late on-dispose callback ran at once";

    g_gates[1].complete(7);
    test::drainEvents();
    EXPECT_EQ(watch->value().value(), 207);
    // The listener hears a single change, loading to data(207); the dropped result of the first
    // build produced no event.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].first.isLoading());
    EXPECT_EQ(heard[0].second, AsyncValue<int>::data(207));

    // Key 3 starts a reload: the value is loading again but still carries 207, which both
    // valueOrNull() and value() return.
    container.set(keyProvider, 3);
    const AsyncValue<int> reloading = watch->value();
    EXPECT_TRUE(reloading.isLoading());
    ASSERT_NE(reloading.valueOrNull(), nullptr);
    EXPECT_EQ(*reloading.valueOrNull(), 207);
    EXPECT_EQ(reloading.value(), 207);

    // The failed reload gives an error state that is not loading; the old data stays reachable
    // through valueOrNull(), while value() rethrows and when() takes its error branch.
    g_gates[2].fail(std::make_exception_ptr(std::runtime_error("disk gone")));
    test::drainEvents();
    const AsyncValue<int> failed = watch->value();
    EXPECT_TRUE(failed.hasError());
    EXPECT_FALSE(failed.isLoading());
    EXPECT_EQ(*failed.valueOrNull(), 207) << "the previous data stays available";
    EXPECT_THROW(failed.value(), std::runtime_error);
    const QString shown = failed.when([](int) { return QStringLiteral("rows"); },
                                      [](std::exception_ptr) { return QStringLiteral("error"); },
                                      [] { return QStringLiteral("spinner"); });
    EXPECT_EQ(shown, QStringLiteral("error"));
}

TEST_F(AsyncProviders, aBuildThatResumesAfterDisposalChangesNothing)
{
    // Made on the heap so deleting it ends the only watch partway through the test.
    auto *screen = new QObject;
    container.watch(slowProvider, screen, [] {});
    delete screen;
    // Auto-disposal waits for a later turn of the event loop; the first onDispose callback counts
    // it.
    test::drainEvents();
    EXPECT_EQ(g_disposed, 1);

    // The build resumes after its provider was disposed; its late callback runs at once and
    // nothing else changes.
    g_gates[0].complete(1);
    test::drainEvents();
    EXPECT_EQ(g_lateCallbacks, 1);
    // A new watch starts from scratch.
    QObject again;
    EXPECT_TRUE(container.watch(slowProvider, &again, [] {})->value().isLoading());
    // A second gate shows the new watch started a fresh build instead of reusing the dead build's
    // result.
    EXPECT_EQ(g_gates.size(), 2u);
}

TEST_F(AsyncProviders, awaitingAnotherProvidersDataFollowsIt)
{
    QObject screen;
    // Only the slow provider pushes a gate, so one gate stands for both builds.
    auto *watch = container.watch(twiceSlowProvider, &screen, [] {});
    ASSERT_EQ(g_gates.size(), 1u);
    g_gates[0].complete(4);
    // The result has to pass through two awaiting builds, so the test spins the loop until data
    // arrives: 2 * (1 * 100 + 4) = 208.
    EXPECT_TRUE(test::spinUntil([&] { return watch->value().hasValue(); }));
    EXPECT_EQ(watch->value().value(), 208);

    // The key change rebuilds the slow provider, and with it the provider awaiting it: 2 * (2 *
    // 100 + 0) = 400.
    container.set(keyProvider, 2);
    ASSERT_EQ(g_gates.size(), 2u);
    g_gates[1].complete(0);
    EXPECT_TRUE(test::spinUntil([&] { return !watch->value().isLoading(); }));
    EXPECT_EQ(watch->value().value(), 400);
}

TEST_F(AsyncProviders, containerFutureWaitsForTheRunningBuild)
{
    QObject context;
    // The timer fires during test::await, after container.future has started the build and pushed
    // its gate, so back() is that build's gate: 1 * 100 + 9 = 109.
    QTimer::singleShot(0, &context, [] { g_gates.back().complete(9); });
    EXPECT_EQ(test::await(container.future(slowProvider)), 109);
}

TEST_F(AsyncProviders, streamErrorsBecomeErrorStatesAndTheStreamEndsWithTheProvider)
{
    auto *screen = new QObject;
    auto *watch = container.watch(feedProvider, screen, [] {});
    EXPECT_TRUE(watch->value().isLoading());
    // Stream events update the watched value while add() runs; no draining is needed before the
    // check.
    g_feed->add(1);
    EXPECT_EQ(watch->value(), AsyncValue<int>::data(1));

    // A stream error turns into an error state that keeps the last data, 1.
    g_feed->addError(std::make_exception_ptr(std::runtime_error("query failed")));
    EXPECT_TRUE(watch->value().hasError());
    EXPECT_EQ(*watch->value().valueOrNull(), 1);

    g_feed->add(2);
    EXPECT_EQ(watch->value(), AsyncValue<int>::data(2)) << "new data clears the error";

    // Dropping the last watcher disposes the provider on the next turn, which cancels its stream:
    // onStop runs once and the feed has no listeners left.
    delete screen;
    test::drainEvents();
    EXPECT_EQ(g_feedStops, 1);
    EXPECT_FALSE(g_feed->hasListeners());
}

TEST_F(AsyncProviders, aStreamHeldOnlyByItsProviderKeepsDeliveringUntilDisposal)
{
    auto *screen = new QObject;
    auto *watch = container.watch(ownedFeedProvider, screen, [] {});
    // The lock succeeds only if something besides the build, here the provider's stream, still
    // holds the controller.
    const auto source = g_ownedFeed.lock();
    ASSERT_TRUE(source) << "the provider holds its stream";
    source->add(7);
    EXPECT_EQ(watch->value(), AsyncValue<int>::data(7));

    delete screen;
    test::drainEvents();
    // The local shared pointer keeps the controller alive, so the test can see that disposal
    // removed the provider's listener.
    EXPECT_FALSE(source->hasListeners());
}

TEST_F(AsyncProviders, aNotifierSetsItsStateAndRebuildsOnTheSameObject)
{
    std::vector<std::pair<int, int>> heard;
    const Subscription subscription = container.listen(
        counterProvider, [&](int previous, int next) { heard.emplace_back(previous, next); });
    // The returned handle is compared at the end with a later notifier() call to show the object
    // survived two rebuilds.
    const auto notifier = container.notifier(counterProvider);
    notifier->increment();
    EXPECT_EQ(container.read(counterProvider), 11);

    notifier->restart();
    EXPECT_EQ(container.read(counterProvider), 10);
    container.set(keyProvider, 3);
    EXPECT_EQ(container.read(counterProvider), 30);
    EXPECT_EQ(container.notifier(counterProvider), notifier);
    // Three builds: the first read, restart(), and the key change.
    EXPECT_EQ(notifier->builds, 3);
    // Increment gives 10 to 11, restart gives 11 to 10, and key 3 gives 10 to 30.
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{10, 11}, {11, 10}, {10, 30}}));
}

TEST_F(AsyncProviders, aNotifierOperationReachesTheContainerWhileItsProviderIsWatched)
{
    QObject screen;
    auto *watch = container.watch(shelfProvider(3), &screen, [] {});
    EXPECT_EQ(watch->value(), AsyncValue<QList<int>>::data({3, 1}));

    // store raises the saving flag before its first suspension, so the flag is already true when
    // the call returns.
    QCoro::Task<int> stored = container.notifier(shelfProvider(3))->store(5);
    EXPECT_TRUE(container.read(savingProvider));
    g_gates.back().complete(7);
    // Stored 7 plus item 5 gives 12; the flag is lowered and the watched list becomes {7}.
    EXPECT_EQ(test::await(std::move(stored)), 12);
    EXPECT_FALSE(container.read(savingProvider));
    EXPECT_EQ(watch->value(), AsyncValue<QList<int>>::data({7}));
}

TEST_F(AsyncProviders, aNotifierOperationFinishesAfterItsProviderWasDisposed)
{
    // The usual case of a form saving through a member nothing watches: the member's state is
    // never built for it (a list nobody shows is not read), and the member goes meanwhile.
    const auto notifier = container.notifier(shelfProvider(4));
    QCoro::Task<int> stored = notifier->store(1);
    test::drainEvents();
    // Asking again for the same parameter gives a new object, which shows the first member was
    // dropped.
    EXPECT_NE(container.notifier(shelfProvider(4)), notifier) << "the member was dropped";
    EXPECT_EQ(g_disposed, 0) << "nothing was built";

    g_gates.back().complete(2);
    // Gate 2 plus item 1 gives 3, and the flag is lowered even though the member is gone.
    EXPECT_EQ(test::await(std::move(stored)), 3);
    EXPECT_FALSE(container.read(savingProvider)) << "the flag was lowered through the container";
}

TEST_F(AsyncProviders, aStreamNotifierMixesItsStreamWithItsOperations)
{
    QObject screen;
    auto *watch = container.watch(feedNotifierProvider, &screen, [] {});
    g_feed->add(1);
    // The operation replaces stream data 1 with 5; the stream's next event, 2, replaces it in
    // turn.
    container.notifier(feedNotifierProvider)->replace(5);
    EXPECT_EQ(watch->value(), AsyncValue<int>::data(5));
    g_feed->add(2);
    EXPECT_EQ(watch->value(), AsyncValue<int>::data(2));
}

} // namespace
