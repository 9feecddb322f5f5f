// Three desks of one hotel and a server that keeps records as pushed, driven by seeded random
// sequences of what desks do: book, move, cancel, check in and out by hand, the automatic run,
// pay, a payment deleted elsewhere, the housekeeping status set by hand, the same guest or room
// created at two desks, runs that push and pull, restarts. After every step the desk that acted
// must hold what follows from its own records:
//   - a room is occupied exactly while a live, uncancelled, checked-in stay holds it;
//   - a stay's payment status is the one its live payments give against its total;
//   - the takings kept per day are the live payments summed by local day;
//   - the occupancy figures, and the stays kept per day, are the nights and the guests in house
//     counted from the stays' own dates (from the check-in to the check-out, or to the time a
//     guest who left early left; a no-show counts none);
// and once every desk has run until none has anything to send, every table is equal on every
// desk and on the server, and each room's housekeeping status is the one a person (or a
// check-out) set last in real time.
//
// Seeded: a fixed list of seeds runs by default; QUELMO_MODEL_SEED picks one and
// QUELMO_MODEL_STEPS the length of each sequence; QUELMO_MODEL_TRACE prints every step. A failure
// names its seed and step.

#include "state/services/sync_service.h"

#include "data/dao/client_dao.h"
#include "data/dao/payment_dao.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/room_dao.h"
#include "data/models/stay_rules.h"
#include "base/custom_exception.h"

#include "data/dao/dao_fixture.h"
#include "support/multi_desk_fixture.h"
#include "support/record_store.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>

using namespace quelmo;
using namespace quelmo::test;

namespace {

constexpr qint64 kHour = 3600;

// The last change of a room's housekeeping status at some desk, in real time.
struct HousekeepingEdit
{
    qint64 realTime = 0;
    QString status;
};

class DesksModelTest : public MultiDeskFixture
{
protected:
    void SetUp() override
    {
        server.setStamping(RecordStore::Stamping::asPushed);
        serverShift = 0; // the server's clock agrees with the desks', as on a hotel's machines
        MultiDeskFixture::SetUp();
        activate(0);
        seedInventory();
        insertSyncedClient(QStringLiteral("c1"), QStringLiteral("ID-1"));
        for (const char *number : {"102", "103"})
            addRoom(QStringLiteral("room") + QLatin1String(number), QString::fromLatin1(number));
        unsyncAll();
        for (const QString &room : localRoomIds())
            lastHousekeeping[room] = {realSecs(), QStringLiteral("clean")};
        for (int index = 0; index < deskCount; ++index)
            runAt(index);
    }

    // ---- the draw ----

    int draw(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }
    template<class T>
    const T &pick(const QList<T> &list)
    {
        return list[draw(0, int(list.size()) - 1)];
    }
    qint64 realSecs() const { return clock.now().toSecsSinceEpoch(); }
    // Every step is a few seconds after the one before, so that no two desks' edits share a stamp.
    void tick() { clock.advanceSecs(3); }

    void trace(const QString &what)
    {
        lastStep = QStringLiteral("step %1 at %2: %3").arg(step).arg(desks[size_t(active)].name, what);
        if (qEnvironmentVariableIsSet("QUELMO_MODEL_TRACE"))
            std::cerr << lastStep.toStdString() << std::endl;
    }

    // ---- what the active desk holds ----

    // In the order of their creation, not of their random ids, so that a seed picks the same rooms
    // and stays at every run.
    static QStringList localRoomIds()
    {
        return job([](sql::Connection &c) {
            QStringList ids;
            for (const sql::Row &row :
                 c.select(QStringLiteral("SELECT id FROM rooms WHERE deleted_at IS NULL ORDER BY created_at, number, id")))
                ids.append(row[0].toText());
            return ids;
        });
    }

    static QList<Reservation> liveStays()
    {
        return job([](sql::Connection &c) {
            const ReservationsTable table;
            QList<Reservation> stays = readRecords(c, table, col(&Reservation::deletedAt).isNull());
            std::ranges::stable_sort(stays, {}, [](const Reservation &s) { return std::pair(s.createdAt, s.reference); });
            return stays;
        });
    }

