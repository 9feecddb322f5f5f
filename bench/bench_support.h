#pragma once

// What the benchmarks over the application's screens share: awaiting a task, the process's
// resident memory and its peak, running the event loop until a condition holds, and the setup of a
// small hotel of their own (a fresh database and preferences, the hotel "h1" and its rooms).
//
// Resident memory is read from /proc/self/status and its peak reset through /proc/self/clear_refs
// (Linux); elsewhere the figures read 0.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "data/local_storage/storage_service.h"
#include "platform/storage/memory_secure_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <functional>
#include <memory>

namespace quelmo::bench {

template<class T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The time the calling thread has run on a core: beside a step's time, what of it the GUI thread
// worked (the rest it waited, for another thread or for a core). 0 where it cannot be read.
inline qint64 threadCpuNs()
{
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return 0;
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A resident-memory figure of this process ("VmRSS", "VmHWM"), in MiB; 0 where it cannot be read.
inline double residentMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the peak (VmHWM) again from the present resident memory.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Runs the event loop until `done` holds, or `timeoutMs` pass.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Opens a fresh database and preferences file in `dir`, the secrets kept in memory.
inline void openFreshStorage(const QTemporaryDir &dir)
{
    AppDatabase::resetForTesting(dir.path());
    StorageService::setSecureStoreForTesting(std::make_shared<storage::MemorySecureStore>());
    await(StorageService::init(dir.filePath(QStringLiteral("preferences.ini"))));
}

struct BenchHotel
{
    QString group, roomType;
};

// Writes, in the job of `c`, the hotel "h1" (Hôtel du Lac) of the group "Groupe" with one room
// category and the room type "Double".
inline BenchHotel insertBenchHotel(sql::Connection &c)
{
    BenchHotel ids;
    ids.group = insert(c, GroupsCompanion{.name = Value(QStringLiteral("Groupe"))});
    HotelsCompanion hotel{.name = Value(QStringLiteral("Hôtel du Lac")),
                          .type = Value(HotelType::hotel),
                          .groupId = Value(ids.group)};
    hotel.id = Value(QStringLiteral("h1"));
    insert(c, hotel);
    const QString category = insert(c, RoomCategoriesCompanion{.label = Value(QStringLiteral("Chambres"))});
    ids.roomType =
        insert(c, RoomTypesCompanion{.label = Value(QStringLiteral("Double")), .categoryId = Value(category)});
    return ids;
}

// Writes, in the job of `c`, the room numbered 101 + `index` of the hotel "h1": a clean, free
// double at 25,000 a night on `floor`.
inline QString insertBenchRoom(sql::Connection &c, const QString &typeId, int index, qint64 floor = 1)
{
    return insert(c, RoomsCompanion{.number = Value(QString::number(101 + index)),
                                    .price = Value(25000.0),
                                    .capacity = Value(2),
                                    .floor = Value(floor),
                                    .hkStatus = Value(HKStatus::clean),
                                    .occStatus = Value(OccupancyStatus::available),
                                    .typeId = Value(typeId),
                                    .hotelId = Value(QStringLiteral("h1"))});
}

} // namespace quelmo::bench
