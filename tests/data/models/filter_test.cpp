/*
 * Checks that the filter types compare, hash and copy by value. expectSameKey tests equality in
 * both directions and compares qHash and std::hash for equal pairs. It then looks one filter up in
 * a std::unordered_map and a QHash keyed by the other, so a filter must work as a key in both
 * containers. Each copyWith call keeps left-out fields, replaces given ones and clears those given
 * as nullopt.
 */
#include "data/models/activity_model.h"
#include "data/models/reservation_model.h"
#include "data/models/room_model.h"
#include "data/models/task_model.h"

#include <QHash>

#include <gtest/gtest.h>

#include <unordered_map>

using namespace quelmo;

namespace {

// Equal filters must hash alike (both hashes), unequal ones must differ as keys.
template<class F>
void expectSameKey(const F &a, const F &b, bool same)
{
    EXPECT_EQ(a == b, same);
    EXPECT_EQ(b == a, same);
    // Hashes are compared only for equal filters, since unequal ones may collide; the container
    // lookups below still catch unequal filters treated as one key.
    if (same) {
        EXPECT_EQ(qHash(a), qHash(b));
        EXPECT_EQ(std::hash<F>()(a), std::hash<F>()(b));
    }
    std::unordered_map<F, int> byStd{{a, 1}};
    QHash<F, int> byQt{{a, 1}};
    EXPECT_EQ(byStd.count(b), same ? 1u : 0u);
    EXPECT_EQ(byQt.contains(b), same);
}

// A fixed local time; its UTC copy below is the same instant with a different time spec.
const QDateTime noon(QDate(2025, 3, 1), QTime(12, 0), Qt::LocalTime);

} // namespace

TEST(Filters, reservationFiltersAreKeysByValue)
{
    struct Case
    {
        const char *name;
        ReservationFilter a;
        ReservationFilter b;
        bool same;
    };
    const Case cases[] = {
        {"empty", {}, {}, true},
        {"same check-in", {.checkin = noon}, {.checkin = QDateTime(noon)}, true},
        {"same instant, one in UTC", {.checkin = noon}, {.checkin = noon.toUTC()}, false},
        {"limit 10 or none", {.limit = 10}, {}, false},
        {"check-in or check-out", {.checkin = noon}, {.checkout = noon}, false},
        {"payment status",
         {.paymentStatus = PaymentStatus::paid},
         {.paymentStatus = PaymentStatus::partial},
         false},
        {"reference text", {.ref = QStringLiteral("25-")}, {.ref = QStringLiteral("25-")}, true},
        {"reference text or empty text", {.ref = QStringLiteral("")}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectSameKey(c.a, c.b, c.same);
    }

    const ReservationFilter searching{
        .paymentStatus = PaymentStatus::paid, .limit = 10, .ref = QStringLiteral("25")};
    // With no arguments every field is kept; nullopt clears a field, and a value replaces it while
    // the others stay.
    EXPECT_EQ(searching.copyWith(), searching);
    EXPECT_EQ(searching.copyWith({.ref = std::nullopt}),
              (ReservationFilter{.paymentStatus = PaymentStatus::paid, .limit = 10}));
    EXPECT_EQ(searching.copyWith({.checkin = noon, .paymentStatus = std::nullopt}),
              (ReservationFilter{.checkin = noon, .limit = 10, .ref = QStringLiteral("25")}));
}

TEST(Filters, roomTaskAndActivityFiltersAreKeysByValue)
{
    expectSameKey(RoomFilter(), RoomFilter(), true);
    expectSameKey(RoomFilter{.floor = 2}, RoomFilter{.floor = 2, .hkStatus = HKStatus::dirty}, false);
    // Floor 0 is a set value, not the same as no floor.
    expectSameKey(RoomFilter{.floor = 0}, RoomFilter{}, false);
    expectSameKey(RoomFilter{.hkStatus = HKStatus::clean, .occStatus = OccupancyStatus::occupied},
                  RoomFilter{.hkStatus = HKStatus::clean, .occStatus = OccupancyStatus::occupied}, true);
    const RoomFilter room{.floor = 2, .hkStatus = HKStatus::dirty};
    EXPECT_EQ(room.copyWith({.floor = std::nullopt}), RoomFilter{.hkStatus = HKStatus::dirty});
    EXPECT_EQ(room.copyWith({.occStatus = OccupancyStatus::available}),
              (RoomFilter{.floor = 2, .hkStatus = HKStatus::dirty, .occStatus = OccupancyStatus::available}));

    expectSameKey(TaskFilter(), TaskFilter(), true);
    // Description comparison is case-sensitive.
    expectSameKey(TaskFilter{.description = QStringLiteral("lit")},
                  TaskFilter{.description = QStringLiteral("Lit")}, false);
    expectSameKey(TaskFilter{.priority = TaskPriority::urgent}, TaskFilter{.status = TaskStatus::todo},
                  false);
    const TaskFilter task{.description = QStringLiteral("lit"),
                          .priority = TaskPriority::urgent,
                          .assigneeId = QStringLiteral("u-1"),
                          .status = TaskStatus::todo};
    EXPECT_EQ(task.copyWith({.description = std::nullopt, .priority = TaskPriority::low}),
              (TaskFilter{.priority = TaskPriority::low,
                          .assigneeId = QStringLiteral("u-1"),
                          .status = TaskStatus::todo}));
    EXPECT_EQ(task.copyWith(), task);

    const QDateTime midnight(QDate(2025, 3, 1), QTime(0, 0));
    // ActivityFilter takes its two times positionally; filters that differ only in the second time
    // are different keys.
    expectSameKey(ActivityFilter{midnight, midnight.addDays(1)},
                  ActivityFilter{midnight, midnight.addDays(1)}, true);
    expectSameKey(ActivityFilter{midnight, midnight.addDays(1)},
                  ActivityFilter{midnight, midnight.addDays(2)}, false);
}
