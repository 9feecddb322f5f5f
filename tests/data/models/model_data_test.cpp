/*
 * Checks how table rows become models and how models copy, serialise and compare. fromData takes a
 * main row plus optional related rows and nests the related models; the tests show a relation left
 * unset when its row is not passed. toJson shows which columns each single-row model copied.
 * copyWith keeps left-out fields, replaces given ones and clears those given as nullopt. Images,
 * payments and tasks compare and hash by id alone.
 */
#include "data/database/tables/activity_table.h"
#include "data/database/tables/amenity_table.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/extra_table.h"
#include "data/database/tables/group_table.h"
#include "data/database/tables/hotel_table.h"
#include "data/database/tables/payment_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_image.h"
#include "data/database/tables/room_table.h"
#include "data/database/tables/sync_table.h"
#include "data/database/tables/task_table.h"
#include "data/database/tables/user_table.h"
#include "data/models/activity_model.h"
#include "data/models/hotel_model.h"
#include "data/models/json_helpers.h"
#include "data/models/reservation_model.h"
#include "data/models/sync_meta_model.h"
#include "data/models/task_model.h"

#include <QHash>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace quelmo;

namespace {

// Shared local time stamps; expectCommon checks each model's createdAt and updatedAt against the
// first two.
const QDateTime created(QDate(2025, 1, 2), QTime(9, 0));
const QDateTime updated(QDate(2025, 1, 3), QTime(10, 30));
const QDateTime deleted(QDate(2025, 1, 4), QTime(8, 0));

// Sample rows of a joined reservation read: the reservation, its client, room, type and category.
const Reservation reservationRow{.id = "res-1",
                                 .synced = true,
                                 .createdAt = created,
                                 .updatedAt = updated,
                                 .reference = "25-FFAV-7",
                                 .checkIn = QDateTime(QDate(2025, 3, 1), QTime(14, 0)),
                                 .checkOut = QDateTime(QDate(2025, 3, 4), QTime(11, 0)),
                                 .stayStatus = StayStatus::checkedIn,
                                 .discount = 10,
                                 .paymentStatus = PaymentStatus::partial,
                                 .isCancelled = false,
                                 .clientId = "c-1",
                                 .roomId = "r-1"};
const Client clientRow{.id = "c-1",
                       .createdAt = created,
                       .updatedAt = updated,
                       .idNumber = "SN-1",
                       .name = "Awa",
                       .type = ClientType::individual,
                       .phone = "+221",
                       .email = "a@test",
                       .fidelityStatus = FidelityStatus::gold,
                       .preferences = "quiet",
                       .groupId = "g-1"};
const Room roomRow{.id = "r-1",
                   .createdAt = created,
                   .updatedAt = updated,
                   .number = "101",
                   .price = 20000,
                   .capacity = 2,
                   .floor = 1,
                   .hkStatus = HKStatus::toInspect,
                   .occStatus = OccupancyStatus::occupied,
                   .typeId = "t-1",
                   .hotelId = "h-1"};
const RoomType typeRow{
    .id = "t-1", .createdAt = created, .updatedAt = updated, .label = "Suite", .categoryId = "k-1"};
const RoomCategory categoryRow{.id = "k-1", .createdAt = created, .updatedAt = updated, .label = "Premium"};
// Serves as the task's assignee and the activity's user below.
const User userRow{.id = "u-2",
                   .createdAt = created,
                   .updatedAt = updated,
                   .name = "Ibou",
                   .role = UserRole::housekeeper,
                   .email = "ibou@test",
                   .password = "$2a$10$x",
                   .isActive = true,
                   .hotelId = "h-1"};

// Checks the fields every model here shares; deletedAt defaults to nullopt because only the
// activity row sets it.
template<class M>
void expectCommon(const M &model, const QString &id, const std::optional<QDateTime> &deletedAt = std::nullopt)
{
    EXPECT_EQ(model.id, id);
    EXPECT_EQ(model.createdAt, created);
    EXPECT_EQ(model.updatedAt, updated);
    EXPECT_EQ(model.deletedAt, deletedAt);
}

} // namespace

