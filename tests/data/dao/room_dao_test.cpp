// Rooms: which rooms a period leaves free, room numbers unique within their hotel, and the
// amenity links and images written with a room.

#include "data/dao/room_amenity_dao.h"
#include "data/dao/room_dao.h"
#include "data/dao/room_image_dao.h"
#include "stays_fixture.h"
#include "base/l10n/app_localizations.h"
#include "base/custom_exception.h"
#include "base/ex_to_string.h"

#include <QHash>

#include <algorithm>

using namespace quelmo;

namespace {

// Fixture over the shared stays fixture, with helpers that create amenities and read a room's
// amenity links back as sorted id lists, so assertions compare plain lists.
class RoomDaoTest : public test::StaysTest
{
protected:
    // Inserts an amenity row with only its label set and returns the new id, so a test can tick it
    // on a room.
    QString amenity(const QString &label) const
    {
        return job([=](sql::Connection &c) { return insert(c, AmenitiesCompanion{.label = Value(label)}); });
    }

    // The amenity ids of the room's live links, sorted.
    static QStringList linkedAmenities(const QString &roomId)
    {
        // Duplicate links are kept in the result, which lets the update test see a room linked
        // twice to one amenity; rows with deletedAt set drop out while still existing in the
        // table.
        QStringList ids = job([=](sql::Connection &c) {
            QStringList out;
            for (const RoomAmenity &link :
                 readRecords(c, RoomAmenitiesTable(),
                             col(&RoomAmenity::roomId).eq(roomId) && col(&RoomAmenity::deletedAt).isNull()))
                out.append(link.amenityId);
            return out;
        });
        // Sorting makes the comparison independent of the order the rows come back in.
        ids.sort();
        return ids;
    }

    // Takes the list by value and sorts the copy, so expected lists can be written in any order
    // and compared with sorted output.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
};

} // namespace