    static std::map<QString, QString> housekeeping()
    {
        return job([](sql::Connection &c) {
            std::map<QString, QString> statuses;
            for (const sql::Row &row :
                 c.select(QStringLiteral("SELECT id, hk_status FROM rooms WHERE deleted_at IS NULL")))
                statuses[row[0].toText()] = row[1].toText();
            return statuses;
        });
    }

    // Runs `action` at the active desk and notes each room whose housekeeping status it changed.
    template<class F>
    void noteHousekeeping(F action)
    {
        const std::map<QString, QString> before = housekeeping();
        action();
        for (const auto &[room, status] : housekeeping()) {
            const auto was = before.find(room);
            if (was == before.end() || was->second != status)
                lastHousekeeping[room] = {realSecs(), status};
        }
    }

    // A refusal of the rules (a room taken, a status not allowed, a number taken) is an answer,
    // not a fault.
    template<class F>
    void tryAction(F action)
    {
        try {
            action();
        } catch (const CustomException &e) {
            trace(lastStep + QStringLiteral(" (refused: %1)").arg(QString::fromUtf8(e.what())));
        }
    }

    // ---- the steps ----

    void book()
    {
        const QStringList rooms = localRoomIds();
        // Arrivals on the hour, from a day before to two days ahead; departures before noon.
        const qint64 hourNow = realSecs() / kHour * kHour;
        const QDateTime checkIn = QDateTime::fromSecsSinceEpoch(hourNow + draw(-24, 48) * kHour);
        const QDateTime checkOut = checkIn.addSecs(draw(1, 3) * 24 * kHour - 2 * kHour);
        const QString room = pick(rooms);
        trace(QStringLiteral("book %1 from %2 to %3").arg(room, checkIn.toString(Qt::ISODate), checkOut.toString(Qt::ISODate)));
        tryAction([&] {
            noteHousekeeping([&] { bookStay(room, checkIn, checkOut); });
        });
    }

    std::optional<Reservation> pickStay(const std::function<bool(const Reservation &)> &which)
    {
        QList<Reservation> candidates;
        for (const Reservation &stay : liveStays())
            if (which(stay))
                candidates.append(stay);
        if (candidates.isEmpty())
            return std::nullopt;
        return pick(candidates);
    }

    void move()
    {
        const std::optional<Reservation> stay = pickStay([](const Reservation &s) {
            return holdsItsRoom(ReservationModel::fromData(s));
        });
        if (!stay)
            return book();
        ReservationModel changed{.id = stay->id};
        if (stay->stayStatus == StayStatus::checkedIn || draw(0, 1) == 0) {
            changed.roomId = pick(localRoomIds());
        } else {
            const int shift = draw(-1, 1);
            changed.checkIn = stay->checkIn.addDays(shift);
            changed.checkOut = stay->checkOut.addDays(shift + draw(0, 1));
        }
        trace(QStringLiteral("move %1").arg(stay->id));
        tryAction([&] { noteHousekeeping([&] { await(ReservationDao::updateReservation(changed, userId)); }); });
    }

    void cancel()
    {
        const std::optional<Reservation> stay = pickStay([](const Reservation &s) { return !s.isCancelled; });
        if (!stay)
            return book();
        trace(QStringLiteral("cancel %1").arg(stay->id));
        tryAction([&] { noteHousekeeping([&] { await(ReservationDao::cancelReservation(stay->id, userId)); }); });
    }

    // A check-in or check-out at the desk, where the rules allow it now.
    void byHand(StayStatus to)
    {
        const QDateTime now = currentDateTime();
        const std::optional<Reservation> stay = pickStay([&](const Reservation &s) {
            return allowedStayStatuses(ReservationModel::fromData(s), now).contains(to);
        });
        if (!stay)
            return;
        trace(QStringLiteral("%1 %2 by hand").arg(to == StayStatus::checkedIn ? "check in" : "check out", stay->id));
        tryAction([&] { noteHousekeeping([&] { await(ReservationDao::setStayStatus(stay->id, to, userId)); }); });
    }

