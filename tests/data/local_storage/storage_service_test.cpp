/*
 * Exercises StorageService, a static service over two stores: a preferences file holding the
 * signed-in user and the remembered profiles, and a replaceable secure store holding tokens and
 * the signing secret. Each test starts from a fresh temporary preferences file and an in-memory
 * secure store installed before init. restart() stands in for a new process: it resets the service
 * and initialises it again over a copy of the file. Substitute secure stores that throw on every
 * call, or that hold writes until released, let tests check failure handling and the order in
 * which the file and the secure store are written.
 */
#include "data/local_storage/storage_service.h"

#include "data/models/json_helpers.h"
#include "base/log_service.h"
#include "platform/crypto/bytes.h"
#include "platform/storage/keychain_secure_store.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/storage/preferences_store.h"
#include "support/async_test.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace quelmo;
using storage::MemorySecureStore;

namespace {

// Builds a fully populated user so tests can check which fields survive storage. The password
// holds a distinctive text that must never appear in the preferences file, and bytes is a short
// payload compared after reloads.
UserModel user(const QString &id, const QString &email, const QString &name = QStringLiteral("Awa"))
{
    return UserModel{.id = id,
                     .name = name,
                     .role = UserRole::reception,
                     .email = email,
                     .bytes = QByteArray::fromHex("89504e470d0a1a0a00ff0102"),
                     .password = QStringLiteral("$2a$10$storedHashThatMustNeverReachTheFile"),
                     .isActive = true,
                     .hotelId = QStringLiteral("h-1")};
}

// A machine whose system offers no secure store: every operation fails.
class NoSecureStore final : public storage::SecureStore
{
public:
    // The unreachable co_return makes this a coroutine, so the throw is captured in the returned
    // task and surfaces when the caller awaits it, not at the call itself.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        throw storage::SecureStoreError(storage::SecureStoreOperation::read, key,
                                        QStringLiteral("no secure store"));
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString key, QString) override
    {
        throw storage::SecureStoreError(storage::SecureStoreOperation::write, key,
                                        QStringLiteral("no secure store"));
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        throw storage::SecureStoreError(storage::SecureStoreOperation::remove, key,
                                        QStringLiteral("no secure store"));
        co_return;
    }
};

// A secure store whose writes complete only once release() is called, as a system store answers
// some turns of the event loop later.
class HeldSecureStore final : public storage::SecureStore
{
public:
    // Reads and removals pass straight through to the in-memory store; only writes are held.
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_store.read(std::move(key)); }
    QCoro::Task<void> write(QString key, QString value) override
    {
        // Waits for the gate's objectNameChanged signal, which release() emits by renaming it.
        // Writes started after release skip the wait, because the signal fires only once and would
        // never come again.
        if (!m_released)
            co_await qCoro(&m_gate, &QObject::objectNameChanged);
        co_await m_store.write(std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override { return m_store.remove(std::move(key)); }
    void release()
    {
        // The flag is set before the rename, so any write that begins after this call does not
        // wait on a signal that has already fired.
        m_released = true;
        m_gate.setObjectName(QStringLiteral("released"));
    }

private:
    MemorySecureStore m_store;
    // Only its objectNameChanged signal is used, as a one-shot event that qCoro can await.
    QObject m_gate;
    bool m_released = false;
};

// A user as the preferences keep it.
QString storageText(const UserModel &user)
{
    // Uses the same compact toStorageJson text the service keeps per user, so tests can seed a
    // preferences file by hand with entries the service accepts.
    return QString::fromUtf8(QJsonDocument(user.toStorageJson()).toJson(QJsonDocument::Compact));
}

// A missing id becomes an empty string, so the list keeps one entry per user in order and can be
// compared whole.
QStringList idsOf(const QList<UserModel> &users)
{
    QStringList ids;
    for (const UserModel &u : users)
        ids.append(u.id.value_or(QString()));
    return ids;
}

// Each test gets its own temporary folder. TearDown resets the static service so no signed-in
// state leaks into the next test.
class StorageServiceTest : public testing::Test
{
protected:
    void SetUp() override { start(m_dir.filePath(QStringLiteral("preferences.ini"))); }
    void TearDown() override { StorageService::resetForTesting(); }

    void start(const QString &file)
    {
        m_file = file;
        // The same secure store is installed on every start, so a restart keeps its contents while
        // the preferences come from a copied file.
        StorageService::setSecureStoreForTesting(m_secure);
        test::await(StorageService::init(file));
    }

    // A new process over the same stores: the file is copied, so what the new service reads is
    // what reached the disk, not a copy QSettings keeps in memory.
    void restart()
    {
        StorageService::resetForTesting();
        // Each restart gets a fresh name, for example restart-2.ini for the second, because
        // QFile::copy does not overwrite an existing file.
        const QString copy = m_dir.filePath(QStringLiteral("restart-%1.ini").arg(++m_restarts));
        // (No file yet when nothing was written to the preferences.)
        EXPECT_TRUE(!QFile::exists(m_file) || QFile::copy(m_file, copy));
        start(copy);
    }

    QByteArray fileContent() const
    {
        QFile file(m_file);
        // A missing or unopenable file reads as empty, so the contains() checks fail cleanly
        // instead of erroring.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempDir m_dir;
    QString m_file;
    int m_restarts = 0;
    // Shared with the service, so tests can inspect raw secure-store values by key alongside the
    // service's own reads.
    std::shared_ptr<MemorySecureStore> m_secure = std::make_shared<MemorySecureStore>();
};

} // namespace

// Saving with remember on for an id that is already remembered leaves the profile as first saved.
// The signed-in user and the token still take the second call's values.
TEST_F(StorageServiceTest, rememberingTheSameEmailTwiceKeepsOneProfileWithTheFirstSignInsData)
{
    test::await(StorageService::saveUser(user("u-1", "awa@hotel.test", "First"), "token-1", true));
    test::await(StorageService::saveUser(user("u-1", "awa@hotel.test", "Second"), "token-2", true));

    const QList<UserModel> saved = StorageService::getSavedUsers();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().name, "First");
    EXPECT_EQ(StorageService::getUser()->name, "Second");
    EXPECT_EQ(m_secure->value("user_token_key"), "token-2");
}

