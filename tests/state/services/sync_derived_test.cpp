// Two desks of one hotel (two databases, one server that keeps records as pushed) and the state
// that follows from what the other desk did: a room's occupancy from its stays, a stay's payment
// status from its payments, whatever this desk changed meanwhile on the same room or stay.

#include "state/services/sync_service.h"

#include "data/dao/client_dao.h"
#include "data/dao/payment_dao.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/room_dao.h"
#include "data/dao/sync_dao.h"
#include "state/providers/sync_provider.h"
#include "base/custom_exception.h"

#include "data/dao/dao_fixture.h"
#include "support/multi_desk_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

// For the messages of failed comparisons: the statuses by name.
namespace quelmo {
inline void PrintTo(OccupancyStatus value, std::ostream *out)
{
    *out << enumToJson(value).toString().toStdString();
}
inline void PrintTo(PaymentStatus value, std::ostream *out)
{
    *out << enumToJson(value).toString().toStdString();
}
inline void PrintTo(HKStatus value, std::ostream *out)
{
    *out << enumToJson(value).toString().toStdString();
}
inline void PrintTo(StayStatus value, std::ostream *out)
{
    *out << enumToJson(value).toString().toStdString();
}
} // namespace quelmo

using namespace quelmo;
using namespace quelmo::test;
using namespace std::chrono_literals;

namespace {

class TwoDesksTest : public MultiDeskFixture
{
protected:
    void SetUp() override
    {
        server.setStamping(RecordStore::Stamping::asPushed);
        // The server's clock agrees with the desks', so that each edit is stamped after the
        // version it changes, as on a hotel's machines.
        serverShift = 0;
        deskCount = 2;
        MultiDeskFixture::SetUp();
    }

    void run(int index) { runAt(index); }

    static void addStay(const QString &id, const QString &room, const QDateTime &in, const QDateTime &out,
                        StayStatus stayStatus, const QString &client = QStringLiteral("c1"))
    {
        job([=](sql::Connection &c) {
            insert(c, ReservationsCompanion{.id = Value(id),
                                            .synced = Value(false),
                                            .reference = Value(QStringLiteral("REF-") + id),
                                            .checkIn = Value(in),
                                            .checkOut = Value(out),
                                            .stayStatus = Value(stayStatus),
                                            .discount = Value(0.0),
                                            .paymentStatus = Value(PaymentStatus::pending),
                                            .isCancelled = Value(false),
                                            .clientId = Value(client),
                                            .roomId = Value(room)});
            if (stayStatus == StayStatus::checkedIn)
                update(c, RoomsCompanion{.occStatus = Value(OccupancyStatus::occupied)},
                       col(&Room::id).eq(room));
            return 0;
        });
    }

    // The inventory on desk 0, pushed, then pulled by desk 1.
    void seedBothDesks()
    {
        seedInventory();
        unsyncAll();
        run(0);
        run(1);
        ASSERT_EQ(status(1), SyncStatus::success);
    }

    static ClientModel guest(const QString &name)
    {
        return ClientModel{.idNumber = QStringLiteral("CI-77"),
                           .name = name,
                           .type = ClientType::individual,
                           .phone = QStringLiteral("600"),
                           .email = QStringLiteral("g@x"),
                           .preferences = QString(),
                           .groupId = QStringLiteral("g1")};
    }
    QString addRoom401()
    {
        await(RoomDao::insertRoom(hotelId,
                                  RoomModel{.number = QStringLiteral("401"),
                                            .price = 30000.0,
                                            .capacity = 2,
                                            .floor = 4,
                                            .hkStatus = HKStatus::clean,
                                            .typeId = typeId,
                                            .hotelId = hotelId},
                                  userId, {}));
        return job([](sql::Connection &c) {
            return c
                .selectValue(QStringLiteral("SELECT id FROM rooms WHERE number = '401' ORDER BY created_at "
                                            "DESC, rowid DESC LIMIT 1"))
                .toText();
        });
    }
    static qint64 count(const QString &sql)
    {
        return job([sql](sql::Connection &c) { return c.selectValue(sql).toInt64(); });
    }

