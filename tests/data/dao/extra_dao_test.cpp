/*
 * Tests which extras the extra data-access object lists for a hotel and for a reservation. Extras
 * and bookings are seeded by direct inserts, with hotel and reservation ids as plain strings. A
 * hotel's list leaves out soft-deleted extras. A reservation's list follows live bookings to live
 * extras, once per booking. A watched list updates when a booking is added.
 */
#include "data/dao/extra_dao.h"

#include "dao_fixture.h"

using namespace quelmo;

namespace {

class ExtraDaoTest : public test::DaoTest
{
protected:
    // Inserts a live extra of the given hotel at a fixed price and returns its id.
    static QString seedExtra(const QString &label, const QString &hotelId)
    {
        return job([=](sql::Connection &c) {
            return insert(
                c, ExtrasCompanion{.label = Value(label), .price = Value(2000.0), .hotelId = Value(hotelId)});
        });
    }

    // Returns the booking's own id, so a test can soft-delete the booking while keeping the extra.
    static QString book(const QString &extraId, const QString &reservationId)
    {
        return job([=](sql::Connection &c) {
            return insert(c, ReservationExtrasCompanion{.extraId = Value(extraId),
                                                        .reservationId = Value(reservationId)});
        });
    }
};

QStringList labels(const QList<ExtraModel> &extras)
{
    QStringList out;
    for (const ExtraModel &e : extras)
        out.append(e.label.value_or(QString()));
    out.sort();
    return out;
}

} // namespace

TEST_F(ExtraDaoTest, listsFollowTheLivenessOfExtrasAndBookings)
{
    const QString breakfast = seedExtra(QStringLiteral("Breakfast"), QStringLiteral("h1"));
    const QString parking = seedExtra(QStringLiteral("Parking"), QStringLiteral("h1"));
    const QString spa = seedExtra(QStringLiteral("Spa"), QStringLiteral("h1"));
    seedExtra(QStringLiteral("Shuttle"), QStringLiteral("h2"));
    book(breakfast, QStringLiteral("r1"));
    // The same extra booked a second time, so it is listed twice for r1.
    book(breakfast, QStringLiteral("r1"));
    softDelete<ReservationExtra>(book(parking, QStringLiteral("r1")));
    book(spa, QStringLiteral("r1"));
    book(parking, QStringLiteral("r2"));
    // Deleting Spa removes it from the hotel's list and from r1's list, even though its booking
    // stays live.
    softDelete<Extra>(spa);

    EXPECT_EQ(labels(test::await(ExtraDao::getExtrasByHotelId(QStringLiteral("h1")))),
              (QStringList{QStringLiteral("Breakfast"), QStringLiteral("Parking")}));
    EXPECT_EQ(labels(test::await(ExtraDao::getExtrasByResId(QStringLiteral("r1")))),
              (QStringList{QStringLiteral("Breakfast"), QStringLiteral("Breakfast")}))
        << "booked twice, listed twice; deleted booking and deleted extra left out";

    // r2 starts with only its Parking booking, which is live.
    test::Watcher<QList<ExtraModel>> watched(ExtraDao::watchByResId(QStringLiteral("r2")));
    EXPECT_EQ(watched.latest().size(), 1);
    book(breakfast, QStringLiteral("r2"));
    EXPECT_EQ(labels(watched.latest([](const QList<ExtraModel> &l) { return l.size() == 2; })),
              (QStringList{QStringLiteral("Breakfast"), QStringLiteral("Parking")}));
}
