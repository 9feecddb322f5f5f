#pragma once

// Several desks of one hotel (a database each, one loopback server) driven from one process. One
// desk at a time is the active one: db(), the stored tokens and the clock stand for it, and the
// others' databases are parked. Each desk has its own clock error (offsetSecs) over the test's
// clock, which is real time; the server's clock follows real time too, serverShift away.
// Header-only; link quelmo_app_state and quelmo_loopback_server.

#include "data/dao/reservation_dao.h"
#include "data/database/shared_clock_store.h"
#include "state/providers/sync_provider.h"
#include "support/sync_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quelmo::test {

class MultiDeskFixture : public SyncFixture
{
protected:
    // One application instance: its database (parked while another desk is active), its clock
    // error, its server tokens and its state.
    struct Desk
    {
        QString name;
        qint64 offsetSecs = 0;
        TempDir dir;
        std::unique_ptr<AppDatabase> parked;
        LoopbackServer::TokenPair tokens;
        std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
    };

    // deskCount, the desks' names and offsets and serverShift are set before this runs.
    void SetUp() override
    {
        SyncFixture::SetUp();
        server.setClock([this] { return clock.now().toUTC().addMSecs(serverShift); });
        for (int index = 0; index < deskCount; ++index) {
            Desk &desk = desks[size_t(index)];
            if (desk.name.isEmpty())
                desk.name = QString(QLatin1Char(char('A' + index)));
            if (index == 0) {
                desk.tokens = {await(StorageService::getApiToken()).value_or(QString()),
                               await(StorageService::getApiRefreshToken()).value_or(QString())};
                continue;
            }
            desk.tokens = server.issueTokens(userId);
            desk.parked = std::make_unique<AppDatabase>(openConnection(desk.dir.path()), appSchemaEntities());
        }
    }

    void TearDown() override
    {
        for (Desk &desk : desks)
            desk.container.reset();
        for (Desk &desk : desks)
            desk.parked.reset();
        AppFixture::TearDown();
    }

    // The folder of a desk's database (the first desk's is the fixture's own).
    QString folderOf(int index) const { return index == 0 ? dir.path() : desks[size_t(index)].dir.path(); }

    // Makes desk `index` the one that db(), the tokens and the clock stand for. Each desk is a
    // process of its own: what the shared clock learned comes back from its database, as at a
    // start, and the synchronisation's memory of this process starts afresh.
    void activate(int index)
    {
        if (index == active)
            return;
        Desk &from = desks[size_t(active)];
        Desk &to = desks[size_t(index)];
        from.parked = AppDatabase::swapForTesting(std::move(to.parked));
        from.tokens = {await(StorageService::getApiToken()).value_or(QString()),
                       await(StorageService::getApiRefreshToken()).value_or(QString())};
        await(StorageService::saveApiTokens(to.tokens.accessToken, to.tokens.refreshToken));
        offset = to.offsetSecs;
        active = index;
        SyncService::resetForTesting();
        job([](sql::Connection &c) {
            restoreSharedClockOffset(c);
            return 0;
        });
    }

    // The desk quits and starts again: its state goes, its database is closed and opened anew from
    // its file, and it becomes the active desk.
    void restart(int index)
    {
        activate(index);
        Desk &desk = desks[size_t(index)];
        desk.container.reset();
        drainEvents();
        AppDatabase::swapForTesting(
            std::make_unique<AppDatabase>(openConnection(folderOf(index)), appSchemaEntities()));
        SyncService::resetForTesting();
        job([](sql::Connection &c) {
            restoreSharedClockOffset(c);
            return 0;
        });
        desk.container = std::make_unique<state::Container>();
    }

    std::shared_ptr<SyncNotifier> notifier() { return desks[size_t(active)].container->notifier(syncProvider); }
    SyncStatus status(int index) const { return desks[size_t(index)].container->read(syncProvider); }

