/*
 * Tests StreamController and the Stream it hands out. The controller calls onStart when its first
 * listener arrives and onStop when its last one leaves, counting afresh on each such change. A
 * listener that arrives late gets only the most recent value, and errors reach an error callback
 * without ending the stream. A listener may cancel subscriptions while a value is being delivered.
 * map builds a derived stream that subscribes to its source only while it has listeners itself,
 * and turns a throw in the mapping function into an error event.
 */
#include "platform/async/stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace quelmo;

TEST(Stream, startsOnFirstListenerAndStopsAfterLast)
{
    int starts = 0, stops = 0;
    auto controller = StreamController<int>::create({.onStart = [&] { ++starts; }, .onStop = [&] { ++stops; }});
    auto first = controller->stream().listen([](int) {});
    auto second = controller->stream().listen([](int) {});
    EXPECT_EQ(starts, 1);
    // One listener remains, so onStop does not run yet.
    first.cancel();
    EXPECT_EQ(stops, 0);
    // Overwriting a Subscription with an empty one ends the old subscription just as cancel()
    // does, which drops the listener count to zero.
    second = Subscription();
    EXPECT_EQ(stops, 1);
    // A new first listener after a stop starts the source again, so starts becomes 2.
    auto again = controller->stream().listen([](int) {});
    EXPECT_EQ(starts, 2);
}

TEST(Stream, lateListenerReceivesTheLatestEventOnly)
{
    auto controller = StreamController<int>::create();
    // With no listener, values are not queued; only the latest is kept and replayed, so the
    // listener sees 2 and then 3, never 1.
    controller->add(1);
    controller->add(2);
    std::vector<int> seen;
    auto sub = controller->stream().listen([&](int v) { seen.push_back(v); });
    controller->add(3);
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(Stream, errorsReachErrorListenersAndValuesFollow)
{
    auto controller = StreamController<int>::create();
    std::vector<std::string> seen;
    auto sub = controller->stream().listen([&](int v) { seen.push_back(std::to_string(v)); },
                                           [&](std::exception_ptr e) {
                                               try {
                                                   std::rethrow_exception(e);
                                               } catch (const std::exception &ex) {
                                                   seen.push_back(ex.what());
                                               }
                                           });
    // The error goes to the second callback, and the stream still delivers 7 afterwards.
    controller->addError(std::make_exception_ptr(std::runtime_error("boom")));
    controller->add(7);
    EXPECT_EQ(seen, (std::vector<std::string>{"boom", "7"}));
}

TEST(Stream, listenerCancellingDuringDeliveryStopsOnlyItself)
{
    auto controller = StreamController<int>::create();
    Subscription a, b;
    int aCount = 0, bCount = 0;
    a = controller->stream().listen([&](int) {
        ++aCount;
        // Listener a cancels b during the delivery of 1, before b's turn, so b never runs; a's own
        // cancel keeps it from seeing 2.
        a.cancel();
        b.cancel();
    });
    b = controller->stream().listen([&](int) { ++bCount; });
    controller->add(1);
    controller->add(2);
    EXPECT_EQ(aCount, 1);
    EXPECT_EQ(bCount, 0);
}

TEST(Stream, mapTransformsAndTurnsThrowsIntoErrors)
{
    auto controller = StreamController<int>::create();
    // Trace: 2 gives "4", -1 throws and becomes one error event, and 5 gives "10".
    auto mapped = controller->stream().map([](const int &v) {
        if (v < 0)
            throw std::invalid_argument("negative");
        return std::to_string(v * 2);
    });
    std::vector<std::string> seen;
    int errors = 0;
    auto sub = mapped.listen([&](const std::string &s) { seen.push_back(s); }, [&](std::exception_ptr) { ++errors; });
    // Listening to the mapped stream puts a listener on the source controller, and cancelling it
    // at 358 removes that listener again.
    EXPECT_TRUE(controller->hasListeners());
    controller->add(2);
    controller->add(-1);
    controller->add(5);
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "10"}));
    EXPECT_EQ(errors, 1);
    sub.cancel();
    EXPECT_FALSE(controller->hasListeners());
}
