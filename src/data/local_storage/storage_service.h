#pragma once

#include "data/models/user_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace quelmo {

namespace storage {
class SecureStore;
}

// An operation of StorageService that needs the preferences store, called before init().
class StorageNotInitializedError : public std::logic_error
{
public:
    StorageNotInitializedError();
};

// What the machine keeps of the signed-in state outside the database, for the whole process:
//   preferences store: "user_key" (the signed-in user, storage form) and "saved_users_key" (the
//   remembered profiles, in the order they were remembered);
//   secure store: "user_token_key" (the local sign-in token), "api_token_key" and
//   "api_refresh_token_key" (the server's tokens) and "jwt_secret" (the local signing secret).
// A stored user's picture bytes are not written into its text: each picture is kept once, in a file
// of the folder "profile_pictures" beside the preferences file (StoredPictures), and the texts name
// it; files no text names any more are removed after each write. Texts written with the picture
// inline (by earlier versions) still read, and init() rewrites them in this form. So a save writes
// a few hundred bytes of preferences however large the picture, and never freezes the window.
// Secrets only ever go to the secure store, never to the preferences file, the log or an error
// text; a stored profile never holds a password. When the system has no secure store the
// operations that need it fail with storage::SecureStoreError; nothing falls back to a file.
//
// UI thread only. The profile-list operations read, change and write the list in one step that
// never suspends, so overlapping changes cannot lose one another.
class StorageService final
{
public:
    StorageService() = delete;

    // Opens the preferences store (`preferencesFile` empty: the application's configuration
    // folder). Throws LocalFileError naming the folder or the file when it cannot be opened.
    // Start-up awaits it before anything else uses the service.
    static QCoro::Task<void> init(QString preferencesFile = {});

    // Stores the signed-in user and its local sign-in token; remembers the profile (by e-mail:
    // a profile already remembered under that e-mail is left as it is) when `remember` is true.
    // When the token cannot be stored the previously stored user is put back.
    static QCoro::Task<void> saveUser(UserModel user, QString token, bool remember = true);
    // The signed-in user, or nothing. A stored text that is no user is removed, with a log line
    // naming its key, and gives nothing.
    static std::optional<UserModel> getUser();
    // The remembered profiles, oldest first; empty when none. Profiles that cannot be read are
    // dropped from the stored list, with a log line naming its key; the others stay.
    static QList<UserModel> getSavedUsers();
    // Forgets every profile with this id (the list is written back also when none had it).
    static QCoro::Task<void> removeSavedUser(QString id);
    // After a profile change: rewrites the signed-in user when it has this id, and the remembered
    // profile with this id. A user who is not remembered is not added.
    static QCoro::Task<void> updateSavedUser(UserModel user);

    static QCoro::Task<void> saveApiTokens(QString accessToken, QString refreshToken);
    static QCoro::Task<std::optional<QString>> getApiToken();
    static QCoro::Task<std::optional<QString>> getApiRefreshToken();
    // The local sign-in token stored with the signed-in user, or nothing. The signed-in state
    // reads it back to check the stored user before accepting it.
    static QCoro::Task<std::optional<QString>> getUserToken();
    // The local signing secret: 64 secure random bytes as padded base64url text (88 characters),
    // made on the first call of the installation. Overlapping first calls share one read, so they
    // cannot make two different secrets.
    static QCoro::Task<QString> getOrCreateJwtSecret();

    // The sign-out: removes the signed-in user and the three tokens; the remembered profiles and
    // the signing secret stay.
    static QCoro::Task<void> clearStorage();

    // Tests: the secure store to use (by default the system's, made on first use). Shared, so a
    // test can hand the same store to a restarted service.
    static void setSecureStoreForTesting(std::shared_ptr<storage::SecureStore> store);
    // Tests: a restart. Writes and closes the preferences store and forgets the secure store.
    static void resetForTesting();
};

} // namespace quelmo