TEST_F(StorageServiceTest, signInWithoutRememberStoresUserAndTokenButNoProfile)
{
    test::await(StorageService::saveUser(user("u-1", "awa@hotel.test"), "token-1", false));
    EXPECT_EQ(StorageService::getUser()->id, "u-1");
    EXPECT_EQ(m_secure->value("user_token_key"), "token-1");
    // With remember off, only the signed-in user and its token are stored.
    EXPECT_TRUE(StorageService::getSavedUsers().isEmpty());
}

TEST_F(StorageServiceTest, profilesAreUpdatedAndRemovedByIdEvenAfterTheirEmailChanged)
{
    test::await(StorageService::saveUser(user("u-1", "awa@hotel.test"), "t", true));
    test::await(StorageService::saveUser(user("u-2", "ibou@hotel.test"), "t", true));

    UserModel renamed = user("u-1", "awa.diop@hotel.test", "Awa Diop");
    test::await(StorageService::updateSavedUser(renamed));
    // u-1 keeps its place at the front, which shows the update replaces the profile in place
    // rather than appending it.
    EXPECT_EQ(idsOf(StorageService::getSavedUsers()), QStringList({"u-1", "u-2"}));
    EXPECT_EQ(StorageService::getSavedUsers().first().email, "awa.diop@hotel.test");
    // The signed-in user is u-2, so only the profile changed.
    EXPECT_EQ(StorageService::getUser()->id, "u-2");

    // Updating the signed-in user rewrites the stored user too; a user who is not remembered is
    // not added.
    test::await(StorageService::updateSavedUser(user("u-2", "ibou@hotel.test", "Ibou")));
    EXPECT_EQ(StorageService::getUser()->name, "Ibou");
    // u-9 was never remembered, so updating it leaves the list unchanged.
    test::await(StorageService::updateSavedUser(user("u-9", "other@hotel.test")));
    EXPECT_EQ(idsOf(StorageService::getSavedUsers()), QStringList({"u-1", "u-2"}));

    // Removing an id that has no profile changes nothing.
    test::await(StorageService::removeSavedUser("unknown"));
    EXPECT_EQ(idsOf(StorageService::getSavedUsers()), QStringList({"u-1", "u-2"}));
    test::await(StorageService::removeSavedUser("u-1"));
    EXPECT_EQ(idsOf(StorageService::getSavedUsers()), QStringList({"u-2"}));
}

