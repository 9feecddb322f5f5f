#pragma once

#include "data/models/user_model.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

namespace quelmo {

// The picture bytes of the users kept in the preferences (the signed-in user, the remembered
// profiles), each kept once in a file of its own instead of inside every stored copy. Written
// inline as the storage form's list of byte values, a 5 MB picture made the preferences file
// 25 MB, and every save of the signed-in user froze the window for seconds while it was encoded
// and written.
//
// A file is named by the SHA-256 of its bytes (64 hexadecimal digits): copies holding the same
// picture share one file, and two copies of one user holding different pictures (a remembered
// profile keeps the picture of its first sign-in) keep both. The folder is the caller's (beside
// the preferences file, which is private to the machine's user); the files are readable by their
// owner only. UI thread only.
class StoredPictures final
{
public:
    explicit StoredPictures(QString folder);

    const QString &folder() const { return m_folder; }

    // Keeps the bytes (not empty) in their file unless it exists, and returns its name. Bytes
    // already stored or read through this object are not hashed again. Throws
    // storage::PreferencesError (cannotWrite) when the file cannot be written.
    QString put(const QByteArray &bytes);
    // The bytes of that file; nothing when the name is not one of ours or the file is missing or
    // unreadable (the user then shows without a picture).
    std::optional<QByteArray> get(const QString &name);
    // Removes every picture file whose name is not in `kept`. Other files are left alone.
    void keepOnly(const QSet<QString> &kept);

    static bool isName(const QString &name);

private:
    QString m_folder;
    QHash<QString, QByteArray> m_known; // by name: written or read in this process
};

// The key of a stored copy that names its picture's file in place of "bytes".
inline const QString storedPictureKey = QStringLiteral("bytesFile");

// The JSON object kept for a user: the storage form (UserModel::toStorageJson, no password), its
// picture bytes, when it has some, replaced by the name of their file under storedPictureKey.
QJsonObject storedUserJson(const UserModel &user, StoredPictures &pictures);
// The user a kept object stands for: the storage form, its picture read from its file, or, as in
// the files written before pictures had files of their own, inline under "bytes". Throws like
// UserModel::fromStorageJson.
UserModel userFromStoredJson(const QJsonObject &json, StoredPictures &pictures);

} // namespace quelmo
