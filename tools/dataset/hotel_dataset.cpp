/*
 * Builds a SQLite file of synthetic hotel data under the application's schema, writing straight
 * through sqlite3 inside a single transaction. It creates one group, one hotel, an admin and 20
 * housekeepers. It adds room types, rooms, payment methods, extras and clients, and per room a
 * chain of stays laid out around options.now. From those stays it derives the payments, the
 * journal rows, the extras bookings and the tasks. Random choices come from a fixed-seed
 * generator, and the ids of the written rows are returned in a Dataset. describe reopens an
 * existing file read-only and rebuilds the same Dataset from its rows, finding the admin through
 * options.adminEmail.
 */
#include "hotel_dataset.h"

#include "data/database/app_database.h"
#include "platform/crypto/bcrypt.h"
#include "platform/local_zone.h"
#include "platform/sql/functions.h"
#include "base/helpers.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

namespace quelmo::dataset {
namespace {

// Counts SQLITE_DONE and SQLITE_ROW as success too, so the same check can wrap exec, prepare and
// step. Any other code throws, naming `what` and carrying SQLite's message.
void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The statement itself serves as the error context.
void exec(sqlite3 *db, const char *sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// One prepared insert, run once per row with its values bound in order.
class Insert
{
public:
    // Prepares once. The statement is then reused for each row through run.
    Insert(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        check(db, sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), sql);
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    // Not copyable, since two copies would finalize the same statement twice.
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    // Parameters are 1-based and numbered in call order. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, because `utf8` dies when this call returns.
    Insert &text(const QString &value)
    {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_stmt, ++m_at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &integer(qint64 value)
    {
        sqlite3_bind_int64(m_stmt, ++m_at, value);
        return *this;
    }
    Insert &real(double value)
    {
        sqlite3_bind_double(m_stmt, ++m_at, value);
        return *this;
    }
    // Times are stored as whole seconds since the epoch.
    Insert &time(const QDateTime &value) { return integer(value.toSecsSinceEpoch()); }
    // After the step, the statement is reset, its bindings are cleared and numbering restarts at
    // 1, so the next row binds from its first parameter.
    void run()
    {
        check(m_db, sqlite3_step(m_stmt), sqlite3_sql(m_stmt));
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_at = 0;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_at = 0;
};

} // namespace

// `clients` is taken as given. Rooms scale by `hotel`, while reservations, payments, tasks and
// bookings scale by hotel × history; for example, hotel 2 and history 3 multiply each of those
// defaults by 6.
Options Options::sized(int hotel, int history, int clients)
{
    Options options;
    options.clients = clients;
    options.rooms *= hotel;
    const int times = hotel * history;
    options.reservations *= times;
    options.payments *= times;
    options.tasks *= times;
    options.bookings *= times;
    return options;
}

Dataset generate(const QString &path, const Options &options)
{
    // Refuses an existing file, so the data is never added to an earlier set.
    if (QFileInfo::exists(path))
        throw std::runtime_error("the data set's file exists already: " + path.toStdString());
    sqlite3 *db = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Closes the handle on every exit, a throw included, and also when the open itself failed.
    const auto close = qScopeGuard([db] { sqlite3_close(db); });
    check(db, opened, "open");
    // The schema's indexes name the application's collation ("names"): any connection that writes
    // the file registers it, as the application's do.
    check(db, sql::detail::registerScalarFunctions(db), "register the functions");
    // Creates every entity of the application's schema, then records AppDatabase::schemaVersion as
    // the file's user_version.
    for (const SchemaEntity &entity : appSchemaEntities())
        exec(db, entity.createStatement.toUtf8().constData());
    exec(db, QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion).toUtf8().constData());
    // Every insert below lies in this one transaction, committed at the end. A throw leaves it
    // uncommitted when the handle closes.
    exec(db, "BEGIN");
    // The triggers key the takings per day in this machine's zone as the rows go in.
    Insert(db, "INSERT INTO takings_zone (zone) VALUES (?)").text(QString::fromUtf8(LocalZone::id())).run();
    // A fixed seed, so the same options yield the same sequence of picks. pick(n) returns a value
    // in [0, n) and needs n > 0.
    std::mt19937 random(20310310);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };

    Dataset set;
    set.group = generateUuid();
    Insert(db, "INSERT INTO groups (id, synced, name) VALUES (?, 1, 'Groupe')").text(set.group).run();
    set.hotel = generateUuid();
    Insert(db, "INSERT INTO hotels (id, synced, name, type, currency, group_id) "
               "VALUES (?, 1, 'Hôtel du Fleuve', 'hotel', 'FCFA', ?)")
        .text(set.hotel)
        .text(set.group)
        .run();
    {
        // Only the admin's password is hashed here. Every staff row gets the same fixed password
        // string.
        Insert user(db, "INSERT INTO users (id, synced, name, role, email, password, is_active, hotel_id) "
                        "VALUES (?, 1, ?, ?, ?, ?, 1, ?)");
        set.admin = generateUuid();
        user.text(set.admin)
            .text(QStringLiteral("Administrateur"))
            .text(QStringLiteral("admin"))
            .text(options.adminEmail)
            .text(crypto::bcryptHash(options.adminPassword))
            .text(set.hotel)
            .run();
        // Twenty housekeepers: stays draw their maker from the first four only, and tasks draw
        // their assignee from all of them.
        for (int i = 0; i < 20; ++i) {
            set.staffIds.append(generateUuid());
            user.text(set.staffIds.back())
                .text(QStringLiteral("Staff %1").arg(i))
                .text(QStringLiteral("housekeeper"))
                .text(QStringLiteral("staff%1@quelmo.test").arg(i))
                .text(QStringLiteral("$2a$10$x"))
                .text(set.hotel)
                .run();
        }
    }
    const QString category = generateUuid();
    Insert(db, "INSERT INTO room_categories (id, synced, label) VALUES (?, 1, 'Chambres')")
        .text(category)
        .run();
    QStringList types;
    {
        Insert type(db, "INSERT INTO room_types (id, synced, label, category_id) VALUES (?, 1, ?, ?)");
        for (int i = 0; i < 4; ++i) {
            types.append(generateUuid());
            type.text(types.back()).text(QStringLiteral("Type %1").arg(i)).text(category).run();
        }
    }
    QList<double> prices;
    {
        Insert room(db,
                    "INSERT INTO rooms (id, synced, number, price, capacity, floor, hk_status, occ_status, "
                    "type_id, hotel_id) VALUES (?, 1, ?, ?, 2, ?, 'clean', 'available', ?, ?)");
        for (int i = 0; i < options.rooms; ++i) {
            set.roomIds.append(generateUuid());
            // The price cycles with the room type: rooms 0 to 3 cost 15000, 20000, 25000 and
            // 30000, and room 4 costs 15000 again. Rooms are numbered from 100, with 20 to a
            // floor.
            prices.append(15000.0 + 5000.0 * (i % 4));
            room.text(set.roomIds.back())
                .text(QString::number(100 + i))
                .real(prices.back())
                .integer(i / 20)
                .text(types[i % 4])
                .text(set.hotel)
                .run();
        }
    }
    QStringList methods;
    {
        Insert method(db, "INSERT INTO payment_methods (id, synced, label) VALUES (?, 1, ?)");
        for (const char *label : {"Espèces", "Carte", "Mobile money"}) {
            methods.append(generateUuid());
            method.text(methods.back()).text(QString::fromUtf8(label)).run();
        }
        // The first of the three methods stands for the set.
        set.method = methods.front();
    }
    QStringList extras;
    {
        Insert extra(db, "INSERT INTO extras (id, synced, label, price, hotel_id) VALUES (?, 1, ?, ?, ?)");
        for (int i = 0; i < 10; ++i) {
            extras.append(generateUuid());
            extra.text(extras.back())
                .text(QStringLiteral("Extra %1").arg(i))
                .real(2000.0 * (i + 1))
                .text(set.hotel)
                .run();
        }
        // Extras cost 2000 times their rank, from 2000 up to 20000; the first one stands for the
        // set.
        set.extra = extras.front();
    }
    {
        Insert client(
            db, "INSERT INTO clients (id, synced, id_number, name, type, phone, email, fidelity_status, "
                "preferences, group_id) VALUES (?, 1, ?, ?, 'individual', ?, ?, 'silver', '', ?)");
        for (int i = 0; i < options.clients; ++i) {
            set.clientIds.append(generateUuid());
            // Ids are zero-padded to six digits, for example CNI-000042. Phones are "6" followed
            // by eight digits.
            client.text(set.clientIds.back())
                .text(QStringLiteral("CNI-%1").arg(i, 6, 10, QLatin1Char('0')))
                .text(QStringLiteral("Client number %1").arg(i))
                .text(QStringLiteral("6%1").arg(i, 8, 10, QLatin1Char('0')))
                .text(QStringLiteral("client%1@example.org").arg(i))
                .text(set.group)
                .run();
        }
    }

    // A room's stays follow each other four days apart on average (1 to 6 nights, then 0 or 1 free):
    // the first begins as far before `now` as puts the last some nine months after it, however
    // long the history.
    const int perRoom = options.rooms > 0 ? options.reservations / options.rooms : 0;
    // Remaining reservations after dividing by the room count are dropped. For example, 1005
    // reservations over 10 rooms give 100 per room.
    constexpr int meanDaysPerStay = 4, daysAhead = 270;
    // The first day is 270 − perRoom × 4 days from now, at noon. With 100 stays per room that is
    // 130 days before now; with 50 per room it lies 70 days ahead, so no stay is in the past.
    const QDateTime start(options.now.date().addDays(daysAhead - qint64(perRoom) * meanDaysPerStay),
                          QTime(12, 0));
    const QDateTime weekAhead = options.now.addDays(7);
    // One stay as the front desk made it, and what was paid on it.
    struct Stay
    {
        QDateTime made, checkIn, checkOut;
        double total = 0, discount = 0;
        bool cancelled = false, noShow = false;
        QString user;
    };
    QList<Stay> stays;
    {
        for (int r = 0; r < options.rooms; ++r) {
            // Each room starts 0 to 2 days after `start`, which staggers the rooms.
            QDateTime cursor = start.addDays(pick(3));
            // One room in ten is free over the coming week: its stays leave that week out.
            const bool freeThisWeek = r % 10 == 0;
            for (int k = 0; k < perRoom; ++k) {
                // Stays last 1 to 6 nights.
                const int nights = 1 + pick(6);
                // A stay of such a room that would begin before the week ahead ends, and end after
                // now, is pushed to start 7 to 9 days after now.
                if (freeThisWeek && cursor < weekAhead && cursor.addDays(nights) > options.now)
                    cursor = weekAhead.addDays(pick(3));
                Stay stay;
                stay.checkIn = cursor;
                stay.checkOut = cursor.addDays(nights);
                // Leaves 0 or 1 free day before the next stay.
                cursor = stay.checkOut.addDays(pick(2));
                // Booked days or weeks ahead, a few on arrival; by the administrator or a receptionist.
                const int lead = pick(8) == 0 ? 0 : 1 + pick(45);
                stay.made = stay.checkIn.addDays(-lead).addSecs(-3600 * (1 + pick(10)));
                // Nothing is booked after now: a stay further ahead than its lead was booked in the
                // weeks before now.
                if (stay.made > options.now)
                    stay.made = options.now.addSecs(-3600 * (1 + pick(24 * 45)));
                stay.cancelled = pick(20) == 0;
                // No-shows are drawn only among stays that are not cancelled and have ended, at
                // one in thirty.
                stay.noShow = !stay.cancelled && stay.checkOut <= options.now && pick(30) == 0;
                stay.discount = pick(4) == 0 ? 10.0 : 0.0;
                // For example, 3 nights at 20000 with the 10% discount come to 3 × 20000 × 0.9 =
                // 54000.
                stay.total = nights * prices[r] * (1 - stay.discount / 100);
                // One stay in three is made by the admin, the rest by one of the first four staff.
                stay.user = pick(3) == 0 ? set.admin : set.staffIds[pick(4)];
                stays.append(stay);
                // Ids are appended in stay order, so index i names stay i everywhere below.
                set.reservationIds.append(generateUuid());
            }
        }
    }
    // The payments: the balance at departure of every stay that took place (on arrival for the one
    // in house), and a deposit when booked for as many stays as the count allows (Bresenham's
    // spread over the stays already booked), so that there are `payments` of them in all.
    struct Paid
    {
        int stay;
        QDateTime date;
        double amount;
    };
    QList<Paid> paid;
    {
        // `balanced` holds the stays checked in by now and neither cancelled nor no-show.
        // `bookable` holds every stay made by now, cancelled or not, so deposits can fall on
        // cancelled and no-show stays.
        QList<int> balanced, bookable;
        for (int i = 0; i < int(stays.size()); ++i) {
            const Stay &stay = stays[i];
            if (stay.made <= options.now)
                bookable.append(i);
            if (!stay.cancelled && !stay.noShow && stay.checkIn <= options.now)
                balanced.append(i);
        }
        // For example, 1000 payments against 600 balances give 400 deposits, capped at the
        // bookable count. When balances alone exceed `payments`, there are no deposits and the
        // total exceeds the count.
        const qsizetype deposits =
            std::clamp<qsizetype>(options.payments - balanced.size(), 0, bookable.size());
        QList<bool> deposit(stays.size(), false);
        // Marks stay k when (k+1) × deposits / bookable first passes the number already taken.
        // With 400 over 900, k = 0 and 1 give 0, and k = 2 gives 1, so the third bookable stay is
        // the first with a deposit.
        for (qsizetype k = 0, taken = 0; k < bookable.size(); ++k)
            if ((k + 1) * deposits / bookable.size() > taken) {
                deposit[bookable[k]] = true;
                ++taken;
            }
        const QSet<int> balancedSet(balanced.begin(), balanced.end());
        for (int i = 0; i < int(stays.size()); ++i) {
            const Stay &stay = stays[i];
            // The deposit is 30% of the total, rounded to the nearest 1000: 54000 × 0.3 = 16200
            // becomes 16000, paid a minute after booking.
            const double first = deposit[i] ? std::round(stay.total * 0.3 / 1000) * 1000 : 0.0;
            if (deposit[i])
                paid.append(Paid{i, stay.made.addSecs(60), first});
            if (balancedSet.contains(i)) {
                // A stay that has ended pays an hour before checkout; the one in house pays at
                // check-in. The amount is what the deposit left, for example 54000 − 16000 =
                // 38000.
                const QDateTime when =
                    stay.checkOut <= options.now ? stay.checkOut.addSecs(-3600) : stay.checkIn;
                paid.append(Paid{i, when, stay.total - first});
            }
        }
    }
    QList<double> paidOn(stays.size(), 0.0);
    for (const Paid &p : paid)
        paidOn[p.stay] += p.amount;
    {
        Insert reservation(
            db,
            "INSERT INTO reservations (id, synced, created_at, updated_at, reference, check_in, check_out, "
            "stay_status, discount, payment_status, is_cancelled, client_id, room_id) "
            "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < int(stays.size()); ++i) {
            const Stay &stay = stays[i];
            // A no-show wins over the dates. A cancelled stay still gets a status from its dates,
            // since cancelling is kept in its own column.
            const char *status = stay.noShow                    ? "noShow"
                                 : stay.checkOut <= options.now ? "checkedOut"
                                 : stay.checkIn <= options.now  ? "checkedIn"
                                                                : "expected";
            // The 0.005 tolerance absorbs floating-point sums. For example, a deposit of 16000
            // alone against 54000 gives partial.
            const char *payment = paidOn[i] <= 0                   ? "pending"
                                  : paidOn[i] < stay.total - 0.005 ? "partial"
                                                                   : "paid";
            // updated_at is the later of booking and checkout, but never after now.
            const QDateTime changed = std::min(options.now, std::max(stay.made, stay.checkOut));
            reservation.text(set.reservationIds[i])
                .time(stay.made)
                .time(changed)
                .text(QStringLiteral("B-%1").arg(i + 1, 6, 10, QLatin1Char('0')))
                .time(stay.checkIn)
                .time(stay.checkOut)
                .text(QString::fromLatin1(status))
                .real(stay.discount)
                .text(QString::fromLatin1(payment))
                .integer(stay.cancelled)
                .text(set.clientIds.isEmpty() ? QString() : set.clientIds[pick(int(set.clientIds.size()))])
                .text(set.roomIds[i / std::max(1, perRoom)])
                .run();
        }
    }
    // A room is occupied while a live stay that was not cancelled is checked in there.
    exec(db, "UPDATE rooms SET occ_status = 'occupied' WHERE id IN (SELECT room_id FROM reservations "
             "WHERE stay_status = 'checkedIn' AND is_cancelled = 0 AND deleted_at IS NULL)");
    // The journal, as the application writes it for those actions: each stay made, each payment,
    // and the check-in and check-out of each stay that took place.
    Insert journal(db, "INSERT INTO activities (id, synced, created_at, updated_at, label, date, user_id) "
                       "VALUES (?, 1, ?, ?, ?, ?, ?)");
    // The journal row's creation, update and date all carry the same time, and set.journal counts
    // the rows.
    const auto journaled = [&](const char *code, const QDateTime &when, const QString &user) {
        journal.text(generateUuid())
            .time(when)
            .time(when)
            .text(QString::fromLatin1(code))
            .time(when)
            .text(user)
            .run();
        ++set.journal;
    };
    for (int i = 0; i < int(stays.size()); ++i) {
        const Stay &stay = stays[i];
        journaled("reservation_created", stay.made, stay.user);
        // Cancelled and no-show stays journal only their creation.
        if (stay.cancelled || stay.noShow)
            continue;
        if (stay.checkIn <= options.now)
            journaled("reservation_updated", stay.checkIn, stay.user);
        if (stay.checkOut <= options.now)
            journaled("reservation_updated", stay.checkOut, stay.user);
    }
    // Bookings pick a reservation with pick(stays.size()), which needs at least one stay.
    if (!stays.isEmpty()) {
        Insert payment(db, "INSERT INTO payments (id, synced, created_at, updated_at, amount, date, "
                           "reservation_id, payment_method_id) VALUES (?, 1, ?, ?, ?, ?, ?, ?)");
        for (const Paid &p : std::as_const(paid)) {
            payment.text(generateUuid())
                .time(p.date)
                .time(p.date)
                .real(p.amount)
                .time(p.date)
                .text(set.reservationIds[p.stay])
                .text(methods[pick(3)])
                .run();
            // Each payment is journaled under the user who made its stay.
            journaled("payment_created", p.date, stays[p.stay].user);
            ++set.payments;
        }
        Insert booking(
            db, "INSERT INTO reservation_extras (id, synced, extra_id, reservation_id) VALUES (?, 1, ?, ?)");
        // Extras and reservations are drawn at random, so one reservation can book the same extra
        // more than once.
        for (int i = 0; i < options.bookings; ++i)
            booking.text(generateUuid())
                .text(extras[pick(10)])
                .text(set.reservationIds[pick(int(stays.size()))])
                .run();
    }
    // Tasks pick a room, so they need at least one.
    if (!set.roomIds.isEmpty()) {
        // Tasks over the years of the stays, none made after now; those due more than a week ago
        // are done but for a few.
        Insert task(db,
                    "INSERT INTO tasks (id, synced, created_at, updated_at, reference, label, description, "
                    "status, priority, due_date, room_id, assigner_id, assignee_id) "
                    "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const char *const statuses[] = {"todo", "doing", "done"};
        const char *const priorities[] = {"low", "medium", "high", "urgent"};
        // Due dates spread evenly from `start` to a year after now, each shifted by 0 to 7 hours.
        const int days = int(start.daysTo(options.now.addYears(1)));
        for (int i = 0; i < options.tasks; ++i) {
            const QDateTime due =
                start.addDays(qint64(i) * days / std::max(1, options.tasks)).addSecs(3600 * pick(8));
            const char *status = due < options.now.addDays(-7) ? (pick(25) == 0 ? statuses[pick(2)] : "done")
                                                               : statuses[pick(3)];
            // Created up to 2 days before it is due, but always 1 to 72 hours before now at the
            // latest.
            const QDateTime made =
                std::min(due.addDays(-pick(3)), options.now.addSecs(-3600 * (1 + pick(72))));
            task.text(generateUuid())
                .time(made)
                .time(std::min(options.now, std::max(made, due)))
                .text(QStringLiteral("TSK-%1").arg(i, 6, 10, QLatin1Char('0')))
                .text(QStringLiteral("Nettoyage"))
                .text(QStringLiteral("Chambre à préparer"))
                .text(QString::fromLatin1(status))
                .text(QString::fromLatin1(priorities[pick(4)]))
                .time(due)
                .text(set.roomIds[pick(int(set.roomIds.size()))])
                .text(set.admin)
                .text(set.staffIds[pick(int(set.staffIds.size()))])
                .run();
        }
    }
    // Commits everything written since BEGIN in one step.
    exec(db, "COMMIT");
    return set;
}

} // namespace quelmo::dataset

namespace quelmo::dataset {

// Opens read-only and rebuilds the ids that generate returned, in insertion order.
Dataset describe(const QString &path, const Options &options)
{
    if (!QFileInfo::exists(path))
        throw std::runtime_error("no data set's file: " + path.toStdString());
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto close = qScopeGuard([db] { sqlite3_close(db); });
    check(db, opened, "open");
    // The first column of every row of `sql` (bound to `value`, if any), as text.
    const auto column = [db](const char *sql, const QString &value = QString()) {
        sqlite3_stmt *stmt = nullptr;
        check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), sql);
        const auto finalize = qScopeGuard([stmt] { sqlite3_finalize(stmt); });
        const QByteArray utf8 = value.toUtf8();
        if (!value.isNull())
            sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        QStringList values;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                            sqlite3_column_bytes(stmt, 0)));
        // After the loop, rc is SQLITE_DONE or an error, and an error throws.
        check(db, rc, sql);
        return values;
    };
    Dataset set;
    // value(0) gives an empty string when the table has no row.
    set.group = column("SELECT id FROM groups ORDER BY rowid LIMIT 1").value(0);
    set.hotel = column("SELECT id FROM hotels ORDER BY rowid LIMIT 1").value(0);
    set.admin = column("SELECT id FROM users WHERE email = ?", options.adminEmail).value(0);
    // Without a hotel or a user carrying options.adminEmail, the file is not treated as a data
    // set.
    if (set.hotel.isEmpty() || set.admin.isEmpty())
        throw std::runtime_error("not a data set's file: " + path.toStdString());
    set.method = column("SELECT id FROM payment_methods ORDER BY rowid LIMIT 1").value(0);
    set.extra = column("SELECT id FROM extras ORDER BY rowid LIMIT 1").value(0);
    set.roomIds = column("SELECT id FROM rooms ORDER BY rowid");
    set.clientIds = column("SELECT id FROM clients ORDER BY rowid");
    // Every user but the admin, in the order generate inserted them.
    set.staffIds = column("SELECT id FROM users WHERE id <> ? ORDER BY rowid", set.admin);
    set.reservationIds = column("SELECT id FROM reservations ORDER BY rowid");
    // The counts cover the whole payments and activities tables.
    set.payments = column("SELECT COUNT(*) FROM payments").value(0).toInt();
    set.journal = column("SELECT COUNT(*) FROM activities").value(0).toInt();
    return set;
}

} // namespace quelmo::dataset
