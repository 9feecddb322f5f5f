/*
 * Drives the sign-in notifier behind authUserProvider through login and logout against the
 * fixture's loopback server, fake secure store, preferences file and local user rows. Online, the
 * server decides, and the user, its API tokens and a locally signed user token are stored. Offline
 * or with the server unreachable, bcrypt hashes of live local rows decide, yet a reachable
 * server's refusal stands. Each test starts from one server user, u1, and a fresh container;
 * userAtNextStart builds a second container to see what stored state alone accepts. Later tests
 * tamper with that state, sign out, and search error texts and the log for secrets.
 */
#include "state/providers/auth_provider.h"

#include "state/providers/hotel_provider.h"

#include "state/services/auth_service.h"
#include "base/log_service.h"
#include "base/l10n/app_localizations.h"
#include "platform/crypto/bcrypt.h"
#include "platform/crypto/bytes.h"
#include "platform/crypto/jwt.h"
#include "platform/net/http_error.h"
#include "platform/storage/preferences_store.h"
#include "base/custom_exception.h"
#include "base/ex_to_string.h"

#include "support/app_fixture.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace quelmo;
using namespace quelmo::test;

namespace {

const QString awaEmail = QStringLiteral("awa@hotel.test");
const QString binetaEmail = QStringLiteral("bineta@hotel.test");
// Password of every account a test expects to sign in; refusals are provoked with other text such
// as "wrong".
const QString password = QStringLiteral("Tér@nga-2026");

// The message a screen shows for the failure of a task, in English.
QString messageOf(const std::function<void()> &action)
{
    // Runs the action and turns whatever it throws into the English text exToString gives a
    // screen, so tests compare what a user would read rather than exception types.
    try {
        action();
    } catch (...) {
        return exToString(lookupAppLocalizations(QStringLiteral("en")), std::current_exception());
    }
    // A successful action yields this marker, so an expected failure that did not happen shows up
    // plainly in the EXPECT_EQ output.
    return QStringLiteral("(no error)");
}

// Adds a state container and sign-in helpers on top of AppFixture.
class AuthNotifierTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Every test starts with u1 known to the server under this password, so online sign-ins
        // with that e-mail succeed unless a test adds faults.
        server.addUser(serverUserRecord(QStringLiteral("u1"), awaEmail), password);
    }

    void TearDown() override
    {
        // The container goes first, so its providers are destroyed before the base fixture's own
        // teardown runs.
        container.reset();
        AppFixture::TearDown();
    }

    // Awaits the notifier's login; a failure surfaces as the exception the future carries, which
    // tests catch or expect.
    UserModel login(const QString &email, const QString &typed, LoginOptions options = {})
    {
        return await(container->notifier(authUserProvider)->login(email, typed, options));
    }

    std::optional<UserModel> signedInUser() { return await(container->future(authUserProvider)); }

    // The signed-in user a new start of the application accepts.
    std::optional<UserModel> userAtNextStart()
    {
        // A fresh container has no in-memory sign-in, so what it resolves reflects stored state
        // rather than this test's container.
        state::Container next;
        return await(next.future(authUserProvider));
    }

    QString preferencesFile() const { return dir.filePath(QStringLiteral("preferences.ini")); }

    // A restart of the application after `edit` changed its preferences file.
    void restartAfter(const std::function<void(storage::PreferencesStore &)> &edit)
    {
        // The storage service is reset so nothing holds the preferences file while it is edited
        // directly. The inner scope flushes and ends that store before init reads the edited file.
        // The same fake secure store is attached again so the secrets survive the restart.
        StorageService::resetForTesting();
        {
            storage::PreferencesStore preferences(preferencesFile());
            preferences.open();
            edit(preferences);
            preferences.flush();
        }
        StorageService::setSecureStoreForTesting(secure);
        await(StorageService::init(preferencesFile()));
    }

    QString bcryptWithPrefix(const char *prefix) const
    {
        // Hashes the password at cost 4 and swaps the four-character version tag for prefix. If
        // the hash starts "$2b$04$…", prefix "$2y$" gives "$2y$04$…" with the rest unchanged, so
        // each bcrypt variant gets an otherwise valid hash.
        return QString::fromLatin1(prefix) + crypto::bcryptHash(password, 4).mid(4);
    }

    // Held through a pointer so TearDown can destroy it ahead of the base fixture.
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
};

