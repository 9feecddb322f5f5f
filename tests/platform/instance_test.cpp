#include "platform/instance/single_instance.h"

#include "support/async_test.h"
#include "support/temp_dir.h"
#include "support/unwritable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quelmo;
using Outcome = instance::SingleInstance::Outcome;

namespace {

// A later start, as another process would make it: its own object, on a thread of its own, since
// it blocks while the running copy answers from this thread's event loop.
Outcome laterStart(const QString &folder, std::chrono::milliseconds wait = std::chrono::seconds(20))
{
    std::atomic<int> outcome{-1};
    std::thread start([&] {
        instance::SingleInstance later(folder, QStringLiteral("quelmo"));
        outcome = int(later.acquire(wait));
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

#ifndef Q_OS_WIN
// Another local account binds, in the shared temporary folder, the name a socket there would have
// had (it derives from the data folder's path), and answers every request as the running copy
// would. The running copy listens where that account cannot reach: a later start brings it, not
// the other account's socket, forward.
TEST(SingleInstance, aSocketAnotherAccountBoundInTheSharedTemporaryFolderGetsNoRequest)
{
    test::TempDir dir;
    const QString shared = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", shared.toUtf8());
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString guessed = QStringLiteral("quelmo-") +
                            QString::fromLatin1(QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(),
                                                                         QCryptographicHash::Sha256)
                                                    .toHex()
                                                    .left(16));
    QLocalServer squatter;
    ASSERT_TRUE(squatter.listen(guessed));
    int squatted = 0;
    QObject::connect(&squatter, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *socket = squatter.nextPendingConnection()) {
            ++squatted;
            socket->write("ok\n");
            socket->flush();
        }
    });
    {
        // The other account's socket cannot be removed by this one.
        test::ScopedUnwritable sharedFolder(shared);
        ASSERT_TRUE(sharedFolder.ok());
        instance::SingleInstance running(folder, QStringLiteral("quelmo"));
        ASSERT_EQ(running.acquire(), Outcome::first);
        EXPECT_TRUE(running.serverProblem().isEmpty()) << qPrintable(running.serverProblem());
        QSignalSpy asked(&running, &instance::SingleInstance::activationRequested);
        EXPECT_EQ(laterStart(folder), Outcome::alreadyRunning);
        EXPECT_TRUE(test::spinUntil([&] { return asked.count() == 1; }));
        EXPECT_EQ(squatted, 0);
    }
    qputenv("TMPDIR", previousTemp);
}

// A folder whose path is too long for a socket has its socket in the user's runtime folder; one
// whose socket cannot be made runs on, holding the lock, and says why later starts cannot reach it.
TEST(SingleInstance, aSocketThatCannotBeMadeInTheFolderIsMadeElsewhereOrSaidSo)
{
    test::TempDir dir;
    const QString deep = dir.filePath(QString(120, QLatin1Char('d')));
    {
        instance::SingleInstance running(deep, QStringLiteral("quelmo"));
        ASSERT_EQ(running.acquire(), Outcome::first);
        EXPECT_TRUE(running.serverProblem().isEmpty()) << qPrintable(running.serverProblem());
        QSignalSpy asked(&running, &instance::SingleInstance::activationRequested);
        EXPECT_EQ(laterStart(deep), Outcome::alreadyRunning);
        EXPECT_TRUE(test::spinUntil([&] { return asked.count() == 1; }));
    }

    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/quelmo.socket/in-the-way")));
    instance::SingleInstance running(folder, QStringLiteral("quelmo"));
    ASSERT_EQ(running.acquire(), Outcome::first);
    EXPECT_TRUE(running.serverProblem().contains(QStringLiteral("quelmo.socket")))
        << qPrintable(running.serverProblem());
    EXPECT_EQ(laterStart(folder, std::chrono::milliseconds(300)), Outcome::noAnswer);
}
#endif

// A lock file that names a live copy of the program but that no process holds: copied with its
// folder while that copy ran, or left by a copy that died when its process number went to
// another copy. The next start takes it over. A lock its copy really holds is never taken, even
// when that copy does not answer.
TEST(SingleInstance, aLockNoProcessHoldsIsTakenOverAndAHeldOneIsNot)
{
    test::TempDir dir;
    const QString original = dir.filePath(QStringLiteral("data"));
    const QString copied = dir.filePath(QStringLiteral("restored"));
    instance::SingleInstance running(original, QStringLiteral("quelmo"));
    ASSERT_EQ(running.acquire(), Outcome::first);
    ASSERT_TRUE(QDir().mkpath(copied));
    ASSERT_TRUE(QFile::copy(running.lockFilePath(), QDir(copied).filePath(QStringLiteral("quelmo.lock"))));

    instance::SingleInstance restored(copied, QStringLiteral("quelmo"));
    EXPECT_EQ(restored.acquire(std::chrono::milliseconds(300)), Outcome::first);
    QSignalSpy asked(&restored, &instance::SingleInstance::activationRequested);
    EXPECT_EQ(laterStart(copied), Outcome::alreadyRunning);
    EXPECT_TRUE(test::spinUntil([&] { return asked.count() == 1; }));

    // This thread does not run its event loop while the later start waits: the running copy holds
    // its lock but does not answer.
    QFile lock(running.lockFilePath());
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    const QByteArray before = lock.readAll();
    instance::SingleInstance later(original, QStringLiteral("quelmo"));
    EXPECT_EQ(later.acquire(std::chrono::milliseconds(300)), Outcome::noAnswer);
    lock.close();
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readAll(), before);
}
