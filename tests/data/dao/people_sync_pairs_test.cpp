// The read-and-mark pair of each of the 17 synchronised tables: the read returns every
// unsynchronised row, deleted ones included, and the mark sets `synced` alone.

#include "data/dao/activity_dao.h"
#include "data/dao/amenity_dao.h"
#include "data/dao/client_dao.h"
#include "data/dao/extra_dao.h"
#include "data/dao/group_dao.h"
#include "data/dao/hotel_dao.h"
#include "data/dao/payment_dao.h"
#include "data/dao/payment_method_dao.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/room_amenity_dao.h"
#include "data/dao/room_category_dao.h"
#include "data/dao/room_dao.h"
#include "data/dao/room_image_dao.h"
#include "data/dao/room_type_dao.h"
#include "data/dao/task_dao.h"
#include "data/dao/user_dao.h"
#include "dao_fixture.h"

#include <functional>

using namespace quelmo;

namespace {

// Checks each table's unsynced read and its mark through the same seeded pattern, once per table.
class PeopleSyncPairs : public test::DaoTest
{
protected:
    // `row` builds the required columns from a distinguishing string, `read` returns the table's
    // pending rows and `mark` flags the given rows as synchronised and returns their ids.
    template<class Model, class C>
    void check(const char *name, const std::function<C(const QString &n)> &row,
               QCoro::Task<QList<Model>> (*read)(), QCoro::Task<QStringList> (*mark)(QList<Model>))
    {
        SCOPED_TRACE(name);
        using R = typename C::Record;
        // `synced` is forced here whatever `row` set, and the insert's result is the new row's id.
        const auto seed = [&](const QString &n, bool synced) {
            C values = row(n);
            values.synced = Value(synced);
            return job([values](sql::Connection &c) { return insert(c, values); });
        };
        // Three rows: one live and pending, one pending then soft-deleted, and one already synced
        // that no read may return.
        const QString live = seed(QStringLiteral("1"), false);
        const QString gone = seed(QStringLiteral("2"), false);
        // The deletion comes before the snapshots, so `goneBefore` holds the deletion time the
        // read must report.
        softDelete<R>(gone);
        seed(QStringLiteral("3"), true);
        // The rows are stored before the read and the mark, so the whole record can be compared
        // afterwards.
        const R liveBefore = *stored<R>(live);
        const R goneBefore = *stored<R>(gone);

        const QList<Model> pending = test::await(read());
        QStringList pendingIds;
        for (const Model &m : pending) {
            pendingIds.append(*m.id);
            // A deleted row must come back with its deletion time, so the server learns of the
            // deletion.
            if (m.id == gone) {
                EXPECT_EQ(m.deletedAt, goneBefore.deletedAt);
            }
        }
        pendingIds.sort();
        QStringList expected{live, gone};
        expected.sort();
        EXPECT_EQ(pendingIds, expected);

        // Marking is given exactly the rows the read returned, and must return the ids of both.
        QStringList marked = test::await(mark(pending));
        marked.sort();
        EXPECT_EQ(marked, expected);
        // Once its `synced` is set back to the earlier value, each record must equal its stored
        // copy from before, so any other column the mark touched fails the comparison.
        for (const R &before : {liveBefore, goneBefore}) {
            R after = *stored<R>(before.id);
            EXPECT_TRUE(after.synced);
            after.synced = before.synced;
            EXPECT_TRUE(after == before) << "only `synced` changes: " << toString(after).toStdString();
        }
        // A second read finds nothing pending: both rows are now marked and the third never was
        // pending.
        EXPECT_TRUE(test::await(read()).isEmpty());
    }
};

} // namespace