TEST(ModelData, joinedRowsBuildTheRelatedModels)
{
    const ReservationModel reservation =
        ReservationModel::fromData(reservationRow, clientRow, roomRow, typeRow);
    expectCommon(reservation, "res-1");
    EXPECT_EQ(reservation.reference, "25-FFAV-7");
    EXPECT_EQ(reservation.checkIn, reservationRow.checkIn);
    EXPECT_EQ(reservation.stayStatus, StayStatus::checkedIn);
    EXPECT_EQ(reservation.discount, 10);
    EXPECT_EQ(reservation.paymentStatus, PaymentStatus::partial);
    EXPECT_EQ(reservation.roomId, "r-1");
    // Asserted so the dereferences below cannot touch an empty relation.
    ASSERT_TRUE(reservation.client && reservation.room && reservation.room->roomType);
    EXPECT_EQ(reservation.client->fidelityStatus, FidelityStatus::gold);
    EXPECT_EQ(reservation.room->hkStatus, HKStatus::toInspect);
    EXPECT_EQ(reservation.room->roomType->label, "Suite");
    EXPECT_EQ(reservation.room->roomType->category, std::nullopt);
    // Payments and extras are not among the rows given, so they stay unset rather than becoming
    // empty lists.
    EXPECT_EQ(reservation.payments, std::nullopt);
    EXPECT_EQ(reservation.extras, std::nullopt);
    // The sample stays three nights at price 20000 with discount 10; the expected 54000 is 60000
    // less ten percent.
    EXPECT_DOUBLE_EQ(reservation.totalTTC(), 54000);

    // With only the reservation row, client and room stay unset.
    const ReservationModel bare = ReservationModel::fromData(reservationRow);
    EXPECT_EQ(bare.client, std::nullopt);
    EXPECT_EQ(bare.room, std::nullopt);

    // A category without its room type is ignored; with it, it reaches the type.
    EXPECT_EQ(RoomModel::fromData(roomRow, std::nullopt, categoryRow).roomType, std::nullopt);
    const RoomModel room = RoomModel::fromData(roomRow, typeRow, categoryRow);
    EXPECT_EQ(room.roomType->category->label, "Premium");
    // Amenity ids and amenities are not filled from these rows.
    EXPECT_EQ(room.amenityIds, std::nullopt);
    EXPECT_EQ(room.amenities, std::nullopt);

    const Task taskRow{.id = "tk-1",
                       .createdAt = created,
                       .updatedAt = updated,
                       .reference = "TSK-25FAV7",
                       .label = "Clean",
                       .description = "Sheets",
                       .status = TaskStatus::doing,
                       .priority = TaskPriority::urgent,
                       .dueDate = updated,
                       .roomId = "r-1",
                       .assignerId = "u-1",
                       .assigneeId = "u-2"};
    // The user row fills the assignee, and room, type and category nest into the task's room.
    const TaskModel task = TaskModel::fromData(taskRow, userRow, roomRow, typeRow, categoryRow);
    expectCommon(task, "tk-1");
    EXPECT_EQ(task.assignerId, "u-1");
    EXPECT_EQ(task.assigneeId, "u-2");
    EXPECT_EQ(task.priority, TaskPriority::urgent);
    EXPECT_EQ(task.assignee->role, UserRole::housekeeper);
    EXPECT_EQ(task.room->roomType->category->id, "k-1");
    // Without related rows the task has no room.
    EXPECT_EQ(TaskModel::fromData(taskRow).room, std::nullopt);

    const Payment paymentRow{.id = "p-1",
                             .createdAt = created,
                             .updatedAt = updated,
                             .amount = 2500.5,
                             .date = updated,
                             .reservationId = "res-1",
                             .paymentMethodId = "pm-1"};
    const PaymentMethod methodRow{.id = "pm-1", .createdAt = created, .updatedAt = updated, .label = "Wave"};
    // The nested reservation is built from its own row only, so it has no client.
    const PaymentModel payment = PaymentModel::fromData(paymentRow, methodRow, reservationRow);
    expectCommon(payment, "p-1");
    EXPECT_EQ(payment.amount, 2500.5);
    EXPECT_EQ(payment.paymentMethod->label, "Wave");
    ASSERT_TRUE(payment.reservation);
    EXPECT_EQ(payment.reservation->reference, "25-FFAV-7");
    EXPECT_EQ(payment.reservation->client, std::nullopt);
    // With no reservation row the payment's reservation is unset; unlike the optional relations it
    // is compared with nullptr.
    EXPECT_EQ(PaymentModel::fromData(paymentRow).reservation, nullptr);

    const Activity activityRow{.id = "act-1",
                               .createdAt = created,
                               .updatedAt = updated,
                               .deletedAt = deleted,
                               .label = "task_created",
                               .date = updated,
                               .userId = "u-2"};
    const ActivityModel activity = ActivityModel::fromData(activityRow, userRow);
    // This row sets deletedAt, so the shared check is given that value.
    expectCommon(activity, "act-1", deleted);
    EXPECT_EQ(activity.label, "task_created");
    // A description the row does not set stays unset.
    EXPECT_EQ(activity.description, std::nullopt);
    EXPECT_EQ(activity.user->email, "ibou@test");
    EXPECT_EQ(ActivityModel::fromData(activityRow).user, std::nullopt);

    // The sync metadata's value column becomes since unchanged.
    EXPECT_EQ(
        SyncMetaModel::fromData(SyncMetaData{.key = "rooms_last_sync", .value = "2025-03-01T11:00:00.000Z"})
            .since,
        "2025-03-01T11:00:00.000Z");
}

