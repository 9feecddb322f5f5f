#pragma once

#include "platform/sql/database.h"
#include "support/async_test.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace quelmo::test {

// A database on a fresh file in a temporary folder, served by the real worker, with a small
// schema of its own: hotels, rooms (UNIQUE number) and notes (integer key).
class SqlTest : public ::testing::Test
{
protected:
    static void createSchema(sql::Connection &connection)
    {
        connection.executeOnce(
            QStringLiteral("CREATE TABLE hotels (id TEXT PRIMARY KEY, name TEXT NOT NULL)"));
        connection.executeOnce(
            QStringLiteral("CREATE TABLE rooms (id TEXT PRIMARY KEY, number TEXT NOT NULL UNIQUE, "
                           "floor INTEGER NOT NULL DEFAULT 0, hotel_id TEXT)"));
        connection.executeOnce(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body)"));
    }

    std::unique_ptr<sql::Database> makeDatabase(sql::OpenCallback onOpen = createSchema,
                                                const QString &name = QStringLiteral("test.sqlite"))
    {
        const QString path = m_dir.filePath(name);
        return std::make_unique<sql::Database>(
            sql::LazyConnection{.filePath = [path] { return path; }, .trace = {}}, std::move(onOpen));
    }

    void SetUp() override { database = makeDatabase(); }

    // Runs a job to its end and returns its result (or rethrows its exception).
    template<class F>
    auto job(F fn)
    {
        return await(database->run(std::move(fn)));
    }

    qint64 count(const QString &table)
    {
        return job([table](sql::Connection &c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt64();
        });
    }

    // Lets every job already sent finish, every re-run they cause start and finish too.
    void settle()
    {
        job([](sql::Connection &) {});
        drainEvents();
        job([](sql::Connection &) {});
        drainEvents();
    }

    TempDir m_dir;
    std::unique_ptr<sql::Database> database;
};

} // namespace quelmo::test
