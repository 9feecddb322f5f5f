#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quelmo::sql {

// The SQLite result codes that this layer raises itself (the rest come from SQLite as they are).
namespace code {
inline constexpr int abort = 4;     // SQLITE_ABORT: a doomed transaction, a closed database
inline constexpr int readOnly = 8;  // SQLITE_READONLY: a file that can only be read
inline constexpr int corrupt = 11;  // SQLITE_CORRUPT: a file found damaged
inline constexpr int cantOpen = 14; // SQLITE_CANTOPEN: no path, no folder, no file
inline constexpr int misuse = 21;   // SQLITE_MISUSE: several statements in one text, bad nesting
inline constexpr int range = 25;    // SQLITE_RANGE: wrong number of parameters
inline constexpr int notADb = 26;   // SQLITE_NOTADB: a file that is no database (of this kind)
} // namespace code

// What a failure says about the file, for those who tell the user what to do.
enum class FileFault {
    none,      // a failure of the statement itself (a constraint, a misuse)
    busy,      // another connection or process held a lock for longer than the busy timeout
    readOnly,  // the file or its medium can only be read
    full,      // the disk (or the file's size limit) is full
    damaged,   // the file is damaged or is no database
    cannotOpen // the file or its folder cannot be opened, read or written (rights, I/O)
};

// A failure reported by SQLite, or a misuse of the access layer that SQLite would report the same
// way (a wrong parameter count, a closed database). Carries SQLite's extended result code, its
// message and the SQL text of the statement that failed (empty when no statement was involved).
class Error : public std::exception
{
public:
    Error(int extendedCode, QString message, QString sql = {});

    // The primary result code (SQLITE_CONSTRAINT for SQLITE_CONSTRAINT_UNIQUE, ...).
    int code() const { return m_extendedCode & 0xff; }
    int extendedCode() const { return m_extendedCode; }
    const QString &message() const { return m_message; }
    const QString &sql() const { return m_sql; }
    FileFault fileFault() const;

    // "SQLite error <extended code>: <message>" followed by " (in: <sql>)" when there is one.
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_extendedCode;
    QString m_message;
    QString m_sql;
    QByteArray m_what;
};

// A stored value that cannot be read as the kind asked for (text that is no number, a number
// read as bytes, a null read as a number).
class ValueError : public std::exception
{
public:
    explicit ValueError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace quelmo::sql
