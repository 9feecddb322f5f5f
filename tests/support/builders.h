#pragma once

// The rows the tests' fixtures store directly, as the synchronisation's pull would (bypassing the
// checks of the data access): a group, a hotel, a room category and type, a room, a client, a
// stay, a payment method, a payment and a user. Each row is a struct whose defaults are what most
// fixtures want; a fixture names only what differs:
//
//     seed(RoomRow{.number = u"101"_qs, .typeId = type, .hotelId = hotel, .floor = 2});
//
// insertRow(connection, row) writes inside a job that is already running; seed(row) runs one job
// on the application's database and returns the new row's id. seedHotel() stores the usual
// start of a hotel in one go: its group, itself, a room category and type and a payment method.

#include "base/helpers.h"
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "platform/crypto/bcrypt.h"
#include "support/async_test.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quelmo::test {

// The password every staff member of the fixtures signs in with offline, and its hash (computed
// once, at the lowest cost bcrypt takes, so that signing in stays quick).
inline QString staffPassword()
{
    return QStringLiteral("pw-1");
}
inline const QString &staffPasswordHash()
{
    static const QString hash = crypto::bcryptHash(staffPassword(), 4);
    return hash;
}

// A reference that no two stays share.
inline QString freshReference()
{
    return QStringLiteral("R-") + generateUuid().left(8);
}

struct GroupRow
{
    QString name = QStringLiteral("Groupe Awa");
    QString id = {}; // empty: a new id
};

struct HotelRow
{
    QString groupId;
    QString name = QStringLiteral("Hôtel du Lac");
    HotelType type = HotelType::hotel;
    QString id = {};
};

struct CategoryRow
{
    QString label = QStringLiteral("Chambres");
};

struct RoomTypeRow
{
    QString categoryId;
    QString label = QStringLiteral("Double");
};

struct MethodRow
{
    QString label = QStringLiteral("Cash");
    QString id = {};
};

struct RoomRow
{
    QString number;
    QString typeId;
    QString hotelId;
    double price = 20000.0;
    qint64 capacity = 2;
    qint64 floor = 1;
    HKStatus hkStatus = HKStatus::clean;
    OccupancyStatus occStatus = OccupancyStatus::available;
    bool synced = true; // false: left to the column's default, as a row made on this desk
    QString id = {};
};

struct ClientRow
{
    QString idNumber;
    QString groupId;
    QString name = {}; // empty: "Client <idNumber>"
    ClientType type = ClientType::individual;
    QString phone = QStringLiteral("677000000");
    QString email = QStringLiteral("client@example.org");
    FidelityStatus fidelityStatus = FidelityStatus::silver;
    QString preferences = QStringLiteral("calm");
    bool synced = true;
    QString id = {};
};

struct StayRow
{
    QString roomId;
    QString clientId;
    QDateTime checkIn;
    QDateTime checkOut;
    StayStatus stayStatus = StayStatus::expected;
    PaymentStatus paymentStatus = PaymentStatus::pending;
    bool cancelled = false;
    QString reference = {}; // empty: a fresh one
};

struct PaymentRow
{
    QString reservationId;
    QString methodId;
    double amount = 0;
    QDateTime date;
    std::optional<QDateTime> createdAt = {}; // unset: the moment of the write
};

struct UserRow
{
    QString email;
    QString hotelId;
    QString name = {}; // empty: the part of the email before the '@'
    UserRole role = UserRole::reception;
    QString password = staffPasswordHash();
    std::optional<QString> phone = {};
    bool synced = true;
    bool isActive = true;
};

inline QString insertRow(sql::Connection &c, const GroupRow &g)
{
    GroupsCompanion row{.name = Value(g.name)};
    if (!g.id.isEmpty())
        row.id = Value(g.id);
    return insert(c, row);
}

inline QString insertRow(sql::Connection &c, const HotelRow &h)
{
    HotelsCompanion row{.name = Value(h.name), .type = Value(h.type), .groupId = Value(h.groupId)};
    if (!h.id.isEmpty())
        row.id = Value(h.id);
    return insert(c, row);
}

inline QString insertRow(sql::Connection &c, const CategoryRow &k)
{
    return insert(c, RoomCategoriesCompanion{.label = Value(k.label)});
}

inline QString insertRow(sql::Connection &c, const RoomTypeRow &t)
{
    return insert(c, RoomTypesCompanion{.label = Value(t.label), .categoryId = Value(t.categoryId)});
}

inline QString insertRow(sql::Connection &c, const MethodRow &m)
{
    PaymentMethodsCompanion row{.label = Value(m.label)};
    if (!m.id.isEmpty())
        row.id = Value(m.id);
    return insert(c, row);
}

