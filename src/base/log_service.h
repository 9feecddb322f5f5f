#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

#include <memory>

class QJsonArray;
class QJsonObject;

namespace quelmo {

// The one process-wide error log: the console and the file "<Documents>/Quelmo/logs.txt",
// appended in UTF-8 and never truncated. On the console every entry is a red box:
//     ┌───...  (119 "─")
//     │ ⛔ first line of the message
//     │ ⛔ second line
//     └───...
// each line wrapped in ESC[38;5;196m ... ESC[0m and ended by a line feed. The file holds plain
// text, one line per line of the message, each "⛔ " and the line, with no colour codes and no
// border. No time, no level name.
//
// Never log tokens, passwords or other secrets: the file is plain text in the user's Documents.
class LogService final
{
public:
    ~LogService();
    LogService(const LogService &) = delete;
    LogService &operator=(const LogService &) = delete;

    // Creates the log folder (with its parents) and opens the log, both readable by their owner
    // only. Throws LocalFileError (naming the folder or the file) when the Documents folder is
    // unknown or the folder or file cannot be made or written. Meant to run once at
    // start-up; running it again reopens the log (appending), which is how tests stand for a
    // second start. Not thread-safe against concurrent logging.
    static QCoro::Task<void> init();

    // The log; throws std::runtime_error("LogService must be initialized") before init().
    static LogService &instance();

    // Tests: the folder that stands for the user's Documents folder at the next init(); an empty
    // text restores the real one.
    static void setDocumentsFolderOverride(const QString &folder);

    const QString &filePath() const;

    // One entry at the error level. Failures while writing are reported on the console by the
    // logger and never reach the caller.
    void error(const QString &message);
    // A map or list is written as JSON indented by two blanks.
    void error(const QJsonObject &message);
    void error(const QJsonArray &message);
    void error(const QVariantMap &message);

private:
    struct Impl;
    explicit LogService(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// LogService::instance().error(message): throws "LogService must be initialized" before init().
// Never pass tokens, passwords or secrets.
void printError(const QString &message);
void printError(const QJsonObject &message);
void printError(const QJsonArray &message);
void printError(const QVariantMap &message);

} // namespace quelmo