// Each case gets its own room with at most one stay, against the period at(10) to at(13). A stay
// reserves the room when it starts before the period ends and ends after it begins, so a stay
// touching a bound only at the instant does not: Stay{at(8), from} ends exactly at from and leaves
// the room free, while Stay{at(8), from.addSecs(1)} overlaps by one second and reserves it.
TEST_F(RoomDaoTest, aPeriodSplitsTheLiveRoomsIntoFreeAndReservedByHalfOpenStays)
{
    const QDateTime from = at(10), to = at(13);
    struct Case
    {
        const char *room;
        std::optional<Stay> stay;
        // When true, the case's reservation is soft-deleted after being written, so the row exists
        // but must not count.
        bool deleteStay = false;
        // The expected answer: true puts the room only in the reserved list, false only in the
        // free list.
        bool reserved;
    };
    const Case cases[] = {
        {"no reservation", std::nullopt, false, false},
        {"guest leaves at noon as the period starts", Stay{at(8), from}, false, false},
        {"guest arrives at noon as the period ends", Stay{to, at(15)}, false, false},
        {"leaves one second into the period", Stay{at(8), from.addSecs(1)}, false, true},
        {"arrives one second before it ends", Stay{to.addSecs(-1), at(15)}, false, true},
        {"stay inside the period", Stay{at(11), at(12)}, false, true},
        {"stay around the period", Stay{at(1), at(20)}, false, true},
        {"checked in over the period", Stay{at(9), at(11), StayStatus::checkedIn}, false, true},
        // A guest who left early, or never came, frees the room at once.
        {"checked out over the period", Stay{at(9), at(11), StayStatus::checkedOut}, false, false},
        {"no-show over the period", Stay{at(9), at(11), StayStatus::noShow}, false, false},
        {"cancelled", Stay{at(9), at(11), StayStatus::expected, true}, false, false},
        {"soft-deleted", Stay{at(9), at(11)}, true, false},
    };
    const QString guest = client(QStringLiteral("CNI-1"));
    // Maps each created room id back to its case; pointers into the const array stay valid for the
    // whole test, and every case name is a different room number, so the ids are distinct.
    QHash<QString, const Case *> byRoom;
    for (const Case &c : cases) {
        const QString roomId = room(QString::fromLatin1(c.room));
        byRoom.insert(roomId, &c);
        if (c.stay) {
            // One guest books every case's room; sharing a client does not make stays collide,
            // since each stay is on a different room.
            const QString reservation = stay(roomId, guest, *c.stay);
            if (c.deleteStay)
                softDelete<Reservation>(reservation);
        }
    }
    // Two stays of one room: listed once.
    const QString twice = room(QStringLiteral("twice"));
    // Both stays overlap the period and meet at at(11); the reserved list must still hold the room
    // only once, as checked below.
    stay(twice, guest, Stay{at(10), at(11)});
    stay(twice, guest, Stay{at(11), at(12)});
    // Neither list shows a deleted room, nor a room whose type is deleted, nor another hotel's.
    const QString deletedRoom = room(QStringLiteral("deleted"));
    softDelete<Room>(deletedRoom);
    // A second type in the fixture's category, made only to be deleted while a room still uses it.
    const QString oldType = seedType(QStringLiteral("Old"), m_category);
    room(QStringLiteral("of a deleted type"), 1, oldType);
    softDelete<RoomType>(oldType);
    // Created under a new hotel of the fixture's group; both listings are asked for m_hotel only.
    room(QStringLiteral("elsewhere"), 1, std::nullopt, seedHotel(QStringLiteral("Autre"), m_group));

    // Both listings are read once, through their first emitted value, after every row is written,
    // so the sizes below cover every room of the hotel.
    const QList<RoomModel> free = test::firstValue(RoomDao::watchAvailableRoomsByHotelId(m_hotel, from, to));
    const QList<RoomModel> reserved =
        test::firstValue(RoomDao::watchReservedRoomsByHotelId(m_hotel, from, to));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.room);
        // QHash::key looks up by value, here the Case pointer, by scanning the hash; it finds the
        // one room made for this case.
        const QString roomId = byRoom.key(&c);
        // The two checks take opposite expectations, so each room must be in exactly one of the
        // two lists.
        EXPECT_EQ(test::idsOf(free).contains(roomId), !c.reserved);
        EXPECT_EQ(test::idsOf(reserved).contains(roomId), c.reserved);
    }
    EXPECT_EQ(test::idsOf(reserved).count(twice), 1);
    // The twelve case rooms plus "twice" give 13; the deleted room, the room of the deleted type
    // and the other hotel's room add nothing, so any of them showing up, or a room listed in both
    // lists, breaks the sum.
    EXPECT_EQ(free.size() + reserved.size(), qsizetype(std::size(cases)) + 1);
    ASSERT_FALSE(free.isEmpty());
    // Rooms come back with their type attached; every case room was made by room() without a type,
    // and the fixture's default type is expected to be labelled Double.
    ASSERT_TRUE(free.front().roomType);
    EXPECT_EQ(free.front().roomType->label, QStringLiteral("Double"));
}

// The free list is a live query: after the stay is written, the same watcher must see the room go,
// without being recreated.
TEST_F(RoomDaoTest, theFreeListRefreshesWhenAReservationTakesARoom)
{
    const QString roomId = room(QStringLiteral("101"));
    // Watched period at(10) to at(12); the hotel's only room starts free.
    test::Watcher<QList<RoomModel>> free(RoomDao::watchAvailableRoomsByHotelId(m_hotel, at(10), at(12)));
    EXPECT_EQ(test::idsOf(free.latest()), QStringList{roomId});
    // The stay at(11) to at(14) overlaps the watched period, so the room has to leave the free
    // list.
    stay(roomId, client(QStringLiteral("CNI-1")), Stay{at(11), at(14)});
    // latest is given a predicate matching an empty list, and the value it returns must itself be
    // empty.
    EXPECT_TRUE(free.latest([](const QList<RoomModel> &rooms) { return rooms.isEmpty(); }).isEmpty());
}

