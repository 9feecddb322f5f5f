#include "platform/sql/error.h"
#include "sql_fixture.h"

#include <stdexcept>

using namespace quelmo;
using sql::Connection;

namespace {

const QString s_insertRoom = QStringLiteral("INSERT INTO rooms (id, number) VALUES (?, ?)");

template<class F>
sql::Error errorOf(F &&f)
{
    try {
        f();
    } catch (const sql::Error &e) {
        return e;
    }
    ADD_FAILURE() << "no sql::Error was thrown";
    return sql::Error(0, {});
}

} // namespace

using SqlConnection = test::SqlTest;

TEST_F(SqlConnection, executeReportsChangedRowsAndLastRowId)
{
    const auto [inserted, rowId, updated] = job([](Connection &c) {
        c.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('a'), ('b')"));
        const qint64 inserted = c.changes();
        const qint64 rowId = c.lastInsertRowId();
        const qint64 updated = c.execute(QStringLiteral("UPDATE notes SET body = ? WHERE id > ?"), {"c", 0});
        return std::tuple(inserted, rowId, updated);
    });
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(rowId, 2);
    EXPECT_EQ(updated, 2);
}

TEST_F(SqlConnection, failuresCarrySqliteCodeMessageAndStatement)
{
    job([](Connection &c) { c.execute(s_insertRoom, {"r1", "101"}); });

    const sql::Error unique = errorOf([&] {
        job([](Connection &c) { c.execute(s_insertRoom, {"r2", "101"}); });
    });
    EXPECT_EQ(unique.code(), 19);           // SQLITE_CONSTRAINT
    EXPECT_EQ(unique.extendedCode(), 2067); // SQLITE_CONSTRAINT_UNIQUE
    EXPECT_TRUE(unique.message().contains(QStringLiteral("UNIQUE constraint failed: rooms.number")));
    EXPECT_EQ(unique.sql(), s_insertRoom);
    EXPECT_NE(std::string(unique.what()).find("2067"), std::string::npos);

    const sql::Error syntax =
        errorOf([&] { job([](Connection &c) { c.execute(QStringLiteral("SELEC 1")); }); });
    EXPECT_EQ(syntax.code(), 1); // SQLITE_ERROR

    const sql::Error arity = errorOf([&] { job([](Connection &c) { c.execute(s_insertRoom, {"r3"}); }); });
    EXPECT_EQ(arity.code(), sql::code::range);

    const sql::Error two =
        errorOf([&] { job([](Connection &c) { c.execute(QStringLiteral("SELECT 1; DROP TABLE rooms")); }); });
    EXPECT_EQ(two.code(), sql::code::misuse);
    EXPECT_EQ(count(QStringLiteral("rooms")), 1);
}

TEST_F(SqlConnection, nestedTransactionFailureRollsBackTheOuterOne)
{
    EXPECT_THROW(job([](Connection &c) {
                     c.transaction([](Connection &outer) {
                         outer.execute(s_insertRoom, {"r1", "101"});
                         outer.transaction([](Connection &inner) {
                             inner.execute(s_insertRoom, {"r2", "102"});
                             EXPECT_EQ(inner.transactionDepth(), 2);
                             throw std::runtime_error("inner failed");
                         });
                     });
                 }),
                 std::runtime_error);
    EXPECT_EQ(count(QStringLiteral("rooms")), 0);
}

TEST_F(SqlConnection, caughtNestedFailureStillRollsBackEverything)
{
    const sql::Error doomed = errorOf([&] {
        job([](Connection &c) {
            c.transaction([](Connection &outer) {
                outer.execute(s_insertRoom, {"r1", "101"});
                try {
                    outer.transaction([](Connection &inner) {
                        inner.execute(s_insertRoom, {"r2", "101"}); // UNIQUE violation
                    });
                } catch (const sql::Error &) {
                    // swallowed: the outer transaction must still not commit
                }
                outer.execute(s_insertRoom, {"r3", "103"});
            });
        });
    });
    EXPECT_EQ(doomed.code(), sql::code::abort);
    EXPECT_EQ(count(QStringLiteral("rooms")), 0);

    // The connection is usable again afterwards, and nested successes commit.
    job([](Connection &c) {
        c.transaction([](Connection &outer) {
            outer.execute(s_insertRoom, {"r1", "101"});
            outer.transaction([](Connection &inner) { inner.execute(s_insertRoom, {"r2", "102"}); });
        });
        EXPECT_FALSE(c.inTransaction());
    });
    EXPECT_EQ(count(QStringLiteral("rooms")), 2);
}

