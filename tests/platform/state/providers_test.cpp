/*
 * Tests the container's synchronous providers: a diamond of derived values, a settable value
 * derived from another, a family keyed by Period, the timing of auto-disposal, and error paths
 * such as throwing builds, mutual watching, runaway listeners and throwing listeners. The build
 * lambdas count into g_counts, which SetUp zeroes, so each test checks exactly how many builds and
 * disposals its steps cause. TearDown removes any discarded-error sink a test installed, so it
 * cannot outlive that test.
 */
#include "platform/async/completer.h"
#include "platform/state/state.h"
#include "support/async_test.h"

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace quelmo;
using namespace quelmo::state;

namespace {

// Counters the builds below report to; reset by each test's fixture.
struct Counts
{
    int doubled = 0;
    int sum = 0;
    int member = 0;
    int disposed = 0;
};
Counts g_counts;

// A diamond: total watches doubled and incremented, which both watch base.
inline const auto baseProvider = StateProvider<int>(1);
// Base 1 gives doubled 2, incremented 2 and total 4; base 5 gives 10 + 6 = 16.
inline const auto doubledProvider = Provider<int>([](Ref &ref) {
    ++g_counts.doubled;
    return ref.watch(baseProvider) * 2;
});
inline const auto incrementedProvider = Provider<int>([](Ref &ref) { return ref.watch(baseProvider) + 1; });
inline const auto totalProvider = Provider<int>([](Ref &ref) {
    ++g_counts.sum;
    return ref.watch(doubledProvider) + ref.watch(incrementedProvider);
});

// Shaped like the side menu's path: derived from the signed-in user, then overwritten by screens.
inline const auto userProvider = StateProvider<std::optional<QString>>(std::nullopt);
// A settable provider with a build: its value comes from the user until set() overrides it, and
// each change of the user or an invalidate() runs the build again.
inline const auto pathProvider =
    StateProvider<std::optional<QString>>([](Ref &ref) -> std::optional<QString> {
        if (ref.watch(userProvider))
            return QStringLiteral("/home");
        return std::nullopt;
    });

struct Period
{
    int from = 0;
    int to = 0;
    bool operator==(const Period &) const = default;
};
// Lets Period serve as a family parameter; hashing the upper bound with another seed keeps the XOR
// from being symmetric, so {1, 4} and {4, 1} are not bound to collide.
size_t qHash(const Period &period, size_t seed)
{
    return ::qHash(period.from, seed) ^ ::qHash(period.to, seed + 1);
}

inline const auto scaleProvider = StateProvider<int>(10);
inline const auto spanFamily = ProviderFamily<int, Period>(
    [](Ref &ref, const Period &period) {
        ++g_counts.member;
        ref.onDispose([] { ++g_counts.disposed; });
        // {1, 4} at scale 10 gives 30 and at scale 100 gives 300; {2, 4} at scale 10 gives 20.
        return (period.to - period.from) * ref.watch(scaleProvider);
    },
    AutoDispose);

// Built without AutoDispose, so its onDispose runs only when the container itself is destroyed.
inline const auto keptProvider = Provider<int>([](Ref &ref) {
    ref.onDispose([] { ++g_counts.disposed; });
    return 7;
});

// Any negative base makes the build throw, and read() then rethrows the same exception.
inline const auto failingProvider = Provider<int>([](Ref &ref) -> int {
    if (ref.watch(baseProvider) < 0)
        throw std::runtime_error("negative");
    return ref.watch(baseProvider);
});

// Two providers that watch each other.
extern const Provider<int> pingProvider;
inline const auto pongProvider = Provider<int>([](Ref &ref) { return ref.watch(pingProvider) + 1; });
// The extern declaration above lets pongProvider name pingProvider before it is defined; reading
// either one loops back to itself.
inline const Provider<int> pingProvider([](Ref &ref) { return ref.watch(pongProvider) + 1; });

class StateProviders : public testing::Test
{
protected:
    void SetUp() override { g_counts = {}; }
    void TearDown() override { setDiscardedErrorSink(nullptr); }
    Container container;
};

TEST_F(StateProviders, diamondRebuildsOnceAndListenersSeeASettledGraph)
{
    std::vector<std::pair<int, int>> heard;
    // The listener runs only after every provider in the diamond has been rebuilt, so its reads
    // already agree with next.
    const Subscription subscription = container.listen(totalProvider, [&](int previous, int next) {
        // Everything the listener reads is already up to date.
        EXPECT_EQ(next, container.read(doubledProvider) + container.read(incrementedProvider));
        heard.emplace_back(previous, next);
    });
    EXPECT_EQ(container.read(totalProvider), 4);
    EXPECT_EQ(g_counts.sum, 1);

    container.set(baseProvider, 5);
    // One change of base rebuilds the total once, not once per path through the diamond.
    EXPECT_EQ(g_counts.sum, 2);
    EXPECT_EQ(g_counts.doubled, 2);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{4, 16}}));

    // An equal value is no change: nothing rebuilds, nobody hears.
    container.set(baseProvider, 5);
    // An update that returns the same value counts as no change, just like setting an equal value.
    container.update(baseProvider, [](int value) { return value; });
    EXPECT_EQ(g_counts.sum, 2);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(StateProviders, unwatchedComputedValueRebuildsAtItsNextReadOnly)
{
    EXPECT_EQ(container.read(doubledProvider), 2);
    container.set(baseProvider, 2);
    container.set(baseProvider, 3);
    // Nothing watches doubled, so the two sets only mark it stale; it is rebuilt once, at the next
    // read.
    EXPECT_EQ(g_counts.doubled, 1);
    EXPECT_EQ(container.read(doubledProvider), 6);
    EXPECT_EQ(g_counts.doubled, 2);
}