// Numbers are unique per hotel among live rooms: a soft-deleted room frees its number, while a
// room whose type was deleted still holds it, although the listings hide such rooms.
TEST_F(RoomDaoTest, aNumberHeldByALiveRoomOfTheSameHotelIsRefusedWithTheApplicationsError)
{
    const QString other = seedHotel(QStringLiteral("Autre"), m_group);
    room(QStringLiteral("101"));
    softDelete<Room>(room(QStringLiteral("102")));
    room(QStringLiteral("201"), 1, std::nullopt, other);
    const QString oldType = seedType(QStringLiteral("Old"), m_category);
    room(QStringLiteral("301"), 1, oldType);
    softDelete<RoomType>(oldType);

    // Each case runs on the state the earlier ones leave: after "102" and "201" are accepted in
    // m_hotel those numbers are held there too, and "101" accepted in the other hotel makes both
    // hotels hold 101; "201" in the other hotel is refused because of the room created there
    // before the loop.
    const struct
    {
        const char *number;
        bool inOther;
        bool taken;
    } cases[] = {{"101", false, true}, {"102", false, false}, {"301", false, true}, {"201", false, false},
                 {"101", true, false}, {"201", true, true},   {"103", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.number) + (c.inOther ? " in the other hotel" : ""));
        // Row counts taken before each attempt, so a refused insert can be shown to leave both the
        // rooms table and the activity journal untouched.
        const qint64 rooms = count(QStringLiteral("rooms"));
        const qint64 entries = count(QStringLiteral("activities"));
        const QString hotel = c.inOther ? other : m_hotel;
        const RoomModel model{.number = QString::fromLatin1(c.number),
                              .price = 10000.0,
                              .capacity = 1,
                              .floor = 0,
                              .hkStatus = HKStatus::clean,
                              .typeId = m_type,
                              .hotelId = hotel};
        // The call sits outside EXPECT_THROW, so the number check must surface when the result is
        // awaited, not when insertRoom is called.
        auto insertRoom = RoomDao::insertRoom(hotel, model, m_actor, {});
        if (c.taken) {
            EXPECT_THROW(test::await(std::move(insertRoom)), RoomNumberException);
            // Neither a room row nor an activity entry may be written before the refusal.
            EXPECT_EQ(count(QStringLiteral("rooms")), rooms);
            EXPECT_EQ(count(QStringLiteral("activities")), entries);
        } else {
            EXPECT_NO_THROW(test::await(std::move(insertRoom)));
            // Each accepted insert adds exactly one room.
            EXPECT_EQ(count(QStringLiteral("rooms")), rooms + 1);
        }
    }

    // An update may keep its own number but not take another room's of its hotel, nor move to a
    // hotel where its number is taken.
    const QString mine = room(QStringLiteral("104"));
    // The model carries only the id and the room's current number; the room's own row does not
    // count as a holder of 104.
    EXPECT_NO_THROW(
        test::await(RoomDao::updateRoom(RoomModel{.id = mine, .number = QStringLiteral("104")}, m_actor)));
    EXPECT_THROW(
        test::await(RoomDao::updateRoom(RoomModel{.id = mine, .number = QStringLiteral("101")}, m_actor)),
        RoomNumberException);
    // Gives the other hotel a live 104, so moving mine there collides even though that update sets
    // no number.
    room(QStringLiteral("104"), 1, std::nullopt, other);
    // The number checked is the stored one, 104, against the target hotel's rooms.
    EXPECT_THROW(test::await(RoomDao::updateRoom(RoomModel{.id = mine, .hotelId = other}, m_actor)),
                 RoomNumberException);
    EXPECT_NO_THROW(
        test::await(RoomDao::updateRoom(RoomModel{.id = mine, .number = QStringLiteral("202")}, m_actor)));
    EXPECT_EQ(stored<Room>(mine)->number, QStringLiteral("202"));
    // Read from the table: the accepted renumbering is stored, and the refused move to the other
    // hotel left hotelId alone.
    EXPECT_EQ(stored<Room>(mine)->hotelId, m_hotel);

    // Two desks numbered a room "401" alike: both copies stay editable, and renumbering one
    // settles it.
    const QString first = room(QStringLiteral("401"));
    // The fixture helper accepts the second 401, giving two live rooms of one hotel with the same
    // number.
    const QString second = room(QStringLiteral("401"));
    // An update that sets no number is not checked against the duplicate, so the price change goes
    // through.
    EXPECT_NO_THROW(test::await(RoomDao::updateRoom(RoomModel{.id = first, .price = 12000.0}, m_actor)));
    // Re-sending the room's own number is accepted even though another live room holds it.
    EXPECT_NO_THROW(
        test::await(RoomDao::updateRoom(RoomModel{.id = second, .number = QStringLiteral("401")}, m_actor)));
    // A third room may not join the duplicate.
    EXPECT_THROW(
        test::await(RoomDao::updateRoom(RoomModel{.id = mine, .number = QStringLiteral("401")}, m_actor)),
        RoomNumberException);
    // With 402 set, only one room holds 401 any more.
    EXPECT_NO_THROW(
        test::await(RoomDao::updateRoom(RoomModel{.id = second, .number = QStringLiteral("402")}, m_actor)));
    EXPECT_EQ(stored<Room>(second)->number, QStringLiteral("402"));
}