// Hotel and room image JSON leave deletedAt out, while the other models here write it as null when
// it is unset.
TEST(ModelData, singleRowsCopyEveryColumn)
{
    // Each model's server form shows every field it took from its row.
    const auto withTimes = [](QJsonObject json) {
        // Times are written through formatJsonTime, so the expected objects use the same text as
        // toJson.
        json.insert("createdAt", formatJsonTime(created));
        json.insert("updatedAt", formatJsonTime(updated));
        return json;
    };
    const auto withNullDeletion = [&](QJsonObject json) {
        json = withTimes(json);
        json.insert("deletedAt", QJsonValue::Null);
        return json;
    };
    const Hotel hotelRow{.id = "h-1",
                         .createdAt = created,
                         .updatedAt = updated,
                         .name = "Teranga",
                         .bytes = QByteArray("\x01\x02", 2),
                         .type = HotelType::residence,
                         .city = "Dakar",
                         .currency = "XOF",
                         .groupId = "g-1"};
    // Hotel bytes are written as an array of byte values, and the type by its JSON name.
    EXPECT_EQ(HotelModel::fromData(hotelRow).toJson(), withTimes({{"id", "h-1"},
                                                                  {"name", "Teranga"},
                                                                  {"bytes", QJsonArray{1, 2}},
                                                                  {"type", "residence"},
                                                                  {"city", "Dakar"},
                                                                  {"currency", "XOF"},
                                                                  {"groupId", "g-1"}}));
    EXPECT_EQ(ClientModel::fromData(clientRow).toJson(), withNullDeletion({{"id", "c-1"},
                                                                           {"idNumber", "SN-1"},
                                                                           {"name", "Awa"},
                                                                           {"type", "individual"},
                                                                           {"phone", "+221"},
                                                                           {"email", "a@test"},
                                                                           {"fidelityStatus", "gold"},
                                                                           {"preferences", "quiet"},
                                                                           {"groupId", "g-1"}}));
    // Unset group columns such as logo and address are written as null, not left out.
    EXPECT_EQ(GroupModel::fromData(Group{.id = "g-1",
                                         .createdAt = created,
                                         .updatedAt = updated,
                                         .name = "Teranga",
                                         .website = "https://t.test"})
                  .toJson(),
              withNullDeletion({{"id", "g-1"},
                                {"name", "Teranga"},
                                {"logo", QJsonValue::Null},
                                {"address", QJsonValue::Null},
                                {"website", "https://t.test"}}));
    EXPECT_EQ(ExtraModel::fromData(Extra{.id = "e-1",
                                         .createdAt = created,
                                         .updatedAt = updated,
                                         .label = "Breakfast",
                                         .price = 5000,
                                         .hotelId = "h-1"})
                  .toJson(),
              withNullDeletion({{"id", "e-1"}, {"label", "Breakfast"}, {"price", 5000}, {"hotelId", "h-1"}}));
    // The extra's date is written in the same UTC text as the time stamps.
    EXPECT_EQ(ReservationExtraModel::fromData(ReservationExtra{.id = "re-1",
                                                               .createdAt = created,
                                                               .updatedAt = updated,
                                                               .date = updated,
                                                               .extraId = "e-1",
                                                               .reservationId = "res-1"})
                  .toJson(),
              withNullDeletion({{"id", "re-1"},
                                {"reservationId", "res-1"},
                                {"extraId", "e-1"},
                                {"date", formatJsonTime(updated)}}));
    EXPECT_EQ(RoomAmenityModel::fromData(RoomAmenity{.id = "ra-1",
                                                     .createdAt = created,
                                                     .updatedAt = updated,
                                                     .amenityId = "a-1",
                                                     .roomId = "r-1"})
                  .toJson(),
              withNullDeletion({{"id", "ra-1"}, {"amenityId", "a-1"}, {"roomId", "r-1"}}));
    EXPECT_EQ(AmenityModel::fromData(
                  Amenity{.id = "a-1", .createdAt = created, .updatedAt = updated, .label = "Wi-Fi"})
                  .toJson(),
              withNullDeletion({{"id", "a-1"}, {"label", "Wi-Fi"}}));
    // The image bytes are copied into the model but left out of its JSON.
    const RoomImageModel image = RoomImageModel::fromData(RoomImage{.id = "i-1",
                                                                    .createdAt = created,
                                                                    .updatedAt = updated,
                                                                    .image = QByteArray("\x09", 1),
                                                                    .roomId = "r-1"});
    EXPECT_EQ(image.image, QByteArray("\x09", 1));
    EXPECT_EQ(image.toJson(), withTimes({{"id", "i-1"}, {"roomId", "r-1"}}));
}