TEST_F(StateProviders, settableValueDerivedFromAnotherIsResetByEachChangeOfIt)
{
    // With no user the derived path is nullopt.
    EXPECT_EQ(container.read(pathProvider), std::nullopt);
    container.set(userProvider, QStringLiteral("ana"));
    EXPECT_EQ(container.read(pathProvider), QStringLiteral("/home"));

    container.set(pathProvider, QStringLiteral("/settings"));
    EXPECT_EQ(container.read(pathProvider), QStringLiteral("/settings"));

    std::vector<std::optional<QString>> heard;
    const Subscription subscription =
        container.listen(pathProvider, [&](const std::optional<QString> &,
                                           const std::optional<QString> &next) { heard.push_back(next); });
    // A new user resets the path from /settings back to /home, and the listener hears exactly that
    // one change.
    container.set(userProvider, QStringLiteral("bob"));
    EXPECT_EQ(container.read(pathProvider), QStringLiteral("/home"));
    EXPECT_EQ(heard, (std::vector<std::optional<QString>>{QStringLiteral("/home")}));

    // Invalidating a settable value puts it back to its initial value.
    container.set(pathProvider, QStringLiteral("/planning"));
    // Invalidating throws away the set value and runs the build again, which gives /home while a
    // user is set.
    container.invalidate(pathProvider);
    EXPECT_EQ(container.read(pathProvider), QStringLiteral("/home"));
}

TEST_F(StateProviders, familyMembersAreSharedByEqualParametersAndRebuiltOncePerChange)
{
    QObject screenA;
    QObject screenB;
    int changesA = 0;
    int changesB = 0;
    auto *watchA = container.watch(spanFamily(Period{1, 4}), &screenA, [&](int) { ++changesA; });
    // Watch callbacks may take the new value or nothing; both watchers share the one member for
    // {1, 4}.
    auto *watchB = container.watch(spanFamily(Period{1, 4}), &screenB, [&] { ++changesB; });
    EXPECT_EQ(g_counts.member, 1);
    EXPECT_EQ(watchA->value(), 30);
    // A different Period builds a separate member, so the build count goes up to 2.
    EXPECT_EQ(container.read(spanFamily(Period{2, 4})), 20);
    EXPECT_EQ(g_counts.member, 2);

    container.set(scaleProvider, 100);
    EXPECT_EQ(watchB->value(), 300);
    EXPECT_EQ(changesA, 1);
    EXPECT_EQ(changesB, 1);
    // The shared member was rebuilt once; the unwatched one waits for its next read.
    EXPECT_EQ(g_counts.member, 3);
}

TEST_F(StateProviders, invalidatingAFamilyRebuildsEveryMemberAndAMemberOnlyItself)
{
    QObject screen;
    container.watch(spanFamily(Period{0, 1}), &screen, [] {});
    container.watch(spanFamily(Period{0, 2}), &screen, [] {});
    ASSERT_EQ(g_counts.member, 2);

    // Invalidating one watched member rebuilds only it, making 3; invalidating the family rebuilds
    // both members, making 5.
    container.invalidate(spanFamily(Period{0, 2}));
    EXPECT_EQ(g_counts.member, 3);
    container.invalidate(spanFamily);
    EXPECT_EQ(g_counts.member, 5);
    // A member that does not exist is not made by invalidating it.
    container.invalidate(spanFamily(Period{5, 9}));
    EXPECT_EQ(g_counts.member, 5);
}