TEST_F(AuthNotifierTest, anOnlineSignInStoresTheUserAndTheTokens)
{
    // Records each new value of isLoggingProvider, so the sequence shows when the flag rose and
    // fell.
    QList<bool> logging;
    const Subscription watch =
        container->listen(isLoggingProvider, [&](bool, bool next) { logging.append(next); });

    const UserModel user = login(awaEmail, password);
    EXPECT_EQ(user.id, QStringLiteral("u1"));
    // The flag is raised for the duration of the sign-in and lowered when it returns.
    EXPECT_EQ(logging, (QList<bool>{true, false}));
    EXPECT_EQ(server.requestsTo(QStringLiteral("auth/login")).size(), 1);

    const std::optional<UserModel> stored = StorageService::getUser();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, QStringLiteral("u1"));
    // The user is stored without its password, while three entries go to the secure store: the API
    // access and refresh tokens and a user token.
    EXPECT_FALSE(stored->password);
    EXPECT_TRUE(secure->value(QStringLiteral("api_token_key")));
    EXPECT_TRUE(secure->value(QStringLiteral("api_refresh_token_key")));
    const std::optional<QString> token = secure->value(QStringLiteral("user_token_key"));
    ASSERT_TRUE(token);
    // The locally signed user token verifies against exactly the stored user record.
    EXPECT_TRUE(await(AuthService::verifyLocalToken(*token, *stored)));
    // One remembered profile for the one account signed in.
    EXPECT_EQ(StorageService::getSavedUsers().size(), 1);

    // The in-memory state holds the signed-in user as well as storage.
    const auto current = container->read(authUserProvider);
    ASSERT_TRUE(current.hasValue());
    ASSERT_TRUE(current.value());
    EXPECT_EQ(current.value()->id, QStringLiteral("u1"));
    // Signed in online: the user is accepted at the next start although no local row holds it.
    EXPECT_TRUE(userAtNextStart());
}

