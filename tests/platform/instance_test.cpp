#include "platform/instance/single_instance.h"

#include "support/async_test.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quelmo;
using Outcome = instance::SingleInstance::Outcome;

namespace {

// A later start, as another process would make it: its own object, on a thread of its own, since
// it blocks while the running copy answers from this thread's event loop.
Outcome laterStart(const QString &folder)
{
    std::atomic<int> outcome{-1};
    std::thread start([&] {
        instance::SingleInstance later(folder, QStringLiteral("quelmo"));
        outcome = int(later.acquire(std::chrono::seconds(20)));
    });
    test::spinUntil([&] { return outcome.load() >= 0; }, std::chrono::seconds(30));
    start.join();
    return Outcome(outcome.load());
}

} // namespace

TEST(SingleInstance, aLaterStartIsToldToEndAndTheRunningCopyIsAskedToComeForward)
{
    test::TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    instance::SingleInstance running(folder, QStringLiteral("quelmo"));
    ASSERT_EQ(running.acquire(), Outcome::first);
    QSignalSpy asked(&running, &instance::SingleInstance::activationRequested);

    EXPECT_EQ(laterStart(folder), Outcome::alreadyRunning);
    EXPECT_TRUE(test::spinUntil([&] { return asked.count() == 1; }));
}

TEST(SingleInstance, eachUserFolderHasItsOwnCopyAndTheLockGoesWithTheObject)
{
    test::TempDir dir;
    const QString first = dir.filePath(QStringLiteral("one"));
    const QString second = dir.filePath(QStringLiteral("two"));
    {
        instance::SingleInstance running(first, QStringLiteral("quelmo"));
        ASSERT_EQ(running.acquire(), Outcome::first);
        instance::SingleInstance other(second, QStringLiteral("quelmo"));
        EXPECT_EQ(other.acquire(), Outcome::first);
        EXPECT_NE(running.serverName(), other.serverName());
    }
    instance::SingleInstance again(first, QStringLiteral("quelmo"));
    EXPECT_EQ(again.acquire(), Outcome::first);
}

TEST(SingleInstance, aFolderThatCannotBeMadeLeavesTheLockUnavailable)
{
    test::TempDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    instance::SingleInstance blocked(blocker + QStringLiteral("/data"), QStringLiteral("quelmo"));
    EXPECT_EQ(blocked.acquire(), Outcome::unavailable);
}
