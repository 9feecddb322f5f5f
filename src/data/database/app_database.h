#pragma once

#include "data/database/schema_fwd.h"
#include "platform/sql/database.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quelmo {

struct DamagedDatabaseNotice;
struct DamagedDatabaseReport;

// One entity of the local schema: a table, an index or a trigger, with the statement that creates
// it.
struct SchemaEntity
{
    enum class Kind { Table, Index, Trigger };

    Kind kind;
    QString name;
    QString createStatement;
    // Made from the other tables' rows and made again from them when needed (never synchronised):
    // a file of an earlier version lacks it until its schema is brought up to date.
    bool derived = false;
};

// The application's tables, then its indexes, in creation order: every table after the tables
// its REFERENCES name; then the takings summary's tables and triggers (takings_summary.h). The
// schema's table declarations and index definitions register here.
std::vector<SchemaEntity> appSchemaEntities();

// An index of the schema: its name and its creation statement, which nothing but the schema's
// creation reads.
struct IndexDefinition
{
    QString name;
    QString createStatement;
};
// The 18 plain indexes on one column, in creation order.
const std::array<IndexDefinition, 18> &appIndexes();
// The index of a room number within its hotel (unique in version 2 and 3, a plain lookup of the
// data access's check since version 4); created after the 18 others.
const IndexDefinition &roomNumberPerHotelIndex();
// The indexes of version 3, created last: what the lists read page by page, the day lists, the
// figures over a period, the free rooms and the planning look up at a hotel's volume (payments by
// date; stays by arrival, by departure, a room's stays by each, and by the time of making; the
// journal by date; tasks by the time of making; a group's clients by name).
const std::array<IndexDefinition, 9> &lookupIndexes();
// The indexes of version 4, created after those: what the takings over a period and over the whole
// history read, each a row's lookup answered by the index alone (payments by date and by stay with
// their amounts; stays and clients by id with what the takings check of them, the clients' with
// their names since version 14).
const std::array<IndexDefinition, 4> &takingsIndexes();
// The index of version 7, created last: the stays of a status by arrival, what the automatic
// check-in and check-out look up.
const std::array<IndexDefinition, 1> &dueStayIndexes();
// The index of version 10, created after it: a hotel's rooms by their numbers' sort key.
const std::array<IndexDefinition, 1> &roomOrderIndexes();
// The indexes of version 11, created after it: the values that writes and the sign-in look up
// (stays' and tasks' references, clients' identity numbers, users' e-mails), which the UNIQUE
// constraints indexed until version 4.
const std::array<IndexDefinition, 4> &valueLookupIndexes();
// The index of version 13, created after it: the stays by their length.
const std::array<IndexDefinition, 1> &stayLengthIndexes();
// The index of version 15, created after it: a room's stays by arrival with what the planning's
// tiles show.
const std::array<IndexDefinition, 1> &planningIndexes();

// One step of the schema's history: it brings a file of version `version - 1` to `version`. It
// runs on the worker during the opening, inside the transaction that holds every step of that
// opening, and keeps every row.
struct SchemaStep
{
    int version;
    QString what; // for the error when the step fails
    std::function<void(sql::Connection &)> apply;
};
// The application's steps in order, one per version after the first: the one to version 2 first.
// A new step goes at the end, and schemaVersion and appSchemaEntities() follow it.
const std::vector<SchemaStep> &appSchemaSteps();
// Adds to the application's tables the columns its steps added after their creation (the sort
// keys, a stay's departure) where a table lacks them, as the steps add them: a file restored from
// a dump keeps no version, so its tables, made by an older release, are taken as they stand.
// A table the file does not hold is left to the creation.
void addStepColumns(sql::Connection &connection);

// A connection to "quelmo_db.sqlite" that opens lazily: nothing happens until the first job.
// The file lies in `folder`, or, when it is empty, in the per-user application-support folder
// (QStandardPaths::AppDataLocation), looked up at the opening. Missing folders are created.
// (Named without the leading underscore of a private helper: such names are reserved in C++.)
sql::LazyConnection openConnection(const QString &folder = {});

// The one gateway to the local database. On the first job it opens the file and brings the
// schema to `schemaVersion`, kept in PRAGMA user_version:
//   - schemaVersion: nothing runs;
//   - no version (0): every entity is created, in list order, passing over those the file holds
//     already (a file restored from a dump of this schema keeps its tables and rows, and no
//     version), and the file is at schemaVersion at once (no step runs on such a file);
//   - an earlier version (1 up to schemaVersion - 1): the steps after it, in order, each moving
//     user_version by one;
//   - any other version (none the application ever wrote): the creation, passing over entities
//     that the file already holds (its index statements have no IF NOT EXISTS and would fail on
//     them), then schemaVersion.
// All of it is one transaction, so a failed creation or step leaves the file as it was (its
// version, nothing half-made) and the next start tries again. Foreign keys stay unenforced.
// Then any entity the file still lacks (an index or trigger another program dropped) is made again,
// and what it kept is made again from the rows (the takings' sums, the sort keys).
//
// Before that the opening checks the file (checkDatabaseFile in database_file.h): a damaged file,
// or one that is no database of this application, is never written to nor replaced in place: it
// is moved aside under a dated name, a new file is created, and takeDamagedNotice() tells what
// was kept where and how many unsent rows are lost with it.
class AppDatabase final : public sql::Database
{
    Q_OBJECT

public:
    // 2: room numbers are unique within their hotel (they were unique over every hotel).
    // 3: the lookup indexes of a hotel's volume and of its lists read page by page.
    // 4: no UNIQUE column or index: the file holds every record the server holds.
    // 5: the takings' lookups indexed.
    // 6: clients' names indexed in the order a reader gives them.
    // 7: the takings per hotel and local day, kept by triggers.
    // 8: the stays due for the automatic check-in and check-out indexed.
    // 9: nothing stored needs a function or collation of the application (clients' name keys,
    //    the takings' zone offsets in a table).
    // 10: rooms keep their numbers' sort key, indexed per hotel.
    // 11: the references, identity numbers and e-mails that writes and the sign-in look up indexed.
    // 12: a stay keeps the time its guest left.
    // 13: the stays indexed by length and counted per hotel and local day.
    // 14: the clients' lookup by id carries their names.
    // 15: a room's stays by arrival indexed with what the planning's tiles show.
    static constexpr int schemaVersion = 15;
    static QString fileName() { return QStringLiteral("quelmo_db.sqlite"); }