// One model with three amenities and two images is inserted, then its links, journal, images, row
// and sync flag are read back separately.
TEST_F(RoomDaoTest, insertingARoomLinksItsAmenitiesAndStoresItsImagesUnderTheNewId)
{
    const QStringList amenities{amenity(QStringLiteral("Wi-Fi")), amenity(QStringLiteral("TV")),
                                amenity(QStringLiteral("Clim"))};
    const RoomModel model{.number = QStringLiteral("101"),
                          .price = 25000.0,
                          .capacity = 2,
                          .floor = 1,
                          .hkStatus = HKStatus::clean,
                          .typeId = m_type,
                          .hotelId = m_hotel,
                          .amenityIds = amenities};
    // The first image names another room id; both images are expected back under the new room's
    // id, so insertRoom sets roomId itself.
    const QList<RoomImageModel> images{
        {.image = QByteArray("\x89PNG", 4), .roomId = QStringLiteral("ignored")},
        {.image = QByteArray("second")}};
    // The connection-level insertRoom is called with the connection job provides and returns the
    // new room's id.
    const QString id =
        job([&](sql::Connection &c) { return RoomDao::insertRoom(c, m_hotel, model, m_actor, images); });

    EXPECT_EQ(linkedAmenities(id), sorted(amenities));
    // One entry per linked amenity, all written before the room's own entry.
    EXPECT_EQ(journal(),
              (QStringList{QStringLiteral("room_amenity_created"), QStringLiteral("room_amenity_created"),
                           QStringLiteral("room_amenity_created"), QStringLiteral("room_created")}));
    const QList<RoomImageModel> storedImages = test::await(RoomImageDao::getByRoomId(id));
    ASSERT_EQ(storedImages.size(), 2);
    // Images come back in the order given, the first holding the bytes it was given.
    EXPECT_EQ(storedImages[0].image, QByteArray("\x89PNG", 4));
    EXPECT_FALSE(storedImages[0].link);
    const std::optional<RoomModel> read = test::await(RoomDao::getRoomById(id));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->number, QStringLiteral("101"));
    // A room inserted here starts unsynced.
    EXPECT_FALSE(stored<Room>(id)->synced);

    // No list, or an empty one: no link and no link entry.
    for (const std::optional<QStringList> &none :
         {std::optional<QStringList>(), std::optional(QStringList())}) {
        // Copy of the full model with only the number and amenityIds changed.
        RoomModel bare = model;
        // has_value() renders as 0 or 1, so the two rooms get bare-0 and bare-1 and neither hits
        // the number check.
        bare.number = QStringLiteral("bare-%1").arg(none.has_value());
        bare.amenityIds = none;
        const QString bareId =
            job([&](sql::Connection &c) { return RoomDao::insertRoom(c, m_hotel, bare, m_actor, {}); });
        EXPECT_TRUE(linkedAmenities(bareId).isEmpty());
    }
    // Still the three entries of the first insert: neither a missing nor an empty list created a
    // link.
    EXPECT_EQ(journal().count(QStringLiteral("room_amenity_created")), 3);
}

