// The reference reads around rooms, the pictures, the tasks of a hotel and the bookmarks.

#include "data/dao/amenity_dao.h"
#include "data/dao/room_amenity_dao.h"
#include "data/dao/room_category_dao.h"
#include "data/dao/room_image_dao.h"
#include "data/dao/room_type_dao.h"
#include "data/dao/sync_dao.h"
#include "data/dao/task_dao.h"
#include "stays_fixture.h"
#include "base/ref_generator.h"

using namespace quelmo;

namespace {

class InventoryDaoTest : public test::StaysTest
{
protected:
    // Inserts a live amenity and returns its id.
    static QString amenity(const QString &label)
    {
        return job([=](sql::Connection &c) { return insert(c, AmenitiesCompanion{.label = Value(label)}); });
    }
    static QString link(const QString &roomId, const QString &amenityId)
    {
        // Returns the link's own id, so a test can delete the link while keeping the amenity.
        return job([=](sql::Connection &c) {
            return insert(c, RoomAmenitiesCompanion{.amenityId = Value(amenityId), .roomId = Value(roomId)});
        });
    }
};

QStringList labels(const QList<AmenityModel> &amenities)
{
    // Sorted so the comparison ignores row order, and so that a duplicate shows up as two adjacent
    // entries.
    QStringList out;
    for (const AmenityModel &a : amenities)
        out.append(a.label.value_or(QString()));
    out.sort();
    return out;
}

} // namespace