    static OccupancyStatus occupancy(const QString &room)
    {
        return job([room](sql::Connection &c) {
            return readRecord(c, RoomsTable(), RoomsTable().select().where(col(&Room::id).eq(room)))
                ->occStatus;
        });
    }
    static Reservation stay(const QString &id)
    {
        return *job([id](sql::Connection &c) {
            return readRecord(c, ReservationsTable(),
                              ReservationsTable().select().where(col(&Reservation::id).eq(id)));
        });
    }
    std::optional<QJsonObject> onServer(const QString &collection, const QString &id) const
    {
        return server.record(collection, id);
    }
};

// Desk 0 checks a guest out, cancels a stay, marks a no-show, cancels a stay not begun and collects
// a payment; desk 1, offline meanwhile, sets the housekeeping status of those rooms, changes the
// paid stay and checks in (automatically) the stay desk 0 cancelled. After the runs both desks and
// the server agree: rooms left or never entered are free, the paid stay is paid and listed so, the
// cancellation stands.
TEST_F(TwoDesksTest, whatOneDeskDidToAStayReachesTheRoomsAndPaymentStatusOfEveryDesk)
{
    const QDateTime now = clock.now();
    seedInventory();
    job([](sql::Connection &c) {
        return insert(c, ClientsCompanion{.id = Value(QStringLiteral("c1")),
                                          .synced = Value(false),
                                          .idNumber = Value(QStringLiteral("ID-1")),
                                          .name = Value(QStringLiteral("Koffi")),
                                          .type = Value(ClientType::individual),
                                          .phone = Value(QStringLiteral("1")),
                                          .email = Value(QStringLiteral("k@x")),
                                          .fidelityStatus = Value(FidelityStatus::newClient),
                                          .preferences = Value(QString()),
                                          .groupId = Value(QStringLiteral("g1"))});
    });
    const QStringList rooms{"r1", "r2", "r3", "r4", "r5"};
    for (int i = 0; i < int(rooms.size()); ++i)
        addRoom(rooms[i], QStringLiteral("20%1").arg(i + 1));
    const QDateTime yesterday = now.addDays(-1), later = now.addSecs(2 * 3600), after = now.addDays(2);
    addStay("leaves", "r1", yesterday, after, StayStatus::checkedIn);
    addStay("cancelled", "r2", yesterday, after, StayStatus::checkedIn);
    addStay("noShow", "r3", yesterday, after, StayStatus::checkedIn);
    addStay("paid", "r4", yesterday, after, StayStatus::checkedIn);
    addStay("notBegun", "r5", later, after, StayStatus::expected);
    unsyncAll();
    run(0);
    run(1);
    ASSERT_EQ(status(1), SyncStatus::success);
    ASSERT_EQ(occupancy("r1"), OccupancyStatus::occupied);

    // Desk 0, online.
    activate(0);
    await(ReservationDao::setStayStatus(QStringLiteral("leaves"), StayStatus::checkedOut, userId));
    await(ReservationDao::cancelReservation(QStringLiteral("cancelled"), userId));
    await(ReservationDao::setStayStatus(QStringLiteral("noShow"), StayStatus::noShow, userId));
    await(ReservationDao::cancelReservation(QStringLiteral("notBegun"), userId));
    await(PaymentDao::insertPayment(PaymentModel{.amount = 1'000'000.0,
                                                 .reservationId = QStringLiteral("paid"),
                                                 .paymentMethodId = methodId},
                                    userId));
    ASSERT_EQ(stay("paid").paymentStatus, PaymentStatus::paid);
    run(0);

    // Desk 1, which has not seen any of it: its own changes of the same rooms and stays.
    activate(1);
    clock.advanceSecs(60);
    for (const char *room : {"r1", "r2", "r3"})
        await(RoomDao::setHousekeepingStatus(QString::fromLatin1(room), HKStatus::toInspect, userId));
    ReservationModel changed = ReservationModel::fromData(stay("paid"));
    changed.discount = 5.0;
    await(ReservationDao::updateReservation(changed, userId));
    // A deposit taken at this desk too: the takings of both desks count both payments.
    await(PaymentDao::insertPayment(
        PaymentModel{.amount = 5'000.0, .reservationId = QStringLiteral("leaves"), .paymentMethodId = methodId},
        userId));
    clock.set(later.addSecs(600)); // the stay not begun is due now: desk 1 checks it in

    for (int index : {1, 0, 1, 0})
        run(index);

    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        activate(index);
        EXPECT_EQ(status(index), SyncStatus::success);
        EXPECT_EQ(unsyncedEverywhere(), 0);
        for (const char *room : {"r1", "r2", "r3", "r5"})
            EXPECT_EQ(occupancy(QString::fromLatin1(room)), OccupancyStatus::available) << room;
        EXPECT_EQ(occupancy("r4"), OccupancyStatus::occupied);
        EXPECT_TRUE(stay("cancelled").isCancelled);
        EXPECT_TRUE(stay("notBegun").isCancelled);
        EXPECT_EQ(stay("notBegun").stayStatus, StayStatus::expected);
        EXPECT_EQ(stay("leaves").stayStatus, StayStatus::checkedOut);
        EXPECT_EQ(stay("noShow").stayStatus, StayStatus::noShow);
        EXPECT_EQ(stay("paid").paymentStatus, PaymentStatus::paid);
        EXPECT_EQ(stay("paid").discount, 5.0);
        // The reception's filter by payment status.
        const QList<ReservationModel> paid = firstValue(
            ReservationDao::watchByHotelId(ReservationFilter{.paymentStatus = PaymentStatus::paid}, hotelId));
        ASSERT_EQ(paid.size(), 1);
        EXPECT_EQ(paid.front().id, QStringLiteral("paid"));
        // The takings kept per day, written by this desk's own payment and by the pulled one alike.
        EXPECT_EQ(firstValue(PaymentDao::watchRevenueByHotelId(hotelId, std::nullopt, std::nullopt)), 1'005'000.0);
        EXPECT_EQ(job([](sql::Connection &c) {
                      return c.selectValue(QStringLiteral("SELECT TOTAL(amount) FROM takings_by_day")).toDouble();
                  }),
                  1'005'000.0);
    }
    for (const char *room : {"r1", "r2", "r3", "r5"})
        EXPECT_EQ(onServer("rooms", QString::fromLatin1(room))->value("occStatus").toString(), "available")
            << room;
    EXPECT_EQ(onServer("rooms", "r4")->value("occStatus").toString(), "occupied");
    EXPECT_EQ(onServer("reservations", "paid")->value("paymentStatus").toString(), "paid");
    EXPECT_TRUE(onServer("reservations", "notBegun")->value("isCancelled").toBool());
    EXPECT_TRUE(onServer("reservations", "cancelled")->value("isCancelled").toBool());
}

// Who moves a stay in or out: a person at a desk, or that desk's automatic run.
enum class By { hand, run };

// A stay of two nights booked at desk 0 the day before, checked in and out at either desk, by
// hand or by the run, or left a night early at the desk: after the runs, both desks count the
// nights the guest was in house, and an early departure leaves what the guest owes as booked.
TEST_F(TwoDesksTest, everyDeskCountsTheNightsAGuestWasInHouseWhoeverMovedTheStay)
{
    struct Case
    {
        int inDesk;
        By inBy;
        int outDesk;
        By outBy;
        bool early; // the guest leaves at the desk on the morning after the first night
    };
    const Case cases[] = {
        {0, By::hand, 1, By::run, false}, {1, By::run, 0, By::run, false}, {0, By::run, 1, By::hand, false},
        {1, By::hand, 0, By::hand, false}, {0, By::run, 1, By::hand, true}, {1, By::hand, 0, By::hand, true},
    };
    insertSyncedClient(QStringLiteral("c1"), QStringLiteral("ID-1"));
    seedBothDesks();
    int week = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "in at " << c.inDesk << (c.inBy == By::run ? " by the run" : " by hand")
                                        << ", out at " << c.outDesk
                                        << (c.early ? " early" : c.outBy == By::run ? " by the run" : " by hand"));
        // A week apart, each from 14:00 to 11:00 two days later.
        const QDate arrival = clock.now().date().addDays(7 * ++week);
        const QDateTime checkIn(arrival, QTime(14, 0)), checkOut(arrival.addDays(2), QTime(11, 0));
        activate(0);
        clock.set(QDateTime(arrival.addDays(-1), QTime(9, 0)));
        const QString id = bookStay(roomId, checkIn, checkOut);
        for (int index : {0, 1})
            run(index);

