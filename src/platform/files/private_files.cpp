#include "platform/files/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace quelmo::files {
namespace {

constexpr QFileDevice::Permissions s_ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions s_ownerFolder = s_ownerFile | QFileDevice::ExeOwner;

// What QFileInfo reports besides the owner's bits: the "user" bits mirror the owner's for the
// running user, so they are not a wider grant.
constexpr QFileDevice::Permissions s_userBits =
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

bool grantsOthers(QFileDevice::Permissions current, QFileDevice::Permissions wanted)
{
    return (current & ~s_userBits) != wanted;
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
    if (grantsOthers(QFile::permissions(folder), s_ownerFolder))
        QFile::setPermissions(folder, s_ownerFolder); // best effort: the probe below decides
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
    if (!grantsOthers(QFile::permissions(filePath), s_ownerFile))
        return true;
    return QFile::setPermissions(filePath, s_ownerFile);
}

} // namespace quelmo::files