    void pay()
    {
        const std::optional<Reservation> stay = pickStay([](const Reservation &) { return true; });
        if (!stay)
            return book();
        const double amount = QList<double>{5'000, 20'000, 40'000, 60'000}[draw(0, 3)];
        trace(QStringLiteral("pay %1 for %2").arg(amount).arg(stay->id));
        await(PaymentDao::insertPayment(
            PaymentModel{.amount = amount, .reservationId = stay->id, .paymentMethodId = methodId}, userId));
    }

    // A payment deleted by another application of the hotel: the desks learn it from the server.
    void deletePaymentElsewhere()
    {
        QStringList live;
        for (const QJsonValue &record : server.records(QStringLiteral("payments")))
            if (!record.toObject().value("deletedAt").isString())
                live.append(record.toObject().value("id").toString());
        if (live.isEmpty())
            return pay();
        const QString id = pick(live);
        trace(QStringLiteral("payment %1 deleted on the server").arg(id));
        const QString now = isoTime(clock.now().toMSecsSinceEpoch());
        server.editRecord(QStringLiteral("payments"), id, QJsonObject{{"deletedAt", now}, {"updatedAt", now}});
    }

    void setHousekeeping()
    {
        const QString room = pick(localRoomIds());
        const HKStatus status = QList<HKStatus>{HKStatus::clean, HKStatus::dirty, HKStatus::toInspect}[draw(0, 2)];
        trace(QStringLiteral("housekeeping of %1: %2").arg(room, enumToJson(status).toString()));
        noteHousekeeping([&] { await(RoomDao::setHousekeepingStatus(room, status, userId)); });
    }

    // The same walk-in guest, or the same new room number, registered at this desk and another.
    void createTwice()
    {
        const int other = (active + draw(1, deskCount - 1)) % deskCount;
        const bool guest = draw(0, 1) == 0;
        const QString key = QString::number(++created);
        for (int desk : {active, other}) {
            activate(desk);
            tick();
            trace(QStringLiteral("create %1 %2").arg(guest ? "guest" : "room", key));
            tryAction([&] {
                if (guest) {
                    await(ClientDao::insertClient(ClientModel{.idNumber = QStringLiteral("CI-") + key,
                                                              .name = QStringLiteral("Walk-in ") + key,
                                                              .type = ClientType::individual,
                                                              .phone = QStringLiteral("600"),
                                                              .email = QStringLiteral("w@x"),
                                                              .preferences = QString(),
                                                              .groupId = groupId},
                                                  userId));
                    return;
                }
                noteHousekeeping([&] {
                    await(RoomDao::insertRoom(hotelId,
                                              RoomModel{.number = QStringLiteral("5%1").arg(key),
                                                        .price = 30000.0,
                                                        .capacity = 2,
                                                        .floor = 5,
                                                        .hkStatus = HKStatus::clean,
                                                        .typeId = typeId,
                                                        .hotelId = hotelId},
                                              userId, {}));
                });
            });
            checkInvariants();
        }
    }

    // The desk's run: its automatic check-out and check-in, then its push and pull. The due stays
    // are moved first, here, so that the housekeeping they change is noted as this desk's; the
    // run itself, at the same time, finds none left.
    void run()
    {
        trace(QStringLiteral("run"));
        noteHousekeeping([&] {
            const QDateTime now = currentDateTime();
            await(ReservationDao::checkoutDue(now));
            await(ReservationDao::checkinDue(now));
        });
        // After its pull the run checks out the stays the pull brought that have ended: a room
        // it sets dirty so carries a stamp of this run, later than any row the pull brought.
        const std::map<QString, QString> before = housekeeping();
        const qint64 start = currentDateTime().toSecsSinceEpoch();
        if (const std::optional<std::string> failure = runActive())
            ADD_FAILURE() << lastStep.toStdString() << ": the run failed: " << *failure;
        const QStringList stampedNow = job([start](sql::Connection &c) {
            QStringList ids;
            for (const sql::Row &row : c.select(QStringLiteral("SELECT id FROM rooms WHERE updated_at >= ?"),
                                                {sql::Value(start)}))
                ids.append(row[0].toText());
            return ids;
        });
        for (const auto &[room, status] : housekeeping()) {
            const auto was = before.find(room);
            if (stampedNow.contains(room) && (was == before.end() || was->second != status))
                lastHousekeeping[room] = {realSecs(), status};
        }
    }

