/*
 * Wraps prepared sqlite3 statements in Stmt and reads their rows either into plain QVariant lists
 * (bareRows) or into room, client and reservation models, using the column lists of the
 * QUELMO_BARE_* macros. A statement is used in a fixed order: it is built, its values are bound by
 * 1-based position, step is called until it returns false while the 0-based column readers take
 * each row, and then it is reset. Any SQLite failure becomes a std::runtime_error through check.
 * Each macro's column order and the offsets in its bare* reader have to change together.
 */
#pragma once

// The bare side of the benchmarks: prepared sqlite3 statements and the models built from them by
// hand, with nothing of the project's SQL layer in between.

#include "data/models/enums.h"
#include "data/models/reservation_model.h"
#include "data/models/room_model.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <sqlite3.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace quelmo::bench {

// SQLITE_DONE and SQLITE_ROW count as success so that step's results pass through; any other code
// throws `what` together with the connection's own error message.
inline void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

inline void exec(sqlite3 *db, const char *sql)
{
    // With no callback, any rows a query returns are dropped; the SQL text itself names the
    // failure.
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// A prepared statement, finalized with its owner. Values are bound by position; the readers take
// the result columns of the current row.
class Stmt
{
public:
    Stmt(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        // A length of -1 reads the SQL up to its terminating NUL. SQLITE_PREPARE_PERSISTENT tells
        // SQLite the statement will be reused many times.
        check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr), sql);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    // Copies are forbidden because two copies would finalize the same handle twice.
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &text(int i, const QString &value)
    {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is
        // destroyed when this method returns.
        sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &integer(int i, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, i, value);
        return *this;
    }
    Stmt &real(int i, double value)
    {
        sqlite3_bind_double(m_stmt, i, value);
        return *this;
    }
    // Stored as whole seconds, so the milliseconds are dropped: 12:00:00.750 is stored as
    // 12:00:00.
    Stmt &time(int i, const QDateTime &value) { return integer(i, value.toSecsSinceEpoch()); }
    // Returns true while a row is ready and false at SQLITE_DONE; an error throws with the
    // statement's SQL text.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        check(m_db, rc, sqlite3_sql(m_stmt));
        return rc == SQLITE_ROW;
    }
    // For statements whose result rows are not read: one step, then the statement is ready for the
    // next bindings.
    void run()
    {
        step();
        reset();
    }
    void reset()
    {
        sqlite3_reset(m_stmt);
        // Clearing sets every parameter to NULL, so a value bound for an earlier run cannot carry
        // over into the next one when it is not bound again.
        sqlite3_clear_bindings(m_stmt);
    }

    QString textAt(int i) const
    {
        // The text is fetched before its byte count, the order SQLite asks for; a NULL column
        // gives a null pointer and 0 bytes, which yields an empty string.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                 sqlite3_column_bytes(m_stmt, i));
    }
    qint64 intAt(int i) const { return sqlite3_column_int64(m_stmt, i); }
    double realAt(int i) const { return sqlite3_column_double(m_stmt, i); }
    QByteArray blobAt(int i) const
    {
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)),
                          sqlite3_column_bytes(m_stmt, i));
    }
    bool isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
    int columns() const { return sqlite3_column_count(m_stmt); }
    int typeAt(int i) const { return sqlite3_column_type(m_stmt, i); }
    // The instant alone, in UTC: the cheapest date-time there is (no time zone at all).
    QDateTime timeAt(int i) const { return QDateTime::fromSecsSinceEpoch(intAt(i), Qt::UTC); }
    std::optional<QDateTime> optionalTime(int i) const
    {
        // A NULL column gives nullopt; any other value is read as seconds in UTC.
        return isNull(i) ? std::nullopt : std::optional(timeAt(i));
    }
    template<class E>
    E enumAt(int i) const
    {
        // The stored text is the enumerator's constant name.
        return enumFromConstantName<E>(textAt(i));
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Every row of the statement with its values taken as they would be shown (texts decoded, numbers,
// blobs copied), for the reads that have no model of their own here; the statement is reset.
inline QList<QVariantList> bareRows(Stmt &s)
{
    QList<QVariantList> rows;
    while (s.step()) {
        QVariantList &row = rows.emplace_back();
        row.reserve(s.columns());
        for (int i = 0; i < s.columns(); ++i) {
            // The type is checked for each cell, so the same column may yield an integer in one
            // row and text in another; a NULL value becomes an invalid QVariant.
            switch (s.typeAt(i)) {
            case SQLITE_INTEGER:
                row.append(s.intAt(i));
                break;
            case SQLITE_FLOAT:
                row.append(s.realAt(i));
                break;
            case SQLITE_TEXT:
                row.append(s.textAt(i));
                break;
            case SQLITE_BLOB:
                row.append(s.blobAt(i));
                break;
            default:
                row.append(QVariant());
                break;
            }
        }
    }
    // Resetting also clears the bindings, so the caller binds again before the next read.
    s.reset();
    return rows;
}

// The columns of one table in the order the models below read them.
#define QUELMO_BARE_ROOM(ro)                                                                                 \
    ro ".id, " ro ".number, " ro ".price, " ro ".capacity, " ro ".floor, " ro ".hk_status, " ro              \
       ".occ_status, " ro ".type_id, " ro ".hotel_id, " ro ".created_at, " ro ".updated_at, " ro             \
       ".deleted_at"
// Each macro takes a table alias as a string literal and joins it to every column name by literal
// concatenation: QUELMO_BARE_TYPE("t") gives "t.id, t.label, t.category_id, …".
#define QUELMO_BARE_TYPE(t)                                                                                  \
    t ".id, " t ".label, " t ".category_id, " t ".created_at, " t ".updated_at, " t ".deleted_at"
#define QUELMO_BARE_CLIENT(c)                                                                                \
    c ".id, " c ".id_number, " c ".name, " c ".type, " c ".phone, " c ".email, " c ".fidelity_status, " c    \
      ".preferences, " c ".group_id, " c ".created_at, " c ".updated_at, " c ".deleted_at"
#define QUELMO_BARE_RESERVATION(r)                                                                           \
    r ".id, " r ".reference, " r ".check_in, " r ".check_out, " r ".stay_status, " r ".discount, " r         \
      ".payment_status, " r ".is_cancelled, " r ".client_id, " r ".room_id, " r ".created_at, " r            \
      ".updated_at, " r ".deleted_at"

// A room and its type from 18 columns beginning at `first`: the room's 12, then the type's 6.
inline RoomModel bareRoom(const Stmt &s, int first)
{
    // The SELECT must list QUELMO_BARE_ROOM and then QUELMO_BARE_TYPE. With first = 3, the room is
    // read from columns 3 to 14 and its type from 15 to 20.
    return RoomModel{.id = s.textAt(first),
                     .number = s.textAt(first + 1),
                     .price = s.realAt(first + 2),
                     .capacity = s.intAt(first + 3),
                     .floor = s.intAt(first + 4),
                     .hkStatus = s.enumAt<HKStatus>(first + 5),
                     .occStatus = s.enumAt<OccupancyStatus>(first + 6),
                     .typeId = s.textAt(first + 7),
                     .hotelId = s.textAt(first + 8),
                     .roomType = RoomTypeModel{.id = s.textAt(first + 12),
                                               .label = s.textAt(first + 13),
                                               .categoryId = s.textAt(first + 14),
                                               .createdAt = s.timeAt(first + 15),
                                               .updatedAt = s.timeAt(first + 16),
                                               .deletedAt = s.optionalTime(first + 17)},
                     .createdAt = s.timeAt(first + 9),
                     .updatedAt = s.timeAt(first + 10),
                     .deletedAt = s.optionalTime(first + 11)};
}

inline ClientModel bareClient(const Stmt &s, int first)
{
    // Reads 12 columns starting at `first`, in the order of QUELMO_BARE_CLIENT.
    return ClientModel{.id = s.textAt(first),
                       .idNumber = s.textAt(first + 1),
                       .name = s.textAt(first + 2),
                       .type = s.enumAt<ClientType>(first + 3),
                       .phone = s.textAt(first + 4),
                       .email = s.textAt(first + 5),
                       .fidelityStatus = s.enumAt<FidelityStatus>(first + 6),
                       .preferences = s.textAt(first + 7),
                       .groupId = s.textAt(first + 8),
                       .createdAt = s.timeAt(first + 9),
                       .updatedAt = s.timeAt(first + 10),
                       .deletedAt = s.optionalTime(first + 11)};
}

inline ReservationModel bareReservation(const Stmt &s, int first)
{
    // Reads 13 columns starting at `first`, in the order of QUELMO_BARE_RESERVATION; any nonzero
    // is_cancelled counts as cancelled.
    return ReservationModel{.id = s.textAt(first),
                            .reference = s.textAt(first + 1),
                            .checkIn = s.timeAt(first + 2),
                            .checkOut = s.timeAt(first + 3),
                            .stayStatus = s.enumAt<StayStatus>(first + 4),
                            .discount = s.realAt(first + 5),
                            .paymentStatus = s.enumAt<PaymentStatus>(first + 6),
                            .isCancelled = s.intAt(first + 7) != 0,
                            .clientId = s.textAt(first + 8),
                            .roomId = s.textAt(first + 9),
                            .createdAt = s.timeAt(first + 10),
                            .updatedAt = s.timeAt(first + 11),
                            .deletedAt = s.optionalTime(first + 12)};
}

} // namespace quelmo::bench