// Starts from three links, one duplicated, and plays four edits in order, each reading the room
// back and changing only its amenity list.
TEST_F(RoomDaoTest, updatingARoomReplacesItsAmenityLinksWhenTheFormSendsThem)
{
    const QString wifi = amenity(QStringLiteral("Wi-Fi")), tv = amenity(QStringLiteral("TV")),
                  clim = amenity(QStringLiteral("Clim"));
    const QString roomId = room(QStringLiteral("101"));
    // tv is linked twice, so the room starts with a duplicate link.
    for (const QString &a : {wifi, tv, tv})
        job([&](sql::Connection &c) { return RoomAmenityDao::insertRoomAmenity(c, roomId, a, m_actor); });
    // Journal length before the edits; each step compares only the entries it adds.
    const QStringList entriesBefore = journal();

    struct Step
    {
        const char *name;
        std::optional<QStringList> ticked;
        QStringList expected;
        int newLinks;
    };
    // nullopt leaves the links as they are, duplicate included; a list replaces them, so {tv,
    // clim} drops wifi and one tv and adds clim, a repeat of the same ticks adds nothing even with
    // tv listed twice, and an empty list removes every link.
    const Step steps[] = {
        {"the housekeeping board sends no list", std::nullopt, sorted({wifi, tv, tv}), 0},
        {"untick Wi-Fi, tick the air conditioning", QStringList{tv, clim}, sorted({tv, clim}), 1},
        {"the same ticks again", QStringList{clim, tv, tv}, sorted({tv, clim}), 0},
        {"untick everything", QStringList{}, {}, 0},
    };
    // Position in the journal where the next step's entries begin.
    qsizetype entries = entriesBefore.size();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // The room is read fresh each step, so the rest of the model matches the stored row and
        // only the amenity list differs.
        RoomModel edited = *test::await(RoomDao::getRoomById(roomId));
        edited = edited.copyWith({.amenityIds = step.ticked});
        test::await(RoomDao::updateRoom(edited, m_actor));
        EXPECT_EQ(linkedAmenities(roomId), step.expected);
        const QStringList now = journal();
        // Exactly newLinks link-creation entries followed by one room_updated, so removing a link
        // writes no journal entry of its own.
        EXPECT_EQ(now.mid(entries), QStringList(step.newLinks, QStringLiteral("room_amenity_created"))
                                        << QStringLiteral("room_updated"));
        entries = now.size();
    }
    // The links that went are soft-deleted and wait to be pushed.
    const QList<RoomAmenityModel> unsynced = test::await(RoomAmenityDao::getUnsyncedRoomAmenities());
    // Counts the unsynced links that carry deletedAt.
    qsizetype deleted = 0;
    for (const RoomAmenityModel &link : unsynced)
        deleted += link.deletedAt.has_value();
    // Four removed links: wifi and the second tv in the second step, then tv and clim in the last;
    // the nullopt step and the repeat removed none.
    EXPECT_EQ(deleted, 4);
}

// Two rooms differ on floor, housekeeping and occupancy, and each filter must pick out the right
// ones; then a delete is shown to be soft and to leave the room's images.
TEST_F(RoomDaoTest, filtersNarrowTheHotelsRoomsAndDeletingARoomKeepsItsImages)
{
    // Inserted through the companion rather than room(), so occupancy and housekeeping status can
    // be set at creation: floor 0, to inspect, occupied.
    const QString ground = job([&](sql::Connection &c) {
        return insert(c, RoomsCompanion{.number = Value(QStringLiteral("001")),
                                        .price = Value(9000.0),
                                        .capacity = Value(1),
                                        .floor = Value(0),
                                        .hkStatus = Value(HKStatus::toInspect),
                                        .occStatus = Value(OccupancyStatus::occupied),
                                        .typeId = Value(m_type),
                                        .hotelId = Value(m_hotel)});
    });
    const QString first = room(QStringLiteral("101"));
    const struct
    {
        const char *name;
        std::optional<RoomFilter> filter;
        QStringList expected;
    } cases[] = {
        {"no filter", std::nullopt, {ground, first}},
        {"empty filter", RoomFilter{}, {ground, first}},
        {"floor 0", RoomFilter{.floor = 0}, {ground}},
        {"to inspect", RoomFilter{.hkStatus = HKStatus::toInspect}, {ground}},
        {"available", RoomFilter{.occStatus = OccupancyStatus::available}, {first}},
        {"floor 1 and to inspect", RoomFilter{.floor = 1, .hkStatus = HKStatus::toInspect}, {}},
    };
    // nullopt and an empty RoomFilter must both list every room; set fields combine, so floor 1
    // with to inspect matches no room.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are sorted, so only membership is compared here.
        EXPECT_EQ(sorted(test::idsOf(test::firstValue(RoomDao::watchByHotelId(m_hotel, c.filter)))),
                  sorted(c.expected));
    }

    // The image is attached before the delete so it can be seen to survive it.
    test::await(RoomImageDao::insertImages({RoomImageModel{.image = QByteArray("x"), .roomId = first}}));
    // getRoomById no longer finds the room, yet the row keeps deletedAt set to the fixture clock
    // and its image row stays.
    test::await(RoomDao::deleteRoom(first, m_actor));
    EXPECT_FALSE(test::await(RoomDao::getRoomById(first)));
    EXPECT_EQ(test::await(RoomImageDao::getByRoomId(first)).size(), 1);
    EXPECT_EQ(stored<Room>(first)->deletedAt, m_clock.now());
    EXPECT_EQ(journal().last(), QStringLiteral("room_deleted"));
}