TEST_F(StateProviders, autoDisposeHappensOneTurnAfterTheLastWatcherGoes)
{
    auto *first = new QObject;
    auto *second = new QObject;
    container.watch(spanFamily(Period{0, 3}), first, [] {});
    container.watch(spanFamily(Period{0, 3}), second, [] {});

    // One watcher is still left, so the member must survive the next turn.
    delete first;
    test::drainEvents();
    EXPECT_EQ(g_counts.disposed, 0) << "one watcher is left";

    delete second;
    // The last watcher is gone, but disposal is deferred to the next turn of the event loop.
    EXPECT_EQ(g_counts.disposed, 0) << "disposal waits for the next turn";
    test::drainEvents();
    EXPECT_EQ(g_counts.disposed, 1);

    // The next watch builds it again.
    QObject third;
    container.watch(spanFamily(Period{0, 3}), &third, [] {});
    // The build count reaches 2 because the disposed member had to be built again.
    EXPECT_EQ(g_counts.member, 2);
}

TEST_F(StateProviders, aWatcherComingBackWithinTheTurnKeepsTheProvider)
{
    auto *leaving = new QObject;
    container.watch(spanFamily(Period{0, 3}), leaving, [] {});
    delete leaving;
    QObject arriving;
    // A new watcher in the same turn cancels the pending disposal, so the member is neither
    // disposed nor rebuilt.
    container.watch(spanFamily(Period{0, 3}), &arriving, [] {});
    test::drainEvents();
    EXPECT_EQ(g_counts.disposed, 0);
    EXPECT_EQ(g_counts.member, 1);
}

TEST_F(StateProviders, readingAnAutoDisposingProviderKeepsItForOneTurnOnly)
{
    // Reading without watching keeps the member for the current turn: the second read reuses it,
    // and it is disposed once the loop turns.
    EXPECT_EQ(container.read(spanFamily(Period{0, 1})), 10);
    EXPECT_EQ(container.read(spanFamily(Period{0, 1})), 10);
    EXPECT_EQ(g_counts.member, 1);
    test::drainEvents();
    EXPECT_EQ(g_counts.disposed, 1);
}

TEST_F(StateProviders, aWatchHandleOfADestroyedOwnerStopsNotifications)
{
    int heard = 0;
    auto *screen = new QObject;
    container.watch(baseProvider, screen, [&] { ++heard; });
    container.set(baseProvider, 2);
    ASSERT_EQ(heard, 1);
    // Deleting the watch owner stops its callbacks right away, before any event is drained.
    delete screen;
    container.set(baseProvider, 3);
    EXPECT_EQ(heard, 1);
}

TEST_F(StateProviders, destroyingTheContainerDisposesKeptProviders)
{
    {
        // A container scoped to this block, so the test can check what its destruction disposes.
        Container own;
        EXPECT_EQ(own.read(keptProvider), 7);
        test::drainEvents();
        EXPECT_EQ(g_counts.disposed, 0) << "a kept provider is not auto-disposed";
    }
    EXPECT_EQ(g_counts.disposed, 1);
}

TEST_F(StateProviders, aFailingSynchronousBuildRethrowsOnReadAndRecovers)
{
    container.set(baseProvider, -1);
    EXPECT_THROW(container.read(failingProvider), std::runtime_error);
    container.set(baseProvider, 4);
    EXPECT_EQ(container.read(failingProvider), 4);
}

TEST_F(StateProviders, providersWatchingEachOtherFailInsteadOfRecursing)
{
    EXPECT_THROW(container.read(pingProvider), StateError);
}

TEST_F(StateProviders, aListenerThatKeepsChangingWhatItListensToIsCutOff)
{
    // Each change makes the listener set base again, which would never end; the container cuts the
    // chain off, and the value passes 2 without hanging.
    const Subscription subscription =
        container.listen(baseProvider, [&](int, int next) { container.set(baseProvider, next + 1); });
    container.set(baseProvider, 2);
    // Still responsive: the loop was stopped, and the container works on.
    const int reached = container.read(baseProvider);
    EXPECT_GT(reached, 2);
    container.set(scaleProvider, 3);
    EXPECT_EQ(container.read(scaleProvider), 3);
}

TEST_F(StateProviders, aThrowingListenerDoesNotStopTheOthers)
{
    int discarded = 0;
    // The exception from the first listener goes to this sink instead of propagating, and the
    // second listener still hears the change.
    setDiscardedErrorSink([&](std::exception_ptr) { ++discarded; });
    int heard = 0;
    const Subscription first =
        container.listen(baseProvider, [](int, int) { throw std::runtime_error("x"); });
    const Subscription second = container.listen(baseProvider, [&](int, int) { ++heard; });
    container.set(baseProvider, 9);
    EXPECT_EQ(discarded, 1);
    EXPECT_EQ(heard, 1);
}

} // namespace