TEST(ModelData, copyWithKeepsWhatIsLeftOutAndClearsWhatIsGivenAsNull)
{
    RoomModel room = RoomModel::fromData(roomRow, typeRow, categoryRow);
    room.amenities = QList<AmenityModel>{AmenityModel{.id = "a-1"}};
    // A bare copyWith keeps nested models too: the room type and amenities survive the copy.
    const RoomModel same = room.copyWith();
    EXPECT_EQ(same.toJson(), room.toJson());
    EXPECT_EQ(same.roomType->id, "t-1");
    EXPECT_EQ(same.amenities->size(), 1);
    // A given value replaces one field; the others, such as number, stay.
    const RoomModel cleaned = room.copyWith({.hkStatus = HKStatus::clean});
    EXPECT_EQ(cleaned.hkStatus, HKStatus::clean);
    EXPECT_EQ(cleaned.number, "101");
    // nullopt clears capacity, both statuses and price; fields left out, such as floor and id, are
    // kept.
    const RoomModel cleared = room.copyWith({.amenityIds = QStringList{"a-2"},
                                             .capacity = std::nullopt,
                                             .hkStatus = std::nullopt,
                                             .occStatus = OccupancyStatus::available,
                                             .price = std::nullopt});
    EXPECT_EQ(cleared.amenityIds, QStringList{"a-2"});
    EXPECT_EQ(cleared.capacity, std::nullopt);
    EXPECT_EQ(cleared.hkStatus, std::nullopt);
    EXPECT_EQ(cleared.occStatus, OccupancyStatus::available);
    EXPECT_EQ(cleared.price, std::nullopt);
    EXPECT_EQ(cleared.floor, 1);
    EXPECT_EQ(cleared.id, "r-1");

    const RoomImageModel image{.id = "i-1", .image = QByteArray("\x01", 1), .roomId = "r-1"};
    EXPECT_EQ(image.copyWith({.roomId = QStringLiteral("r-2")}).roomId, "r-2");
    EXPECT_EQ(image.copyWith({.roomId = QStringLiteral("r-2")}).image, image.image);
    // roomId can be cleared with nullopt; the image bytes are carried over when roomId is
    // replaced.
    EXPECT_EQ(image.copyWith({.roomId = std::nullopt}).roomId, std::nullopt);

    // Built with method and reservation rows so the copy below shows which relations survive.
    const PaymentModel payment =
        PaymentModel::fromData(Payment{.id = "p-1",
                                       .createdAt = created,
                                       .updatedAt = updated,
                                       .amount = 100,
                                       .date = updated,
                                       .reservationId = "res-1",
                                       .paymentMethodId = "pm-1"},
                               PaymentMethod{.id = "pm-1", .label = "Cash"}, reservationRow);
    // In this copy, with a new reservationId, the scalar fields are kept but the payment method
    // and reservation relations come out unset.
    const PaymentModel moved = payment.copyWith({.reservationId = QStringLiteral("res-2")});
    EXPECT_EQ(moved.reservationId, "res-2");
    // The amount is read through toJson, so the copied value also reaches serialisation.
    EXPECT_EQ(moved.toJson().value("amount"), 100);
    EXPECT_EQ(moved.paymentMethodId, "pm-1");
    EXPECT_EQ(moved.date, updated);
    EXPECT_EQ(moved.createdAt, created);
    EXPECT_EQ(moved.paymentMethod, std::nullopt);
    EXPECT_EQ(moved.reservation, nullptr);
    EXPECT_EQ(payment.copyWith().reservationId, "res-1");

    // No updatedAt is set, so none appears in the JSON.
    const HotelModel hotel{
        .id = "h-1", .name = "Teranga", .bytes = QByteArray("\x01", 1), .createdAt = created};
    EXPECT_EQ(hotel.copyWith().toJson(), hotel.toJson());
    // Clearing bytes removes the key from the hotel JSON instead of writing null.
    EXPECT_EQ(hotel.copyWith({.bytes = std::nullopt}).toJson(),
              (QJsonObject{{"id", "h-1"}, {"name", "Teranga"}, {"createdAt", formatJsonTime(created)}}));

    // Type and category are passed as nullopt here, while user and room rows are given.
    const TaskModel task = TaskModel::fromData(Task{.id = "tk-1",
                                                    .reference = "TSK-1",
                                                    .label = "Clean",
                                                    .status = TaskStatus::todo,
                                                    .priority = TaskPriority::high},
                                               userRow, roomRow, std::nullopt, std::nullopt);
    const TaskModel done = task.copyWith({.status = TaskStatus::done});
    EXPECT_EQ(done.status, TaskStatus::done);
    EXPECT_EQ(done.reference, "TSK-1");
    EXPECT_EQ(done.priority, TaskPriority::high);
    // After copyWith the room and assignee relations are unset, while status, reference and
    // priority follow the copy rules.
    EXPECT_EQ(done.room, std::nullopt);
    EXPECT_EQ(done.assignee, std::nullopt);
    // reference can be cleared like any optional field.
    EXPECT_EQ(task.copyWith({.reference = std::nullopt}).reference, std::nullopt);
}