// A room edit writes the housekeeping status it carries but never the occupancy, even from a copy
// read before the stays changed it; setHousekeepingStatus reports whether anything changed.
TEST_F(RoomDaoTest, anEditWritesTheHousekeepingStatusItSetsAndKeepsTheOccupancyOfTheStays)
{
    const QString roomId = room(QStringLiteral("101"));
    // A guest is in; the board marked the room to be cleaned.
    job([&](sql::Connection &c) {
        return update(
            c,
            RoomsCompanion{.hkStatus = Value(HKStatus::dirty), .occStatus = Value(OccupancyStatus::occupied)},
            col(&Room::id).eq(roomId));
    });
    // An edit made from a copy read before (available and to inspect) writes what describes the
    // room and the housekeeping status it sets; the occupancy stays that of the stays.
    RoomModel edited = *test::await(RoomDao::getRoomById(roomId));
    // The stored row is dirty and occupied while this copy says to inspect and available; the
    // price is the descriptive change.
    edited = edited.copyWith(
        {.hkStatus = HKStatus::toInspect, .occStatus = OccupancyStatus::available, .price = 30000.0});
    test::await(RoomDao::updateRoom(edited, m_actor));
    EXPECT_EQ(stored<Room>(roomId)->price, 30000.0);
    EXPECT_EQ(stored<Room>(roomId)->hkStatus, HKStatus::toInspect);
    // Occupancy stays occupied whatever the edit said.
    EXPECT_EQ(stored<Room>(roomId)->occStatus, OccupancyStatus::occupied);
    // An edit that sets no housekeeping status keeps the stored one.
    test::await(RoomDao::setHousekeepingStatus(roomId, HKStatus::dirty, m_actor));
    // The model sets only the floor; with no hkStatus, the dirty written just before must survive.
    test::await(RoomDao::updateRoom(RoomModel{.id = roomId, .floor = 3}, m_actor));
    EXPECT_EQ(stored<Room>(roomId)->floor, 3);
    EXPECT_EQ(stored<Room>(roomId)->hkStatus, HKStatus::dirty);

    // The housekeeping status alone; the one the room has already writes nothing.
    const qint64 entries = count(QStringLiteral("activities"));
    // Returns true when the status changes and false on the repeat, and only the change writes an
    // activity, so the count rises by one.
    EXPECT_TRUE(test::await(RoomDao::setHousekeepingStatus(roomId, HKStatus::clean, m_actor)));
    EXPECT_FALSE(test::await(RoomDao::setHousekeepingStatus(roomId, HKStatus::clean, m_actor)));
    EXPECT_EQ(stored<Room>(roomId)->hkStatus, HKStatus::clean);
    // Setting housekeeping leaves occupancy alone.
    EXPECT_EQ(stored<Room>(roomId)->occStatus, OccupancyStatus::occupied);
    EXPECT_EQ(count(QStringLiteral("activities")), entries + 1);
}