        const auto move = [&](int desk, By by, StayStatus to, const QDateTime &at) {
            clock.set(at);
            if (by == By::run) {
                run(desk);
            } else {
                activate(desk);
                await(ReservationDao::setStayStatus(id, to, userId));
            }
            for (int index : {desk, 1 - desk, desk})
                run(index);
        };
        move(c.inDesk, c.inBy, StayStatus::checkedIn, checkIn.addSecs(3600));
        move(c.outDesk, c.early ? By::hand : c.outBy, StayStatus::checkedOut,
             c.early ? QDateTime(arrival.addDays(1), QTime(9, 0)) : checkOut.addSecs(3600));

        const QList<std::pair<QDate, QDate>> nights{{arrival, arrival}, {arrival.addDays(1), arrival.addDays(1)},
                                                    {arrival, arrival.addDays(2)}};
        const QList<QDateTime> noons{QDateTime(arrival.addDays(1), QTime(12, 0)),
                                     QDateTime(arrival.addDays(2), QTime(12, 0))};
        const QList<qint64> expectedNights = c.early ? QList<qint64>{1, 0, 1} : QList<qint64>{1, 1, 2};
        const QList<qint64> expectedInHouse = c.early ? QList<qint64>{0, 0} : QList<qint64>{1, 0};
        const QDateTime from(arrival.addDays(-1), QTime(0, 0)), to(arrival.addDays(3), QTime(0, 0));
        for (int index : {0, 1}) {
            SCOPED_TRACE(index);
            activate(index);
            EXPECT_EQ(stay(id).stayStatus, StayStatus::checkedOut);
            EXPECT_EQ(firstValue(ReservationDao::watchNightsWithin(hotelId, from, to, nights)), expectedNights);
            EXPECT_EQ(firstValue(ReservationDao::watchInHouseCounts(hotelId, from, to, noons)), expectedInHouse);
            const std::optional<ReservationModel> read = await(ReservationDao::getReservationById(id));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->getNights(), 2);
            EXPECT_EQ(read->totalDue(), 40000.0) << "two nights at 20,000, as booked";
        }
    }
}

