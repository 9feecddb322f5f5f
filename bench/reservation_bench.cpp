// The reservation and room access on a generated hotel, beside the same results computed with bare
// prepared sqlite3 statements in the same run, on the same file:
//   - the reception list (every reservation of the hotel with client, room, type, payments and
//     booked extras): its first emission, and its emission again after one payment is recorded;
//   - the free rooms of a 7-day period;
//   - insertReservation (existing client, first payment, one booked extra).
// The data set is made once per run with bare sqlite3 statements in a temporary folder: one hotel,
// 200 rooms, 50,000 reservations over three years, 60,000 payments, 10,000 booked extras, 10,000
// clients and 20,000 tasks. A summary of the ratios and the peak memory is printed at the end.

#include "app/data/dao/payment_dao.h"
#include "app/data/dao/reservation_dao.h"
#include "app/data/dao/room_dao.h"
#include "app/data/database/app_database.h"
#include "app/data/models/enums.h"
#include "platform/clock.h"
#include "ratio_reporter.h"
#include "utils/helpers.h"
#include "utils/ref_generator.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

using namespace quelmo;

namespace {

// With 50,000 reservations, this gives 250 stays per room in generate.
constexpr int s_rooms = 200;
constexpr int s_reservations = 50'000;
constexpr int s_payments = 60'000;
constexpr int s_clients = 10'000;
constexpr int s_tasks = 20'000;
constexpr int s_bookings = 10'000;

// This is a second connection to the generated file, opened in main and shared by every bare path.
// Any Stmt built on it must be created after main opens it.
sqlite3 *s_bare = nullptr;
// generate fills these: the hotel's id, the first staff user as the acting user, and the first
// payment method, extra and client.
QString s_hotel, s_actor, s_method, s_extra, s_client;
// Rooms are kept in insertion order. Index r matches prices[r] in generate, and freeSlot picks a
// room as n % s_rooms.
QStringList s_roomIds;
// The reservations the benchmarks insert go on days nobody holds, one day apart.
int s_ourDay = 0, s_bareDay = 0;

template<class T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// ru_maxrss is the peak resident size of the process so far, read here as KiB. The value never
// goes down, so a reading taken right after generate is the peak up to that point.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// ---- bare sqlite3 ----

void check(sqlite3 *db, int rc, const char *what)
{
    // SQLITE_DONE and SQLITE_ROW count as success, so step results pass this check. Any other code
    // throws with the connection's latest error message.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql)
{
    // The SQL text itself is the label in the error message.
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// A prepared statement, finalized with its owner.
class Stmt
{
public:
    // SQLITE_PREPARE_PERSISTENT marks the statement for long reuse, since each Stmt is bound and
    // stepped many times.
    Stmt(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr), sql);
    }
    // Copying is deleted, so exactly one owner finalizes the statement.
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &text(int i, const QString &value)
    {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because utf8 is destroyed
        // when the method returns.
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
    // Returns true while a row is ready and false once the statement is done. Any other result
    // throws through check.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        check(m_db, rc, sqlite3_sql(m_stmt));
        return rc == SQLITE_ROW;
    }
    // Use this for statements that return no rows. It leaves the statement reset and unbound,
    // ready for the next set of bindings.
    void run()
    {
        step();
        reset();
    }
    void reset()
    {
        // Clearing the bindings turns any parameter the next use does not bind into NULL, instead
        // of a value left over from the last row.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    QString textAt(int i) const
    {
        // The length comes from sqlite3_column_bytes, and the text is copied into the QString
        // before the next step can invalidate SQLite's buffer. A NULL column reads as an empty
        // string.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                 sqlite3_column_bytes(m_stmt, i));
    }
    std::optional<QString> optionalText(int i) const
    {
        return isNull(i) ? std::nullopt : std::optional(textAt(i));
    }
    qint64 intAt(int i) const { return sqlite3_column_int64(m_stmt, i); }
    double realAt(int i) const { return sqlite3_column_double(m_stmt, i); }
    bool isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
    // Dates are stored as Unix seconds, just as generate and the bare writers store them with
    // toSecsSinceEpoch.
    QDateTime timeAt(int i) const { return QDateTime::fromSecsSinceEpoch(intAt(i)); }
    std::optional<QDateTime> optionalTime(int i) const
    {
        return isNull(i) ? std::nullopt : std::optional(timeAt(i));
    }
    template<class E>
    E enumAt(int i) const
    {
        // Enum columns hold the constant's name as text, for example "checkedOut" or "partial".
        return enumFromConstantName<E>(textAt(i));
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// ---- the data set ----

void generate(const QString &path)
{
    // Creates the file and its tables, sets user_version to 1, and writes the whole data set in a
    // single transaction that is committed at the end. The file is closed before the app's
    // database and s_bare open it.
    sqlite3 *db = nullptr;
    check(
        db,
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        "open");
    // Runs each schema entity's create statement before any row is inserted.
    for (const SchemaEntity &entity : appSchemaEntities())
        exec(db, entity.createStatement.toUtf8().constData());
    exec(db, "PRAGMA user_version = 1");
    exec(db, "BEGIN");
    // The fixed seed makes every choice taken through pick repeat from run to run.
    std::mt19937 random(20310310);
    // Returns 0 to n − 1. For example, pick(3) gives 0, 1 or 2, and pick(20) == 0 holds about once
    // in twenty draws.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };

    const QString group = generateUuid();
    // This temporary Stmt is finalized at the end of its full expression, right after the insert
    // runs.
    Stmt(db, "INSERT INTO groups (id, synced, name) VALUES (?, 1, 'Groupe')").text(1, group).run();
    s_hotel = generateUuid();
    Stmt(db, "INSERT INTO hotels (id, synced, name, type, group_id) VALUES (?, 1, 'Hôtel', 'hotel', ?)")
        .text(1, s_hotel)
        .text(2, group)
        .run();
    QStringList users;
    {
        Stmt user(db, "INSERT INTO users (id, synced, name, role, email, password, is_active, hotel_id) "
                      "VALUES (?, 1, ?, 'housekeeper', ?, '$2a$10$x', 1, ?)");
        for (int i = 0; i < 20; ++i) {
            users.append(generateUuid());
            user.text(1, users.back())
                .text(2, QStringLiteral("Staff %1").arg(i))
                .text(3, QStringLiteral("staff%1@example.org").arg(i))
                .text(4, s_hotel)
                .run();
        }
        // The first user also assigns every task and is the acting user of both benchmark sides'
        // writes.
        s_actor = users.front();
    }
    const QString category = generateUuid();
    Stmt(db, "INSERT INTO room_categories (id, synced, label) VALUES (?, 1, 'Chambres')")
        .text(1, category)
        .run();
    QStringList types;
    {
        Stmt type(db, "INSERT INTO room_types (id, synced, label, category_id) VALUES (?, 1, ?, ?)");
        for (int i = 0; i < 4; ++i) {
            types.append(generateUuid());
            type.text(1, types.back()).text(2, QStringLiteral("Type %1").arg(i)).text(3, category).run();
        }
    }
    QList<double> prices;
    {
        Stmt room(db, "INSERT INTO rooms (id, synced, number, price, capacity, floor, hk_status, occ_status, "
                      "type_id, hotel_id) VALUES (?, 1, ?, ?, 2, ?, 'clean', 'available', ?, ?)");
        for (int i = 0; i < s_rooms; ++i) {
            s_roomIds.append(generateUuid());
            // Prices follow the room index: room 3 costs 30,000 and room 4 goes back to 15,000.
            // The reservation totals reuse prices[r].
            prices.append(15000.0 + 5000.0 * (i % 4));
            room.text(1, s_roomIds.back())
                .text(2, QString::number(100 + i))
                .real(3, prices.back())
                .integer(4, i / 20)
                .text(5, types[i % 4])
                .text(6, s_hotel)
                .run();
        }
    }
    QStringList methods;
    {
        Stmt method(db, "INSERT INTO payment_methods (id, synced, label) VALUES (?, 1, ?)");
        for (const char *label : {"Espèces", "Carte", "Mobile money"}) {
            methods.append(generateUuid());
            method.text(1, methods.back()).text(2, QString::fromUtf8(label)).run();
        }
        s_method = methods.front();
    }
    QStringList extras;
    {
        Stmt extra(db, "INSERT INTO extras (id, synced, label, price, hotel_id) VALUES (?, 1, ?, ?, ?)");
        for (int i = 0; i < 10; ++i) {
            extras.append(generateUuid());
            extra.text(1, extras.back())
                .text(2, QStringLiteral("Extra %1").arg(i))
                .real(3, 2000.0 * (i + 1))
                .text(4, s_hotel)
                .run();
        }
        s_extra = extras.front();
    }
    QStringList clients;
    {
        Stmt client(db,
                    "INSERT INTO clients (id, synced, id_number, name, type, phone, email, fidelity_status, "
                    "preferences, group_id) VALUES (?, 1, ?, ?, 'individual', ?, ?, 'silver', '', ?)");
        for (int i = 0; i < s_clients; ++i) {
            clients.append(generateUuid());
            // Zero padding: client 42 gets the id number "CNI-000042" and the phone "600000042".
            client.text(1, clients.back())
                .text(2, QStringLiteral("CNI-%1").arg(i, 6, 10, QLatin1Char('0')))
                .text(3, QStringLiteral("Client number %1").arg(i))
                .text(4, QStringLiteral("6%1").arg(i, 8, 10, QLatin1Char('0')))
                .text(5, QStringLiteral("client%1@example.org").arg(i))
                .text(6, group)
                .run();
        }
        s_client = clients.front();
    }

    // 250 stays per room back to back over three years ending a year from now: past ones checked
    // out (a few no-shows), the current one checked in, later ones expected; one in twenty cancelled.
    const QDateTime now = currentDateTime();
    // Stays start two years back. Each stay spans 1 to 6 nights (3.5 on average) plus a gap of 0
    // or 1 day (0.5 on average). So 250 stays cover about 1,000 days and end roughly 270 days from
    // now.
    const QDateTime start(now.date().addYears(-2), QTime(12, 0));
    QStringList reservations;
    QList<double> totals;
    {
        Stmt reservation(db,
                         "INSERT INTO reservations (id, synced, reference, check_in, check_out, stay_status, "
                         "discount, payment_status, is_cancelled, client_id, room_id) "
                         "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const int perRoom = s_reservations / s_rooms;
        for (int r = 0; r < s_rooms; ++r) {
            // A start offset of 0 to 2 days keeps the rooms from all turning over on the same day.
            QDateTime cursor = start.addDays(pick(3));
            for (int k = 0; k < perRoom; ++k) {
                const int nights = 1 + pick(6);
                const QDateTime checkIn = cursor, checkOut = cursor.addDays(nights);
                // The next check-in is the previous check-out or one day later, so one room's
                // stays never overlap.
                cursor = checkOut.addDays(pick(2));
                const bool cancelled = pick(20) == 0;
                // Stays that have ended are checkedOut, except about 1 in 30 that are noShow. A
                // stay that has started but not ended is checkedIn, and later stays are expected.
                // Cancellation is drawn separately from this status.
                const char *status = checkOut <= now  ? (pick(30) == 0 ? "noShow" : "checkedOut")
                                     : checkIn <= now ? "checkedIn"
                                                      : "expected";
                const double discount = pick(4) == 0 ? 10.0 : 0.0;
                reservations.append(generateUuid());
                // Example: 3 nights in a 20,000 room with a 10% discount total 3 × 20,000 × 0.9 =
                // 54,000. This is the same formula BarePayment::record uses.
                totals.append(nights * prices[r] * (1 - discount / 100));
                reservation.text(1, reservations.back())
                    .text(2, QStringLiteral("B-%1").arg(reservations.size(), 6, 10, QLatin1Char('0')))
                    .integer(3, checkIn.toSecsSinceEpoch())
                    .integer(4, checkOut.toSecsSinceEpoch())
                    .text(5, QString::fromLatin1(status))
                    .real(6, discount)
                    .text(7, QStringLiteral("partial"))
                    .integer(8, cancelled)
                    .text(9, clients[pick(s_clients)])
                    .text(10, s_roomIds[r])
                    .run();
            }
        }
    }
    {
        Stmt payment(db, "INSERT INTO payments (id, synced, amount, date, reservation_id, payment_method_id) "
                         "VALUES (?, 1, ?, ?, ?, ?)");
        // The first 50,000 payments give each reservation half of its total. The last 10,000 wrap
        // to reservations 0 to 9,999 and add a quarter. Example: reservation 7 gets payment 7
        // (half) and payment 50,007 (quarter). Payment dates step through 1,000 days from the
        // start and are not tied to the stay.
        for (int i = 0; i < s_payments; ++i) {
            const int r = i % s_reservations;
            payment.text(1, generateUuid())
                .real(2, i < s_reservations ? totals[r] / 2 : totals[r] / 4)
                .integer(3, start.addDays(i % 1000).toSecsSinceEpoch())
                .text(4, reservations[r])
                .text(5, methods[pick(3)])
                .run();
        }
    }
    {
        Stmt booking(
            db, "INSERT INTO reservation_extras (id, synced, extra_id, reservation_id) VALUES (?, 1, ?, ?)");
        // Extras go to random reservations, so some reservations have several and most have none.
        for (int i = 0; i < s_bookings; ++i)
            booking.text(1, generateUuid())
                .text(2, extras[pick(10)])
                .text(3, reservations[pick(s_reservations)])
                .run();
    }
    {
        Stmt task(db,
                  "INSERT INTO tasks (id, synced, reference, label, description, status, priority, due_date, "
                  "room_id, assigner_id, assignee_id) VALUES (?, 1, ?, ?, ?, 'todo', 'medium', ?, ?, ?, ?)");
        for (int i = 0; i < s_tasks; ++i)
            task.text(1, generateUuid())
                .text(2, QStringLiteral("TSK-%1").arg(i, 6, 10, QLatin1Char('0')))
                .text(3, QStringLiteral("Nettoyage"))
                .text(4, QStringLiteral("Chambre à préparer"))
                .integer(5, start.addDays(i % 1000).toSecsSinceEpoch())
                .text(6, s_roomIds[pick(s_rooms)])
                .text(7, s_actor)
                .text(8, users[pick(20)])
                .run();
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// ---- the bare side of each result ----

const char *const s_receptionSql =
    "SELECT r.id, r.reference, r.check_in, r.check_out, r.stay_status, r.discount, r.payment_status, "
    "r.is_cancelled, r.client_id, r.room_id, r.created_at, r.updated_at, r.deleted_at, "
    "ro.id, ro.number, ro.price, ro.capacity, ro.floor, ro.hk_status, ro.occ_status, ro.type_id, "
    "ro.hotel_id, "
    "ro.created_at, ro.updated_at, ro.deleted_at, t.id, t.label, t.category_id, t.created_at, t.updated_at, "
    "t.deleted_at, c.id, c.id_number, c.name, c.type, c.phone, c.email, c.fidelity_status, c.preferences, "
    "c.group_id, c.created_at, c.updated_at, c.deleted_at "
    "FROM reservations r JOIN rooms ro ON ro.id = r.room_id AND ro.deleted_at IS NULL "
    "JOIN room_types t ON t.id = ro.type_id AND t.deleted_at IS NULL "
    "JOIN clients c ON c.id = r.client_id AND c.deleted_at IS NULL "
    "WHERE ro.hotel_id = ? AND r.deleted_at IS NULL";
// The same reservations' payments and extras, by joining them to the same filtered set.
#define QUELMO_HOTEL_RESERVATIONS                                                                            \
    "JOIN reservations r ON r.id = X.reservation_id AND r.deleted_at IS NULL "                               \
    "JOIN rooms ro ON ro.id = r.room_id AND ro.deleted_at IS NULL "                                          \
    "JOIN room_types t ON t.id = ro.type_id AND t.deleted_at IS NULL "                                       \
    "JOIN clients c ON c.id = r.client_id AND c.deleted_at IS NULL WHERE ro.hotel_id = ? AND X.deleted_at "  \
    "IS NULL"
// Columns 0 to 7 hold the payment and 8 to 12 its method. The appended joins keep only live
// payments of live reservations in the hotel bound to the single parameter.
const char *const s_paymentsSql =
    "SELECT X.id, X.amount, X.date, X.reservation_id, X.payment_method_id, X.created_at, X.updated_at, "
    "X.deleted_at, m.id, m.label, m.created_at, m.updated_at, m.deleted_at FROM payments X "
    "JOIN payment_methods m ON m.id = X.payment_method_id AND m.deleted_at IS "
    "NULL " QUELMO_HOTEL_RESERVATIONS;
// Column 0 is the reservation the extra is booked on, and columns 1 to 7 hold the extra.
const char *const s_extrasSql =
    "SELECT X.reservation_id, e.id, e.label, e.price, e.hotel_id, e.created_at, e.updated_at, e.deleted_at "
    "FROM reservation_extras X JOIN extras e ON e.id = X.extra_id AND e.deleted_at IS "
    "NULL " QUELMO_HOTEL_RESERVATIONS;

// A room and its type from 18 columns beginning at `first`: the room's 12, then the type's 6.
RoomModel bareRoom(const Stmt &s, int first)
{
    // In the reception query the room starts at column 13. That places the room at 13 to 24, its
    // type at 25 to 30, and the client at 31.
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

// All three statements are prepared once, when the object is built on s_bare. read then runs them
// in order and attaches payments and extras to the reservations last.
struct BareReception
{
    Stmt main{s_bare, s_receptionSql};
    Stmt payments{s_bare, s_paymentsSql};
    Stmt extras{s_bare, s_extrasSql};

    QList<ReservationModel> read()
    {
        QList<ReservationModel> list;
        // Each distinct room and client is built once, from the first row that names it. Later
        // rows copy the cached model instead of decoding the columns again.
        QHash<QString, RoomModel> rooms;
        QHash<QString, ClientModel> clients;
        main.text(1, s_hotel);
        while (main.step()) {
            // m points into list and is used only before the next row is appended, which may move
            // the elements.
            ReservationModel &m =
                list.emplace_back(ReservationModel{.id = main.textAt(0),
                                                   .reference = main.textAt(1),
                                                   .checkIn = main.timeAt(2),
                                                   .checkOut = main.timeAt(3),
                                                   .stayStatus = main.enumAt<StayStatus>(4),
                                                   .discount = main.realAt(5),
                                                   .paymentStatus = main.enumAt<PaymentStatus>(6),
                                                   .isCancelled = main.intAt(7) != 0,
                                                   .clientId = main.textAt(8),
                                                   .roomId = main.textAt(9),
                                                   .createdAt = main.timeAt(10),
                                                   .updatedAt = main.timeAt(11),
                                                   .deletedAt = main.optionalTime(12)});
            auto room = rooms.constFind(*m.roomId);
            if (room == rooms.cend())
                room = rooms.insert(*m.roomId, bareRoom(main, 13));
            m.room = *room;
            auto client = clients.constFind(*m.clientId);
            if (client == clients.cend())
                client =
                    clients.insert(*m.clientId, ClientModel{.id = main.textAt(31),
                                                            .idNumber = main.textAt(32),
                                                            .name = main.textAt(33),
                                                            .type = main.enumAt<ClientType>(34),
                                                            .phone = main.textAt(35),
                                                            .email = main.textAt(36),
                                                            .fidelityStatus = main.enumAt<FidelityStatus>(37),
                                                            .preferences = main.textAt(38),
                                                            .groupId = main.textAt(39),
                                                            .createdAt = main.timeAt(40),
                                                            .updatedAt = main.timeAt(41),
                                                            .deletedAt = main.optionalTime(42)});
            m.client = *client;
        }
        // Resetting lets the next read bind and run the statement again.
        main.reset();

        // Payments are grouped by reservation id. A reservation without payments has no entry
        // here.
        QHash<QString, QList<PaymentModel>> paid;
        QHash<QString, PaymentMethodModel> methods;
        payments.text(1, s_hotel);
        while (payments.step()) {
            PaymentModel p{.id = payments.textAt(0),
                           .amount = payments.realAt(1),
                           .date = payments.timeAt(2),
                           .reservationId = payments.textAt(3),
                           .paymentMethodId = payments.textAt(4),
                           .createdAt = payments.timeAt(5),
                           .updatedAt = payments.timeAt(6),
                           .deletedAt = payments.optionalTime(7)};
            auto method = methods.constFind(*p.paymentMethodId);
            if (method == methods.cend())
                method = methods.insert(*p.paymentMethodId,
                                        PaymentMethodModel{.id = payments.textAt(8),
                                                           .label = payments.textAt(9),
                                                           .createdAt = payments.timeAt(10),
                                                           .updatedAt = payments.timeAt(11),
                                                           .deletedAt = payments.optionalTime(12)});
            p.paymentMethod = *method;
            paid[*p.reservationId].append(std::move(p));
        }
        payments.reset();

        QHash<QString, QList<ExtraModel>> booked;
        QHash<QString, ExtraModel> known;
        extras.text(1, s_hotel);
        while (extras.step()) {
            const QString extraId = extras.textAt(1);
            auto extra = known.constFind(extraId);
            if (extra == known.cend())
                extra = known.insert(extraId, ExtraModel{.id = extraId,
                                                         .label = extras.textAt(2),
                                                         .price = extras.realAt(3),
                                                         .hotelId = extras.textAt(4),
                                                         .createdAt = extras.timeAt(5),
                                                         .updatedAt = extras.timeAt(6),
                                                         .deletedAt = extras.optionalTime(7)});
            // The same extra can be appended more than once to one reservation when it was booked
            // more than once.
            booked[extras.textAt(0)].append(*extra);
        }
        extras.reset();

        for (ReservationModel &m : list) {
            // value() returns an empty list for a reservation with no payments or no extras.
            m.payments = paid.value(*m.id);
            m.extras = booked.value(*m.id);
        }
        return list;
    }
};

// A payment with its journal entry and the payment status recomputed, as PaymentDao does.
struct BarePayment
{
    Stmt insert{
        s_bare,
        "INSERT INTO payments (id, amount, date, reservation_id, payment_method_id) VALUES (?, ?, ?, ?, ?)"};
    Stmt journal{s_bare, "INSERT INTO activities (id, label, date, user_id) VALUES (?, ?, ?, ?)"};
    // The LEFT JOIN still returns a row for a reservation without a room. The NULL price then
    // reads as 0.0, so the total becomes 0.
    Stmt stay{s_bare,
              "SELECT r.check_in, r.check_out, r.discount, r.payment_status, ro.price FROM reservations r "
              "LEFT JOIN rooms ro ON ro.id = r.room_id WHERE r.id = ?"};
    // TOTAL returns 0.0 rather than NULL when no payment matches.
    Stmt sum{s_bare, "SELECT TOTAL(amount) FROM payments WHERE reservation_id = ? AND deleted_at IS NULL"};
    Stmt status{s_bare,
                "UPDATE reservations SET payment_status = ?, synced = 0, updated_at = ? WHERE id = ?"};

    // The payment is inserted first, so the sum includes it. Then the status is recomputed, then
    // the journal entry is written. The caller owns the transaction: receptionAfterPaymentBare and
    // BareInsert::insert each wrap the call in BEGIN and COMMIT.
    void record(const QString &reservationId, double amount)
    {
        const qint64 now = currentDateTime().toSecsSinceEpoch();
        insert.text(1, generateUuid())
            .real(2, amount)
            .integer(3, now)
            .text(4, reservationId)
            .text(5, s_method)
            .run();
        stay.text(1, reservationId);
        stay.step();
        // Nights are counted between calendar dates. A noon check-in on the 10th with a check-out
        // on the 13th gives 3.
        const qint64 nights = stay.timeAt(0).date().daysTo(stay.timeAt(1).date());
        const double total = nights * stay.realAt(4) * (1 - stay.realAt(2) / 100);
        const QString before = stay.textAt(3);
        stay.reset();
        sum.text(1, reservationId);
        sum.step();
        const double paid = sum.realAt(0);
        sum.reset();
        // Example with a total of 54,000: paid 0 is pending, paid 27,000 is partial, and paid
        // 53,999.996 is paid, because the 0.005 tolerance absorbs rounding.
        const char *now_status = paid <= 0 ? "pending" : paid < total - 0.005 ? "partial" : "paid";
        // The row is updated, and marked unsynced with a new updated_at, only when the status
        // really changes.
        if (before != QLatin1String(now_status))
            status.text(1, QString::fromLatin1(now_status)).integer(2, now).text(3, reservationId).run();
        journal.text(1, generateUuid())
            .text(2, QStringLiteral("payment_created"))
            .integer(3, now)
            .text(4, s_actor)
            .run();
    }
};

// A room is free when no live, uncancelled reservation has check_in before the period's end and
// check_out after its start. A stay ending exactly when the period begins does not hold the room.
// Parameter 2 is the end and parameter 3 is the start.
const char *const s_freeRoomsSql =
    "SELECT ro.id, ro.number, ro.price, ro.capacity, ro.floor, ro.hk_status, ro.occ_status, ro.type_id, "
    "ro.hotel_id, ro.created_at, ro.updated_at, ro.deleted_at, t.id, t.label, t.category_id, t.created_at, "
    "t.updated_at, t.deleted_at FROM rooms ro JOIN room_types t ON t.id = ro.type_id AND t.deleted_at IS "
    "NULL "
    "WHERE ro.hotel_id = ? AND ro.deleted_at IS NULL AND NOT EXISTS (SELECT 1 FROM reservations r "
    "WHERE r.room_id = ro.id AND r.deleted_at IS NULL AND r.is_cancelled = 0 AND r.check_in < ? "
    "AND r.check_out > ?)";

// A new reservation as insertReservation writes it (the stay lies in the future: no room update).
struct BareInsert
{
    Stmt reference{s_bare, "SELECT 1 FROM reservations WHERE reference = ? LIMIT 1"};
    // Uses the same overlap rule as the free-rooms query, with the same parameter order: end
    // first, then start.
    Stmt overlap{s_bare,
                 "SELECT 1 FROM reservations WHERE room_id = ? AND deleted_at IS NULL AND is_cancelled = 0 "
                 "AND check_in < ? AND check_out > ? LIMIT 1"};
    Stmt reservation{s_bare,
                     "INSERT INTO reservations (id, reference, check_in, check_out, stay_status, discount, "
                     "payment_status, is_cancelled, client_id, room_id) VALUES (?, ?, ?, ?, 'expected', 0, "
                     "'pending', 0, ?, ?)"};
    Stmt booking{s_bare, "INSERT INTO reservation_extras (id, extra_id, reservation_id) VALUES (?, ?, ?)"};
    Stmt journal{s_bare, "INSERT INTO activities (id, label, date, user_id) VALUES (?, ?, ?, ?)"};
    Stmt stored{s_bare,
                "SELECT id, reference, check_in, check_out, stay_status, discount, payment_status, "
                "is_cancelled, client_id, room_id, created_at, updated_at, deleted_at FROM reservations "
                "WHERE id = ?"};
    Stmt room{s_bare,
              "SELECT ro.id, ro.number, ro.price, ro.capacity, ro.floor, ro.hk_status, ro.occ_status, "
              "ro.type_id, ro.hotel_id, ro.created_at, ro.updated_at, ro.deleted_at, t.id, t.label, "
              "t.category_id, t.created_at, t.updated_at, t.deleted_at FROM rooms ro JOIN room_types t ON "
              "t.id = ro.type_id AND t.deleted_at IS NULL WHERE ro.id = ? AND ro.deleted_at IS NULL"};
    // This records the first payment on the same connection, inside the transaction that insert
    // opens.
    BarePayment payment;

    // Runs everything in one transaction. It draws an unused reference, checks the room is free,
    // inserts the row, the payment, the extra and a journal entry, then reads back the stored row
    // and its room.
    ReservationModel insert(const QString &roomId, const QDateTime &checkIn, const QDateTime &checkOut)
    {
        exec(s_bare, "BEGIN");
        QString ref;
        do {
            ref = ReservationRefGenerator::generate();
            reference.text(1, ref);
        } while ([&] {
            const bool taken = reference.step();
            reference.reset();
            return taken;
        }());
        overlap.text(1, roomId)
            .integer(2, checkOut.toSecsSinceEpoch())
            .integer(3, checkIn.toSecsSinceEpoch());
        // freeSlot picks days nobody holds, so this throws only if a slot was already used.
        if (overlap.step())
            throw std::runtime_error("the benchmark's room is held");
        overlap.reset();
        const QString id = generateUuid();
        reservation.text(1, id)
            .text(2, ref)
            .integer(3, checkIn.toSecsSinceEpoch())
            .integer(4, checkOut.toSecsSinceEpoch())
            .text(5, s_client)
            .text(6, roomId)
            .run();
        payment.record(id, 5000);
        booking.text(1, generateUuid()).text(2, s_extra).text(3, id).run();
        const qint64 now = currentDateTime().toSecsSinceEpoch();
        journal.text(1, generateUuid())
            .text(2, QStringLiteral("reservation_created"))
            .integer(3, now)
            .text(4, s_actor)
            .run();
        // Reading the row back brings in the columns the INSERT does not name, exactly as the
        // table holds them.
        stored.text(1, id);
        stored.step();
        ReservationModel result{.id = stored.textAt(0),
                                .reference = stored.textAt(1),
                                .checkIn = stored.timeAt(2),
                                .checkOut = stored.timeAt(3),
                                .stayStatus = stored.enumAt<StayStatus>(4),
                                .discount = stored.realAt(5),
                                .paymentStatus = stored.enumAt<PaymentStatus>(6),
                                .isCancelled = stored.intAt(7) != 0,
                                .clientId = stored.textAt(8),
                                .roomId = stored.textAt(9),
                                .createdAt = stored.timeAt(10),
                                .updatedAt = stored.timeAt(11),
                                .deletedAt = stored.optionalTime(12)};
        stored.reset();
        room.text(1, roomId);
        // The room is attached only when it exists and is not deleted.
        if (room.step())
            result.room = bareRoom(room, 0);
        room.reset();
        exec(s_bare, "COMMIT");
        return result;
    }
};

// ---- our side ----

template<class T>
T firstEmission(const Stream<T> &stream)
{
    // The value is kept by the listener and pumped in by the event loop. The subscription ends
    // when the function returns, after the first value.
    std::optional<T> value;
    Subscription subscription = stream.listen([&](const T &v) { value = v; });
    while (!value)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*value);
}

// A stay of `nights` on a day nobody holds (far in the future, one benchmark side per decade).
std::pair<QString, QDateTime> freeSlot(int &day, int decade)
{
    // Each call takes the next n. The room is n % 200, and the check-in is 2 × (n / 200) days
    // after January 1 of 2040 + 10 × decade. Example: n = 0 to 199 use day 0 in each room, and n =
    // 200 returns to room 0 two days later. Two-night stays then sit back to back without
    // overlapping. One side would need about 365,000 inserts to reach the next decade.
    const QDateTime base(QDate(2040 + 10 * decade, 1, 1), QTime(12, 0));
    const int n = day++;
    return {s_roomIds[n % s_rooms], base.addDays(2 * (n / s_rooms))};
}

// A new watch is created each iteration, so every measured emission includes running the query and
// building the list.
void receptionFirstOurs(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<ReservationModel> list =
            firstEmission(ReservationDao::watchByHotelId(std::nullopt, s_hotel));
        benchmark::DoNotOptimize(list.size());
    }
}

void receptionFirstBare(benchmark::State &state)
{
    BareReception bare;
    for (auto _ : state)
        benchmark::DoNotOptimize(bare.read().size());
}

// A single stream is kept for the whole benchmark, and its first emission is awaited before
// timing. Each iteration inserts one payment and waits until the stream emits again. The target is
// the middle reservation of the latest list.
void receptionAfterPaymentOurs(benchmark::State &state)
{
    const Stream<QList<ReservationModel>> stream = ReservationDao::watchByHotelId(std::nullopt, s_hotel);
    size_t emissions = 0;
    QString target;
    Subscription subscription = stream.listen([&](const QList<ReservationModel> &list) {
        ++emissions;
        target = *list[list.size() / 2].id;
    });
    while (emissions == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) {
        const size_t before = emissions;
        PaymentModel payment{.amount = 1000.0, .reservationId = target, .paymentMethodId = s_method};
        await(PaymentDao::insertPayment(std::move(payment), s_actor));
        while (emissions == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void receptionAfterPaymentBare(benchmark::State &state)
{
    BareReception bare;
    BarePayment payment;
    // Index s_reservations / 2 = 25,000 is the middle of the generated reservations. It is fixed
    // once before timing.
    QString target = *bare.read()[s_reservations / 2].id;
    for (auto _ : state) {
        // The bare side opens its own transaction because record leaves that to the caller.
        exec(s_bare, "BEGIN");
        payment.record(target, 1000.0);
        exec(s_bare, "COMMIT");
        benchmark::DoNotOptimize(bare.read().size());
    }
}

QDateTime weekStart()
{
    // The period begins three days from today at noon, which falls inside the generated stays, so
    // many rooms are held.
    return QDateTime(currentDateTime().date().addDays(3), QTime(12, 0));
}

void freeRoomsOurs(benchmark::State &state)
{
    const QDateTime from = weekStart();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            firstEmission(RoomDao::watchAvailableRoomsByHotelId(s_hotel, from, from.addDays(7))).size());
}

void freeRoomsBare(benchmark::State &state)
{
    Stmt select(s_bare, s_freeRoomsSql);
    const QDateTime from = weekStart();
    for (auto _ : state) {
        QList<RoomModel> rooms;
        // The end is bound to parameter 2 and the start to parameter 3, following the order of the
        // SQL.
        select.text(1, s_hotel)
            .integer(2, from.addDays(7).toSecsSinceEpoch())
            .integer(3, from.toSecsSinceEpoch());
        while (select.step())
            rooms.append(bareRoom(select, 0));
        select.reset();
        benchmark::DoNotOptimize(rooms.size());
    }
}

// Each iteration books a fresh free slot in the 2040s for the first client, with one extra and a
// payment of 5,000. This matches what BareInsert writes.
void insertOurs(benchmark::State &state)
{
    for (auto _ : state) {
        const auto [roomId, checkIn] = freeSlot(s_ourDay, 0);
        ReservationModel reservation{.checkIn = checkIn,
                                     .checkOut = checkIn.addDays(2),
                                     .stayStatus = StayStatus::expected,
                                     .paymentStatus = PaymentStatus::pending,
                                     .clientId = s_client,
                                     .roomId = roomId,
                                     .extras = QList<ExtraModel>{ExtraModel{.id = s_extra}}};
        PaymentModel payment{.amount = 5000.0, .paymentMethodId = s_method};
        benchmark::DoNotOptimize(
            await(ReservationDao::insertReservation(std::move(reservation), s_actor, std::move(payment))));
    }
}

void insertBare(benchmark::State &state)
{
    BareInsert bare;
    for (auto _ : state) {
        // The bare side uses its own counter and the 2050s, so the two sides never compete for a
        // slot.
        const auto [roomId, checkIn] = freeSlot(s_bareDay, 1);
        benchmark::DoNotOptimize(bare.insert(roomId, checkIn, checkIn.addDays(2)));
    }
}

// Prints the usual table, then the ratios of our paths to the bare ones and the peak memory.
class SummaryReporter final : public bench::RatioReporter
{
public:
    // Prints each ratio only when both of its runs happened. The peak memory includes both the
    // data set and every benchmark that ran.
    void summary(long dataKiB) const
    {
        std::printf(
            "\nRatios to the bare sqlite3 path (real time; the median with --benchmark_repetitions):\n");
        ratio("reception list, first emission", "reception_first");
        ratio("reception list, again after one payment", "reception_after_payment");
        ratio("free rooms over 7 days", "free_rooms_7_days");
        ratio("insertReservation (client, payment, extra)", "insert_reservation");
        std::printf("Peak resident memory: %.1f MiB (%.1f MiB after generating the data set)\n",
                    peakKiB() / 1024.0, dataKiB / 1024.0);
    }

private:
    void ratio(const char *what, const std::string &name) const
    {
        // The run names follow the "<name>/ours" and "<name>/bare" names registered in
        // registerAll.
        printRatio(what, name + "/ours", name + "/bare");
    }
};

void registerAll()
{
    // Real time measures wall clock, so it also counts time the thread spends blocked in
    // processEvents waiting for results.
    auto ms = [](benchmark::internal::Benchmark *b) {
        return b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    // The reception benchmarks run exactly 10 iterations each; the others let the library choose
    // the count. In each pair, the bare run is registered before ours.
    ms(benchmark::RegisterBenchmark("reception_first/bare", receptionFirstBare))->Iterations(10);
    ms(benchmark::RegisterBenchmark("reception_first/ours", receptionFirstOurs))->Iterations(10);
    ms(benchmark::RegisterBenchmark("reception_after_payment/bare", receptionAfterPaymentBare))
        ->Iterations(10);
    // Each of these iterations adds one payment, so each side adds 10 payments to the database.
    ms(benchmark::RegisterBenchmark("reception_after_payment/ours", receptionAfterPaymentOurs))
        ->Iterations(10);
    ms(benchmark::RegisterBenchmark("free_rooms_7_days/bare", freeRoomsBare));
    ms(benchmark::RegisterBenchmark("free_rooms_7_days/ours", freeRoomsOurs));
    ms(benchmark::RegisterBenchmark("insert_reservation/bare", insertBare));
    ms(benchmark::RegisterBenchmark("insert_reservation/ours", insertOurs));
}

} // namespace

int main(int argc, char **argv)
{
    // The QCoreApplication provides the event loop that firstEmission and the payment waits pump.
    // Initialize takes the benchmark flags before anything else reads the arguments.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    // The data set is written before the app's database is pointed at the folder, so the app opens
    // a file that is already complete.
    generate(dir.filePath(QStringLiteral("quelmo_db.sqlite")));
    // This is the peak measured right after generation; the summary prints it beside the final
    // peak.
    const long dataKiB = peakKiB();
    AppDatabase::resetForTesting(dir.path());
    // SQLITE_OPEN_NOMUTEX opens the connection without its own mutex. It is used only from this
    // thread, by the bare benchmarks.
    if (sqlite3_open_v2(dir.filePath(QStringLiteral("quelmo_db.sqlite")).toUtf8().constData(), &s_bare,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return 1;
    registerAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary(dataKiB);
    // The connection is closed after every benchmark's Stmt objects have already been finalized.
    sqlite3_close(s_bare);
    benchmark::Shutdown();
    return 0;
}
