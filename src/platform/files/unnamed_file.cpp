/*
 * Creates scratch files that leave nothing behind when the process ends, and clears old prefixed
 * files out of a folder. createUnnamedFile first tries an unnamed file where O_TMPFILE exists.
 * Otherwise it creates a file under a random name and unlinks it at once, or on Windows opens it
 * with delete-on-close. Every successful path hands the raw descriptor to adopt, which wraps it in
 * a QFile that owns it. removeLeftovers works on its own and deletes stale files by prefix, age
 * and owner.
 */
#include "platform/files/unnamed_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quelmo::files {
namespace {

// The 64-bit value is written in base 36, which needs at most 13 digits, and is left-padded with
// zeros so every name is the prefix plus exactly 13 characters: a value of 35 gives
// "000000000000z".
QString randomName(const QString &folder, const QString &prefix)
{
    return QDir(folder).filePath(
        prefix + QString::number(QRandomGenerator::system()->generate64(), 36).rightJustified(13, u'0'));
}

// Takes ownership of `fd` in every case: on success the QFile closes it through AutoCloseHandle,
// and on failure it is closed here, so the caller never closes it.
std::unique_ptr<QFile> adopt(int fd, QString *error)
{
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = file->errorString();
#ifdef Q_OS_WIN
        ::_close(fd);
#else
        ::close(fd);
#endif
        return nullptr;
    }
    return file;
}

} // namespace

std::unique_ptr<QFile> createUnnamedFile(const QString &folder, const QString &prefix, QString *error)
{
#if defined(Q_OS_WIN)
    // A name clash with CREATE_NEW reports ERROR_FILE_EXISTS and is retried under a new random
    // name, up to 16 times; any other error ends the call at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = QDir::toNativeSeparators(randomName(folder, prefix));
        // The user's temporary folder is private to the user already; the file inherits that.
        const HANDLE handle = ::CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
                                            GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                            nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_FILE_EXISTS)
                continue;
            if (error)
                *error = QStringLiteral("cannot create a file in %1 (system error %2)").arg(folder).arg(code);
            return nullptr;
        }
        // The C runtime descriptor takes over the handle, so the handle is closed by hand only
        // when that conversion fails.
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(handle);
            if (error)
                *error = QStringLiteral("cannot use a file made in %1").arg(folder);
            return nullptr;
        }
        return adopt(fd, error);
    }
    if (error)
        *error = QStringLiteral("no free file name in %1").arg(folder);
    return nullptr;
#else
    const QByteArray native = QFile::encodeName(folder);
#ifdef O_TMPFILE
    {
        // Opened on the folder itself, O_TMPFILE creates a file with no directory entry, with mode
        // 0600.
        const int fd = ::open(native.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0)
            return adopt(fd, error);
        // A file system without unnamed files (or an older kernel) says so in one of these; any
        // other reason (no space, no right) would stop a named file too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            if (error)
                *error = QStringLiteral("cannot create a file in %1: %2")
                             .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
    }
#endif
    // O_EXCL stops an existing name from being opened, and that collision (EEXIST) is the only
    // error that gets another try.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray path = QFile::encodeName(randomName(folder, prefix));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            if (error)
                *error = QStringLiteral("cannot create a file in %1: %2")
                             .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        // The open descriptor keeps the file; the name goes now, so no end of this process can
        // leave it behind.
        ::unlink(path.constData());
        return adopt(fd, error);
    }
    if (error)
        *error = QStringLiteral("no free file name in %1").arg(folder);
    return nullptr;
#endif
}

// The cutoff is now minus `unchangedFor`: with 3600 seconds at 12:00 UTC, only files last modified
// at or before 11:00 are removed. The return value counts only removals that succeeded.
int removeLeftovers(const QString &folder, const QString &prefix, std::chrono::seconds unchangedFor)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-unchangedFor.count());
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // isFile follows links, so links are skipped first, even when they point at a plain file.
        if (entry.isSymLink() || !entry.isFile() || entry.lastModified().toUTC() > before)
            continue;
#ifndef Q_OS_WIN
        if (entry.ownerId() != ::geteuid())
            continue;
#endif
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace quelmo::files