TEST(ModelData, imagesPaymentsAndTasksAreEqualByIdAlone)
{
    // Equality ignores image bytes and roomId, and qHash agrees, so images with one id are one
    // key.
    const RoomImageModel stored{.id = "i-1", .image = QByteArray("\x01", 1)};
    EXPECT_EQ(stored, (RoomImageModel{.id = "i-1", .image = QByteArray("\x02", 1), .roomId = "r-9"}));
    EXPECT_NE(stored, (RoomImageModel{.id = "i-2", .image = QByteArray("\x01", 1)}));
    EXPECT_EQ(qHash(stored), qHash(RoomImageModel{.id = "i-1"}));

    // Two newly picked images without ids are equal: removing one by equality takes the first.
    QList<RoomImageModel> picked{stored, RoomImageModel{.image = QByteArray("a")},
                                 RoomImageModel{.image = QByteArray("b")}};
    picked.removeOne(RoomImageModel{.image = QByteArray("b")});
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked.last().image, QByteArray("b"));

    // Payments and tasks also compare by id alone, whatever their amounts or labels.
    EXPECT_EQ((PaymentModel{.id = "p-1", .amount = 1}), (PaymentModel{.id = "p-1", .amount = 2}));
    EXPECT_NE((PaymentModel{.id = "p-1"}), (PaymentModel{.id = "p-2"}));
    EXPECT_EQ((TaskModel{.id = "tk-1", .label = "a"}), (TaskModel{.id = "tk-1", .label = "b"}));
    // Two tasks share tk-1, so the set keeps two entries; std::hash must also use only the id.
    const std::unordered_set<TaskModel> tasks{TaskModel{.id = "tk-1"}, TaskModel{.id = "tk-1", .label = "x"},
                                              TaskModel{.id = "tk-2"}};
    EXPECT_EQ(tasks.size(), 2u);
    // QSet relies on qHash and equality by id, so it keeps one payment.
    const QSet<PaymentModel> payments{PaymentModel{.id = "p-1"}, PaymentModel{.id = "p-1", .amount = 5}};
    EXPECT_EQ(payments.size(), 1);
}
