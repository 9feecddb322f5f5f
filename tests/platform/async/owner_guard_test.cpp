/*
 * Tests guardedBy, which stops a coroutine at an await once the QObject it works for is destroyed,
 * and Completer, which delivers one outcome to every task awaiting it. The Guards fixture gathers
 * every discarded error in a vector, so a test can rethrow one and check its type. Tasks are
 * either handed to fireAndForget, with errors landing in that vector, or awaited directly through
 * test::await.
 */
#include "platform/async/completer.h"
#include "platform/async/fire_and_forget.h"
#include "platform/async/owner_guard.h"
#include "support/async_test.h"

#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo;
using namespace std::chrono_literals;

namespace {

// Shaped like a screen's handler: awaits on behalf of `owner`, then touches it.
QCoro::Task<void> refreshAfter(QObject *owner, Completer<int> gate, int *touched)
{
    // If the owner was destroyed while waiting, this await throws OwnerGone, so neither the write
    // to touched nor the call on the dead owner below runs.
    const int value = co_await guardedBy(owner, gate.task());
    *touched = value;
    owner->setObjectName(QStringLiteral("refreshed"));
}

class Guards : public testing::Test
{
protected:
    void SetUp() override
    {
        // The sink captures this, so TearDown must remove it before the fixture is destroyed.
        setDiscardedErrorSink([this](std::exception_ptr error) { discarded.push_back(error); });
    }
    void TearDown() override { setDiscardedErrorSink(nullptr); }
    std::vector<std::exception_ptr> discarded;
};

TEST_F(Guards, aCoroutineWhoseOwnerDiedStopsAtItsNextAwait)
{
    auto *owner = new QObject;
    Completer<int> gate;
    int touched = 0;
    fireAndForget(refreshAfter(owner, gate, &touched));
    // The owner dies before the gate completes, so the guard finds it gone when the coroutine
    // resumes.
    delete owner;
    gate.complete(5);
    EXPECT_TRUE(test::spinUntil([&] { return !discarded.empty(); }));
    EXPECT_EQ(touched, 0) << "nothing after the await ran";
    EXPECT_THROW(std::rethrow_exception(discarded.front()), OwnerGone);
}

TEST_F(Guards, aLiveOwnerGetsTheResult)
{
    QObject owner;
    Completer<int> gate;
    int touched = 0;
    QCoro::Task<void> task = refreshAfter(&owner, gate, &touched);
    gate.complete(5);
    test::await(std::move(task));
    EXPECT_EQ(touched, 5);
    EXPECT_EQ(owner.objectName(), QStringLiteral("refreshed"));
}

TEST_F(Guards, throwsFromUnawaitedTasksAndTimerCallbacksDoNotEndTheProcess)
{
    // A throw before the first suspension is also routed to the sink rather than propagating out
    // of fireAndForget.
    fireAndForget([]() -> QCoro::Task<void> {
        throw std::runtime_error("fails before its first suspension");
        co_return;
    }());
    QObject context;
    QTimer::singleShot(1ms, &context, [] { guarded([] { throw std::runtime_error("timer tick failed"); }); });
    // Two errors are expected, one from the task above and one from the timer callback, which
    // needs the loop to run.
    EXPECT_TRUE(test::spinUntil([&] { return discarded.size() == 2; }));
}

TEST_F(Guards, aCompleterResumesItsWaitersOnALaterTurnWithTheFirstOutcome)
{
    Completer<int> completer;
    std::optional<int> seen;
    auto waiter = [](Completer<int> source, std::optional<int> *out) -> QCoro::Task<void> {
        *out = co_await source.task();
    };
    QCoro::Task<void> first = waiter(completer, &seen);
    completer.complete(1);
    // Later complete and fail calls are ignored, and the first value, 1, stays the outcome.
    completer.complete(2);
    completer.fail(std::make_exception_ptr(std::runtime_error("late")));
    // Waiters are resumed on a later turn of the event loop, so seen is still empty right after
    // complete().
    EXPECT_FALSE(seen) << "not resumed inside complete()";
    test::await(std::move(first));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(test::await(completer.task()), 1) << "a task made after completion is ready at once";
}

} // namespace
