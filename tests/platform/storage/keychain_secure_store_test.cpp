#include "platform/storage/keychain_secure_store.h"

#include "support/async_test.h"
#include "support/temp_dir.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

using namespace quelmo;
using quelmo::storage::KeychainSecureStore;

namespace {

// Tests keep their entries under a service of their own, never the application's.
const QString testService = QStringLiteral("QuelmoTests");

QString uniqueKey()
{
    return QStringLiteral("test_%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace

// Runs against the unlocked keyring of the test session (scripts/test.sh).
TEST(KeychainSecureStore, writesReadsOverwritesAndRemovesThroughTheSystemStore)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run the tests with scripts/test.sh";
    KeychainSecureStore store(testService);
    const QString key = uniqueKey();
    const QString value = QString::fromUtf8("eyJhbGciOiJIUzI1NiJ9.réception-😀.sig");

    EXPECT_FALSE(test::await(store.read(key)).has_value());
    test::await(store.write(key, value));
    EXPECT_EQ(test::await(store.read(key)), value);

    test::await(store.write(key, QStringLiteral("second")));
    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("second"));

    test::await(store.remove(key));
    EXPECT_FALSE(test::await(store.read(key)).has_value());
    test::await(store.remove(key)); // removing what is not there is no failure
}

// With no reachable secure store the operations fail with the key and QtKeychain's reason, and
// the value is written nowhere. The operations run in a child process whose session bus address
// leads nowhere; the process has a fresh home, so its D-Bus library does not wait for one.
TEST(KeychainSecureStore, failsClearlyAndWritesNothingWhenTheSystemOffersNoSecureStore)
{
    test::TempDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + root.filePath(QStringLiteral("no-bus")));

    const QString secret =
        QStringLiteral("plain-text-must-not-appear-%1").arg(QUuid::createUuid().toString());
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(QUELMO_KEYCHAIN_PROBE), {testService, QStringLiteral("jwt_secret"), secret});
    // Only a guard against a hang; the failure comes within milliseconds.
    ASSERT_TRUE(probe.waitForFinished(120000)) << "the probe did not finish";
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();

    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("write: Secure store: cannot write \"jwt_secret\": ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("read: Secure store: cannot read \"jwt_secret\": ")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("remove: Secure store: cannot remove \"jwt_secret\": ")))
        << lines[2].toStdString();
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(secret));

    QDirIterator files(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << file.fileName().toStdString();
    }
}