    // Hours go by, to half past an hour: arrivals and departures (on the hour) come due.
    void timePasses()
    {
        const qint64 next = (realSecs() / kHour + draw(2, 12)) * kHour + kHour / 2;
        clock.set(QDateTime::fromSecsSinceEpoch(next));
        trace(QStringLiteral("time passes to %1").arg(clock.now().toString(Qt::ISODate)));
    }

    void oneStep()
    {
        ++step;
        activate(draw(0, deskCount - 1));
        tick();
        switch (draw(0, 19)) {
        case 0:
        case 1:
        case 2:
            book();
            break;
        case 3:
            move();
            break;
        case 4:
            cancel();
            break;
        case 5:
        case 6:
            byHand(StayStatus::checkedIn);
            break;
        case 7:
        case 8:
            byHand(StayStatus::checkedOut);
            break;
        case 9:
        case 10:
            pay();
            break;
        case 11:
            deletePaymentElsewhere();
            break;
        case 12:
        case 13:
            setHousekeeping();
            break;
        case 14:
            createTwice();
            return;
        case 15:
            trace(QStringLiteral("restart"));
            restart(active);
            break;
        case 16:
        case 17:
            timePasses();
            [[fallthrough]];
        default:
            run();
            break;
        }
        checkInvariants();
    }

    // ---- the rules, checked on the active desk ----

    void checkInvariants()
    {
        const std::string where = "seed " + std::to_string(seed) + ", " + lastStep.toStdString();
        const QList<Reservation> stays = liveStays();
        checkOccupancy(stays, where);
        checkPaymentStatus(where);
        checkTakings(where);
        checkFigures(stays, where);
    }

    void checkOccupancy(const QList<Reservation> &stays, const std::string &where)
    {
        const std::map<QString, QString> stored = job([](sql::Connection &c) {
            std::map<QString, QString> rooms;
            for (const sql::Row &row :
                 c.select(QStringLiteral("SELECT id, occ_status FROM rooms WHERE deleted_at IS NULL")))
                rooms[row[0].toText()] = row[1].toText();
            return rooms;
        });
        for (const auto &[room, status] : stored) {
            const bool held = std::any_of(stays.begin(), stays.end(), [&](const Reservation &s) {
                return s.roomId == room && !s.isCancelled && s.stayStatus == StayStatus::checkedIn;
            });
            expectRule("a room is occupied exactly while a checked-in stay holds it", status.toStdString(),
                       std::string(held ? "occupied" : "available"), "room " + room.toStdString() + "; " + where);
        }
    }

    void checkPaymentStatus(const std::string &where)
    {
        const QList<Reservation> rows = job([](sql::Connection &c) {
            const ReservationsTable table;
            return readRecords(c, table, table.select().where(col(&Reservation::deletedAt).isNull()));
        });
        for (const Reservation &row : rows) {
            const std::optional<Room> room = job([id = row.roomId](sql::Connection &c) {
                const RoomsTable rooms;
                return readRecord(c, rooms, rooms.select().where(col(&Room::id).eq(id)));
            });
            const double paid = job([id = row.id](sql::Connection &c) {
                return c
                    .selectValue(QStringLiteral(
                                     "SELECT TOTAL(amount) FROM payments WHERE reservation_id = ? AND deleted_at IS NULL"),
                                 {sql::Value(id)})
                    .toDouble();
            });
            ReservationModel model = ReservationModel::fromData(row, std::nullopt, room, std::nullopt);
            model.extras = QList<ExtraModel>{};
            const double total = model.totalDue();
            const PaymentStatus expected = paid <= 0                 ? PaymentStatus::pending
                                           : paid < total - 0.005 ? PaymentStatus::partial
                                                                  : PaymentStatus::paid;
            expectRule("a stay's payment status follows from its payments",
                       enumToJson(row.paymentStatus).toString().toStdString(),
                       enumToJson(expected).toString().toStdString(),
                       "stay " + row.id.toStdString() + " paid " + std::to_string(paid) + " of " +
                           std::to_string(total) + "; " + where);
        }
    }

