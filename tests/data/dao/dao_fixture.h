#pragma once

// A fresh database in a temporary folder per test, with small seeding and inspection helpers
// that write and read rows directly (not through the data-access objects under test).

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "platform/async/stream.h"
#include "platform/clock.h"
#include "platform/sql/error.h"
#include "data/database/integrity.h"
#include "support/async_test.h"
#include "support/builders.h"
#include "support/temp_dir.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace quelmo::test {

// Listens to a watched query for as long as it lives and keeps its latest value.
template<class T>
class Watcher
{
public:
    explicit Watcher(Stream<T> stream)
        : m_stream(std::move(stream))
    {
        m_subscription = m_stream.listen([this](const T &value) { m_latest = value; },
                                         [](std::exception_ptr) { ADD_FAILURE() << "the query failed"; });
    }

    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    // The latest value once one has come and `done` holds for it.
    T latest(const std::function<bool(const T &)> &done = [](const T &) { return true; })
    {
        EXPECT_TRUE(spinUntil([&] { return m_latest && done(*m_latest); }));
        return m_latest.value_or(T());
    }

private:
    Stream<T> m_stream; // keeps the query running
    Subscription m_subscription;
    std::optional<T> m_latest;
};

template<class T>
T firstValue(Stream<T> stream)
{
    return Watcher<T>(std::move(stream)).latest();
}

class DaoTest : public ::testing::Test
{
protected:
    void SetUp() override { AppDatabase::resetForTesting(m_dir.path()); }

    // Runs a job on the database and returns its result.
    template<class F>
    static auto job(F f) { return test::job(std::move(f)); }

    // SQLite's plan of a statement, one line per step.
    static QStringList plan(const QString &statement)
    {
        return job([statement](sql::Connection &c) {
            QStringList steps;
            // Unbound: SQLite's plan does not depend on the values.
            const std::vector<sql::Value> nulls(size_t(statement.count(u'?')));
            c.forEach(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, nulls,
                      [&](const sql::Row &row) { steps.append(row[3].toText()); });
            return steps;
        });
    }

    static QString seedGroup(const QString &name = QStringLiteral("Groupe Awa"))
    {
        return seed(GroupRow{.name = name});
    }

    static QString seedHotel(const QString &name, const QString &groupId)
    {
        return seed(HotelRow{.groupId = groupId, .name = name});
    }

    static QString seedUser(const QString &email, const QString &hotelId,
                            const QString &passwordHash = QStringLiteral("not-a-hash"))
    {
        return seed(UserRow{.email = email,
                            .hotelId = hotelId,
                            .name = QStringLiteral("Awa"),
                            .password = passwordHash,
                            .phone = QStringLiteral("690000000")});
    }

    static QString seedClient(const QString &idNumber, const QString &groupId)
    {
        return seed(ClientRow{.idNumber = idNumber, .groupId = groupId});
    }

    static QString seedRoom(const QString &number, const QString &hotelId)
    {
        return seed(RoomRow{.number = number,
                            .typeId = QStringLiteral("type-1"),
                            .hotelId = hotelId,
                            .price = 15000.0,
                            .synced = false});
    }

    static QString seedReservation(const QString &reference, const QString &clientId, const QString &roomId,
                                   StayStatus status = StayStatus::expected, bool cancelled = false)
    {
        const QDateTime checkIn = QDateTime(QDate(2025, 3, 1), QTime(12, 0));
        return seed(StayRow{.roomId = roomId,
                            .clientId = clientId,
                            .checkIn = checkIn,
                            .checkOut = checkIn.addDays(2),
                            .stayStatus = status,
                            .cancelled = cancelled,
                            .reference = reference});
    }

    static QString seedMethod(const QString &label = QStringLiteral("Cash"))
    {
        return seed(MethodRow{.label = label});
    }

    static QString seedPayment(const QString &reservationId, const QString &methodId, double amount,
                               const QDateTime &date)
    {
        return seed(PaymentRow{.reservationId = reservationId, .methodId = methodId, .amount = amount, .date = date});
    }

    // Soft-deletes a row of any synchronised table, as the synchronisation's pull would.
    template<class R>
    static void softDelete(const QString &id)
    {
        using C = typename R::Companion;
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000);
        job([=](sql::Connection &c) { return update(c, C{.deletedAt = Value(when)}, col(&R::id).eq(id)); });
    }

    template<class R>
    static std::optional<R> stored(const QString &id)
    {
        return job([id](sql::Connection &c) {
            const DescriptorOfRecord<R> table;
            return readRecord(c, table, table.select().where(col(&R::id).eq(id)));
        });
    }

    static qint64 count(const QString &table)
    {
        return job([table](sql::Connection &c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + sql::quoteIdentifier(table))
                .toInt64();
        });
    }

    // The journal's codes in the order they were written.
    static QStringList journal()
    {
        return job([](sql::Connection &c) {
            QStringList labels;
            for (const Activity &a :
                 readRecords(c, ActivitiesTable(),
                             ActivitiesTable().select().orderBy(sql::Expr::column(QStringLiteral("rowid")))))
                labels.append(a.label);
            return labels;
        });
    }

    TempDir m_dir;
};

// The places most writes need: a group with one hotel, the user acting in it and one room.
class SeededDaoTest : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        m_group = seedGroup();
        m_hotel = seedHotel(QStringLiteral("Hôtel du Lac"), m_group);
        m_actor = seedUser(QStringLiteral("admin@example.org"), m_hotel);
        m_room = seedRoom(QStringLiteral("101"), m_hotel);
    }

    QString m_group, m_hotel, m_actor, m_room;
};

} // namespace quelmo::test
