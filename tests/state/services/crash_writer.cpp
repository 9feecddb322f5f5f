// Writes to a database of the application until it is killed, for the test of what a crash in
// the middle of a write leaves behind:
//     crash_writer <folder> pull|reservation|answer
// "pull" pulls 300 amenities from a loopback server of its own; "reservation" saves a reservation
// with a new client and a first payment. Once the write's transaction is half done it prints
// "mid-write" on standard output and waits there, inside the transaction, to be killed.
// "answer" receives a 6 MB pull answer, past the size kept in memory, from a loopback server of
// its own, and holds it as a decoder does (undecoded, in the client's temporary file) when it
// prints "mid-write".

#include "data/dao/reservation_dao.h"
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "data/local_storage/storage_service.h"
#include "state/services/sync_service.h"
#include "state/app_connectivity.h"
#include "state/http.h"
#include "platform/net/connectivity.h"
#include "platform/storage/memory_secure_store.h"
#include "support/async_test.h"
#include "support/builders.h"
#include "support/loopback_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace quelmo;

namespace {

void waitToBeKilled()
{
    std::fputs("mid-write\n", stdout);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// Stops the worker at the `nth` statement that starts with `prefix`.
void stopAt(const QString &prefix, int nth)
{
    test::await(db().run([prefix, nth](sql::Connection &c) {
        c.setTrace([prefix, nth, seen = 0](const QString &sql) mutable {
            if (!sql.startsWith(prefix) || ++seen != nth)
                return;
            waitToBeKilled();
        });
    }));
}

void answer()
{
    test::LoopbackServer server;
    if (!server.start())
        std::exit(2);
    server.addFault(QStringLiteral("amenities/sync"),
                    {.stream = test::LoopbackFault::Stream::sized, .streamBytes = 6 * 1024 * 1024});
    net::HttpClient client({.baseUrl = server.baseUrl(), .spillBytes = 1024 * 1024});
    const net::HttpResponse held = test::await(client.getUndecoded(QStringLiteral("amenities/sync")));
    if (!held.bodyFile)
        std::exit(4);
    waitToBeKilled();
}

void pull(const QString &folder)
{
    test::LoopbackServer server;
    if (!server.start())
        std::exit(2);
    QJsonArray records;
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (int i = 0; i < 300; ++i)
        records.append(QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                   {"label", QStringLiteral("Amenity %1").arg(i)},
                                   {"createdAt", now},
                                   {"updatedAt", now}});
    server.putRecords(QStringLiteral("amenities"), records);
    StorageService::setSecureStoreForTesting(std::make_shared<storage::MemorySecureStore>());
    test::await(StorageService::init(folder + QStringLiteral("/preferences.ini")));
    test::await(Http::init({.baseUrl = server.baseUrl(),
                            .connectTimeout = std::chrono::seconds(10),
                            .receiveTimeout = std::chrono::seconds(10)}));
    const test::LoopbackServer::TokenPair tokens = server.issueTokens(QStringLiteral("u1"));
    test::await(StorageService::saveApiTokens(tokens.accessToken, tokens.refreshToken));
    net::ManualConnectivity connectivity{true};
    ScopedConnectivityOverride online(connectivity);

    stopAt(QStringLiteral("INSERT INTO \"amenities\""), 150);
    test::await(SyncService::syncCollection(QStringLiteral("amenities")));
}

void reservation()
{
    struct Seeded
    {
        QString group, user, room, method;
    };
    const Seeded seeded = test::await(db().transaction([](sql::Connection &c) {
        Seeded s;
        const test::StockedHotel stocked =
            test::insertRow(c, test::StockedHotelRow{.groupName = QStringLiteral("Groupe")});
        s.group = stocked.group;
        s.method = stocked.method;
        s.user = test::insertRow(c, test::UserRow{.email = QStringLiteral("awa@hotel.test"),
                                                  .hotelId = stocked.hotel,
                                                  .name = QStringLiteral("Awa"),
                                                  .password = QStringLiteral("not-a-hash"),
                                                  .synced = false});
        s.room = test::insertRow(c, test::RoomRow{.number = QStringLiteral("101"),
                                                  .typeId = stocked.roomType,
                                                  .hotelId = stocked.hotel,
                                                  .synced = false});
        return s;
    }));
    const QDateTime noon(QDate::currentDate().addDays(10), QTime(12, 0));
    ReservationModel booking{.checkIn = noon,
                             .checkOut = noon.addDays(2),
                             .stayStatus = StayStatus::expected,
                             .paymentStatus = PaymentStatus::pending,
                             .roomId = seeded.room};
    booking.client = ClientModel{.idNumber = QStringLiteral("CNI-1"),
                                 .name = QStringLiteral("Moussa"),
                                 .type = ClientType::individual,
                                 .phone = QStringLiteral("699000000"),
                                 .email = QStringLiteral("moussa@example.org"),
                                 .preferences = QString(),
                                 .groupId = seeded.group};
    stopAt(QStringLiteral("INSERT INTO \"payments\""), 1);
    test::await(ReservationDao::insertReservation(
        booking, seeded.user, PaymentModel{.amount = 5000.0, .paymentMethodId = seeded.method}));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString mode = QString::fromLatin1(argv[2]);
    AppDatabase::resetForTesting(folder);
    if (mode == QLatin1String("pull"))
        pull(folder);
    else if (mode == QLatin1String("reservation"))
        reservation();
    else if (mode == QLatin1String("answer"))
        answer();
    else
        return 2;
    return 3; // the write ended: it was meant to be killed first
}
