/*
 * Makes a path unwritable for a test and checks the result. The constructor first drops every
 * write permission. If cannotWrite still finds the path writable, it sets the immutable attribute
 * through chattr and remembers that for the destructor. It then sets ok from a final probe. The
 * destructor clears the attribute only when it was set, then restores owner read and write.
 */
#include "support/unwritable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace quelmo::test {
namespace {

// On other platforms it returns false, so m_immutable stays false. The wait is bounded at ten
// seconds.
bool runChattr(const QString &flag, const QString &path)
{
#ifdef Q_OS_LINUX
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {flag, path});
    return chattr.waitForFinished(10000) && chattr.exitStatus() == QProcess::NormalExit &&
           chattr.exitCode() == 0;
#else
    Q_UNUSED(flag)
    Q_UNUSED(path)
    return false;
#endif
}

} // namespace

bool cannotWrite(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        // A folder counts as writable when a new file can be made in it; the probe file is removed
        // when probe goes out of scope.
        QTemporaryFile probe(QDir(path).filePath(QStringLiteral("probe-XXXXXX")));
        return !probe.open();
    }
    QFile file(path);
    return !file.open(QIODevice::WriteOnly | QIODevice::Append);
}

int unixMode(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    return int(info.st_mode & 07777);
#else
    Q_UNUSED(path)
    return -1;
#endif
}

ScopedUnwritable::ScopedUnwritable(QString path)
    : m_path(std::move(path))
{
    const bool folder = QFileInfo(m_path).isDir();
    QFile::setPermissions(m_path,
                          folder ? QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther
                                 : QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!cannotWrite(m_path))
        m_immutable = runChattr(QStringLiteral("+i"), m_path);
    m_ok = cannotWrite(m_path);
}

ScopedUnwritable::~ScopedUnwritable()
{
    if (m_immutable)
        runChattr(QStringLiteral("-i"), m_path);
    const bool folder = QFileInfo(m_path).isDir();
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      (folder ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
}

} // namespace quelmo::test
