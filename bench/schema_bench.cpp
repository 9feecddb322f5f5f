// The typed schema layer beside hand-written mapping over the same connection, in the same run:
// reading 10,000 "rooms" rows into records (descriptor by result-column name vs. a mapping by
// column index), a joined read of rooms with their room types, and 10,000 typed inserts (integrity
// check, client-side defaults, statement text) vs. execute(sql, params) with the same values.
// Both sides run on one sql::Connection on this thread, so the worker's trip is not measured.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables/room_table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace quelmo;

namespace {

// Builds one read database in a temporary directory, runs five benchmarks through a reporter that
// stores each one's per-iteration time, then prints three ratios from those times. The three read
// benchmarks share s_read and its fixed 10,000 rooms. The two insert benchmarks make a new
// migrated file for every iteration. s_dir must be set before any connection is opened, so main
// sets it before calling fillReadDatabase.
constexpr int s_rows = 10'000;

// Points at main's QTemporaryDir and stays null until main sets it, so freshConnection must not
// run before that.
QTemporaryDir *s_dir = nullptr;
std::unique_ptr<sql::Connection> s_read;
// Keyed by the short labels from RatioReporter; a label never stored reads back as 0 through
// operator[], which ratio treats as no result.
std::map<std::string, double> s_ns;

std::unique_ptr<sql::Connection> freshConnection(const QString &name)
{
    auto connection = sql::Connection::open(s_dir->filePath(name));
    // Migrating every new file ensures the rooms and room types tables exist before the first
    // insert or read.
    AppDatabase::migrate(*connection, appSchemaEntities());
    return connection;
}

RoomsCompanion roomRow(int i)
{
    // Values derive from i: for i = 23 the id is "room-23", the price is 15023.0, the floor is 3
    // and the typeId is "type-3".
    return {.id = Value(QStringLiteral("room-%1").arg(i)),
            .number = Value(QString::number(i)),
            .price = Value(15000.0 + i),
            .capacity = Value(2),
            .floor = Value(i % 5),
            .hkStatus = Value(HKStatus::toInspect),
            .occStatus = Value(OccupancyStatus::available),
            .typeId = Value(QStringLiteral("type-%1").arg(i % 10)),
            .hotelId = Value(QStringLiteral("hotel"))};
}

void fillReadDatabase()
{
    s_read = freshConnection(QStringLiteral("read.sqlite"));
    s_read->transaction([](sql::Connection &c) {
        // The ten type ids cover every i % 10 used by roomRow, so each room matches exactly one
        // type in the joined read.
        for (int t = 0; t < 10; ++t)
            insert(c, RoomTypesCompanion{.id = Value(QStringLiteral("type-%1").arg(t)),
                                         .label = Value(QStringLiteral("Type %1").arg(t)),
                                         .categoryId = Value(QStringLiteral("cat"))});
        for (int i = 0; i < s_rows; ++i)
            insert(c, roomRow(i));
    });
}

void record(benchmark::State &state)
{
    // Items are iterations times s_rows, so the items/s column counts rows: 5 iterations report
    // 50,000 items.
    state.SetItemsProcessed(state.iterations() * s_rows);
}

// The baseline: a mapping written by hand, by column index.
void BM_ReadRoomsByHand(benchmark::State &state)
{
    // The hand mapping relies on the column order the migration creates: id, synced, createdAt,
    // updatedAt and deletedAt, then the room's own fields. A change to that order shifts every
    // index below.
    const QString sql = QStringLiteral("SELECT * FROM \"rooms\"");
    for (auto _ : state) {
        QList<Room> rooms;
        s_read->forEach(sql, {}, [&](const sql::Row &r) {
            rooms.append(Room{.id = r[0].toText(),
                              .synced = r[1].toBool(),
                              .createdAt = r[2].toDateTime(),
                              .updatedAt = r[3].toDateTime(),
                              .deletedAt = r[4].isNull() ? std::nullopt : std::optional(r[4].toDateTime()),
                              .number = r[5].toText(),
                              .price = r[6].toDouble(),
                              .capacity = r[7].toInt64(),
                              .floor = r[8].toInt64(),
                              .hkStatus = enumFromConstantName<HKStatus>(r[9].toText()),
                              .occStatus = enumFromConstantName<OccupancyStatus>(r[10].toText()),
                              .typeId = r[11].toText(),
                              .hotelId = r[12].toText()});
        });
        // Keeps the list alive as an observable result, so the mapping work cannot be dropped.
        benchmark::DoNotOptimize(rooms);
    }
    record(state);
}

void BM_ReadRoomsTyped(benchmark::State &state)
{
    const RoomsTable rooms;
    // The statement is built once, outside the loop, so only reading and mapping are timed.
    const sql::Statement select = rooms.select().build();
    for (auto _ : state)
        benchmark::DoNotOptimize(readRecords(*s_read, rooms, select));
    record(state);
}

void BM_ReadRoomsWithTypesJoined(benchmark::State &state)
{
    JoinedSelect query{RoomsTable()};
    // Pairs each room with the room type whose id equals its typeId.
    query.join(RoomTypesTable(), col(&RoomType::id).eq(col(&Room::typeId)));
    for (auto _ : state)
        benchmark::DoNotOptimize(query.read(*s_read));
    record(state);
}

// Each iteration inserts s_rows rows, via insertRow(connection, i), into a new file, in one
// transaction.
template<class F>
void insertRooms(benchmark::State &state, F insertRow)
{
    for (auto _ : state) {
        // Creating and migrating the file is left out of the timing. A new file per iteration lets
        // ids room-0 to room-9999 repeat without clashing, and the UUID name keeps the files
        // apart.
        state.PauseTiming();
        auto connection = freshConnection(QUuid::createUuid().toString(QUuid::Id128) + ".sqlite");
        state.ResumeTiming();
        connection->transaction([&](sql::Connection &c) {
            for (int i = 0; i < s_rows; ++i)
                insertRow(c, i);
        });
    }
    record(state);
}

void BM_InsertRoomsByHand(benchmark::State &state)
{
    const QString sql = QStringLiteral(
        "INSERT INTO \"rooms\" (\"id\", \"number\", \"price\", \"capacity\", \"floor\", \"hk_status\", "
        "\"occ_status\", \"type_id\", \"hotel_id\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insertRooms(state, [&](sql::Connection &c, int i) {
        // Enums go in as their constant names, the same text the hand read turns back into enums.
        // Synced and the timestamp columns are left out of the statement.
        c.execute(sql, {QStringLiteral("room-%1").arg(i), QString::number(i), 15000.0 + i, 2, i % 5,
                        QStringLiteral("toInspect"), QStringLiteral("available"),
                        QStringLiteral("type-%1").arg(i % 10), QStringLiteral("hotel")});
    });
}

