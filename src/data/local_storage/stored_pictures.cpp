/*
 * Stores users' picture bytes as files named by the SHA-256 hex of their content, and converts
 * users to and from the JSON that names those files. storedUserJson writes a picture through put
 * and records its name; userFromStoredJson reads it back through get, unless the copy still holds
 * inline "bytes". m_known caches bytes by name for the process, and keepOnly prunes both the
 * folder and that cache to the names still in use.
 */
#include "data/local_storage/stored_pictures.h"

#include "platform/storage/preferences_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <iterator>
#include <utility>

namespace quelmo {
namespace {

// Owner read and write only; the folder adds the owner execute bit so its entries can be opened.
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerOnlyFolder = ownerOnlyFile | QFileDevice::ExeOwner;

storage::PreferencesError cannotWrite(const QString &what)
{
    return storage::PreferencesError(storage::PreferencesError::Reason::cannotWrite,
                                     QStringLiteral("cannot write the picture file %1").arg(what));
}

} // namespace

StoredPictures::StoredPictures(QString folder)
    : m_folder(std::move(folder))
{}

bool StoredPictures::isName(const QString &name)
{
    // Exactly the shape put produces: 64 digits, lowercase because toHex writes lowercase, so an
    // uppercase or shorter name is never treated as a picture.
    if (name.size() != 64)
        return false;
    for (const QChar c : name)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

QString StoredPictures::put(const QByteArray &bytes)
{
    // The same bytes again (the copies of a user share their data): no hashing, no writing.
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it)
        if (it.value().constData() == bytes.constData() && it.value().size() == bytes.size())
            return it.key();
    // The check above matches only bytes sharing the very same data buffer; equal bytes held in
    // another buffer are hashed here and come to the same name and file.
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const QString path = QDir(m_folder).filePath(name);
    if (!QFile::exists(path)) {
        // Checked before mkpath so that only a folder this call creates gets owner-only
        // permissions; an existing folder keeps its own.
        const bool madeFolder = !QDir(m_folder).exists();
        if (!QDir().mkpath(m_folder))
            throw cannotWrite(m_folder);
        if (madeFolder)
            QFile::setPermissions(m_folder, ownerOnlyFolder);
        // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves
        // nothing under the name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw cannotWrite(path);
        QFile::setPermissions(path, ownerOnlyFile);
    }
    m_known.insert(name, bytes);
    return name;
}

std::optional<QByteArray> StoredPictures::get(const QString &name)
{
    if (!isName(name))
        return std::nullopt;
    // A name already cached skips the file read and the hash check.
    if (const auto known = m_known.constFind(name); known != m_known.cend())
        return *known;
    QFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A file cut short (a crash while it was written elsewhere) is no picture of ours.
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != name.toLatin1())
        return std::nullopt;
    m_known.insert(name, bytes);
    return bytes;
}

void StoredPictures::keepOnly(const QSet<QString> &kept)
{
    const QDir folder(m_folder);
    // Only names of the picture shape are candidates, so other files in the folder are never
    // removed.
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (!isName(name) || kept.contains(name))
            continue;
        QFile::remove(folder.filePath(name));
        m_known.remove(name);
    }
    // Cached entries not in kept are dropped as well, including those whose file was never listed.
    for (auto it = m_known.begin(); it != m_known.end();)
        it = kept.contains(it.key()) ? std::next(it) : m_known.erase(it);
}

QJsonObject storedUserJson(const UserModel &user, StoredPictures &pictures)
{
    // Without its bytes: the storage form would spell a picture out as a list of byte values.
    UserModel withoutBytes = user;
    withoutBytes.bytes.reset();
    QJsonObject json = withoutBytes.toStorageJson();
    // Empty bytes are never passed to put: they stay inline, and a user with no picture gets no
    // storedPictureKey.
    if (user.bytes && !user.bytes->isEmpty())
        json.insert(storedPictureKey, pictures.put(*user.bytes));
    else if (user.bytes)
        json = user.toStorageJson(); // an empty picture, kept as such
    return json;
}

UserModel userFromStoredJson(const QJsonObject &json, StoredPictures &pictures)
{
    UserModel user = UserModel::fromStorageJson(json);
    // A copy with "bytes" is the inline form; otherwise a missing, unreadable or altered file
    // leaves the user without a picture.
    if (!json.contains(QStringLiteral("bytes"))) {
        const QJsonValue name = json.value(storedPictureKey);
        if (name.isString())
            user.bytes = pictures.get(name.toString());
    }
    return user;
}

} // namespace quelmo
