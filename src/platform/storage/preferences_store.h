#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

class QSettings;

namespace quelmo::storage {

class PreferencesError : public std::runtime_error
{
public:
    enum class Reason {
        notOpen,     // used before open() succeeded
        cannotOpen,  // the folder cannot be made or written in, or the file cannot be read or parsed
        readOnly,    // the file can be read but not written
        cannotWrite, // the file cannot be written; the changes are kept in memory
    };

    PreferencesError(Reason reason, const QString &message, QString path = {});
    Reason reason() const { return m_reason; }
    // The file or the folder concerned (empty for notOpen): the folder when no file can be made
    // in it.
    const QString &path() const { return m_path; }

private:
    Reason m_reason;
    QString m_path;
};

// Texts and lists of texts by key, kept in an INI file (never the Windows registry, whose
// values are limited in size). Reads are answered from memory. A write changes memory at once
// and reaches the file on the next turn of the event loop, all writes of one turn together;
// flush() writes at once. Another process writing the same file is merged in by QSettings on
// each write.
//
// Each key holds one kind of value: read it as the kind it was written as. Keys are plain names
// (no '/' or '\\'). Use the store on the thread that opened it, which must run an event loop.
class PreferencesStore final
{
public:
    static inline const QString defaultFileName = QStringLiteral("preferences.ini");

    // `filePath` empty: defaultFileName in the application's configuration folder
    // (QStandardPaths::AppConfigLocation), decided when the store is opened.
    explicit PreferencesStore(QString filePath = {});
    // Writes what is not yet written, when it can.
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    // Makes the folder, checks that it and the file can be written, and reads the file (a missing
    // file is an empty store). The folder and the file are made readable by their owner only (the
    // file holds the signed-in user), also when found otherwise. Throws PreferencesError
    // (cannotOpen, or readOnly for a file that can only be read) naming the folder or the file;
    // the file is then left as it is. Opening an open store does nothing.
    void open();
    bool isOpen() const { return m_settings != nullptr; }
    // The file, once decided (always after open()).
    const QString &filePath() const { return m_filePath; }

    // Every operation below throws PreferencesError (notOpen) before open() succeeded.
    std::optional<QString> text(const QString &key) const;
    void setText(const QString &key, const QString &value);
    // An empty list is kept as such: it reads back empty, not absent.
    std::optional<QStringList> textList(const QString &key) const;
    void setTextList(const QString &key, const QStringList &values);
    void remove(const QString &key);
    bool contains(const QString &key) const;

    // Writes every change made so far to the file now. Throws PreferencesError (cannotWrite)
    // when it fails; the changes stay in memory and the next write or flush tries again.
    void flush();

private:
    QSettings &settings() const;
    void changed();
    bool writeChanges();

    QString m_filePath;
    std::unique_ptr<QSettings> m_settings;
    bool m_unwritten = false;
    bool m_writeScheduled = false;
    bool m_writeFailed = false;
    QObject m_timerContext; // cancels a scheduled write when the store goes
};

} // namespace quelmo::storage