    AppDatabase(sql::LazyConnection connection, std::vector<SchemaEntity> entities,
                std::vector<SchemaStep> steps = appSchemaSteps(), QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(AppDatabase)

    // What the opening did with a damaged file, once: the next call gives nothing. Any thread.
    std::optional<DamagedDatabaseNotice> takeDamagedNotice();

    // The entities this database creates, tables first, then indexes, in creation order.
    const std::vector<SchemaEntity> &schemaEntities() const { return m_entities; }

    // The table descriptors, in creation order. Each is made once, on the first use of a getter,
    // and then the same object is returned for the life of the process (descriptors know no
    // database object: they are immutable values, safe to read from jobs on the worker too).
    // Include the table's header (data/database/tables/...) to use one.
    const GroupsTable &groups() const;
    const HotelsTable &hotels() const;
    const UsersTable &users() const;
    const ActivitiesTable &activities() const;
    const AmenitiesTable &amenities() const;
    const ClientsTable &clients() const;
    const ExtrasTable &extras() const;
    const RoomCategoriesTable &roomCategories() const;
    const RoomTypesTable &roomTypes() const;
    const RoomsTable &rooms() const;
    const ReservationsTable &reservations() const;
    const PaymentMethodsTable &paymentMethods() const;
    const PaymentsTable &payments() const;
    const ReservationExtrasTable &reservationExtras() const;
    const RoomAmenitiesTable &roomAmenities() const;
    const TasksTable &tasks() const;
    const SyncMetaTable &syncMeta() const;
    const RoomImagesTable &roomImages() const;

    // The index definitions, in creation order.
    const IndexDefinition &activityUserId() const { return appIndexes()[0]; }
    const IndexDefinition &clientGroupId() const { return appIndexes()[1]; }
    const IndexDefinition &extraHotelId() const { return appIndexes()[2]; }
    const IndexDefinition &hotelGroupId() const { return appIndexes()[3]; }
    const IndexDefinition &payResId() const { return appIndexes()[4]; }
    const IndexDefinition &payPmId() const { return appIndexes()[5]; }
    const IndexDefinition &resClientId() const { return appIndexes()[6]; }
    const IndexDefinition &resRoomId() const { return appIndexes()[7]; }
    const IndexDefinition &resextraExtraId() const { return appIndexes()[8]; }
    const IndexDefinition &resextraResId() const { return appIndexes()[9]; }
    const IndexDefinition &roomHotelId() const { return appIndexes()[10]; }
    const IndexDefinition &roomTypeId() const { return appIndexes()[11]; }
    const IndexDefinition &raRoomId() const { return appIndexes()[12]; }
    const IndexDefinition &taskAssignerId() const { return appIndexes()[13]; }
    const IndexDefinition &taskAssigneeId() const { return appIndexes()[14]; }
    const IndexDefinition &taskRoomId() const { return appIndexes()[15]; }
    const IndexDefinition &userHotelId() const { return appIndexes()[16]; }
    const IndexDefinition &roomImageId() const { return appIndexes()[17]; }
    const IndexDefinition &roomHotelNumber() const { return roomNumberPerHotelIndex(); }

    // Replaces the object that db() returns by a fresh one over "quelmo_db.sqlite" in `folder`
    // (tests: a temporary folder) with the given entities. The previous one is destroyed first.
    static AppDatabase &resetForTesting(const QString &folder,
                                        std::vector<SchemaEntity> entities = appSchemaEntities());

    // Puts `database` where db() finds it and returns the one that was there (tests that play two
    // machines in one process switch between their databases; nothing may be running on them).
    static std::unique_ptr<AppDatabase> swapForTesting(std::unique_ptr<AppDatabase> database);

    // The opening step: runs on the worker, inside the first job's opening. Throws sql::Error
    // when a step is missing or fails (nothing of the opening is kept then).
    static void migrate(sql::Connection &connection, const std::vector<SchemaEntity> &entities,
                        const std::vector<SchemaStep> &steps = appSchemaSteps());

private:
    AppDatabase(sql::LazyConnection connection, std::vector<SchemaEntity> entities,
                std::vector<SchemaStep> steps, std::shared_ptr<DamagedDatabaseReport> report,
                QObject *parent);

    const std::vector<SchemaEntity> m_entities;
    const std::shared_ptr<DamagedDatabaseReport> m_damage;
};

// The process-wide database, made on first use over openConnection() and appSchemaEntities(),
// and closed when the application object goes. Use on the UI thread.
AppDatabase &db();

} // namespace quelmo
