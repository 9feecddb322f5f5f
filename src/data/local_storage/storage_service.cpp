#include "data/local_storage/storage_service.h"

#include "data/local_storage/stored_pictures.h"
#include "data/models/json_helpers.h"
#include "base/log_service.h"
#include "platform/async/completer.h"
#include "platform/async/fire_and_forget.h"
#include "platform/crypto/bytes.h"
#include "platform/storage/keychain_secure_store.h"
#include "platform/storage/preferences_store.h"
#include "base/local_file_error.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace quelmo {
namespace {

const QString userKey = QStringLiteral("user_key");
const QString savedUsersKey = QStringLiteral("saved_users_key");
const QString userTokenKey = QStringLiteral("user_token_key");
const QString apiTokenKey = QStringLiteral("api_token_key");
const QString apiRefreshTokenKey = QStringLiteral("api_refresh_token_key");
const QString jwtSecretKey = QStringLiteral("jwt_secret");

constexpr qsizetype jwtSecretBytes = 64;

struct ServiceState
{
    std::unique_ptr<storage::PreferencesStore> preferences;
    std::unique_ptr<StoredPictures> pictures; // beside the preferences file, made with it
    std::shared_ptr<storage::SecureStore> secure;
    // The getOrCreateJwtSecret() call in flight, shared by every caller until it settles.
    std::shared_ptr<Completer<QString>> secretCall;
};

ServiceState &serviceState()
{
    static ServiceState state;
    return state;
}

storage::PreferencesStore &preferences()
{
    ServiceState &state = serviceState();
    if (!state.preferences)
        throw StorageNotInitializedError();
    return *state.preferences;
}

// The secure store, made on first use. Operations hold it, so it outlives them.
std::shared_ptr<storage::SecureStore> secureStore()
{
    ServiceState &state = serviceState();
    if (!state.secure)
        state.secure = std::make_shared<storage::KeychainSecureStore>();
    return state.secure;
}

StoredPictures &pictures()
{
    preferences(); // throws before init()
    return *serviceState().pictures;
}

QString storageText(const UserModel &user)
{
    return QString::fromUtf8(QJsonDocument(storedUserJson(user, pictures())).toJson(QJsonDocument::Compact));
}

QJsonObject decodeObject(const QString &text, const QString &key)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw JsonConversionError(QStringLiteral("\"%1\": the stored text is not a JSON object (%2)")
                                      .arg(key, error.error != QJsonParseError::NoError
                                                    ? error.errorString()
                                                    : QStringLiteral("another JSON value")));
    return document.object();
}

UserModel decodeUser(const QString &text, const QString &key)
{
    return userFromStoredJson(decodeObject(text, key), pictures());
}

// Every stored text: the signed-in user's, then the remembered profiles'.
QStringList storedTexts()
{
    storage::PreferencesStore &store = preferences();
    QStringList texts = store.textList(savedUsersKey).value_or(QStringList());
    if (const std::optional<QString> user = store.text(userKey))
        texts.prepend(*user);
    return texts;
}

// Writes the preferences, then drops the picture files that no stored text names any more. Only
// once the texts are on disk: until then the file there may still name an older picture.
void flushPreferences()
{
    preferences().flush();
    QSet<QString> named;
    for (const QString &text : storedTexts()) {
        const QJsonValue name = QJsonDocument::fromJson(text.toUtf8()).object().value(storedPictureKey);
        if (name.isString())
            named.insert(name.toString());
    }
    pictures().keepOnly(named);
}

// Files written before pictures had files of their own hold them inline in every copy, tens of
// megabytes that each later save would write again: they are rewritten in the small form once.
// A text that cannot be read is left as it is, for its reader to report.
void moveInlinePictures()
{
    storage::PreferencesStore &store = preferences();
    const auto rewritten = [](QString &text, const QString &key) {
        try {
            const QJsonObject json = decodeObject(text, key);
            if (!json.contains(QStringLiteral("bytes")))
                return false;
            text = storageText(userFromStoredJson(json, pictures()));
            return true;
        } catch (const std::exception &) {
            return false;
        }
    };
    bool changed = false;
    if (std::optional<QString> user = store.text(userKey); user && rewritten(*user, userKey)) {
        store.setText(userKey, *user);
        changed = true;
    }
    if (std::optional<QStringList> saved = store.textList(savedUsersKey)) {
        bool listChanged = false;
        for (QString &text : *saved)
            listChanged = rewritten(text, savedUsersKey) || listChanged;
        if (listChanged)
            store.setTextList(savedUsersKey, *saved);
        changed = changed || listChanged;
    }
    if (!changed)
        return;
    try {
        flushPreferences();
    } catch (const std::exception &) {
        // A file that cannot be written now keeps the change in memory; the next save retries.
    }
}