TEST_F(StorageServiceTest, overlappingProfileChangesAreAllKept)
{
    test::await(StorageService::saveUser(user("u-1", "awa@hotel.test"), "t", true));
    test::await(StorageService::saveUser(user("u-2", "ibou@hotel.test"), "t", true));

    // Started together, none awaited before the others begin: the sign-ins suspend on the secure
    // store while the other changes run.
    std::vector<QCoro::Task<void>> running;
    running.push_back(StorageService::saveUser(user("u-3", "fatou@hotel.test"), "t", true));
    running.push_back(StorageService::removeSavedUser("u-1"));
    running.push_back(StorageService::saveUser(user("u-4", "moussa@hotel.test"), "t", true));
    running.push_back(StorageService::updateSavedUser(user("u-2", "ibou@hotel.test", "Ibou")));
    for (QCoro::Task<void> &task : running)
        test::await(std::move(task));

    const QList<UserModel> saved = StorageService::getSavedUsers();
    // The result shows each change was applied to the latest list: u-1 is gone, both sign-ins were
    // added, and u-2 was updated in place. None of them overwrote another.
    EXPECT_EQ(idsOf(saved), QStringList({"u-2", "u-3", "u-4"}));
    EXPECT_EQ(saved.first().name, "Ibou");
}

TEST_F(StorageServiceTest, signOutKeepsProfilesAndSecretWhileUserAndTokensAreGone)
{
    test::await(StorageService::saveUser(user("u-1", "awa@hotel.test"), "local-token", true));
    test::await(StorageService::saveApiTokens("access", "refresh"));
    EXPECT_EQ(test::await(StorageService::getApiToken()), "access");
    EXPECT_EQ(test::await(StorageService::getApiRefreshToken()), "refresh");
    const QString secret = test::await(StorageService::getOrCreateJwtSecret());

    test::await(StorageService::clearStorage());
    // The restart shows the clear reached the file and the secure store, not just memory. Profiles
    // and the signing secret are expected to outlive a sign-out.
    restart();
    EXPECT_EQ(StorageService::getUser(), std::nullopt);
    EXPECT_EQ(test::await(StorageService::getApiToken()), std::nullopt);
    EXPECT_EQ(test::await(StorageService::getApiRefreshToken()), std::nullopt);
    EXPECT_EQ(m_secure->value("user_token_key"), std::nullopt);
    EXPECT_EQ(idsOf(StorageService::getSavedUsers()), QStringList({"u-1"}));
    EXPECT_EQ(test::await(StorageService::getOrCreateJwtSecret()), secret);
}

TEST_F(StorageServiceTest, signingSecretIsMadeOnceAndStableAcrossRestarts)
{
    // Two first calls at the same time share one secret.
    QCoro::Task<QString> first = StorageService::getOrCreateJwtSecret();
    QCoro::Task<QString> second = StorageService::getOrCreateJwtSecret();
    const QString secret = test::await(std::move(first));
    EXPECT_EQ(test::await(std::move(second)), secret);

    // Padded base64 of 64 bytes takes ceil(64 / 3) = 22 groups of 4 characters, which is 88.
    EXPECT_EQ(secret.size(), 88);
    const std::optional<QByteArray> raw =
        crypto::base64UrlDecode(secret.toLatin1(), crypto::Base64Padding::keep);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), 64);
    // The secret is kept in the secure store under jwt_secret, which is how it survives the
    // restart below.
    EXPECT_EQ(m_secure->value("jwt_secret"), secret);

    restart();
    EXPECT_EQ(test::await(StorageService::getOrCreateJwtSecret()), secret);
    EXPECT_EQ(test::await(StorageService::getOrCreateJwtSecret()), secret);
}

TEST_F(StorageServiceTest, secretsAndPasswordsNeverReachThePreferencesFile)
{
    const UserModel signedIn = user("u-1", "awa@hotel.test");
    test::await(StorageService::saveUser(signedIn, "local-token-value", true));
    test::await(StorageService::saveApiTokens("access-token-value", "refresh-token-value"));
    const QString secret = test::await(StorageService::getOrCreateJwtSecret());
    restart();

    // The file is read after a restart, so it holds what was actually flushed to disk.
    const QByteArray content = fileContent();
    ASSERT_TRUE(content.contains("awa@hotel.test"));
    for (const QString &hidden :
         {*signedIn.password, QStringLiteral("local-token-value"), QStringLiteral("access-token-value"),
          QStringLiteral("refresh-token-value"), secret}) {
        SCOPED_TRACE(hidden.toStdString());
        EXPECT_FALSE(content.contains(hidden.toUtf8()));
    }
    // The password is dropped on save, not just left out of the file: the reloaded user and
    // profile have none.
    EXPECT_EQ(StorageService::getUser()->password, std::nullopt);
    EXPECT_EQ(StorageService::getSavedUsers().first().password, std::nullopt);
    // The picture bytes do round-trip, even though they also go through storage.
    EXPECT_EQ(StorageService::getUser()->bytes, signedIn.bytes);
}