// Each case gets its own room, named after the case, with one stay: a cancelled stay blocks the
// delete only while a payment is recorded on it, a soft-deleted stay never does, and past stays
// and no-shows always do.
TEST_F(RoomDaoTest, aRoomWhoseReservationsStillCountCannotBeDeleted)
{
    const QString guest = client(QStringLiteral("CNI-1"));
    struct Case
    {
        const char *name;
        Stay stay;
        bool paid;
        bool deleteStay;
        bool refused;
    };
    const Case cases[] = {
        {"a stay to come", Stay{at(20), at(22)}, false, false, true},
        {"a past stay", Stay{at(1), at(3), StayStatus::checkedOut}, false, false, true},
        {"a no-show", Stay{at(1), at(3), StayStatus::noShow}, false, false, true},
        {"a cancelled stay with a deposit", Stay{at(20), at(22), StayStatus::expected, true}, true, false,
         true},
        {"a cancelled stay, nothing paid", Stay{at(20), at(22), StayStatus::expected, true}, false, false,
         false},
        {"a deleted stay", Stay{at(20), at(22)}, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString roomId = room(QString::fromLatin1(c.name));
        const QString reservation = stay(roomId, guest, c.stay);
        // A payment of 5000 recorded on the reservation, so the cancelled stay has money on it.
        if (c.paid)
            seedPayment(reservation, m_method, 5000, at(10));
        if (c.deleteStay)
            softDelete<Reservation>(reservation);
        const qint64 entries = count(QStringLiteral("activities"));
        // A refused delete leaves deletedAt unset and adds no activity.
        if (c.refused) {
            EXPECT_THROW(test::await(RoomDao::deleteRoom(roomId, m_actor)), RoomHasReservationsException);
            EXPECT_FALSE(stored<Room>(roomId)->deletedAt);
            EXPECT_EQ(count(QStringLiteral("activities")), entries);
        } else {
            EXPECT_NO_THROW(test::await(RoomDao::deleteRoom(roomId, m_actor)));
            EXPECT_TRUE(stored<Room>(roomId)->deletedAt);
        }
    }
    // The exception's text comes from the localisation tables, checked in both languages.
    EXPECT_EQ(
        exToString(lookupAppLocalizations(QStringLiteral("fr")), RoomHasReservationsException::instance()),
        QStringLiteral("Cet espace a encore des réservations : il ne peut pas être supprimé"));
    EXPECT_EQ(
        exToString(lookupAppLocalizations(QStringLiteral("en")), RoomHasReservationsException::instance()),
        QStringLiteral("This room still has reservations and cannot be deleted"));
}

// Every list of rooms is in number order as a reader counts (2 before 10 before 101, "A2" before
// "A12"), the same as roomNumberLess, and a room that changes keeps its place.
TEST_F(RoomDaoTest, everyListOfRoomsIsInNumberOrderAndARoomThatChangesKeepsItsPlace)
{
    // Created out of order, so the listings have to sort them.
    const QStringList numbers{QStringLiteral("304"), QStringLiteral("102"), QStringLiteral("10"),
                              QStringLiteral("2"),   QStringLiteral("A12"), QStringLiteral("a2"),
                              QStringLiteral("101")};
    QHash<QString, QString> ids;
    for (const QString &number : numbers)
        ids.insert(number, room(number));
    // Digit runs compare as numbers (2 < 10 < 101 < 102 < 304), plain numbers come before lettered
    // ones, and a2 precedes A12 because 2 is less than 12, although A12 has the capital letter.
    const QStringList expected{QStringLiteral("2"),   QStringLiteral("10"),  QStringLiteral("101"),
                               QStringLiteral("102"), QStringLiteral("304"), QStringLiteral("a2"),
                               QStringLiteral("A12")};
    // Maps rooms to their numbers, with an empty string for a room without one.
    const auto numbersOf = [](const QList<RoomModel> &rooms) {
        QStringList out;
        for (const RoomModel &r : rooms)
            out.append(r.number.value_or(QString()));
        return out;
    };
    const QDateTime from = at(20), to = at(22);
    // The three listings are read again on each call, so the check after the edits sees fresh
    // first values.
    const auto lists = [&] {
        return QList<QStringList>{
            numbersOf(test::firstValue(RoomDao::watchByHotelId(m_hotel))),
            numbersOf(test::firstValue(RoomDao::watchAvailableRoomsByHotelId(m_hotel, from, to))),
            numbersOf(test::firstValue(RoomDao::watchCards(m_hotel, std::nullopt)).head.rows),
        };
    };
    for (const QStringList &list : lists())
        EXPECT_EQ(list, expected);

    // The board sets a status, the form edits a room: both stay where they were.
    test::await(RoomDao::setHousekeepingStatus(ids.value(QStringLiteral("2")), HKStatus::dirty, m_actor));
    // A partial update changing only the price; neither it nor the status change may move a room
    // in any list.
    test::await(
        RoomDao::updateRoom(RoomModel{.id = ids.value(QStringLiteral("102")), .price = 1.0}, m_actor));
    for (const QStringList &list : lists())
        EXPECT_EQ(list, expected);

    QList<RoomModel> models = test::firstValue(RoomDao::watchByHotelId(m_hotel));
    // Reversing first hands std::sort a list out of order, so the equality shows roomNumberLess
    // gives the listing's order on its own.
    std::reverse(models.begin(), models.end());
    std::sort(models.begin(), models.end(), &roomNumberLess);
    EXPECT_EQ(numbersOf(models), expected);
}