void BM_InsertRoomsTyped(benchmark::State &state)
{
    // Uses the same roomRow values as the fill, so both insert sides write identical data.
    insertRooms(state, [](sql::Connection &c, int i) { insert(c, roomRow(i)); });
}

BENCHMARK(BM_ReadRoomsByHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRoomsTyped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRoomsWithTypesJoined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRoomsByHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRoomsTyped)->Unit(benchmark::kMillisecond);

// Keeps the mean time of each run under its short name, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Prints the normal console output first, then records times.
        ConsoleReporter::ReportRuns(runs);
        static const std::map<std::string, std::string> names{{"BM_ReadRoomsByHand", "read by hand"},
                                                              {"BM_ReadRoomsTyped", "read typed"},
                                                              {"BM_ReadRoomsWithTypesJoined", "read joined"},
                                                              {"BM_InsertRoomsByHand", "insert by hand"},
                                                              {"BM_InsertRoomsTyped", "insert typed"}};
        for (const Run &run : runs) {
            const auto name = names.find(run.run_name.function_name);
            // A later matching run overwrites an earlier one under the same label.
            if (name != names.end() && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                s_ns[name->second] = run.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    s_dir = &dir;
    fillReadDatabase();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Example: 12 ms typed against 8 ms by hand gives 1.50x. If a benchmark was filtered out, its
    // time reads as 0 and the ratio prints 0.00x.
    const auto ratio = [](const char *layer, const char *bare) {
        const double b = s_ns[bare];
        return b > 0 ? s_ns[layer] / b : 0.0;
    };
    std::printf("\nratios (typed / by hand): read %.2fx, insert %.2fx; joined read of two tables / typed "
                "read of one: %.2fx\n",
                ratio("read typed", "read by hand"), ratio("insert typed", "insert by hand"),
                ratio("read joined", "read typed"));
    // Closes the read connection while its temporary directory still exists, since dir is
    // destroyed when main returns.
    s_read.reset();
    return 0;
}
