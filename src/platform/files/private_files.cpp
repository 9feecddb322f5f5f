#include "platform/files/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace quelmo::files {
namespace {

constexpr QFileDevice::Permissions s_ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions s_ownerBits = s_ownerFile | QFileDevice::ExeOwner;
// The "user" bits mirror the owner's for the running user, so they are not a wider grant.
constexpr QFileDevice::Permissions s_userBits =
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

// Takes from `path` every right of the group and of others. The owner keeps exactly what it had:
// a file or folder its owner made read-only stays read-only, and is reported as such by whoever
// needs to write it, rather than quietly made writable again. False when that cannot be done.
bool takeOthersRights(const QString &path)
{
    const QFileDevice::Permissions current = QFile::permissions(path);
    if (!(current & ~(s_ownerBits | s_userBits)))
        return true;
    return QFile::setPermissions(path, current & s_ownerBits);
}

} // namespace

std::optional<FolderProblem> preparePrivateFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return FolderProblem{FolderProblem::Kind::cannotCreate,
                             QStringLiteral("%1 is a file, not a folder").arg(folder)};
    if (!info.exists() && !QDir().mkpath(folder))
        return FolderProblem{FolderProblem::Kind::cannotCreate,
                             QStringLiteral("the folder %1 cannot be created").arg(folder)};
    takeOthersRights(folder); // best effort: the probe below decides
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
    if (!probe.open())
        return FolderProblem{
            FolderProblem::Kind::notWritable,
            QStringLiteral("no file can be created in the folder %1: %2").arg(folder, probe.errorString())};
    return std::nullopt;
}

bool createPrivateFile(const QString &filePath)
{
    if (QFileInfo::exists(filePath))
        return true;
    QFile file(filePath);
    // Made with these permissions from the start (open fails when the file appeared meanwhile,
    // which NewOnly reports: that file is then restricted by restrictToOwner()).
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, s_ownerFile))
        return true;
    return QFileInfo::exists(filePath);
}

bool restrictToOwner(const QString &filePath)
{
    if (!QFileInfo::exists(filePath))
        return false;
    return takeOthersRights(filePath);
}

std::optional<QString> firstUnwritableFile(const QStringList &filePaths)
{
    for (const QString &path : filePaths) {
        QFile file(path);
        if (file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return path;
    }
    return std::nullopt;
}

} // namespace quelmo::files