// The housekeeper marks a dirty room clean at desk 0; a minute later desk 1, which has not seen it
// yet, puts a guest in the room (checked in by hand, by its run, or booked there and then). The
// room is occupied and clean on both desks and on the server: the occupancy follows from the stay
// and overrides no one's edit of the room.
TEST_F(TwoDesksTest, aGuestCheckedInAtOneDeskKeepsTheHousekeepingStatusSetAtAnother)
{
    enum class Arrival { byHand, byTheRun, bookedUnderWay };
    insertSyncedClient(QStringLiteral("c1"), QStringLiteral("ID-1"));
    seedBothDesks();
    int index = 0;
    for (const Arrival arrival : {Arrival::byHand, Arrival::byTheRun, Arrival::bookedUnderWay}) {
        SCOPED_TRACE(int(arrival));
        const QString room = QStringLiteral("hk%1").arg(++index);
        const QDateTime checkIn = clock.now().addSecs(3600);
        activate(0);
        addRoom(room, QStringLiteral("30%1").arg(index));
        await(RoomDao::setHousekeepingStatus(room, HKStatus::dirty, userId));
        QString stayId;
        if (arrival != Arrival::bookedUnderWay)
            stayId = bookStay(room, checkIn, checkIn.addDays(2));
        for (int desk : {0, 1})
            run(desk);

        // Clean half a minute before the arrival, the guest in half a minute after it.
        clock.set(checkIn.addSecs(-30));
        activate(0);
        await(RoomDao::setHousekeepingStatus(room, HKStatus::clean, userId));
        run(0);
        clock.set(checkIn.addSecs(30));
        switch (arrival) {
        case Arrival::byHand:
            activate(1);
            await(ReservationDao::setStayStatus(stayId, StayStatus::checkedIn, userId));
            break;
        case Arrival::byTheRun:
            break; // its run, next, checks the guest in
        case Arrival::bookedUnderWay:
            activate(1);
            bookStay(room, checkIn, checkIn.addDays(2));
            break;
        }
        for (int desk : {1, 0, 1, 0})
            run(desk);

        for (int desk : {0, 1}) {
            SCOPED_TRACE(desk);
            activate(desk);
            const std::optional<Room> stored = job([room](sql::Connection &c) {
                return readRecord(c, RoomsTable(), RoomsTable().select().where(col(&Room::id).eq(room)));
            });
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->hkStatus, HKStatus::clean);
            EXPECT_EQ(stored->occStatus, OccupancyStatus::occupied);
        }
        EXPECT_EQ(onServer("rooms", room)->value("hkStatus").toString().toStdString(), "clean");
        EXPECT_EQ(onServer("rooms", room)->value("occStatus").toString().toStdString(), "occupied");
    }
}

