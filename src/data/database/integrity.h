#pragma once

#include "data/database/column.h"
#include "platform/sql/builders.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <vector>

namespace quelmo {

// One fault found by the integrity check, under the column's field name ("groupId").
struct IntegrityFailure
{
    QString field;
    QString message;

    friend bool operator==(const IntegrityFailure &, const IntegrityFailure &) = default;
};

// The result of checking a row before it is written: its failures in the order the columns were
// examined. Empty means the row may be written.
class IntegrityReport
{
public:
    static QString missingMessage() { return QStringLiteral("This value was required, but isn't present"); }
    static QString nullMessage()
    {
        return QStringLiteral("This column is not nullable and doesn't have a default value. Null fields "
                              "thus can't be inserted.");
    }

    bool isValid() const { return m_failures.empty(); }
    const std::vector<IntegrityFailure> &failures() const { return m_failures; }
    void add(QString field, QString message) { m_failures.push_back({std::move(field), std::move(message)}); }

    // "Sorry, <row> cannot be used for that because: \n" then "• <field>: <message>\n" per failure.
    QString message(const QString &rowText) const;

private:
    std::vector<IntegrityFailure> m_failures;
};

// Examines the column map of a row (SQL name -> bound value) column by column, in column order,
// passing over enumeration columns: a present null in a NOT NULL column is a null failure; an
// absent column that is required on insert is a missing failure when `forInsert`.
IntegrityReport checkIntegrity(const std::vector<ColumnInfo> &columns, const sql::ColumnValues &map,
                               bool forInsert);

// A write refused by the integrity check before any SQL ran. what() is the report's message.
class InvalidDataException : public std::exception
{
public:
    explicit InvalidDataException(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A null (or a missing result column) read for a column that may not be null: the read fails and
// no record is made.
class NullValueError : public std::exception
{
public:
    NullValueError(const QString &table, const QString &key);
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};

} // namespace quelmo