// Each builder fills the columns the table needs. Where `n` is used, the three seeded rows differ
// in a column such as the email, id number, room number or reference.
TEST_F(PeopleSyncPairs, readIncludesDeletedRowsAndMarkSetsOnlySynced)
{
    check<GroupModel, GroupsCompanion>(
        "groups",
        [](const QString &n) { return GroupsCompanion{.name = Value(QStringLiteral("Groupe ") + n)}; },
        &GroupDao::getUnsyncedGroups, &GroupDao::markGroupSynced);
    check<HotelModel, HotelsCompanion>(
        "hotels",
        [](const QString &n) {
            // The hotel carries bytes, so the record comparison covers the blob column too.
            return HotelsCompanion{.name = Value(QStringLiteral("Hôtel ") + n),
                                   .bytes = Value(QByteArray("\x89PNG")),
                                   .type = Value(HotelType::inn),
                                   .groupId = Value(QStringLiteral("g"))};
        },
        &HotelDao::getUnsyncedHotels, &HotelDao::markHotelSynced);
    check<UserModel, UsersCompanion>(
        "users",
        [](const QString &n) {
            return UsersCompanion{.name = Value(QStringLiteral("Awa")),
                                  .role = Value(UserRole::housekeeper),
                                  .email = Value(n + QStringLiteral("@example.org")),
                                  .password = Value(QStringLiteral("$2a$10$hash")),
                                  .hotelId = Value(QStringLiteral("h"))};
        },
        &UserDao::getUnsyncedUsers, &UserDao::markUserSynced);
    check<ClientModel, ClientsCompanion>(
        "clients",
        [](const QString &n) {
            return ClientsCompanion{.idNumber = Value(n),
                                    .name = Value(QStringLiteral("Awa")),
                                    .type = Value(ClientType::company),
                                    .phone = Value(QStringLiteral("6")),
                                    .email = Value(QStringLiteral("a@example.org")),
                                    .fidelityStatus = Value(FidelityStatus::partner),
                                    .preferences = Value(QString()),
                                    .groupId = Value(QStringLiteral("g"))};
        },
        &ClientDao::getUnsyncedClients, &ClientDao::markClientSynced);
    // Activities ignore `n`: the three rows differ only by their generated ids.
    check<ActivityModel, ActivitiesCompanion>(
        "activities",
        [](const QString &) {
            return ActivitiesCompanion{.label = Value(QStringLiteral("client_created")),
                                       .userId = Value(QStringLiteral("u"))};
        },
        &ActivityDao::getUnsyncedActivities, &ActivityDao::markActivitySynced);
    check<PaymentModel, PaymentsCompanion>(
        "payments",
        [](const QString &) {
            return PaymentsCompanion{.amount = Value(2500.5),
                                     .reservationId = Value(QStringLiteral("r")),
                                     .paymentMethodId = Value(QStringLiteral("m"))};
        },
        &PaymentDao::getUnsyncedPayments, &PaymentDao::markPaymentSynced);
    check<PaymentMethodModel, PaymentMethodsCompanion>(
        "payment methods", [](const QString &n) { return PaymentMethodsCompanion{.label = Value(n)}; },
        &PaymentMethodDao::getUnsyncedPaymentMethods, &PaymentMethodDao::markPaymentMethodSynced);
    check<ExtraModel, ExtrasCompanion>(
        "extras",
        [](const QString &n) {
            return ExtrasCompanion{
                .label = Value(n), .price = Value(1500.0), .hotelId = Value(QStringLiteral("h"))};
        },
        &ExtraDao::getUnsyncedExtras, &ExtraDao::markExtraSynced);

    // The rooms, stays and tasks. Rooms of a deleted type and links of a deleted room or amenity
    // are read too: their changes must reach the server like any other.
    check<AmenityModel, AmenitiesCompanion>(
        "amenities", [](const QString &n) { return AmenitiesCompanion{.label = Value(n)}; },
        &AmenityDao::getUnsyncedAmenities, &AmenityDao::markAmenitySynced);
    check<RoomCategoryModel, RoomCategoriesCompanion>(
        "room categories", [](const QString &n) { return RoomCategoriesCompanion{.label = Value(n)}; },
        &RoomCategoryDao::getUnsyncedRoomCategories, &RoomCategoryDao::markRoomCategorySynced);
    check<RoomTypeModel, RoomTypesCompanion>(
        "room types",
        [](const QString &n) {
            return RoomTypesCompanion{.label = Value(n), .categoryId = Value(QStringLiteral("c"))};
        },
        &RoomTypeDao::getUnsyncedRoomTypes, &RoomTypeDao::markRoomTypeSynced);
    check<RoomModel, RoomsCompanion>(
        "rooms",
        [](const QString &n) {
            // The type id names no stored type, yet the room must still be read and marked.
            return RoomsCompanion{.number = Value(n),
                                  .price = Value(15000.0),
                                  .capacity = Value(2),
                                  .floor = Value(1),
                                  .hkStatus = Value(HKStatus::doNotDisturb),
                                  .occStatus = Value(OccupancyStatus::occupied),
                                  .typeId = Value(QStringLiteral("deleted type")),
                                  .hotelId = Value(QStringLiteral("h"))};
        },
        &RoomDao::getUnsyncedRooms, &RoomDao::markRoomSynced);
    check<RoomAmenityModel, RoomAmenitiesCompanion>(
        "room amenities",
        [](const QString &n) {
            // The link's amenity is not stored and its room id varies with `n`.
            return RoomAmenitiesCompanion{.amenityId = Value(QStringLiteral("deleted amenity")),
                                          .roomId = Value(n)};
        },
        &RoomAmenityDao::getUnsyncedRoomAmenities, &RoomAmenityDao::markRoomAmenitySynced);
    check<ReservationModel, ReservationsCompanion>(
        "reservations",
        [](const QString &n) {
            // Non-default statuses, a discount and the cancel flag are all set, so the comparison
            // would show if marking reset any of them.
            return ReservationsCompanion{.reference = Value(n),
                                         .checkIn = Value(QDateTime::fromSecsSinceEpoch(1'900'000'000)),
                                         .checkOut = Value(QDateTime::fromSecsSinceEpoch(1'900'086'400)),
                                         .stayStatus = Value(StayStatus::noShow),
                                         .discount = Value(12.5),
                                         .paymentStatus = Value(PaymentStatus::refunded),
                                         .isCancelled = Value(true),
                                         .clientId = Value(QStringLiteral("c")),
                                         .roomId = Value(QStringLiteral("r"))};
        },
        &ReservationDao::getUnsyncedReservations, &ReservationDao::markReservationSynced);
    // Reservation extras are read and marked through the reservation queries.
    check<ReservationExtraModel, ReservationExtrasCompanion>(
        "reservation extras",
        [](const QString &n) {
            return ReservationExtrasCompanion{.extraId = Value(QStringLiteral("e")),
                                              .reservationId = Value(n)};
        },
        &ReservationDao::getUnsyncedResExtra, &ReservationDao::markResExtraSynced);
    check<TaskModel, TasksCompanion>(
        "tasks",
        [](const QString &n) {
            return TasksCompanion{.reference = Value(n),
                                  .label = Value(QStringLiteral("Lit")),
                                  .description = Value(QStringLiteral("draps")),
                                  .status = Value(TaskStatus::doing),
                                  .priority = Value(TaskPriority::urgent),
                                  .dueDate = Value(QDateTime::fromSecsSinceEpoch(1'900'000'000)),
                                  .roomId = Value(QStringLiteral("r")),
                                  .assignerId = Value(QStringLiteral("u")),
                                  .assigneeId = Value(QStringLiteral("u"))};
        },
        &TaskDao::getUnsyncedTasks, &TaskDao::markTaskSynced);
    check<RoomImageModel, RoomImagesCompanion>(
        "room images",
        [](const QString &n) {
            // The image bytes are given with an explicit length of six.
            return RoomImagesCompanion{.link = Value(QStringLiteral("https://example.org/") + n),
                                       .image = Value(QByteArray("\x89PNG\r\n", 6)),
                                       .roomId = Value(QStringLiteral("r"))};
        },
        &RoomImageDao::getUnsyncedRoomImages, &RoomImageDao::markRoomImageSynced);
}
