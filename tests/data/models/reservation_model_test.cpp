/*
 * Tests what the reservation model derives from its fields. It checks night counts and the totals
 * priced from them, month-and-day labels in each interface language, the keys written by an empty
 * reservation, and the rules copyWith follows when keeping or clearing fields. The nights test
 * pins the local zone to Europe/Paris, so both daylight-saving changes of 2025 fall inside the
 * cases.
 */
#include "data/models/reservation_model.h"

#include "base/l10n/app_localizations.h"
#include "support/scoped_time_zone.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>

using namespace quelmo;

namespace {

// Builds a 2025 local time on the hour. Its meaning depends on the zone in force, so it is called
// only after ScopedTimeZone has set it.
QDateTime local(int month, int day, int hour)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, 0), Qt::LocalTime);
}

// A room with a fixed id and only a price, used where copyWith replaces the room.
RoomModel roomAt(double price)
{
    return RoomModel{.id = QStringLiteral("r-1"), .price = price};
}

} // namespace

TEST(ReservationModel, nightsAreCalendarDaysBetweenTheLocalDatesAndPriceTheTotals)
{
    // Paris changes to summer time in the night of 29 to 30 March 2025 (a day of 23 hours).
    const test::ScopedTimeZone paris("Europe/Paris");
    // Noon on 30 March in Paris is UTC+2, which is 7200 seconds. ASSERT stops the test here,
    // because otherwise every case would silently run in another zone.
    ASSERT_EQ(local(3, 30, 12).offsetFromUtc(), 7200) << "the Europe/Paris zone is not installed";

    // nights is optional and is empty when there is no check-out. Totals are 0 when there is no
    // check-out or no room price, even though nights may still be counted.
    struct Case
    {
        const char *name;
        std::optional<QDateTime> checkIn;
        std::optional<QDateTime> checkOut;
        std::optional<double> price;
        double discount;
        std::optional<qint64> nights;
        double totalHT;
        double totalTTC;
    };
    // Nights are counted between local calendar dates, not 24-hour spans. For example, 1 March
    // 14:00 to 4 March 11:00 is 69 hours but 3 nights. totalHT is nights times price, 3 × 20000 =
    // 60000, and totalTTC takes off discount percent, 60000 × (1 − 10/100) = 54000. The UTC
    // check-in at 23:30 on 1 March is 00:30 on 2 March in Paris, which leaves 1 night to 3 March.
    // Reversed dates give −1 nights and negative totals.
    const Case cases[] = {
        {"same day", local(3, 1, 9), local(3, 1, 18), 20000, 0, 0, 0, 0},
        {"overnight 14:00 to 11:00", local(3, 1, 14), local(3, 2, 11), 20000, 0, 1, 20000, 20000},
        {"noon to noon, two days", local(3, 1, 12), local(3, 3, 12), 15000, 0, 2, 30000, 30000},
        {"three nights at 10 %", local(3, 1, 14), local(3, 4, 11), 20000, 10, 3, 60000, 54000},
        {"three nights across the change to summer time", local(3, 29, 12), local(4, 1, 12), 20000, 0, 3,
         60000, 60000},
        {"one night of 23 hours", local(3, 29, 22), local(3, 30, 9), 20000, 0, 1, 20000, 20000},
        {"across the change back to winter time", local(10, 25, 14), local(10, 27, 11), 10000, 0, 2, 20000,
         20000},
        {"check-in given in UTC", QDateTime(QDate(2025, 3, 1), QTime(23, 30), Qt::UTC), local(3, 3, 11),
         10000, 0, 1, 10000, 10000}, // 00:30 on 2 March in Paris
        {"check-out before check-in", local(3, 3, 12), local(3, 2, 0), 10000, 0, -1, -10000, -10000},
        {"no check-out", local(3, 1, 14), std::nullopt, 10000, 10, std::nullopt, 0, 0},
        {"no room price", local(3, 1, 14), local(3, 4, 11), std::nullopt, 10, 3, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the fields under test are set, and the room is attached separately with nothing but
        // a price.
        ReservationModel reservation{.checkIn = c.checkIn, .checkOut = c.checkOut, .discount = c.discount};
        reservation.room = RoomModel{.price = c.price};
        // Comparing the optionals also checks that the absent cases yield no value.
        EXPECT_EQ(reservation.getNights(), c.nights);
        // Compares the doubles within a tolerance, so rounding in the discount product does not
        // fail the test.
        EXPECT_DOUBLE_EQ(reservation.totalHT(), c.totalHT);
        EXPECT_DOUBLE_EQ(reservation.totalTTC(), c.totalTTC);
    }

    // Nights without a room cost nothing.
    const ReservationModel withoutRoom{
        .checkIn = local(3, 1, 14), .checkOut = local(3, 4, 11), .discount = 10};
    // Nights still count without a room, but both totals are 0 even with a 10 % discount.
    EXPECT_EQ(withoutRoom.getNights(), 3);
    EXPECT_EQ(withoutRoom.totalHT(), 0);
    EXPECT_EQ(withoutRoom.totalTTC(), 0);
}

TEST(ReservationModel, arrivalAndDepartureReadAsMonthAndDayInTheInterfaceLanguage)
{
    // No time spec is given, so this is local time. Only check-in is set, so check-out has no
    // label.
    const ReservationModel reservation{.checkIn = QDateTime(QDate(2025, 3, 1), QTime(14, 0))};
    // Language codes select the localizations used to format the month and day.
    const AppLocalizations &english = lookupAppLocalizations("en");
    const AppLocalizations &french = lookupAppLocalizations("fr");
    EXPECT_EQ(reservation.getCheckIn(english), "Mar 1");
    EXPECT_EQ(reservation.getCheckIn(french), "1 mars");
    // An absent check-out gives an empty string rather than a label or an exception.
    EXPECT_EQ(reservation.getCheckOut(english), "");
    // Read again in each language and beside another day, every label is its own day's.
    const ReservationModel later{.checkIn = QDateTime(QDate(2025, 3, 2), QTime(9, 0)),
                                 .checkOut = QDateTime(QDate(2025, 4, 1), QTime(11, 0))};
    EXPECT_EQ(later.getCheckIn(french), "2 mars");
    EXPECT_EQ(reservation.getCheckIn(english), "Mar 1");
    EXPECT_EQ(later.getCheckOut(english), "Apr 1");
    EXPECT_EQ(later.getCheckOut(french), "1 avr.");
}

TEST(ReservationModel, newReservationWritesEveryKeyAndCopyWithKeepsOrClears)
{
    const ReservationModel fresh;
    const QJsonObject json = fresh.toJson();
    // The 14 keys are the 11 fields in the reservation round trip of the model JSON test plus
    // createdAt, updatedAt and deletedAt. Nested client, room, payments and extras are never
    // written.
    EXPECT_EQ(json.size(), 14);
    EXPECT_TRUE(json.value("departedAt").isNull());
    EXPECT_TRUE(json.value("id").isNull());
    EXPECT_TRUE(json.value("reference").isNull());
    EXPECT_EQ(json.value("discount"), 0);
    EXPECT_EQ(json.value("isCancelled"), false);

    // The nested client, room, payments and extras are absent from toJson, so after copying they
    // are checked one by one instead of through the JSON.
    ReservationModel stored{.id = QStringLiteral("res-1"),
                            .reference = QStringLiteral("25-FFAV-7"),
                            .checkIn = QDateTime(QDate(2025, 3, 1), QTime(14, 0)),
                            .checkOut = QDateTime(QDate(2025, 3, 4), QTime(11, 0)),
                            .stayStatus = StayStatus::expected,
                            .discount = 5,
                            .paymentStatus = PaymentStatus::partial,
                            .clientId = QStringLiteral("c-1"),
                            .roomId = QStringLiteral("r-1"),
                            .client = ClientModel{.id = QStringLiteral("c-1")},
                            .room = roomAt(20000),
                            .payments =
                                QList<PaymentModel>{PaymentModel{.id = QStringLiteral("p-1"), .amount = 100}},
                            .extras = QList<ExtraModel>{ExtraModel{.id = QStringLiteral("e-1")}},
                            .createdAt = QDateTime(QDate(2025, 2, 1), QTime(9, 0))};

    // With no arguments, copyWith keeps every field, including the nested ones.
    const ReservationModel same = stored.copyWith();
    EXPECT_EQ(same.toJson(), stored.toJson());
    EXPECT_EQ(same.client->id, "c-1");
    EXPECT_EQ(same.room->id, "r-1");
    EXPECT_EQ(same.payments->size(), 1);
    EXPECT_EQ(same.extras->size(), 1);

    // A field named with std::nullopt is cleared, a field named with a value replaces the old one,
    // and a field not named is carried over unchanged.
    const ReservationModel changed = stored.copyWith({.checkOut = std::nullopt,
                                                      .client = std::nullopt,
                                                      .discount = 10.0,
                                                      .extras = std::nullopt,
                                                      .isCancelled = true,
                                                      .room = roomAt(30000),
                                                      .stayStatus = StayStatus::checkedIn});
    EXPECT_EQ(changed.checkOut, std::nullopt);
    EXPECT_EQ(changed.client, std::nullopt);
    EXPECT_EQ(changed.discount, 10);
    EXPECT_EQ(changed.extras, std::nullopt);
    EXPECT_TRUE(changed.isCancelled);
    // The room is replaced entirely by the new one priced at 30000, not merged with the old room.
    EXPECT_EQ(changed.room->price, 30000);
    EXPECT_EQ(changed.stayStatus, StayStatus::checkedIn);
    // Carried: id, reference, payment status, payments, times; and what was not named.
    EXPECT_EQ(changed.id, stored.id);
    EXPECT_EQ(changed.reference, stored.reference);
    EXPECT_EQ(changed.paymentStatus, PaymentStatus::partial);
    EXPECT_EQ(changed.payments->first().id, "p-1");
    EXPECT_EQ(changed.checkIn, stored.checkIn);
    EXPECT_EQ(changed.clientId, stored.clientId);
    EXPECT_EQ(changed.createdAt, stored.createdAt);
}