inline QString insertRow(sql::Connection &c, const RoomRow &r)
{
    RoomsCompanion row{.number = Value(r.number),
                       .price = Value(r.price),
                       .capacity = Value(r.capacity),
                       .floor = Value(r.floor),
                       .hkStatus = Value(r.hkStatus),
                       .occStatus = Value(r.occStatus),
                       .typeId = Value(r.typeId),
                       .hotelId = Value(r.hotelId)};
    if (r.synced)
        row.synced = Value(true);
    if (!r.id.isEmpty())
        row.id = Value(r.id);
    return insert(c, row);
}

inline QString insertRow(sql::Connection &c, const ClientRow &k)
{
    ClientsCompanion row{.idNumber = Value(k.idNumber),
                         .name = Value(k.name.isEmpty() ? QStringLiteral("Client ") + k.idNumber : k.name),
                         .type = Value(k.type),
                         .phone = Value(k.phone),
                         .email = Value(k.email),
                         .fidelityStatus = Value(k.fidelityStatus),
                         .preferences = Value(k.preferences),
                         .groupId = Value(k.groupId)};
    if (k.synced)
        row.synced = Value(true);
    if (!k.id.isEmpty())
        row.id = Value(k.id);
    return insert(c, row);
}

inline QString insertRow(sql::Connection &c, const StayRow &s)
{
    return insert(c, ReservationsCompanion{.reference = Value(s.reference.isEmpty() ? freshReference()
                                                                                    : s.reference),
                                           .checkIn = Value(s.checkIn),
                                           .checkOut = Value(s.checkOut),
                                           .stayStatus = Value(s.stayStatus),
                                           .paymentStatus = Value(s.paymentStatus),
                                           .isCancelled = Value(s.cancelled),
                                           .clientId = Value(s.clientId),
                                           .roomId = Value(s.roomId)});
}

inline QString insertRow(sql::Connection &c, const PaymentRow &p)
{
    PaymentsCompanion row{.amount = Value(p.amount),
                          .date = Value(p.date),
                          .reservationId = Value(p.reservationId),
                          .paymentMethodId = Value(p.methodId)};
    if (p.createdAt)
        row.createdAt = Value(*p.createdAt);
    return insert(c, row);
}

inline QString insertRow(sql::Connection &c, const UserRow &u)
{
    UsersCompanion row{.name = Value(u.name.isEmpty() ? u.email.section(QLatin1Char('@'), 0, 0) : u.name),
                       .role = Value(u.role),
                       .email = Value(u.email),
                       .password = Value(u.password),
                       .isActive = Value(u.isActive),
                       .hotelId = Value(u.hotelId)};
    if (u.phone)
        row.phone = Value(std::optional<QString>(*u.phone));
    if (u.synced)
        row.synced = Value(true);
    return insert(c, row);
}

// Runs `f` as one job on the application's database and returns its result.
template<class F>
auto job(F f)
{
    return await(db().run(std::move(f)));
}

// Stores the row in a job of its own on the application's database; returns its id.
template<class Row>
QString seed(const Row &row)
{
    return job([row](sql::Connection &c) { return insertRow(c, row); });
}

// The start of a hotel: its group, itself, one room category with one room type, and one payment
// method (each left out where its label is empty).
struct StockedHotelRow
{
    QString groupName = QStringLiteral("Groupe Awa");
    QString hotelName = QStringLiteral("Hôtel du Lac");
    QString groupId = {}; // empty: new ids
    QString hotelId = {};
    QString category = QStringLiteral("Chambres");
    QString roomType = QStringLiteral("Double");
    QString method = QStringLiteral("Cash");
};

struct StockedHotel
{
    QString group, hotel, category, roomType, method;
};

inline StockedHotel insertRow(sql::Connection &c, const StockedHotelRow &s)
{
    StockedHotel ids;
    ids.group = insertRow(c, GroupRow{.name = s.groupName, .id = s.groupId});
    ids.hotel = insertRow(c, HotelRow{.groupId = ids.group, .name = s.hotelName, .id = s.hotelId});
    if (!s.category.isEmpty()) {
        ids.category = insertRow(c, CategoryRow{.label = s.category});
        if (!s.roomType.isEmpty())
            ids.roomType = insertRow(c, RoomTypeRow{.categoryId = ids.category, .label = s.roomType});
    }
    if (!s.method.isEmpty())
        ids.method = insertRow(c, MethodRow{.label = s.method});
    return ids;
}

inline StockedHotel seedHotel(const StockedHotelRow &s = {})
{
    return job([s](sql::Connection &c) { return insertRow(c, s); });
}

} // namespace quelmo::test