    void checkTakings(const std::string &where)
    {
        // The live payments of live stays, rooms and guests, by the local day of their date.
        std::map<qint64, double> expected;
        const QDate epoch(1970, 1, 1);
        job([&](sql::Connection &c) {
            for (const sql::Row &row : c.select(QStringLiteral(
                     "SELECT p.date, p.amount FROM payments p JOIN reservations r ON r.id = p.reservation_id "
                     "JOIN rooms m ON m.id = r.room_id JOIN clients k ON k.id = r.client_id "
                     "WHERE p.deleted_at IS NULL AND r.deleted_at IS NULL AND m.deleted_at IS NULL "
                     "AND k.deleted_at IS NULL")))
                expected[epoch.daysTo(QDateTime::fromSecsSinceEpoch(row[0].toInt64()).toLocalTime().date())] +=
                    row[1].toDouble();
            return 0;
        });
        const std::map<qint64, double> kept = job([](sql::Connection &c) {
            std::map<qint64, double> days;
            for (const sql::Row &row : c.select(QStringLiteral("SELECT day, amount FROM takings_by_day")))
                days[row[0].toInt64()] = row[1].toDouble();
            return days;
        });
        expectRule("the takings kept per day are the payments summed by local day", kept, expected, where);
    }

    // Where a stay stops counting, from its own dates: a no-show at its check-in, a guest who left
    // early when they left, any other at its check-out.
    static QDateTime endOf(const Reservation &stay)
    {
        if (stay.stayStatus == StayStatus::noShow)
            return stay.checkIn;
        if (stay.stayStatus == StayStatus::checkedOut && stay.departedAt)
            return std::min(*stay.departedAt, stay.checkOut);
        return stay.checkOut;
    }

    void checkFigures(const QList<Reservation> &stays, const std::string &where)
    {
        const QDate today = clock.now().date();
        const QDateTime from(today.addDays(-4), QTime(0, 0)), to(today.addDays(6), QTime(0, 0));
        QList<QDateTime> noons;
        QList<std::pair<QDate, QDate>> days;
        for (QDate day = from.date(); day < to.date(); day = day.addDays(1)) {
            noons.append(QDateTime(day, QTime(12, 0)));
            days.append({day, day});
        }
        QList<qint64> inHouse(noons.size(), 0), nights(days.size(), 0);
        const QDate epoch(1970, 1, 1);
        for (const Reservation &stay : stays) {
            if (stay.isCancelled || stay.checkOut <= from || stay.checkIn >= to)
                continue;
            const QDateTime end = endOf(stay);
            for (qsizetype i = 0; i < noons.size(); ++i)
                inHouse[i] += stay.checkIn <= noons[i] && noons[i] < end ? 1 : 0;
            const qint64 firstNight = epoch.daysTo(stay.checkIn.toLocalTime().date());
            const qint64 lastDay = epoch.daysTo(end.toLocalTime().date());
            for (qsizetype i = 0; i < days.size(); ++i) {
                const qint64 day = epoch.daysTo(days[i].first);
                nights[i] += firstNight <= day && day < lastDay ? 1 : 0;
            }
        }
        const std::string days0 = "day by day from " + from.toString(Qt::ISODate).toStdString() + "; " + where;
        expectRule("the guests in house at noon are counted from the stays' dates",
                   firstValue(ReservationDao::watchInHouseCounts(hotelId, from, to, noons)), inHouse, days0);
        expectRule("the nights of each day are counted from the stays' dates",
                   firstValue(ReservationDao::watchNightsWithin(hotelId, from, to, days)), nights, days0);
        QList<QDate> dates;
        for (const auto &[day, same] : days)
            dates.append(day);
        expectRule("the guests in house at noon kept per day are counted from the stays' dates",
                   firstValue(ReservationDao::watchInHouseAtNoon(hotelId, dates)), inHouse, days0);
        checkStaysPerDay(stays, where);
    }