// The same walk-in guest (one identity number) and the same new room number registered at both
// desks while neither had seen the other's: every desk stores both copies, holds nothing and ends
// green, lists the other desk's stay of its copy of the guest, and the staff settle the clash with
// the screens' own writes (the identity number edited, a room renumbered, a copy deleted).
TEST_F(TwoDesksTest, theSameGuestAndRoomNumberMadeAtTwoDesksAreBothKeptEverywhereAndSettledByStaff)
{
    seedBothDesks();
    activate(0);
    const QString guest0 = await(ClientDao::insertClient(guest(QStringLiteral("Awa K.")), userId));
    const QString room0 = addRoom401();
    activate(1);
    const QString guest1 = await(ClientDao::insertClient(guest(QStringLiteral("Awa Koné")), userId));
    const QString room1 = addRoom401();
    addStay("stay1", room1, clock.now().addDays(1), clock.now().addDays(2), StayStatus::expected, guest1);

    for (int index : {0, 1, 0, 1})
        run(index);

    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        activate(index);
        EXPECT_EQ(status(index), SyncStatus::success);
        EXPECT_EQ(await(SyncMetaDao::heldRecordCount()), 0);
        EXPECT_EQ(unsyncedEverywhere(), 0);
        EXPECT_EQ(count("SELECT count(*) FROM clients WHERE id_number = 'CI-77' AND deleted_at IS NULL"), 2);
        EXPECT_EQ(count("SELECT count(*) FROM rooms WHERE number = '401' AND deleted_at IS NULL"), 2);
        const QList<ReservationModel> listed =
            firstValue(ReservationDao::watchByHotelId(std::nullopt, hotelId));
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.front().client->id, guest1);
    }
    for (const QString &id : {guest0, guest1})
        EXPECT_TRUE(onServer("clients", id));

    // Staff at desk 0 meet the clash where they create or edit, and settle it with the screens'
    // writes: the copy's identity number changed, the room renumbered.
    activate(0);
    EXPECT_THROW(await(ClientDao::insertClient(guest(QStringLiteral("Encore")), userId)),
                 ClientIdNumberTakenException);
    await(ClientDao::updateClient(ClientModel{.id = guest0, .idNumber = QStringLiteral("CI-78")}, userId));
    await(RoomDao::updateRoom(RoomModel{.id = room0, .number = QStringLiteral("402")}, userId));
    for (int index : {0, 1, 0})
        run(index);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        activate(index);
        EXPECT_EQ(status(index), SyncStatus::success);
        for (const char *number : {"401", "402"})
            EXPECT_EQ(
                count(QStringLiteral("SELECT count(*) FROM rooms WHERE number = '%1' AND deleted_at IS NULL")
                          .arg(QLatin1String(number))),
                1)
                << number;
        for (const char *idNumber : {"CI-77", "CI-78"})
            EXPECT_EQ(
                count(QStringLiteral("SELECT count(*) FROM clients WHERE id_number = '%1' AND deleted_at IS "
                                     "NULL")
                          .arg(QLatin1String(idNumber))),
                1)
                << idNumber;
    }
}

