#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <memory>

namespace quelmo::files {

// Creates a file in `folder` that has no name there, or loses it at once, open for reading and
// writing by this process alone: nothing of it outlives the process, whether it closes the file,
// ends or is killed. On Linux it is made without a name (O_TMPFILE); on other Unix systems it is
// created under a random name beginning with `prefix`, readable by its owner only, and unlinked
// before this returns; on Windows it is marked to be deleted when its last handle closes, which
// the system does when the process ends in any way. Null when the folder cannot take a file;
// `error` then receives the system's reason (English, for the log).
//     const std::unique_ptr<QFile> scratch = files::createUnnamedFile(QDir::tempPath(), u"app-"_s, &why);
std::unique_ptr<QFile> createUnnamedFile(const QString &folder, const QString &prefix, QString *error = nullptr);

// Removes what earlier processes left in `folder` under names beginning with `prefix` (files an
// earlier version of the application gave a name, and that a crash left there): plain files only,
// of this process's user only (where the system has owners), and only those nothing has changed
// for `unchangedFor`, so that a file another running instance still uses stays. How many went.
int removeLeftovers(const QString &folder, const QString &prefix, std::chrono::seconds unchangedFor);

} // namespace quelmo::files
