#pragma once

// The fixture of the synchronisation tests: the application over its test stand-ins (AppFixture),
// server tokens stored as after an online sign-in, a local clock and a server clock of the test's
// own, and a small synchronised inventory (group, hotel, user, category, type, room, payment
// method, extra) to hang reservations on. Header-only; link quelmo_app_state and
// quelmo_loopback_server.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "data/local_storage/storage_service.h"
#include "state/services/sync_service.h"
#include "platform/clock.h"
#include "support/app_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <functional>

namespace quelmo::test {

// The SQL name of a collection's table ("room-images" is "room_images").
inline QString tableOf(const QString &collection)
{
    return QString(collection).replace(QLatin1Char('-'), QLatin1Char('_'));
}

class SyncFixture : public AppFixture
{
protected:
    // Noon on 10 March 2031, local time, on this machine; the server's clock stands years before,
    // so a bookmark taken from the local clock would be plainly wrong.
    static QDateTime localNoon(int day = 10) { return QDateTime(QDate(2031, 3, day), QTime(12, 0)); }

    void SetUp() override
    {
        server.setClock([this] { return serverTime; });
        AppFixture::SetUp();
        SyncService::resetForTesting();
        const LoopbackServer::TokenPair tokens = server.issueTokens(QStringLiteral("u1"));
        await(StorageService::saveApiTokens(tokens.accessToken, tokens.refreshToken));
    }

    template<class F>
    static auto job(F body)
    {
        return await(db().transaction(std::move(body)));
    }

    // The synchronised inventory of one hotel, as a first pull would leave it.
    void seedInventory()
    {
        job([this](sql::Connection &c) {
            insert(c, GroupsCompanion{
                          .id = Value(groupId), .synced = Value(true), .name = Value(QStringLiteral("G"))});
            insert(c, HotelsCompanion{.id = Value(hotelId),
                                      .synced = Value(true),
                                      .name = Value(QStringLiteral("Hôtel du Lac")),
                                      .type = Value(HotelType::hotel),
                                      .groupId = Value(groupId)});
            insert(c, UsersCompanion{.id = Value(userId),
                                     .synced = Value(true),
                                     .name = Value(QStringLiteral("Awa")),
                                     .role = Value(UserRole::admin),
                                     .email = Value(QStringLiteral("awa@hotel.test")),
                                     .password = Value(QStringLiteral("$2a$04$hash")),
                                     .isActive = Value(true),
                                     .hotelId = Value(hotelId)});
            insert(c, RoomCategoriesCompanion{.id = Value(categoryId),
                                              .synced = Value(true),
                                              .label = Value(QStringLiteral("Chambres"))});
            insert(c, RoomTypesCompanion{.id = Value(typeId),
                                         .synced = Value(true),
                                         .label = Value(QStringLiteral("Double")),
                                         .categoryId = Value(categoryId)});
            insert(c, RoomsCompanion{.id = Value(roomId),
                                     .synced = Value(true),
                                     .number = Value(QStringLiteral("101")),
                                     .price = Value(20000.0),
                                     .capacity = Value(2),
                                     .floor = Value(1),
                                     .hkStatus = Value(HKStatus::clean),
                                     .occStatus = Value(OccupancyStatus::available),
                                     .typeId = Value(typeId),
                                     .hotelId = Value(hotelId)});
            insert(c, PaymentMethodsCompanion{.id = Value(methodId),
                                              .synced = Value(true),
                                              .label = Value(QStringLiteral("Espèces"))});
            insert(c, ExtrasCompanion{.id = Value(extraId),
                                      .synced = Value(true),
                                      .label = Value(QStringLiteral("Petit-déjeuner")),
                                      .price = Value(5000.0),
                                      .hotelId = Value(hotelId)});
            return 0;
        });
    }

    // A synchronised local client, as a pull left it.
    static void insertSyncedClient(const QString &id, const QString &idNumber,
                                   const QDateTime &updatedAt = QDateTime(QDate(2023, 1, 1), QTime(8, 0),
                                                                          Qt::UTC))
    {
        job([=](sql::Connection &c) {
            return insert(c, ClientsCompanion{.id = Value(id),
                                              .synced = Value(true),
                                              .updatedAt = Value(updatedAt),
                                              .idNumber = Value(idNumber),
                                              .name = Value(QStringLiteral("Déjà là")),
                                              .type = Value(ClientType::individual),
                                              .phone = Value(QStringLiteral("1")),
                                              .email = Value(QStringLiteral("a@b")),
                                              .fidelityStatus = Value(FidelityStatus::newClient),
                                              .preferences = Value(QString()),
                                              .groupId = Value(QStringLiteral("g1"))});
        });
    }

    // How many rows of the collection's table are not synchronised.
    static int unsyncedCount(const QString &collection)
    {
        const QString sql =
            QStringLiteral("SELECT count(*) FROM \"%1\" WHERE synced = 0").arg(tableOf(collection));
        return int(await(db().run([sql](sql::Connection &c) { return c.selectValue(sql).toInt64(); })));
    }
    static int unsyncedEverywhere()
    {
        int total = 0;
        for (const QString &collection : SyncService::collections())
            total += unsyncedCount(collection);
        return total;
    }

    // The stored bookmark of a collection, or nothing.
    static std::optional<QString> bookmarkOf(const QString &collection)
    {
        const QString key = SyncService::bookmarkKey(collection);
        return job([key](sql::Connection &c) -> std::optional<QString> {
            const sql::Value stored =
                c.selectValue(QStringLiteral("SELECT value FROM sync_meta WHERE key = ?"), {key});
            return stored.isNull() ? std::nullopt : std::optional(stored.toText());
        });
    }

    // The collections that received a request of this kind ("createSync", "sync"), in order.
    QStringList requestedCollections(const QString &kind) const
    {
        QStringList names;
        for (const ReceivedRequest &request : server.requests()) {
            if (request.path.endsWith(QLatin1Char('/') + kind))
                names.append(request.path.section(QLatin1Char('/'), 0, 0));
        }
        return names;
    }

    // The JSON list a push posted to the collection (the first such request).
    QJsonArray pushedList(const QString &collection) const
    {
        const QList<ReceivedRequest> pushes = server.requestsTo(collection + QStringLiteral("/createSync"));
        return pushes.isEmpty() ? QJsonArray() : pushes.front().json().toArray();
    }

    static SyncOutcome push() { return await(SyncService::pushChanges()); }
    static SyncOutcome pull() { return await(SyncService::pullChanges()); }

    QDateTime serverTime = QDateTime(QDate(2024, 1, 5), QTime(8, 0), Qt::UTC);
    ManualClock clock{localNoon()};
    ScopedClockOverride useClock{clock};
    const QString groupId = QStringLiteral("g1"), hotelId = QStringLiteral("h1"),
                  userId = QStringLiteral("u1"), categoryId = QStringLiteral("cat1"),
                  typeId = QStringLiteral("type1"), roomId = QStringLiteral("room1"),
                  methodId = QStringLiteral("pm1"), extraId = QStringLiteral("x1");
};

} // namespace quelmo::test