    // Every day's kept counts, over the whole history: the guests in house at its noon and the
    // nights spent, counted from the stays' own dates.
    void checkStaysPerDay(const QList<Reservation> &stays, const std::string &where)
    {
        const QDate epoch(1970, 1, 1);
        std::map<qint64, std::pair<qint64, qint64>> expected;
        for (const Reservation &stay : stays) {
            if (stay.isCancelled)
                continue;
            const QDateTime end = endOf(stay);
            const QDate first = stay.checkIn.toLocalTime().date(), last = end.toLocalTime().date();
            for (QDate day = first; day <= last; day = day.addDays(1)) {
                const QDateTime noon(day, QTime(12, 0));
                const bool inHouse = stay.checkIn <= noon && noon < end;
                const bool night = day < last;
                if (inHouse || night) {
                    auto &[guests, nights] = expected[epoch.daysTo(day)];
                    guests += inHouse ? 1 : 0;
                    nights += night ? 1 : 0;
                }
            }
        }
        const auto kept = job([hotel = hotelId](sql::Connection &c) {
            std::map<qint64, std::pair<qint64, qint64>> days;
            for (const sql::Row &row : c.select(QStringLiteral("SELECT day, in_house, nights FROM stays_by_day "
                                                               "WHERE hotel_id = ?"),
                                                {sql::Value(hotel)}))
                days[row[0].toInt64()] = {row[1].toInt64(), row[2].toInt64()};
            return days;
        });
        expectRule("the stays kept per day are counted from the stays' dates", kept, expected, where);
    }

    // Every desk runs until none has anything to send; then each room's housekeeping status is
    // the last one set, and every table is equal everywhere.
    void converge()
    {
        lastStep = QStringLiteral("the final runs");
        for (int pass = 0; pass < 3; ++pass)
            for (int index = 0; index < deskCount; ++index) {
                activate(index);
                run();
            }
        const std::string where = "seed " + std::to_string(seed) + ", after the final runs";
        for (int index = 0; index < deskCount; ++index) {
            activate(index);
            EXPECT_EQ(unsyncedEverywhere(), 0) << desks[size_t(index)].name.toStdString() << "; " << where;
            checkInvariants();
            for (const auto &[room, status] : housekeeping())
                expectRule("a room keeps the housekeeping status set last", status.toStdString(),
                           lastHousekeeping.value(room).status.toStdString(),
                           "room " + room.toStdString() + " at " + desks[size_t(index)].name.toStdString() +
                               ", set at " + std::to_string(lastHousekeeping.value(room).realTime) + "; " + where);
        }
        expectEveryTableEqual(where);
    }

    // Each rule is reported at its first break only: what follows from a broken state says little.
    template<class A, class B>
    void expectRule(const char *rule, const A &actual, const B &expected, const std::string &where)
    {
        if (actual == expected || broken.contains(QLatin1String(rule)))
            return;
        broken.insert(QLatin1String(rule));
        ADD_FAILURE() << rule << ": " << ::testing::PrintToString(actual) << " where the records give "
                      << ::testing::PrintToString(expected) << "; " << where;
    }

    QSet<QString> broken;
    std::mt19937 random;
    unsigned seed = 0;
    int step = 0;
    int created = 0;
    QString lastStep;
    QHash<QString, HousekeepingEdit> lastHousekeeping;
};

QList<unsigned> seedsToRun()
{
    bool ok = false;
    const unsigned chosen = qEnvironmentVariable("QUELMO_MODEL_SEED").toUInt(&ok);
    return ok ? QList<unsigned>{chosen} : QList<unsigned>{2, 5, 11, 13, 17, 24, 37, 119, 213};
}

int stepsToRun()
{
    bool ok = false;
    const int steps = qEnvironmentVariable("QUELMO_MODEL_STEPS").toInt(&ok);
    return ok && steps > 0 ? steps : 80;
}

class DesksModelSeedTest : public DesksModelTest, public ::testing::WithParamInterface<unsigned>
{};

TEST_P(DesksModelSeedTest, whatEveryDeskShowsFollowsFromItsRecordsAfterEveryStep)
{
    seed = GetParam();
    random.seed(seed);
    const int steps = stepsToRun();
    std::cout << "desks model: seed " << seed << ", " << steps << " steps" << std::endl;
    RecordProperty("seed", int(seed));
    for (int i = 0; i < steps && !HasFatalFailure(); ++i)
        oneStep();
    converge();
}

INSTANTIATE_TEST_SUITE_P(Seeds, DesksModelSeedTest, ::testing::ValuesIn(seedsToRun()),
                         [](const ::testing::TestParamInfo<unsigned> &info) {
                             return "seed" + std::to_string(info.param);
                         });

} // namespace
