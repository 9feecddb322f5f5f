/*
 * Checks that an exception escaping a task started with fireAndForget, or a callback wrapped in
 * guarded, goes to the sink installed by setDiscardedErrorSink instead of leaving the process.
 * Each test installs a counting sink that captures a local by reference. It resets the sink to
 * nullptr before returning, so that no later error reaches a dead local.
 */
#include "platform/async/fire_and_forget.h"
#include "support/async_test.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo;
using namespace std::chrono_literals;

namespace {

QCoro::Task<void> throwAfterTimer(bool *reached)
{
    QTimer timer;
    timer.start(5ms);
    // The throw comes only after this suspension, so it surfaces when spinUntil runs the event
    // loop and the timer fires.
    co_await timer;
    *reached = true;
    throw std::runtime_error("late failure");
}

} // namespace

TEST(FireAndForget, exceptionAfterSuspensionIsDiscardedAndReported)
{
    int discarded = 0;
    setDiscardedErrorSink([&](std::exception_ptr) { ++discarded; });
    bool reached = false;
    fireAndForget(throwAfterTimer(&reached));
    EXPECT_TRUE(test::spinUntil([&] { return discarded == 1; }));
    EXPECT_TRUE(reached);
    setDiscardedErrorSink(nullptr);
}

TEST(FireAndForget, guardedCallbackSwallowsThrow)
{
    int discarded = 0;
    setDiscardedErrorSink([&](std::exception_ptr) { ++discarded; });
    guarded([] { throw std::logic_error("timer tick failed"); });
    // guarded reports synchronously: the count is already 1 without spinning the loop.
    EXPECT_EQ(discarded, 1);
    setDiscardedErrorSink(nullptr);
}
