#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo::files {

// Why a folder cannot hold the application's files.
struct FolderProblem
{
    enum class Kind {
        cannotCreate, // it is missing and cannot be made (a file in the way, no rights on a parent)
        notWritable,  // it exists but no file can be created in it
    };
    Kind kind;
    QString cause; // for standard error and the log, in English
};

// Makes `folder` (with its missing parents) when needed, takes every right of the group and of
// others from it (the owner keeps what it has: a folder its owner made read-only stays so), and
// proves that a file can be created in it by creating and removing a probe file. Only `folder`
// itself is restricted, never its parents. Nothing when the folder is usable.
//
// Rights: on Windows the per-user folders are private to their user already and Qt maps these
// permissions onto the read-only attribute alone, so the restriction is a no-op there.
std::optional<FolderProblem> preparePrivateFolder(const QString &folder);

// Creates `filePath` empty, readable and writable by its owner only, when it does not exist, so
// that no other local user can open it between its creation and a later restriction. False when
// it cannot be created.
bool createPrivateFile(const QString &filePath);

// Takes every right of the group and of others from an existing file; the owner keeps what it has
// (a file its owner made read-only stays so). False when the file is missing or its permissions
// cannot be changed.
bool restrictToOwner(const QString &filePath);

// The first of `filePaths` that exists and that this process cannot open for writing (its
// permissions, an attribute, a read-only medium); nothing when each one is missing or writable.
// Creates and changes nothing.
std::optional<QString> firstUnwritableFile(const QStringList &filePaths);

} // namespace quelmo::files