TEST_F(AuthNotifierTest, theServersRefusalIsTheCredentialsOrThePasswordError)
{
    struct Case
    {
        bool pwdCheckOnly;
        const char *code;
        const char *message;
    };
    // Without pwdCheckOnly the server's refusal is the combined credentials error; with it, the
    // password-only error. Each case checks both the code and the English text.
    const Case cases[] = {{false, "INVALID_EMAIL_OR_PASSWORD", "Invalid email or password"},
                          {true, "INVALID_PASSWORD", "Incorrect password"}};
    for (const Case &c : cases) {
        std::string code;
        try {
            login(awaEmail, QStringLiteral("wrong"), {.pwdCheckOnly = c.pwdCheckOnly});
        } catch (const CustomException &error) {
            // what() carries the error code rather than a readable message; the readable text
            // comes from messageOf.
            code = error.what();
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(
            messageOf([&] { login(awaEmail, QStringLiteral("wrong"), {.pwdCheckOnly = c.pwdCheckOnly}); }),
            QString::fromLatin1(c.message));
        // A refusal writes nothing at all to the secure store, stores no user and leaves the
        // logging flag lowered.
        EXPECT_TRUE(secure->keys().isEmpty()) << c.code;
        EXPECT_FALSE(StorageService::getUser());
        EXPECT_FALSE(container->read(isLoggingProvider));
    }
}

TEST_F(AuthNotifierTest, offlineTheLocalBcryptHashDecides)
{
    // Offline, no request is made and the local row's hash alone decides.
    connectivity.setOnline(false);
    int n = 0;
    // All three bcrypt version tags must be accepted; each run uses its own row and e-mail and
    // must also be accepted at the next start.
    for (const char *prefix : {"$2a$", "$2b$", "$2y$"}) {
        const QString id = QStringLiteral("local-%1").arg(++n);
        const QString email = QStringLiteral("staff%1@hotel.test").arg(n);
        insertLocalUser(id, email, bcryptWithPrefix(prefix));
        EXPECT_EQ(login(email, password).id, id) << prefix;
        EXPECT_EQ(userAtNextStart().value_or(UserModel{}).id, id) << prefix;
    }
    // A row inserted with the final flag set, like the removed rows in the other tests, must not
    // sign in even with the right hash.
    insertLocalUser(QStringLiteral("gone"), QStringLiteral("gone@hotel.test"), bcryptWithPrefix("$2a$"),
                    true);

    struct Case
    {
        const char *email;
        const char *typed;
        bool pwdCheckOnly;
        const char *message;
    };
    // A wrong password, an unknown e-mail and a case-changed e-mail all give the credentials
    // error, because the e-mail match is exact and "STAFF1@…" finds no row. With pwdCheckOnly the
    // password error comes instead, also for the removed row whose hash would match.
    const Case cases[] = {
        {"staff1@hotel.test", "wrong", false, "Invalid email or password"},
        {"staff1@hotel.test", "wrong", true, "Incorrect password"},
        {"nobody@hotel.test", "Tér@nga-2026", false, "Invalid email or password"},
        {"STAFF1@hotel.test", "Tér@nga-2026", false, "Invalid email or password"},
        {"gone@hotel.test", "Tér@nga-2026", true, "Incorrect password"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageOf([&] {
                      login(QString::fromUtf8(c.email), QString::fromUtf8(c.typed),
                            {.pwdCheckOnly = c.pwdCheckOnly});
                  }),
                  QString::fromLatin1(c.message))
            << c.email;
    // None of these offline attempts reached the server.
    EXPECT_TRUE(server.requests().isEmpty());
    // Failed attempts leave the last accepted user, local-3, in storage.
    EXPECT_EQ(StorageService::getUser().value_or(UserModel{}).id, QStringLiteral("local-3"));
}

TEST_F(AuthNotifierTest, aServerThatCannotBeReachedLeavesTheSignInToTheLocalUsersButARefusalStands)
{
    // A local row for u1's e-mail with the right password, so a sign-in can fall back to it.
    insertLocalUser(QStringLiteral("local-awa"), awaEmail, crypto::bcryptHash(password, 4));
    // Receive timeout and deadline of 300 ms: the 1500 ms delay fault below outlasts them, so that
    // case ends as an unreachable server, as the dropped connection does.
    Http::resetForTesting();
    await(Http::init({.baseUrl = server.baseUrl(),
                      .connectTimeout = std::chrono::seconds(2),
                      .receiveTimeout = std::chrono::milliseconds(300),
                      .deadline = std::chrono::milliseconds(300)}));
    struct Case
    {
        const char *name;
        LoopbackFault fault;
    };
    const Case cases[] = {
        {"no connection", LoopbackFault{.times = 0, .drop = true}},
        {"no answer in time", LoopbackFault{.times = 0, .delay = std::chrono::milliseconds(1500)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared first so each case runs with only its own fault on auth/login.
        server.clearFaults();
        server.addFault(QStringLiteral("auth/login"), c.fault);
        // The server cannot be reached, so the local row with this e-mail and a matching hash
        // signs in.
        EXPECT_EQ(login(awaEmail, password).id, QStringLiteral("local-awa"));
        EXPECT_EQ(StorageService::getUser().value_or(UserModel{}).id, QStringLiteral("local-awa"));
        // The local hash refuses a wrong password with the usual credentials error.
        EXPECT_EQ(messageOf([&] { login(awaEmail, QStringLiteral("wrong")); }),
                  QStringLiteral("Invalid email or password"));
        // Nobody here to check against: the failure to reach the server is what the screen says.
        EXPECT_THROW(login(binetaEmail, password), net::HttpError);
    }
    // Each sign-in tried the server (Qt sends a request again once when a kept connection drops).
    EXPECT_GE(server.requestsTo(QStringLiteral("auth/login")).size(), 6);

    // The server answers: its refusal is not overridden by a local hash that matches.
    server.clearFaults();
    // The local hash is of "old" while the server knows this account under "new"; the two disagree
    // on purpose.
    insertLocalUser(QStringLiteral("local-bineta"), binetaEmail,
                    crypto::bcryptHash(QStringLiteral("old"), 4));
    server.addUser(serverUserRecord(QStringLiteral("u2"), binetaEmail), QStringLiteral("new"));
    EXPECT_EQ(messageOf([&] { login(binetaEmail, QStringLiteral("old")); }),
              QStringLiteral("Invalid email or password"));
    // The server's password signs in, and the server's id u2 is returned, not the local row's.
    EXPECT_EQ(login(binetaEmail, QStringLiteral("new")).id, QStringLiteral("u2"));
}

TEST_F(AuthNotifierTest, offlineEachLiveUserHoldingTheEmailIsCheckedForThePassword)
{
    // Two desks created the same person: two live rows share the e-mail, each with its own hash.
    connectivity.setOnline(false);
    const QString shared = QStringLiteral("twice@hotel.test");
    insertLocalUser(QStringLiteral("first"), shared, crypto::bcryptHash(QStringLiteral("first-pw"), 4));
    insertLocalUser(QStringLiteral("second"), shared, crypto::bcryptHash(QStringLiteral("second-pw"), 4));
    // Removed row with the same e-mail and its own hash.
    insertLocalUser(QStringLiteral("removed"), shared, crypto::bcryptHash(QStringLiteral("removed-pw"), 4),
                    true);
    // Each live row with the e-mail is tried, and the one whose hash matches the typed password is
    // the user returned.
    EXPECT_EQ(login(shared, QStringLiteral("first-pw")).id, QStringLiteral("first"));
    EXPECT_EQ(login(shared, QStringLiteral("second-pw")).id, QStringLiteral("second"));
    // The removed row's hash matches this password, yet it is skipped, so no live row matches.
    EXPECT_EQ(messageOf([&] { login(shared, QStringLiteral("removed-pw")); }),
              QStringLiteral("Invalid email or password"));
    // The last successful sign-in, second, is what storage keeps.
    EXPECT_EQ(StorageService::getUser().value_or(UserModel{}).id, QStringLiteral("second"));
}

TEST_F(AuthNotifierTest, anOfflineUserWithoutAHashHasItsOwnError)
{
    connectivity.setOnline(false);
    // An empty hash: a user with no local password.
    insertLocalUser(QStringLiteral("u9"), binetaEmail, QString());
    // Distinct from the credentials error a wrong password gives.
    EXPECT_THROW(login(binetaEmail, password), NoLocalPasswordError);
    EXPECT_FALSE(StorageService::getUser());
}

// The page opened after the sign-in is built at once: its hotel-scoped figures must find the hotel
// known then, not wait for its row to be read after the page.
TEST_F(AuthNotifierTest, theUsersHotelIsKnownWhenTheSignInReturns)
{
    connectivity.setOnline(false);
    seedHotel({.hotelId = QStringLiteral("h1")});
    insertLocalUser(QStringLiteral("local-awa"), awaEmail, crypto::bcryptHash(password, 4));
    login(awaEmail, password);
    // Read directly after login returns, without waiting for events, so the sign-in itself must
    // have set the hotel id from the seeded hotel h1.
    EXPECT_EQ(container->read(currentHotelIdProvider), std::optional(QStringLiteral("h1")));
}

TEST_F(AuthNotifierTest, theConnectivityIsReadAtEachSignIn)
{
    insertLocalUser(QStringLiteral("u1"), awaEmail, crypto::bcryptHash(password, 4));
    connectivity.setOnline(false);
    // Offline: no request.
    login(awaEmail, password);
    EXPECT_TRUE(server.requests().isEmpty());

    connectivity.setOnline(true);
    // Online again: this sign-in goes to the server.
    login(awaEmail, password);
    EXPECT_EQ(server.requestsTo(QStringLiteral("auth/login")).size(), 1);

    connectivity.setOnline(false);
    login(awaEmail, password);
    // Back offline, the total stays one, so each sign-in reads connectivity afresh rather than
    // keeping the first value.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AuthNotifierTest, aTamperedStoredUserIsNotAcceptedAtStartUp)
{
    // A second server account, u2; its sign-in and sign-out leave its profile among the remembered
    // ones that a case below copies in.
    server.addUser(serverUserRecord(QStringLiteral("u2"), binetaEmail), password);
    // Bineta is remembered on this machine; Awa is the signed-in user.
    login(binetaEmail, password);
    await(container->notifier(authUserProvider)->logout());
    login(awaEmail, password);
    // Baseline: before any edit, the next start accepts u1.
    ASSERT_EQ(userAtNextStart().value_or(UserModel{}).id, QStringLiteral("u1"));

    storage::PreferencesStore reader(preferencesFile());
    reader.open();
    // Original stored user text, user token and secret, kept to restore the machine after each
    // case.
    const QString storedText = *reader.text(QStringLiteral("user_key"));
    const QString token = *secure->value(QStringLiteral("user_token_key"));
    const QString secret = *secure->value(QStringLiteral("jwt_secret"));
    // Parses the original stored text each time, so every case changes one field of an otherwise
    // intact user.
    auto edited = [&](const char *key, const QJsonValue &value) {
        QJsonObject json = QJsonDocument::fromJson(storedText.toUtf8()).object();
        json.insert(QLatin1String(key), value);
        return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
    };
    // A random 64-byte secret that differs from the stored one.
    const QString otherSecret = QString::fromLatin1(
        crypto::base64UrlEncode(crypto::secureRandomBytes(64), crypto::Base64Padding::keep));

    struct Case
    {
        const char *name;
        std::function<void(storage::PreferencesStore &)> editPreferences;
        std::function<void()> editSecrets;
    };
    // Each case changes the stored user text, the user token, the secret or the local row; any one
    // of them must make the next start accept nobody.
    const Case cases[] = {
        {"e-mail edited", [&](auto &p) { p.setText("user_key", edited("email", binetaEmail)); }, [] {}},
        {"id edited", [&](auto &p) { p.setText("user_key", edited("id", "u2")); }, [] {}},
        {"remembered profile copied in",
         [&](auto &p) { p.setText("user_key", p.textList("saved_users_key")->front()); }, [] {}},
        {"not JSON", [&](auto &p) { p.setText("user_key", "{\"id\": "); }, [] {}},
        {"token removed", [](auto &) {}, [&] { await(secure->remove("user_token_key")); }},
        {"token of another secret", [](auto &) {},
         [&] {
             await(secure->write("user_token_key",
                                 crypto::signHs256Jwt({{"id", "u1"}, {"email", awaEmail}, {"iat", 1}},
                                                      otherSecret.toUtf8())));
         }},
        {"token with alg none", [](auto &) {},
         [&] {
             // Keeps the real payload but puts in a header declaring alg none and leaves the
             // signature empty.
             const QStringList parts = token.split('.');
             const QString none =
                 QString::fromLatin1(crypto::base64UrlEncode(R"({"alg":"none","typ":"JWT"})"));
             await(secure->write("user_token_key", none + '.' + parts[1] + '.'));
         }},
        {"secret replaced", [](auto &) {}, [&] { await(secure->write("jwt_secret", otherSecret)); }},
        {"local row deleted", [](auto &) {},
         [&] { insertLocalUser(QStringLiteral("u1"), awaEmail, crypto::bcryptHash(password, 4), true); }},
    };
    // Preferences are edited during a restart and secrets afterwards; then a fresh container must
    // refuse the stored user.
    for (const Case &c : cases) {
        restartAfter(c.editPreferences);
        c.editSecrets();
        EXPECT_FALSE(userAtNextStart()) << c.name;

        // Put the machine back as it was for the next case.
        restartAfter([&](auto &p) { p.setText("user_key", storedText); });
        await(secure->write("user_token_key", token));
        await(secure->write("jwt_secret", secret));
        // Switches to a new database file named after the case, leaving behind the row the
        // local-row case marked as deleted.
        AppDatabase::resetForTesting(dir.filePath(QString::fromLatin1(c.name)));
        // Restoration is asserted so each case starts from a state the next start accepts.
        ASSERT_TRUE(userAtNextStart()) << c.name;
    }
}

TEST_F(AuthNotifierTest, aSignOutKeepsTheRememberedProfilesAndTheSecret)
{
    login(awaEmail, password);
    QList<bool> logging;
    // Subscribed after the sign-in, so only the sign-out's changes are recorded.
    const Subscription watch =
        container->listen(isLoggingProvider, [&](bool, bool next) { logging.append(next); });

    await(container->notifier(authUserProvider)->logout());
    // Logout raises and lowers the logging flag too.
    EXPECT_EQ(logging, (QList<bool>{true, false}));
    EXPECT_FALSE(StorageService::getUser());
    // Of the secure entries only jwt_secret survives; the tokens are removed.
    EXPECT_EQ(secure->keys(), QStringList{QStringLiteral("jwt_secret")});
    // The remembered profile stays.
    EXPECT_EQ(StorageService::getSavedUsers().size(), 1);
    // The state keeps the user who signed out until the next sign-in.
    EXPECT_EQ(container->read(authUserProvider).value().value_or(UserModel{}).id, QStringLiteral("u1"));
    EXPECT_FALSE(userAtNextStart());

    // The next secure-store operation fails: logout throws the store's error, yet the logging flag
    // is still lowered.
    secure->failNextOperation();
    EXPECT_THROW(await(container->notifier(authUserProvider)->logout()), storage::SecureStoreError);
    EXPECT_FALSE(container->read(isLoggingProvider));
}

TEST_F(AuthNotifierTest, noPasswordTokenOrSecretReachesAnErrorTextOrTheLog)
{
    // The log goes to the test directory so its file can be read back below.
    LogService::setDocumentsFolderOverride(dir.path());
    await(LogService::init());
    login(awaEmail, password);
    // The typed password, both API tokens, the user token and the secret; none may appear in any
    // collected text.
    const QStringList secrets = {password, *secure->value(QStringLiteral("api_token_key")),
                                 *secure->value(QStringLiteral("api_refresh_token_key")),
                                 *secure->value(QStringLiteral("user_token_key")),
                                 *secure->value(QStringLiteral("jwt_secret"))};

    QStringList texts;
    // Keeps both the raw what() and the English screen text of each failure.
    auto collect = [&](const std::function<void()> &action) {
        try {
            action();
        } catch (const std::exception &error) {
            texts.append(QString::fromUtf8(error.what()));
            texts.append(exToString(lookupAppLocalizations(QStringLiteral("en")), error));
        }
    };
    // The typed text has the real password as its prefix, so echoing the input would leak it.
    collect([&] { login(awaEmail, password + QStringLiteral("x")); });
    // A 200 answer holding only the real access token, which the sign-in rejects; its error must
    // not quote that token.
    server.addFault(QStringLiteral("auth/login"),
                    LoopbackFault{.status = 200, .body = QJsonObject{{"accessToken", secrets[1]}}});
    collect([&] { login(awaEmail, password); });
    // Expired access tokens and a refused refresh make a signed-in GET fail.
    server.expireAccessTokens();
    server.addFault(QStringLiteral("auth/refresh"),
                    LoopbackFault::refusal(401, QStringLiteral("token_expired")));
    server.addRoute(
        "GET", QStringLiteral("rooms/sync"), LoopbackServer::Access::signedIn,
        [](const ReceivedRequest &, const QString &) { return LoopbackAnswer::json(QJsonObject{}); });
    collect([&] { await(http().get(QStringLiteral("/rooms/sync"))); });
    // Three failures with two texts each; fewer means one of the actions did not throw.
    ASSERT_EQ(texts.size(), 6);

    // The log file, written during all of the above, is checked as one more text.
    QFile log(LogService::instance().filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    texts.append(QString::fromUtf8(log.readAll()));
    // Restores the default log folder before the checks.
    LogService::setDocumentsFolderOverride(QString());
    for (const QString &text : texts)
        for (const QString &secret : secrets)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
}

} // namespace
