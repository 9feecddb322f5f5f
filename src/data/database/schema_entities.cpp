#include "data/database/app_database.h"

#include "data/database/sort_keys.h"
#include "data/database/tables.h"
#include "data/database/stay_days_summary.h"
#include "data/database/takings_summary.h"

namespace quelmo {
namespace {

// The table descriptors of the schema, in creation order: every table after those its REFERENCES
// name.
struct AppTables
{
    GroupsTable groups;
    HotelsTable hotels;
    UsersTable users;
    ActivitiesTable activities;
    AmenitiesTable amenities;
    ClientsTable clients;
    ExtrasTable extras;
    RoomCategoriesTable roomCategories;
    RoomTypesTable roomTypes;
    RoomsTable rooms;
    ReservationsTable reservations;
    PaymentMethodsTable paymentMethods;
    PaymentsTable payments;
    ReservationExtrasTable reservationExtras;
    RoomAmenitiesTable roomAmenities;
    TasksTable tasks;
    SyncMetaTable syncMeta;
    RoomImagesTable roomImages;

    std::array<const Table *, 18> inOrder() const
    {
        return {&groups,       &hotels,         &users,          &activities,        &amenities,
                &clients,      &extras,         &roomCategories, &roomTypes,         &rooms,
                &reservations, &paymentMethods, &payments,       &reservationExtras, &roomAmenities,
                &tasks,        &syncMeta,       &roomImages};
    }
};

const AppTables &appTables()
{
    static const AppTables s_tables;
    return s_tables;
}

// A plain index on one column.
IndexDefinition index(const char *name, const char *table, const char *column)
{
    return {QString::fromLatin1(name),
            QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                .arg(QLatin1String(name), QLatin1String(table), QLatin1String(column))};
}

} // namespace

const std::array<IndexDefinition, 18> &appIndexes()
{
    static const std::array<IndexDefinition, 18> s_indexes{
        index("activity_user_id", "activities", "user_id"),
        index("client_group_id", "clients", "group_id"),
        index("extra_hotel_id", "extras", "hotel_id"),
        index("hotel_group_id", "hotels", "group_id"),
        index("pay_res_id", "payments", "reservation_id"),
        index("pay_pm_id", "payments", "payment_method_id"),
        index("res_client_id", "reservations", "client_id"),
        index("res_room_id", "reservations", "room_id"),
        index("resextra_extra_id", "reservation_extras", "extra_id"),
        index("resextra_res_id", "reservation_extras", "reservation_id"),
        index("room_hotel_id", "rooms", "hotel_id"),
        index("room_type_id", "rooms", "type_id"),
        index("ra_room_id", "room_amenities", "room_id"),
        index("task_assigner_id", "tasks", "assigner_id"),
        index("task_assignee_id", "tasks", "assignee_id"),
        index("task_room_id", "tasks", "room_id"),
        index("user_hotel_id", "users", "hotel_id"),
        index("room_image_id", "room_images", "room_id"),
    };
    return s_indexes;
}

const IndexDefinition &roomNumberPerHotelIndex()
{
    static const IndexDefinition s_index{
        QStringLiteral("room_hotel_number"),
        QStringLiteral("CREATE INDEX room_hotel_number ON rooms (hotel_id, number)")};
    return s_index;
}

const std::array<IndexDefinition, 9> &lookupIndexes()
{
    static const std::array<IndexDefinition, 9> s_indexes{
        // The cash desk's and the ledger's payments, latest first, the day's, the figures' periods.
        IndexDefinition{QStringLiteral("pay_date"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS pay_date ON payments (date)")},
        // Stays by arrival, by departure, and a room's stays by each.
        IndexDefinition{QStringLiteral("res_check_in"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS res_check_in ON reservations (check_in)")},
        IndexDefinition{
            QStringLiteral("res_check_out"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS res_check_out ON reservations (check_out, check_in)")},
        IndexDefinition{
            QStringLiteral("res_room_check_in"),
            QStringLiteral(
                "CREATE INDEX IF NOT EXISTS res_room_check_in ON reservations (room_id, check_in)")},
        IndexDefinition{
            QStringLiteral("res_room_check_out"),
            QStringLiteral(
                "CREATE INDEX IF NOT EXISTS res_room_check_out ON reservations (room_id, check_out)")},
        // The reservation lists, latest made first.
        IndexDefinition{
            QStringLiteral("res_created_at"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS res_created_at ON reservations (created_at)")},
        // The journal, latest first, and the day's entries.
        IndexDefinition{QStringLiteral("activity_date"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS activity_date ON activities (date)")},
        // The task list, latest made first.
        IndexDefinition{QStringLiteral("task_created_at"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS task_created_at ON tasks (created_at)")},
        // The client register of a group, in the order of the names (accents and case aside: the
        // stored sort key, sort_keys.h), sought page by page.
        IndexDefinition{QStringLiteral("client_group_name"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS client_group_name ON clients "
                                       "(group_id, name_key)")},
    };
    return s_indexes;
}

const std::array<IndexDefinition, 4> &takingsIndexes()
{
    static const std::array<IndexDefinition, 4> s_indexes{
        // The payments of a period with what their sums need: the stay, the amount, whether live.
        IndexDefinition{QStringLiteral("pay_date_takings"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS pay_date_takings ON payments "
                                       "(date, deleted_at, reservation_id, amount)")},
        // A stay's payments with their amounts: the whole history's total, a stay's payment status.
        IndexDefinition{QStringLiteral("pay_res_takings"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS pay_res_takings ON payments "
                                       "(reservation_id, deleted_at, amount)")},
        // A payment's stay and its client, each looked up by id and checked live.
        IndexDefinition{QStringLiteral("res_id_live"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS res_id_live ON reservations "
                                       "(id, deleted_at, room_id, client_id)")},
        // A client looked up by id, checked live, with its name: the takings' check and the
        // planning month's guests (since version 14) read it from the index alone.
        IndexDefinition{
            QStringLiteral("client_id_live"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS client_id_live ON clients (id, deleted_at, name)")},
    };
    return s_indexes;
}

const std::array<IndexDefinition, 1> &dueStayIndexes()
{
    static const std::array<IndexDefinition, 1> s_indexes{
        // The stays of a status by arrival: the automatic check-in's expected stays that have
        // arrived, and the automatic check-out's stays in house (a few per room), without reading
        // every past stay.
        IndexDefinition{
            QStringLiteral("res_status_check_in"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS res_status_check_in ON reservations (stay_status, check_in)")},
    };
    return s_indexes;
}

const std::array<IndexDefinition, 1> &roomOrderIndexes()
{
    static const std::array<IndexDefinition, 1> s_indexes{
        // A hotel's rooms in number order, on the numbers' stored sort key (sort_keys.h): the room
        // cards seek their next page on it.
        IndexDefinition{QStringLiteral("room_hotel_number_key"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS room_hotel_number_key ON rooms (hotel_id, "
                                       "number_key)")},
    };
    return s_indexes;
}

const std::array<IndexDefinition, 1> &stayLengthIndexes()
{
    static const std::array<IndexDefinition, 1> s_indexes{
        // The stays by their length: the longest one bounds, from below, the arrivals of the stays
        // that overlap a period (dao::overlapping), so that they are sought between two dates in
        // place of every stay leaving after the period's start (all the bookings to come).
        IndexDefinition{QStringLiteral("res_length"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS res_length ON reservations "
                                       "((check_out - check_in))")},
    };
    return s_indexes;
}

const std::array<IndexDefinition, 1> &planningIndexes()
{
    static const std::array<IndexDefinition, 1> s_indexes{
        // A room's stays by arrival with what the planning's tiles show and check of them: the
        // month's stays and each row's first arrival are read from the index alone, a few
        // hundred pages, where each stay's row lay on a page of its own.
        IndexDefinition{QStringLiteral("res_room_tiles"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS res_room_tiles ON reservations (room_id, "
                                       "check_in, check_out, deleted_at, is_cancelled, client_id, "
                                       "payment_status, id)")},
    };
    return s_indexes;
}

const std::array<IndexDefinition, 4> &valueLookupIndexes()
{
    static const std::array<IndexDefinition, 4> s_indexes{
        // A free reference drawn for a new stay or task, a guest's identity number and a user's
        // e-mail checked on entry, the e-mail of a sign-in: each looked up by its value.
        IndexDefinition{QStringLiteral("res_reference"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS res_reference ON reservations (reference)")},
        IndexDefinition{QStringLiteral("task_reference"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS task_reference ON tasks (reference)")},
        IndexDefinition{QStringLiteral("client_id_number"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS client_id_number ON clients (id_number)")},
        IndexDefinition{QStringLiteral("user_email"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS user_email ON users (email)")},
    };
    return s_indexes;
}

std::vector<SchemaEntity> appSchemaEntities()
{
    std::vector<SchemaEntity> entities;
    for (const Table *table : appTables().inOrder())
        entities.push_back({SchemaEntity::Kind::Table, table->sqlName(), table->createStatement()});
    for (const IndexDefinition &index : appIndexes())
        entities.push_back({SchemaEntity::Kind::Index, index.name, index.createStatement});
    const IndexDefinition &perHotel = roomNumberPerHotelIndex();
    entities.push_back({SchemaEntity::Kind::Index, perHotel.name, perHotel.createStatement});
    for (const IndexDefinition &index : lookupIndexes())
        entities.push_back({SchemaEntity::Kind::Index, index.name, index.createStatement});
    for (const IndexDefinition &index : takingsIndexes())
        entities.push_back({SchemaEntity::Kind::Index, index.name, index.createStatement});
    for (const IndexDefinition &index : dueStayIndexes())
        entities.push_back({SchemaEntity::Kind::Index, index.name, index.createStatement});
    for (const IndexDefinition &index : roomOrderIndexes())
        entities.push_back({SchemaEntity::Kind::Index, index.name, index.createStatement});
    for (const IndexDefinition &index : valueLookupIndexes())
        entities.push_back({SchemaEntity::Kind::Index, index.name, index.createStatement});
    for (const IndexDefinition &index : stayLengthIndexes())
        entities.push_back({SchemaEntity::Kind::Index, index.name, index.createStatement});
    for (const IndexDefinition &index : planningIndexes())
        entities.push_back({SchemaEntity::Kind::Index, index.name, index.createStatement});
    for (SchemaEntity &entity : takings::entities())
        entities.push_back(std::move(entity));
    for (SchemaEntity &entity : stayDays::entities())
        entities.push_back(std::move(entity));
    for (SchemaEntity &entity : sortKeys::entities())
        entities.push_back(std::move(entity));
    return entities;
}

const GroupsTable &AppDatabase::groups() const
{
    return appTables().groups;
}
const HotelsTable &AppDatabase::hotels() const
{
    return appTables().hotels;
}
const UsersTable &AppDatabase::users() const
{
    return appTables().users;
}
const ActivitiesTable &AppDatabase::activities() const
{
    return appTables().activities;
}
const AmenitiesTable &AppDatabase::amenities() const
{
    return appTables().amenities;
}
const ClientsTable &AppDatabase::clients() const
{
    return appTables().clients;
}
const ExtrasTable &AppDatabase::extras() const
{
    return appTables().extras;
}
const RoomCategoriesTable &AppDatabase::roomCategories() const
{
    return appTables().roomCategories;
}
const RoomTypesTable &AppDatabase::roomTypes() const
{
    return appTables().roomTypes;
}
const RoomsTable &AppDatabase::rooms() const
{
    return appTables().rooms;
}
const ReservationsTable &AppDatabase::reservations() const
{
    return appTables().reservations;
}
const PaymentMethodsTable &AppDatabase::paymentMethods() const
{
    return appTables().paymentMethods;
}
const PaymentsTable &AppDatabase::payments() const
{
    return appTables().payments;
}
const ReservationExtrasTable &AppDatabase::reservationExtras() const
{
    return appTables().reservationExtras;
}
const RoomAmenitiesTable &AppDatabase::roomAmenities() const
{
    return appTables().roomAmenities;
}
const TasksTable &AppDatabase::tasks() const
{
    return appTables().tasks;
}
const SyncMetaTable &AppDatabase::syncMeta() const
{
    return appTables().syncMeta;
}
const RoomImagesTable &AppDatabase::roomImages() const
{
    return appTables().roomImages;
}

} // namespace quelmo