TEST_F(StorageServiceTest, aSignedInUserReachesTheFileOnlyWithItsStoredToken)
{
    const auto held = std::make_shared<HeldSecureStore>();
    StorageService::setSecureStoreForTesting(held);
    QCoro::Task<void> saving = StorageService::saveUser(user("u-1", "awa@hotel.test"), "t", true);
    // A few event-loop turns let the sign-in run as far as it can while its token write is held.
    // The user must not be in the file yet, so the file never names a user whose token is missing.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(fileContent().contains("u-1"));

    held->release();
    test::await(std::move(saving));
    EXPECT_TRUE(fileContent().contains("u-1"));
    restart();
    EXPECT_EQ(StorageService::getUser()->id, "u-1");
    EXPECT_EQ(idsOf(StorageService::getSavedUsers()), QStringList({"u-1"}));
}

// The remembered profiles written while a sign-in's token is being stored (a profile removed) do
// not take the picture of the user signing in: the user keeps it once signed in, also after a restart.
TEST_F(StorageServiceTest, theSignedInUsersPictureStaysWhenTheProfilesAreWrittenDuringItsSignIn)
{
    UserModel awa = user("u-1", "awa@hotel.test");
    awa.bytes = crypto::secureRandomBytes(2048);
    test::await(StorageService::saveUser(awa, "t", true));
    UserModel ibou = user("u-2", "ibou@hotel.test", "Ibou");
    ibou.bytes = crypto::secureRandomBytes(2048);

    // The held store is swapped in only after u-1 is saved, so only u-2's sign-in suspends on its
    // token write. Meanwhile, removing the unknown u-3 writes the profiles.
    const auto held = std::make_shared<HeldSecureStore>();
    StorageService::setSecureStoreForTesting(held);
    // remember is off, so u-2 becomes the signed-in user without gaining a profile.
    QCoro::Task<void> saving = StorageService::saveUser(ibou, "t2", false);
    test::await(StorageService::removeSavedUser("u-3"));
    held->release();
    test::await(std::move(saving));
    EXPECT_EQ(StorageService::getUser()->bytes, ibou.bytes);
    restart();
    EXPECT_EQ(StorageService::getUser()->bytes, ibou.bytes);
    // u-1's remembered profile keeps its own picture and is not given the signing-in user's
    // picture.
    EXPECT_EQ(StorageService::getSavedUsers().first().bytes, awa.bytes);
}

TEST_F(StorageServiceTest, secureStoreFailuresReachTheCallerAndLeaveNoHalfDoneState)
{
    test::await(StorageService::saveUser(user("u-1", "awa@hotel.test"), "t", true));

    // The next secure-store call fails. The sign-in throws, and neither the signed-in user nor the
    // profiles change.
    m_secure->failNextOperation();
    EXPECT_THROW(test::await(StorageService::saveUser(user("u-2", "ibou@hotel.test"), "t2", true)),
                 storage::SecureStoreError);
    EXPECT_EQ(StorageService::getUser()->id, "u-1");
    EXPECT_EQ(idsOf(StorageService::getSavedUsers()), QStringList({"u-1"}));

    m_secure->failNextOperation();
    EXPECT_THROW(test::await(StorageService::getOrCreateJwtSecret()), storage::SecureStoreError);
    EXPECT_EQ(test::await(StorageService::getOrCreateJwtSecret()).size(), 88); // the next call retries

    m_secure->failNextOperation();
    // A failed secure-store removal during clearStorage is reported to the caller too.
    EXPECT_THROW(test::await(StorageService::clearStorage()), storage::SecureStoreError);
}