    // One run of the active desk, as its timer would start it (automatic check-out and check-in,
    // push, pull, the push of what the pull marked), a little later than the one before. Nothing
    // when it succeeds, else what failed.
    std::optional<std::string> runActive()
    {
        clock.advanceSecs(2);
        try {
            await(notifier()->trySync());
            return std::nullopt;
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
    }
    // The same at desk `index`, which must succeed.
    void runAt(int index)
    {
        activate(index);
        if (const std::optional<std::string> failure = runActive())
            ADD_FAILURE() << "the run of desk " << desks[size_t(index)].name.toStdString() << " failed: " << *failure;
    }

    // Everything this desk holds goes up at its next run.
    static void unsyncAll()
    {
        job([](sql::Connection &c) {
            for (const QString &collection : SyncService::collections())
                c.execute(QStringLiteral("UPDATE \"%1\" SET synced = 0").arg(tableOf(collection)));
            return 0;
        });
    }

    // A new room of the hotel, clean and free, not yet synchronised.
    static void addRoom(const QString &id, const QString &number)
    {
        job([=](sql::Connection &c) {
            return insert(c, RoomsCompanion{.id = Value(id),
                                            .synced = Value(false),
                                            .number = Value(number),
                                            .price = Value(20000.0),
                                            .capacity = Value(2),
                                            .floor = Value(2),
                                            .hkStatus = Value(HKStatus::clean),
                                            .occStatus = Value(OccupancyStatus::available),
                                            .typeId = Value(QStringLiteral("type1")),
                                            .hotelId = Value(QStringLiteral("h1"))});
        });
    }

    // A stay of the guest "c1" in the room, booked at the active desk as its form books one;
    // returns its id.
    QString bookStay(const QString &room, const QDateTime &checkIn, const QDateTime &checkOut)
    {
        return await(ReservationDao::insertReservation(ReservationModel{.checkIn = checkIn,
                                                                         .checkOut = checkOut,
                                                                         .stayStatus = StayStatus::expected,
                                                                         .paymentStatus = PaymentStatus::pending,
                                                                         .clientId = QStringLiteral("c1"),
                                                                         .roomId = room},
                                                        userId))
            .id.value_or(QString());
    }

    static QStringList localIds(const QString &collection)
    {
        const QString sql = QStringLiteral("SELECT id FROM \"%1\" ORDER BY id").arg(tableOf(collection));
        return job([sql](sql::Connection &c) {
            QStringList ids;
            for (const sql::Row &row : c.select(sql))
                ids.append(row[0].toText());
            return ids;
        });
    }

    QStringList serverIds(const QString &collection) const
    {
        QStringList ids;
        for (const QJsonValue &record : server.records(collection))
            ids.append(record.toObject().value("id").toString());
        ids.sort();
        return ids;
    }

    // Every row of every synchronised table of the active desk, all columns but the mark of
    // synchronisation, one text per row in id order.
    static std::map<QString, QStringList> allRows()
    {
        return job([](sql::Connection &c) {
            std::map<QString, QStringList> tables;
            for (const QString &collection : SyncService::collections()) {
                const QString table = tableOf(collection);
                QStringList columns;
                for (const sql::Row &row :
                     c.select(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE name <> 'synced' "
                                             "ORDER BY cid")
                                  .arg(table)))
                    columns.append(QStringLiteral("quote(\"%1\")").arg(row[0].toText()));
                QStringList rows;
                for (const sql::Row &row : c.select(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY id")
                                                        .arg(columns.join(QStringLiteral(" || '|' || ")), table)))
                    rows.append(row[0].toText());
                tables[collection] = rows;
            }
            return tables;
        });
    }

    // The tables of every desk equal, and their ids those the server holds.
    void expectEveryTableEqual(const std::string &context)
    {
        std::array<std::map<QString, QStringList>, 3> rows;
        for (int index = 0; index < deskCount; ++index) {
            activate(index);
            rows[size_t(index)] = allRows();
        }
        for (const QString &collection : SyncService::collections()) {
            SCOPED_TRACE(collection.toStdString());
            for (int index = 1; index < deskCount; ++index)
                EXPECT_EQ(rows[0][collection], rows[size_t(index)][collection])
                    << context << ": desks A and " << desks[size_t(index)].name.toStdString();
            QStringList ids;
            for (const QString &row : rows[0][collection])
                ids.append(row.section(QLatin1Char('|'), 0, 0).remove(QLatin1Char('\'')));
            ids.sort();
            EXPECT_EQ(ids, serverIds(collection)) << context;
        }
    }

    int deskCount = 3;
    std::array<Desk, 3> desks;
    int active = 0;
    // The server's clock against real time; by default years before, as the sync fixture's.
    qint64 serverShift = localNoon().msecsTo(serverTime);

private:
    // The desks' clock: the test's, plus the error of the desk that runs.
    class DeskClock final : public Clock
    {
    public:
        DeskClock(const Clock &base, const qint64 &offset)
            : m_base(base)
            , m_offset(offset)
        {}
        QDateTime now() const override { return m_base.now().addSecs(m_offset); }

    private:
        const Clock &m_base;
        const qint64 &m_offset;
    };

    qint64 offset = 0;
    DeskClock deskClock{clock, offset};
    ScopedClockOverride useDeskClock{deskClock};
    ScopedSyncInterval noTicks{std::chrono::hours(1)};
};

} // namespace quelmo::test
