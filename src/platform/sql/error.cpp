/*
 * Builds each Error's message text once at construction and sorts SQLite's primary result codes
 * into the FileFault categories that callers report. ValueError stores its message as UTF-8 for
 * what().
 */
#include "platform/sql/error.h"

#include <sqlite3.h>

namespace quelmo::sql {

Error::Error(int extendedCode, QString message, QString sql)
    : m_extendedCode(extendedCode)
    , m_message(std::move(message))
    , m_sql(std::move(sql))
{
    QString text = QStringLiteral("SQLite error %1: %2").arg(m_extendedCode).arg(m_message);
    if (!m_sql.isEmpty())
        text += QStringLiteral(" (in: %1)").arg(m_sql);
    // The bytes live in the object itself, so the pointer that what() returns stays valid for as
    // long as the exception does.
    m_what = text.toUtf8();
}

FileFault Error::fileFault() const
{
    // code() keeps only the low byte of the extended code, so every extended variant of a listed
    // primary code lands in the same category.
    switch (code()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FileFault::busy;
    case SQLITE_READONLY:
        return FileFault::readOnly;
    case SQLITE_FULL:
        return FileFault::full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return FileFault::damaged;
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
        return FileFault::cannotOpen;
    default:
        return FileFault::none;
    }
}

ValueError::ValueError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{}

} // namespace quelmo::sql