// A large picture is kept once, in a file of its own, whatever the number of copies of its user:
// the preferences stay small, so saving them never freezes the window.
TEST_F(StorageServiceTest, aLargePictureIsKeptOnceBesideTheSmallPreferencesAndStillShows)
{
    // Pictures go into a folder beside the preferences file in the temporary directory.
    const QDir folder(m_dir.filePath(QStringLiteral("profile_pictures")));
    const auto pictureFiles = [&folder] { return folder.entryList(QDir::Files).size(); };
    const QByteArray first = crypto::secureRandomBytes(1024 * 1024);
    const QByteArray second = crypto::secureRandomBytes(512 * 1024);
    UserModel awa = user("u-1", "awa@hotel.test");
    awa.bytes = first;
    test::await(StorageService::saveUser(awa, "t", true));
    // A 1 MiB picture with a preferences file under 4096 bytes shows the picture was written
    // outside the preferences.
    EXPECT_LT(fileContent().size(), 4096);
    EXPECT_EQ(pictureFiles(), 1);

    // Signed in again with another picture: the remembered profile keeps the first one.
    awa.bytes = second;
    test::await(StorageService::saveUser(awa, "t", true));
    // There are now two files: the profile still refers to the first picture and the signed-in
    // user to the second.
    EXPECT_EQ(pictureFiles(), 2);
    restart();
    EXPECT_EQ(StorageService::getUser()->bytes, second);
    EXPECT_EQ(StorageService::getSavedUsers().first().bytes, first);

    // A profile change gives both copies the new picture; the older file goes.
    test::await(StorageService::updateSavedUser(awa));
    EXPECT_EQ(StorageService::getSavedUsers().first().bytes, second);
    // Both copies now share one picture, so the file of the first picture is deleted.
    EXPECT_EQ(pictureFiles(), 1);
    // clearStorage removes the signed-in user. The profile, and the picture file it uses, must
    // remain.
    test::await(StorageService::clearStorage());
    restart();
    EXPECT_EQ(StorageService::getSavedUsers().first().bytes, second)
        << "a remembered profile shows its picture";
    test::await(StorageService::removeSavedUser("u-1"));
    // With neither a user nor a profile left, no picture file remains.
    EXPECT_EQ(pictureFiles(), 0);
    EXPECT_LT(fileContent().size(), 4096);
}

// Files written with the pictures inline in every copy still read, and shrink at the next start.
TEST_F(StorageServiceTest, preferencesHoldingPicturesInlineStillReadAndShrink)
{
    UserModel awa = user("u-1", "awa@hotel.test");
    awa.bytes = crypto::secureRandomBytes(256 * 1024);
    UserModel ibou = user("u-2", "ibou@hotel.test", "Ibou");
    // Serialises whole users, bytes included, so the file is seeded with pictures inline. It is
    // written directly through PreferencesStore, bypassing the service.
    const auto inline_ = [](const UserModel &u) {
        return QString::fromUtf8(QJsonDocument(u.toStorageJson()).toJson(QJsonDocument::Compact));
    };
    {
        storage::PreferencesStore raw(m_dir.filePath(QStringLiteral("inline.ini")));
        raw.open();
        raw.setText("user_key", inline_(awa));
        raw.setTextList("saved_users_key", {inline_(awa), inline_(ibou)});
        raw.flush();
        m_file = raw.filePath();
    }
    // Two inline copies of a 256 KiB picture must make the file larger than 512 KiB, which
    // confirms the seed really holds the pictures inline.
    ASSERT_GT(fileContent().size(), 2 * 256 * 1024);
    StorageService::resetForTesting();
    start(m_file);
    EXPECT_EQ(StorageService::getUser()->bytes, awa.bytes);
    const QList<UserModel> saved = StorageService::getSavedUsers();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].bytes, awa.bytes);
    EXPECT_EQ(saved[1].bytes, ibou.bytes);
    EXPECT_EQ(saved[1].name, QStringLiteral("Ibou"));
    // After start the file is under 4096 bytes, so init moved the pictures out and rewrote the
    // preferences.
    EXPECT_LT(fileContent().size(), 4096);
}

