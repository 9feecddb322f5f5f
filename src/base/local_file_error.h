#pragma once

#include <QString>

#include <stdexcept>

namespace quelmo {

class AppLocalizations;

// One of the application's own files or folders on this machine that cannot serve: the start-up
// shows it, in the user's language, and ends. what() is the English cause, for standard error.
class LocalFileError : public std::runtime_error
{
public:
    enum class Item {
        databaseFile,
        dataFolder,
        logFile,
        logFolder,
        preferencesFile,
        preferencesFolder,
        databaseWorkingFile, // the write-ahead log, its index or the journal beside the database
    };
    enum class Problem {
        cannotCreate, // missing and cannot be made
        notWritable,  // nothing can be written in it
        readOnly,     // it can only be read
        busy,         // another program holds it
        full,         // the disk is full
        damaged,      // damaged, and it could not be moved aside
        cannotOpen,   // it cannot be opened or read
    };

    LocalFileError(Item item, Problem problem, QString path, const QString &cause);

    Item item() const { return m_item; }
    Problem problem() const { return m_problem; }
    const QString &path() const { return m_path; }

private:
    Item m_item;
    Problem m_problem;
    QString m_path;
};

// What the window says: which file or folder, what is wrong with it, and what to do.
QString localFileMessage(const AppLocalizations &loc, const LocalFileError &error);

} // namespace quelmo