// An entry that holds no user (edited by hand, half-written by another program) is forgotten, with
// a log line naming its key, so that the application still starts; the next sign-in writes it
// again. The line gives the key and the reason only, never the stored text.
void reportResetEntry(const QString &key, const QString &what)
{
    try {
        printError(
            QStringLiteral("The stored entry \"%1\" could not be read and was reset: %2").arg(key, what));
    } catch (...) {
        // No log yet: the reset matters more than its line.
    }
}

// Reads, changes and writes the remembered profiles in one step. This is deliberately no
// coroutine: nothing else can run between the read and the write, so two overlapping list
// operations cannot lose one another's change. `change` returns whether to write the list.
template<class F>
void changeSavedUsers(F change)
{
    QList<UserModel> users = StorageService::getSavedUsers();
    if (!change(users))
        return;
    QStringList texts;
    texts.reserve(users.size());
    for (const UserModel &user : users)
        texts.append(storageText(user));
    preferences().setTextList(savedUsersKey, texts);
}

void rememberUser(const UserModel &user)
{
    changeSavedUsers([&user](QList<UserModel> &users) {
        if (std::any_of(users.cbegin(), users.cend(),
                        [&user](const UserModel &saved) { return saved.email == user.email; }))
            return false;
        users.append(user);
        return true;
    });
}