TEST_F(SqlConnection, batchIsAllOrNothing)
{
    std::vector<sql::Statement> statements = {
        {s_insertRoom, {"r1", "101"}},
        {s_insertRoom, {"r2", "102"}},
        {s_insertRoom, {"r3", "101"}},
    };
    EXPECT_THROW(test::await(database->batch(statements)), sql::Error);
    EXPECT_EQ(count(QStringLiteral("rooms")), 0);

    statements.pop_back();
    EXPECT_EQ(test::await(database->batch(statements)), 2);
    EXPECT_EQ(count(QStringLiteral("rooms")), 2);
}

TEST_F(SqlConnection, transactionLeftOpenByAJobIsRolledBackBeforeTheNext)
{
    job([](Connection &c) {
        c.execute(QStringLiteral("BEGIN"));
        c.execute(s_insertRoom, {"r1", "101"});
    });
    EXPECT_EQ(count(QStringLiteral("rooms")), 0);
    EXPECT_FALSE(job([](Connection &c) { return c.inTransaction(); }));
}

TEST_F(SqlConnection, statementCacheDropsTheLeastRecentlyUsedBeyondCapacity)
{
    job([](Connection &c) {
        auto text = [](int i) { return QStringLiteral("SELECT %1 + ?").arg(i); };
        const int capacity = Connection::statementCacheCapacity;
        ASSERT_EQ(capacity, 64);
        for (int i = 0; i < capacity; ++i)
            c.selectValue(text(i), {1});
        EXPECT_EQ(c.cachedStatementCount(), capacity);

        // Using statement 0 again makes it the most recent, and prepares nothing.
        const quint64 prepared = c.prepareCount();
        EXPECT_EQ(c.selectValue(text(0), {1}).toInt64(), 1);
        EXPECT_EQ(c.prepareCount(), prepared);

        // The 65th drops statement 1, now the least recently used.
        c.selectValue(text(capacity), {1});
        EXPECT_EQ(c.cachedStatementCount(), capacity);
        EXPECT_TRUE(c.isCached(text(0)));
        EXPECT_FALSE(c.isCached(text(1)));
        EXPECT_TRUE(c.isCached(text(2)));
        EXPECT_TRUE(c.isCached(text(capacity)));

        // Running a dropped one prepares it again.
        c.selectValue(text(1), {1});
        EXPECT_EQ(c.prepareCount(), prepared + 2);
        EXPECT_FALSE(c.isCached(text(2)));
    });
}

TEST_F(SqlConnection, aStatementRunAgainInsideItsOwnRowCallbackWorks)
{
    job([](Connection &c) {
        c.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('a'), ('b')"));
        const QString all = QStringLiteral("SELECT id FROM notes ORDER BY id");
        int outer = 0, inner = 0;
        c.forEach(all, {}, [&](const sql::Row &) {
            ++outer;
            c.forEach(all, {}, [&](const sql::Row &) { ++inner; });
        });
        EXPECT_EQ(outer, 2);
        EXPECT_EQ(inner, 4);
    });
}

TEST_F(SqlConnection, scalarFunctionsAreRegistered)
{
    const auto row = job([](Connection &c) {
        return *c.selectOne(QStringLiteral(
            "SELECT power(2, 10), sqrt(16.0), round(sin(0) + cos(0), 6), 'Chambre 12' REGEXP '^Ch.*[0-9]+$', "
            "contains('Hello', 'ELL'), contains('Hello', 'ELL', 1), current_time_millis()"));
    });
    EXPECT_EQ(row[0].toDouble(), 1024.0);
    EXPECT_EQ(row[1].toDouble(), 4.0);
    EXPECT_EQ(row[2].toDouble(), 1.0);
    EXPECT_EQ(row[3].toInt64(), 1);
    EXPECT_EQ(row[4].toInt64(), 1);
    EXPECT_EQ(row[5].toInt64(), 0);
    EXPECT_GT(row[6].toInt64(), 1'600'000'000'000);
}