// A guest booked at desk 0 for today, with a guest new to the hotel, reaches desk 1's arrivals and
// room counts as it shows at desk 0, while desk 1 watches them through the pull (which may store the
// stay before its guest: the day's list waits for the guest's row then).
TEST_F(TwoDesksTest, aStayBookedAtOneDeskShowsInTheOtherDesksArrivalsAndRoomCounts)
{
    seedBothDesks();
    const QDate today = clock.now().date();
    const QDateTime from(today, QTime(0, 0)), to(today.addDays(1), QTime(0, 0));
    const QDateTime checkIn(today, QTime(23, 0)), checkOut(today.addDays(2), QTime(11, 0));
    const ReservationFilter arrivals{.checkin = checkIn};
    const auto ids = [](const QList<ReservationModel> &stays) {
        QStringList found;
        for (const ReservationModel &stay : stays)
            found.append(stay.id.value_or(QString()));
        return found;
    };
    activate(1);
    test::Watcher<QList<ReservationModel>> arriving(ReservationDao::watchDayStays(arrivals, hotelId));
    test::Watcher<QList<qint64>> counts(RoomDao::watchRoomCounts(hotelId, from, to));
    const QList<qint64> before = counts.latest();
    ASSERT_TRUE(arriving.latest().isEmpty());

    activate(0);
    const QString guestId = await(ClientDao::insertClient(guest(QStringLiteral("Awa Koné")), userId));
    addStay("tonight", roomId, checkIn, checkOut, StayStatus::expected, guestId);
    const QList<ReservationModel> atDesk0 = firstValue(ReservationDao::watchDayStays(arrivals, hotelId));
    const QList<qint64> countsAtDesk0 = firstValue(RoomDao::watchRoomCounts(hotelId, from, to));
    ASSERT_EQ(ids(atDesk0), QStringList{QStringLiteral("tonight")});
    ASSERT_NE(countsAtDesk0, before) << "the stay holds its room tonight";
    run(0);
    run(1);
    ASSERT_EQ(status(1), SyncStatus::success);

    activate(1);
    const QList<ReservationModel> atDesk1 =
        arriving.latest([](const QList<ReservationModel> &now) { return !now.isEmpty(); });
    ASSERT_EQ(ids(atDesk1), QStringList{QStringLiteral("tonight")});
    ASSERT_TRUE(atDesk1.front().client);
    EXPECT_EQ(atDesk1.front().client->name, QStringLiteral("Awa Koné"));
    EXPECT_EQ(counts.latest([&](const QList<qint64> &now) { return now == countsAtDesk0; }), countsAtDesk0);
}


// A record that an older version held back for such a clash (the server lists it no more: the
// bookmark passed it) lands at the next pull.
TEST_F(TwoDesksTest, aRecordHeldForAClashLandsAtTheNextPull)
{
    seedBothDesks();
    activate(0);
    await(ClientDao::insertClient(guest(QStringLiteral("Awa K.")), userId));
    const QJsonObject theirs{{"id", "their-copy"},
                             {"idNumber", "CI-77"},
                             {"name", "Awa Koné"},
                             {"type", "individual"},
                             {"phone", "600"},
                             {"email", "g@x"},
                             {"fidelityStatus", "new_client"},
                             {"preferences", ""},
                             {"groupId", "g1"},
                             {"createdAt", "2024-01-05T08:00:00.000Z"},
                             {"updatedAt", "2024-01-05T08:00:00.000Z"}};
    job([&](sql::Connection &c) {
        SyncMetaDao::holdRecord(c, QStringLiteral("clients"),
                                HeldRecord{QStringLiteral("their-copy"), theirs,
                                           QStringLiteral("UNIQUE constraint failed: clients.id_number")});
        return 0;
    });
    ASSERT_EQ(await(SyncMetaDao::heldRecordCount()), 1);
    run(0);
    EXPECT_EQ(status(0), SyncStatus::success);
    EXPECT_EQ(await(SyncMetaDao::heldRecordCount()), 0);
    EXPECT_EQ(count("SELECT count(*) FROM clients WHERE id_number = 'CI-77' AND deleted_at IS NULL"), 2);
}

} // namespace
