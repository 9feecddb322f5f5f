#include "hotel_dataset.h"

#include "data/database/app_database.h"
#include "platform/crypto/bcrypt.h"
#include "platform/sql/functions.h"
#include "base/helpers.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <random>
#include <stdexcept>
#include <string>

namespace quelmo::dataset {
namespace {

void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// One prepared insert, run once per row with its values bound in order.
class Insert
{
public:
    Insert(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        check(db, sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), sql);
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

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
    Insert &time(const QDateTime &value) { return integer(value.toSecsSinceEpoch()); }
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

Dataset generate(const QString &path, const Options &options)
{
    if (QFileInfo::exists(path))
        throw std::runtime_error("the data set's file exists already: " + path.toStdString());
    sqlite3 *db = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const auto close = qScopeGuard([db] { sqlite3_close(db); });
    check(db, opened, "open");
    // The schema's indexes name the application's collation ("names"): any connection that writes
    // the file registers it, as the application's do.
    check(db, sql::detail::registerScalarFunctions(db), "register the functions");
    for (const SchemaEntity &entity : appSchemaEntities())
        exec(db, entity.createStatement.toUtf8().constData());
    exec(db, QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion).toUtf8().constData());
    exec(db, "BEGIN");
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
        set.extra = extras.front();
    }
    {
        Insert client(
            db, "INSERT INTO clients (id, synced, id_number, name, type, phone, email, fidelity_status, "
                "preferences, group_id) VALUES (?, 1, ?, ?, 'individual', ?, ?, 'silver', '', ?)");
        for (int i = 0; i < options.clients; ++i) {
            set.clientIds.append(generateUuid());
            client.text(set.clientIds.back())
                .text(QStringLiteral("CNI-%1").arg(i, 6, 10, QLatin1Char('0')))
                .text(QStringLiteral("Client number %1").arg(i))
                .text(QStringLiteral("6%1").arg(i, 8, 10, QLatin1Char('0')))
                .text(QStringLiteral("client%1@example.org").arg(i))
                .text(set.group)
                .run();
        }
    }

    const QDateTime start(options.now.date().addYears(-2), QTime(12, 0));
    QList<double> totals;
    {
        Insert reservation(
            db, "INSERT INTO reservations (id, synced, reference, check_in, check_out, stay_status, "
                "discount, payment_status, is_cancelled, client_id, room_id) "
                "VALUES (?, 1, ?, ?, ?, ?, ?, 'partial', ?, ?, ?)");
        const int perRoom = options.rooms > 0 ? options.reservations / options.rooms : 0;
        for (int r = 0; r < options.rooms; ++r) {
            QDateTime cursor = start.addDays(pick(3));
            for (int k = 0; k < perRoom; ++k) {
                const int nights = 1 + pick(6);
                const QDateTime checkIn = cursor, checkOut = cursor.addDays(nights);
                cursor = checkOut.addDays(pick(2));
                const bool cancelled = pick(20) == 0;
                const char *status = checkOut <= options.now  ? (pick(30) == 0 ? "noShow" : "checkedOut")
                                     : checkIn <= options.now ? "checkedIn"
                                                              : "expected";
                const double discount = pick(4) == 0 ? 10.0 : 0.0;
                set.reservationIds.append(generateUuid());
                totals.append(nights * prices[r] * (1 - discount / 100));
                reservation.text(set.reservationIds.back())
                    .text(QStringLiteral("B-%1").arg(set.reservationIds.size(), 6, 10, QLatin1Char('0')))
                    .time(checkIn)
                    .time(checkOut)
                    .text(QString::fromLatin1(status))
                    .real(discount)
                    .integer(cancelled)
                    .text(set.clientIds.isEmpty() ? QString()
                                                  : set.clientIds[pick(int(set.clientIds.size()))])
                    .text(set.roomIds[r])
                    .run();
            }
        }
    }
    const int stays = int(set.reservationIds.size());
    if (stays > 0) {
        Insert payment(db,
                       "INSERT INTO payments (id, synced, amount, date, reservation_id, payment_method_id) "
                       "VALUES (?, 1, ?, ?, ?, ?)");
        for (int i = 0; i < options.payments; ++i) {
            const int r = i % stays;
            payment.text(generateUuid())
                .real(i < stays ? totals[r] / 2 : totals[r] / 4)
                .time(start.addDays(i % 1000))
                .text(set.reservationIds[r])
                .text(methods[pick(3)])
                .run();
        }
        Insert booking(
            db, "INSERT INTO reservation_extras (id, synced, extra_id, reservation_id) VALUES (?, 1, ?, ?)");
        for (int i = 0; i < options.bookings; ++i)
            booking.text(generateUuid()).text(extras[pick(10)]).text(set.reservationIds[pick(stays)]).run();
    }
    if (!set.roomIds.isEmpty()) {
        Insert task(
            db, "INSERT INTO tasks (id, synced, reference, label, description, status, priority, due_date, "
                "room_id, assigner_id, assignee_id) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const char *const statuses[] = {"todo", "doing", "done"};
        const char *const priorities[] = {"low", "medium", "high", "urgent"};
        for (int i = 0; i < options.tasks; ++i)
            task.text(generateUuid())
                .text(QStringLiteral("TSK-%1").arg(i, 6, 10, QLatin1Char('0')))
                .text(QStringLiteral("Nettoyage"))
                .text(QStringLiteral("Chambre à préparer"))
                .text(QString::fromLatin1(statuses[pick(3)]))
                .text(QString::fromLatin1(priorities[pick(4)]))
                .time(start.addDays(i % 1000))
                .text(set.roomIds[pick(int(set.roomIds.size()))])
                .text(set.admin)
                .text(set.staffIds[pick(int(set.staffIds.size()))])
                .run();
    }
    exec(db, "COMMIT");
    return set;
}

} // namespace quelmo::dataset
