#pragma once

// The names of the local schema's types, without their definitions: the row records, the partial
// rows and the table descriptors of the 18 tables. Include the table's own header
// (data/database/tables/...) to use one, or data/database/tables.h for all of them.

namespace quelmo {

template<class R, class C>
class TableDescriptor;

struct Group;
struct GroupsCompanion;
struct Hotel;
struct HotelsCompanion;
struct User;
struct UsersCompanion;
struct Activity;
struct ActivitiesCompanion;
struct Amenity;
struct AmenitiesCompanion;
struct Client;
struct ClientsCompanion;
struct Extra;
struct ExtrasCompanion;
struct RoomCategory;
struct RoomCategoriesCompanion;
struct RoomType;
struct RoomTypesCompanion;
struct Room;
struct RoomsCompanion;
struct Reservation;
struct ReservationsCompanion;
struct PaymentMethod;
struct PaymentMethodsCompanion;
struct Payment;
struct PaymentsCompanion;
struct ReservationExtra;
struct ReservationExtrasCompanion;
struct RoomAmenity;
struct RoomAmenitiesCompanion;
struct Task;
struct TasksCompanion;
struct SyncMetaData;
struct SyncMetaCompanion;
struct RoomImage;
struct RoomImagesCompanion;

// One descriptor class per table. (The descriptor names carry no leading "$": that is no portable
// C++ identifier.)
using GroupsTable = TableDescriptor<Group, GroupsCompanion>;
using HotelsTable = TableDescriptor<Hotel, HotelsCompanion>;
using UsersTable = TableDescriptor<User, UsersCompanion>;
using ActivitiesTable = TableDescriptor<Activity, ActivitiesCompanion>;
using AmenitiesTable = TableDescriptor<Amenity, AmenitiesCompanion>;
using ClientsTable = TableDescriptor<Client, ClientsCompanion>;
using ExtrasTable = TableDescriptor<Extra, ExtrasCompanion>;
using RoomCategoriesTable = TableDescriptor<RoomCategory, RoomCategoriesCompanion>;
using RoomTypesTable = TableDescriptor<RoomType, RoomTypesCompanion>;
using RoomsTable = TableDescriptor<Room, RoomsCompanion>;
using ReservationsTable = TableDescriptor<Reservation, ReservationsCompanion>;
using PaymentMethodsTable = TableDescriptor<PaymentMethod, PaymentMethodsCompanion>;
using PaymentsTable = TableDescriptor<Payment, PaymentsCompanion>;
using ReservationExtrasTable = TableDescriptor<ReservationExtra, ReservationExtrasCompanion>;
using RoomAmenitiesTable = TableDescriptor<RoomAmenity, RoomAmenitiesCompanion>;
using TasksTable = TableDescriptor<Task, TasksCompanion>;
using SyncMetaTable = TableDescriptor<SyncMetaData, SyncMetaCompanion>;
using RoomImagesTable = TableDescriptor<RoomImage, RoomImagesCompanion>;

} // namespace quelmo