TEST_F(StorageServiceTest, storedTextsThatAreNoUserAreResetWithALogLineNamingTheirKey)
{
    const test::TempDir documents;
    // Logs go to a temporary folder so the test can read the log file afterwards.
    LogService::setDocumentsFolderOverride(documents.path());
    test::await(LogService::init());
    const QString kept = storageText(user("u-1", "awa@hotel.test"));
    storage::PreferencesStore raw(m_dir.filePath(QStringLiteral("corrupt.ini")));
    raw.open();
    raw.setText("user_key", "{not json");
    // An entry whose id is a number is not a readable user. The second entry is a valid one.
    raw.setTextList("saved_users_key", {R"({"id": 5})", kept});
    raw.flush();
    StorageService::resetForTesting();
    start(raw.filePath());

    EXPECT_EQ(StorageService::getUser(), std::nullopt);
    EXPECT_EQ(idsOf(StorageService::getSavedUsers()),
              QStringList{QStringLiteral("u-1")}); // the readable one stays
    // Signing in again works and remembers the profile beside the one kept.
    test::await(StorageService::saveUser(user("u-2", "ibou@hotel.test"), "t2", true));
    EXPECT_EQ(StorageService::getUser()->id, "u-2");
    restart();
    EXPECT_EQ(idsOf(StorageService::getSavedUsers()), (QStringList{"u-1", "u-2"}));

    QFile log(LogService::instance().filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("\"user_key\" could not be read and was reset")))
        << logged.toStdString();
    // For a list, the log line names the key and the count of entries dropped out of the total,
    // here 1 of 2.
    EXPECT_TRUE(
        logged.contains(QStringLiteral("\"saved_users_key\" could not be read and was reset: 1 of 2")))
        << logged.toStdString();
    // The unreadable stored text itself must not be copied into the log.
    EXPECT_FALSE(logged.contains(QStringLiteral("{not json")));
    // Clears the override so later tests log to the usual place.
    LogService::setDocumentsFolderOverride(QString());
}

TEST_F(StorageServiceTest, operationsBeforeInitFail)
{
    StorageService::resetForTesting();
    // Both the synchronous getter and the coroutine calls throw StorageNotInitializedError before
    // init.
    EXPECT_THROW(StorageService::getUser(), StorageNotInitializedError);
    EXPECT_THROW(test::await(StorageService::clearStorage()), StorageNotInitializedError);
}

TEST_F(StorageServiceTest, withoutASecureStoreSecretsAreRefusedAndNeverWrittenElsewhere)
{
    StorageService::setSecureStoreForTesting(std::make_shared<NoSecureStore>());
    EXPECT_THROW(
        test::await(StorageService::saveUser(user("u-1", "awa@hotel.test"), "local-token-value", true)),
        storage::SecureStoreError);
    EXPECT_THROW(test::await(StorageService::saveApiTokens("access-token-value", "refresh-token-value")),
                 storage::SecureStoreError);
    EXPECT_THROW(test::await(StorageService::getOrCreateJwtSecret()), storage::SecureStoreError);
    EXPECT_THROW(test::await(StorageService::getApiToken()), storage::SecureStoreError);

    // Every call above failed, so no user was stored either.
    EXPECT_EQ(StorageService::getUser(), std::nullopt);
    // resetForTesting flushes the preferences, so the checks see anything the failed calls may
    // have written.
    StorageService::resetForTesting(); // writes the file
    const QByteArray content = fileContent();
    EXPECT_FALSE(content.contains("token-value"));
    EXPECT_FALSE(content.contains("jwt_secret"));
}

// Runs against the unlocked keyring of the test session (scripts/test.sh).
TEST_F(StorageServiceTest, tokensGoThroughTheSystemSecureStore)
{
    // The keychain store needs a session bus, so the test is skipped where none exists.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run the tests with scripts/test.sh";
    // A service name of the tests' own, never the application's entries.
    const QString service =
        QStringLiteral("QuelmoTests-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    auto keychain = std::make_shared<storage::KeychainSecureStore>(service);
    StorageService::setSecureStoreForTesting(keychain);

    test::await(StorageService::saveApiTokens("access-token", "refresh-token"));
    EXPECT_EQ(test::await(StorageService::getApiToken()), "access-token");
    EXPECT_EQ(test::await(StorageService::getApiRefreshToken()), "refresh-token");
    // Reading the entry straight from the keychain shows the access token really went to the
    // system store under api_token_key.
    EXPECT_EQ(test::await(keychain->read("api_token_key")), "access-token");

    test::await(StorageService::clearStorage());
    EXPECT_EQ(test::await(StorageService::getApiToken()), std::nullopt);
    // After the clear, the refresh token is gone from the system store itself, not just from the
    // service's reads.
    EXPECT_EQ(test::await(keychain->read("api_refresh_token_key")), std::nullopt);
}