// Awaits every task (they are already running), then rethrows the first failure.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks)
{
    std::exception_ptr firstFailure;
    for (QCoro::Task<void> &task : tasks) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

QCoro::Task<void> settleJwtSecret(std::shared_ptr<Completer<QString>> call,
                                  std::shared_ptr<storage::SecureStore> store)
{
    std::exception_ptr failure;
    QString secret;
    try {
        if (std::optional<QString> stored = co_await store->read(jwtSecretKey)) {
            secret = std::move(*stored);
        } else {
            secret = QString::fromLatin1(crypto::base64UrlEncode(crypto::secureRandomBytes(jwtSecretBytes),
                                                                 crypto::Base64Padding::keep));
            co_await store->write(jwtSecretKey, secret);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The next call reads the store again (and retries after a failure).
    ServiceState &state = serviceState();
    if (state.secretCall == call)
        state.secretCall.reset();
    if (failure)
        call->fail(failure);
    else
        call->complete(secret);
}

} // namespace

StorageNotInitializedError::StorageNotInitializedError()
    : std::logic_error("StorageService must be initialized")
{}

QCoro::Task<void> StorageService::init(QString preferencesFile)
{
    ServiceState &state = serviceState();
    if (!state.preferences) {
        auto store = std::make_unique<storage::PreferencesStore>(std::move(preferencesFile));
        try {
            store->open();
        } catch (const storage::PreferencesError &error) {
            using Problem = LocalFileError::Problem;
            const QString &path = error.path();
            if (path != store->filePath()) // its folder
                throw LocalFileError(LocalFileError::Item::preferencesFolder,
                                     QFileInfo(path).isDir() ? Problem::notWritable : Problem::cannotCreate,
                                     path, QString::fromUtf8(error.what()));
            throw LocalFileError(LocalFileError::Item::preferencesFile,
                                 error.reason() == storage::PreferencesError::Reason::readOnly
                                     ? Problem::readOnly
                                     : Problem::cannotOpen,
                                 path, QString::fromUtf8(error.what()));
        }
        state.pictures = std::make_unique<StoredPictures>(
            QFileInfo(store->filePath()).absoluteDir().filePath(QStringLiteral("profile_pictures")));
        state.preferences = std::move(store);
        moveInlinePictures();
    }
    co_return;
}

QCoro::Task<void> StorageService::saveUser(UserModel user, QString token, bool remember)
{
    storage::PreferencesStore &store = preferences();
    // The user's picture is put in its file before anything is stored: one that cannot be written
    // fails the sign-in with nothing changed.
    storageText(user);
    // The token first: a sign-in whose token was not stored leaves no signed-in user behind, and
    // the user reaches the file once, with its remembered profile, instead of being written while
    // the token is stored and again after it.
    co_await secureStore()->write(userTokenKey, std::move(token));
    // Its text is made again here: the profiles written while the token was stored (one removed)
    // dropped the picture files no stored text named, the user's among them, which is put back.
    store.setText(userKey, storageText(user));
    if (remember)
        rememberUser(user);
    flushPreferences();
}

std::optional<UserModel> StorageService::getUser()
{
    const std::optional<QString> text = preferences().text(userKey);
    if (!text)
        return std::nullopt;
    try {
        return decodeUser(*text, userKey);
    } catch (const std::exception &error) {
        preferences().remove(userKey);
        reportResetEntry(userKey, QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QList<UserModel> StorageService::getSavedUsers()
{
    QList<UserModel> users;
    const std::optional<QStringList> texts = preferences().textList(savedUsersKey);
    if (!texts)
        return users;
    users.reserve(texts->size());
    QStringList readable;
    QString firstFailure;
    for (const QString &text : *texts) {
        try {
            users.append(decodeUser(text, savedUsersKey));
            readable.append(text);
        } catch (const std::exception &error) {
            if (firstFailure.isEmpty())
                firstFailure = QString::fromUtf8(error.what());
        }
    }
    if (!firstFailure.isEmpty()) {
        // The profiles that can be read stay remembered.
        preferences().setTextList(savedUsersKey, readable);
        reportResetEntry(savedUsersKey, QStringLiteral("%1 of %2 profiles dropped (%3)")
                                            .arg(texts->size() - readable.size())
                                            .arg(texts->size())
                                            .arg(firstFailure));
    }
    return users;
}

QCoro::Task<void> StorageService::removeSavedUser(QString id)
{
    changeSavedUsers([&id](QList<UserModel> &users) {
        users.removeIf([&id](const UserModel &user) { return user.id == id; });
        return true;
    });
    flushPreferences();
    co_return;
}

QCoro::Task<void> StorageService::updateSavedUser(UserModel user)
{
    if (user.id) {
        const std::optional<UserModel> signedIn = getUser();
        if (signedIn && signedIn->id == user.id)
            preferences().setText(userKey, storageText(user));
    }
    changeSavedUsers([&user](QList<UserModel> &users) {
        if (user.id)
            std::replace_if(
                users.begin(), users.end(), [&user](const UserModel &saved) { return saved.id == user.id; },
                user);
        return true;
    });
    flushPreferences();
    co_return;
}

QCoro::Task<void> StorageService::saveApiTokens(QString accessToken, QString refreshToken)
{
    const std::shared_ptr<storage::SecureStore> store = secureStore();
    co_await store->write(apiTokenKey, std::move(accessToken));
    co_await store->write(apiRefreshTokenKey, std::move(refreshToken));
}

QCoro::Task<std::optional<QString>> StorageService::getApiToken()
{
    const std::shared_ptr<storage::SecureStore> store = secureStore();
    co_return co_await store->read(apiTokenKey);
}

QCoro::Task<std::optional<QString>> StorageService::getApiRefreshToken()
{
    const std::shared_ptr<storage::SecureStore> store = secureStore();
    co_return co_await store->read(apiRefreshTokenKey);
}

QCoro::Task<std::optional<QString>> StorageService::getUserToken()
{
    const std::shared_ptr<storage::SecureStore> store = secureStore();
    co_return co_await store->read(userTokenKey);
}

QCoro::Task<QString> StorageService::getOrCreateJwtSecret()
{
    ServiceState &state = serviceState();
    std::shared_ptr<Completer<QString>> call = state.secretCall;
    if (!call) {
        call = std::make_shared<Completer<QString>>();
        state.secretCall = call;
        fireAndForget(settleJwtSecret(call, secureStore()));
    }
    co_return co_await call->task();
}

QCoro::Task<void> StorageService::clearStorage()
{
    storage::PreferencesStore &store = preferences();
    store.remove(userKey);
    const std::shared_ptr<storage::SecureStore> secure = secureStore();
    std::vector<QCoro::Task<void>> removals;
    removals.push_back(secure->remove(userTokenKey));
    removals.push_back(secure->remove(apiTokenKey));
    removals.push_back(secure->remove(apiRefreshTokenKey));
    co_await awaitAll(std::move(removals));
    flushPreferences();
}

void StorageService::setSecureStoreForTesting(std::shared_ptr<storage::SecureStore> store)
{
    serviceState().secure = std::move(store);
}

void StorageService::resetForTesting()
{
    ServiceState &state = serviceState();
    state.preferences.reset(); // writes what is still unwritten
    state.pictures.reset();
    state.secure.reset();
    state.secretCall.reset();
}

} // namespace quelmo