TEST_F(InventoryDaoTest, referenceReadsSkipDeletedRows)
{
    // A second type under the fixture's category is soft-deleted, so only the fixture's type is
    // listed.
    softDelete<RoomType>(seedType(QStringLiteral("Old"), m_category));
    EXPECT_EQ(test::idsOf(test::await(RoomTypeDao::getRoomTypesByCatId(m_category))), QStringList{m_type});
    // An unknown category gives an empty list, not an error.
    EXPECT_TRUE(test::await(RoomTypeDao::getRoomTypesByCatId(QStringLiteral("none"))).isEmpty());
    EXPECT_EQ(test::idsOf(test::await(RoomCategoryDao::getAllRoomCategories())), QStringList{m_category});

    const QString wifi = amenity(QStringLiteral("Wi-Fi")), tv = amenity(QStringLiteral("TV"));
    const QString gone = amenity(QStringLiteral("Minibar"));
    softDelete<Amenity>(gone);
    EXPECT_EQ(labels(test::await(AmenityDao::getAllAmenities())),
              (QStringList{QStringLiteral("TV"), QStringLiteral("Wi-Fi")}));

    // A room's amenities: through live links to live amenities, twice when linked twice.
    const QString roomId = room(QStringLiteral("101"));
    // Wi-Fi is linked twice, TV through a deleted link, and Minibar through a live link to a
    // deleted amenity, so only the two Wi-Fi links count.
    link(roomId, wifi);
    link(roomId, wifi);
    softDelete<RoomAmenity>(link(roomId, tv));
    link(roomId, gone);
    EXPECT_EQ(labels(test::await(RoomAmenityDao::getAmenitiesByRoomId(roomId))),
              (QStringList{QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi")}));
}

TEST_F(InventoryDaoTest, picturesAreStoredAllOrNoneAndADeletionWaitsToBePushed)
{
    const QString roomId = room(QStringLiteral("101"));
    // A room with no picture yields an empty optional.
    EXPECT_FALSE(test::await(RoomImageDao::getFirstByRoomId(roomId)));
    // An empty list stores nothing and does not throw.
    test::await(RoomImageDao::insertImages({}));
    EXPECT_EQ(count(QStringLiteral("room_images")), 0);

    // The second picture has no room: neither is stored.
    const QList<RoomImageModel> oneBad{{.image = QByteArray("a"), .roomId = roomId},
                                       {.image = QByteArray("b")}};
    EXPECT_THROW(test::await(RoomImageDao::insertImages(oneBad)), InvalidDataException);
    EXPECT_EQ(count(QStringLiteral("room_images")), 0);

    // The id "mine" is ignored and the stored picture gets a generated one.
    test::await(RoomImageDao::insertImages(
        {{.id = QStringLiteral("mine"), .image = QByteArray("a"), .roomId = roomId}}));
    const std::optional<RoomImageModel> first = test::await(RoomImageDao::getFirstByRoomId(roomId));
    ASSERT_TRUE(first);
    EXPECT_NE(first->id, QStringLiteral("mine"));
    EXPECT_EQ(first->image, QByteArray("a"));
    // A picture stored as bytes has no link.
    EXPECT_FALSE(first->link);

    // Marks the picture synced directly, so it can be shown below that the deletion makes it
    // unsynced again.
    job([&](sql::Connection &c) {
        return update(c, RoomImagesCompanion{.synced = Value(true)}, col(&RoomImage::id).eq(*first->id));
    });
    test::await(RoomImageDao::deleteRoomImage(*first->id));
    // Deleting an unknown id does not throw.
    test::await(RoomImageDao::deleteRoomImage(QStringLiteral("no such image")));
    EXPECT_FALSE(test::await(RoomImageDao::getFirstByRoomId(roomId)));
    // The deletion is soft: the picture is no longer read as the room's first, but the row stays,
    // with its bytes and with deletedAt set to the fixture clock, waiting to be pushed.
    const QList<RoomImageModel> unsynced = test::await(RoomImageDao::getUnsyncedRoomImages());
    ASSERT_EQ(unsynced.size(), 1);
    EXPECT_EQ(unsynced.front().deletedAt, m_clock.now());
    EXPECT_EQ(unsynced.front().image, QByteArray("a"));
}

TEST_F(InventoryDaoTest, tasksOfAHotelAreThoseOfItsLiveAssigneesNarrowedByTheFilter)
{
    const QString roomId = room(QStringLiteral("101"));
    const QString housekeeper = seedUser(QStringLiteral("menage@example.org"), m_hotel);
    const QString otherHotel = seedHotel(QStringLiteral("B"), m_group);
    const QString elsewhere = seedUser(QStringLiteral("autre@example.org"), otherHotel);
    // Each task uses the same room, due time and assigner; only the label, description, priority,
    // status and assignee vary.
    const auto task = [&](const QString &label, const QString &description, TaskPriority priority,
                          TaskStatus status, const QString &assignee) {
        return TaskModel{.label = label,
                         .description = description,
                         .status = status,
                         .priority = priority,
                         .dueDate = at(11),
                         .roomId = roomId,
                         .assigneeId = assignee,
                         .assignerId = m_actor};
    };
    // Two tasks go to a housekeeper of this hotel and one to a user of the other hotel, all in
    // this hotel's room.
    const QList<TaskModel> tasks{
        task(QStringLiteral("nettoyage"), QStringLiteral("chambre"), TaskPriority::low, TaskStatus::todo,
             housekeeper),
        task(QStringLiteral("Fuite"), QStringLiteral("robinet de la salle de bain"), TaskPriority::urgent,
             TaskStatus::doing, housekeeper),
        task(QStringLiteral("Ampoule"), QStringLiteral("lampe"), TaskPriority::urgent, TaskStatus::todo,
             elsewhere),
    };
    for (const TaskModel &t : tasks)
        test::await(TaskDao::insertTask(t, m_actor));
    // Each insert journals one task_created entry.
    EXPECT_EQ(journal(), QStringList(3, QStringLiteral("task_created")));

    const auto labelsOf = [](const QList<TaskModel> &found) {
        QStringList out;
        for (const TaskModel &t : found)
            out.append(*t.label);
        out.sort();
        return out;
    };
    // Each case narrows this hotel's two tasks. A typed percent sign or underscore is matched as
    // the letter itself, not as a wildcard, and capitals match small letters. m_actor is assigned
    // no task, so filtering on m_actor finds nothing.
    const struct
    {
        const char *name;
        std::optional<TaskFilter> filter;
        QStringList expected;
    } cases[] = {
        {"no filter", std::nullopt, {QStringLiteral("Fuite"), QStringLiteral("nettoyage")}},
        {"empty search",
         TaskFilter{.description = QString()},
         {QStringLiteral("Fuite"), QStringLiteral("nettoyage")}},
        {"in the description only",
         TaskFilter{.description = QStringLiteral("robinet")},
         {QStringLiteral("Fuite")}},
        {"a typed percent sign is a letter", TaskFilter{.description = QStringLiteral("%")}, {}},
        {"a typed underscore is a letter", TaskFilter{.description = QStringLiteral("n_t")}, {}},
        {"capitals find small letters",
         TaskFilter{.description = QStringLiteral("NETTOY")},
         {QStringLiteral("nettoyage")}},
        {"urgent", TaskFilter{.priority = TaskPriority::urgent}, {QStringLiteral("Fuite")}},
        {"still to do", TaskFilter{.status = TaskStatus::todo}, {QStringLiteral("nettoyage")}},
        {"of an assignee", TaskFilter{.assigneeId = m_actor}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list and the watched count are checked with the same filter in each case.
        EXPECT_EQ(labelsOf(test::await(TaskDao::getTasksByHotelId(m_hotel, c.filter))), c.expected);
        // The tiles count what the lists show.
        EXPECT_EQ(test::firstValue(TaskDao::watchCountByHotelId(m_hotel, c.filter)), c.expected.size());
    }
    // The other hotel's assignee takes the task there, whatever its room.
    EXPECT_EQ(labelsOf(test::await(TaskDao::getTasksByHotelId(otherHotel))),
              QStringList{QStringLiteral("Ampoule")});
    // The Ampoule task is in this hotel's room but is counted for the other hotel, because its
    // assignee works there.
    EXPECT_EQ(test::firstValue(TaskDao::watchCountByHotelId(otherHotel, std::nullopt)), 1);

    const QList<TaskModel> found =
        test::await(TaskDao::getTasksByHotelId(m_hotel, TaskFilter{.status = TaskStatus::todo}));
    ASSERT_EQ(found.size(), 1);
    ASSERT_TRUE(found.front().room && found.front().room->roomType && found.front().room->roomType->category);
    EXPECT_EQ(found.front().room->roomType->category->label, QStringLiteral("Chambres"));
    EXPECT_EQ(found.front().assignee->email, QStringLiteral("menage@example.org"));
    EXPECT_TRUE(found.front().reference->startsWith(QStringLiteral("TSK-")));

    // A deleted task, assignee, room, type or category takes the task out of every list and count.
    const QList<TaskModel> doing =
        test::await(TaskDao::getTasksByHotelId(m_hotel, TaskFilter{.status = TaskStatus::doing}));
    ASSERT_EQ(doing.size(), 1);
    // Deleting the doing task leaves only nettoyage in this hotel's list and count.
    softDelete<Task>(*doing.front().id);
    EXPECT_EQ(labelsOf(test::await(TaskDao::getTasksByHotelId(m_hotel))), QStringList{QStringLiteral("nettoyage")});
    EXPECT_EQ(test::firstValue(TaskDao::watchCountByHotelId(m_hotel, std::nullopt)), 1);
    // Deleting the assignee empties the other hotel, because a task belongs to a hotel through its
    // assignee.
    softDelete<User>(elsewhere);
    EXPECT_TRUE(test::await(TaskDao::getTasksByHotelId(otherHotel)).isEmpty());
    EXPECT_EQ(test::firstValue(TaskDao::watchCountByHotelId(otherHotel, std::nullopt)), 0);
    // Deleting the category takes out every remaining task of this hotel, since the room's type
    // hangs off that category.
    softDelete<RoomCategory>(m_category);
    EXPECT_TRUE(test::await(TaskDao::getTasksByHotelId(m_hotel)).isEmpty());
    EXPECT_EQ(test::firstValue(TaskDao::watchCountByHotelId(m_hotel, std::nullopt)), 0);
}

TEST_F(InventoryDaoTest, aTaskReferenceHeldOnlyByADeletedTaskIsDrawnAgain)
{
    // The clock stands still, so every draw has the same time digits and differs only in its last
    // character: store all but one of those references on deleted tasks.
    const QString prefix = TaskRefGenerator::generate().chopped(1);
    const QString roomId = room(QStringLiteral("101"));
    // Index 0 is left free, so prefix plus the first character is the only reference no stored
    // task holds.
    for (qsizetype i = 1; i < referenceAlphabet.size(); ++i) {
        const QString reference = prefix + referenceAlphabet[i];
        job([&](sql::Connection &c) {
            // Each of these tasks is stored already deleted, with its deletedAt set.
            return insert(c, TasksCompanion{.deletedAt = Value(at(1)),
                                            .reference = Value(reference),
                                            .label = Value(QStringLiteral("old")),
                                            .description = Value(QStringLiteral("old")),
                                            .status = Value(TaskStatus::done),
                                            .priority = Value(TaskPriority::low),
                                            .dueDate = Value(at(1)),
                                            .roomId = Value(roomId),
                                            .assignerId = Value(m_actor),
                                            .assigneeId = Value(m_actor)});
        });
    }
    const TaskModel task{.label = QStringLiteral("Lit"),
                         .description = QStringLiteral("changer les draps"),
                         .status = TaskStatus::todo,
                         .priority = TaskPriority::medium,
                         .dueDate = at(11),
                         .roomId = roomId,
                         .assigneeId = m_actor,
                         .assignerId = m_actor};
    // The connection-level insertTask runs inside the job and returns the reference it drew. It
    // passes over every reference a deleted task holds and lands on the single free one.
    const QString reference = job([&](sql::Connection &c) { return TaskDao::insertTask(c, task, m_actor); });
    EXPECT_EQ(reference, prefix + referenceAlphabet[0]);
}

TEST_F(InventoryDaoTest, aBookmarkIsReadByItsKey)
{
    // A key never written gives an empty optional.
    EXPECT_FALSE(test::await(SyncMetaDao::getSyncMetaByKey(QStringLiteral("res_extra_last_sync"))));
    job([](sql::Connection &c) {
        // Writes the bookmark directly with an upsert.
        return upsert(c, SyncMetaCompanion{.key = Value(QStringLiteral("res_extra_last_sync")),
                                           .value = Value(QStringLiteral("2031-03-10T11:00:00.000Z"))});
    });
    const std::optional<SyncMetaModel> meta =
        test::await(SyncMetaDao::getSyncMetaByKey(QStringLiteral("res_extra_last_sync")));
    ASSERT_TRUE(meta);
    // The stored text comes back unchanged as since.
    EXPECT_EQ(meta->since, QStringLiteral("2031-03-10T11:00:00.000Z"));
}
