/*
 * Tests the hotel data-access object. An update writes only the fields the model carries, leaves
 * the group unchanged, marks the row unsynced and stamps it with the overridden clock. The group
 * list and the watched hotel both leave out soft-deleted hotels.
 */
#include "data/dao/hotel_dao.h"

#include "dao_fixture.h"

using namespace quelmo;

class HotelDaoTest : public test::DaoTest
{};

TEST_F(HotelDaoTest, updateKeepsAbsentFieldsAndTheGroup)
{
    const QString group = seedGroup();
    // The actor belongs to hotel id h, which is not seeded, and the update still succeeds.
    const QString actor = seedUser(QStringLiteral("admin@example.org"), QStringLiteral("h"));
    // The hotel is stored synced and with a logo and a currency, so the checks can show that the
    // update clears synced and leaves those two fields alone.
    const QString hotel = job([group](sql::Connection &c) {
        return insert(c, HotelsCompanion{.synced = Value(true),
                                         .name = Value(QStringLiteral("Lac")),
                                         .logo = Value(QStringLiteral("https://example.org/logo.png")),
                                         .type = Value(HotelType::hotel),
                                         .currency = Value(QStringLiteral("XAF")),
                                         .groupId = Value(group)});
    });
    ManualClock clock(QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
    ScopedClockOverride useClock(clock);

    // The model carries no logo and no currency, and names another group, which the update does
    // not apply.
    test::await(HotelDao::updateHotel(HotelModel{.id = hotel,
                                                 .name = QStringLiteral("Hôtel du Lac"),
                                                 .bytes = QByteArray("\x89PNG", 4),
                                                 .type = HotelType::residence,
                                                 .groupId = QStringLiteral("other-group")},
                                      actor));
    const Hotel row = *stored<Hotel>(hotel);
    EXPECT_EQ(row.name, QStringLiteral("Hôtel du Lac"));
    EXPECT_EQ(row.type, HotelType::residence);
    EXPECT_EQ(row.bytes, QByteArray("\x89PNG", 4));
    EXPECT_EQ(row.logo, QStringLiteral("https://example.org/logo.png"));
    EXPECT_EQ(row.currency, QStringLiteral("XAF"));
    EXPECT_EQ(row.groupId, group);
    EXPECT_FALSE(row.synced);
    EXPECT_EQ(row.updatedAt, clock.now());
    // A model without an id is refused before anything is written.
    EXPECT_THROW(test::await(HotelDao::updateHotel(HotelModel{.city = QStringLiteral("Douala")}, actor)),
                 std::invalid_argument);
}

TEST_F(HotelDaoTest, watchAndGroupListSkipDeletedHotels)
{
    const QString group = seedGroup();
    const QString lake = seedHotel(QStringLiteral("Lac"), group);
    softDelete<Hotel>(seedHotel(QStringLiteral("Ancien"), group));
    seedHotel(QStringLiteral("Ailleurs"), seedGroup(QStringLiteral("Autre groupe")));

    const QList<HotelModel> ofGroup = test::await(HotelDao::getHotelsByGroupId(group));
    ASSERT_EQ(ofGroup.size(), 1);
    EXPECT_EQ(ofGroup.front().id, lake);

    // Watching no id yields a single empty value rather than an error.
    EXPECT_EQ(test::firstValue(HotelDao::watchHotelById(std::nullopt)), std::nullopt);
    test::Watcher<std::optional<HotelModel>> watched(HotelDao::watchHotelById(lake));
    EXPECT_EQ(watched.latest()->name, QStringLiteral("Lac"));
    softDelete<Hotel>(lake); // as the synchronisation's pull would
    // The predicate waits until the running watch pushes an empty value after the deletion.
    EXPECT_TRUE(watched.latest([](const std::optional<HotelModel> &h) { return !h.has_value(); }) ==
                std::nullopt);
}
