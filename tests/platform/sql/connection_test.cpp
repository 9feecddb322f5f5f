/*
 * Tests Connection as the SqlTest fixture's job lends it to a lambda. The tests cover changed-row
 * counts and last row ids, errors carrying SQLite codes, nested transactions that share one
 * outcome, all-or-nothing batches, the prepared-statement cache, reentrant iteration, in-place
 * cell reads, registered functions and collations, read transactions and page cache sizing. Most
 * tests run statements inside job and then check the file through the fixture's count, so each
 * check sees only what was committed. errorOf catches the sql::Error a call throws, and it turns a
 * missing throw into a test failure.
 */
#include "platform/sql/error.h"
#include "sql_fixture.h"
#include "support/scoped_time_zone.h"

#include <stdexcept>

using namespace quelmo;
using sql::Connection;

namespace {

// Inserts id and number. The constraint error below shows that number is UNIQUE, so reusing 101
// fails.
const QString s_insertRoom = QStringLiteral("INSERT INTO rooms (id, number) VALUES (?, ?)");

// Returns the sql::Error that f throws; other exceptions pass through. If nothing is thrown it
// records a failure and returns an Error with code 0, so the caller's checks still run and fail.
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
        // One statement inserts two rows, so changes() is 2 and lastInsertRowId is the second
        // row's id, 2 in a fresh table.
        c.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('a'), ('b')"));
        const qint64 inserted = c.changes();
        const qint64 rowId = c.lastInsertRowId();
        // With parameters, execute returns the changed-row count directly; both notes have an id
        // above 0.
        const qint64 updated = c.execute(QStringLiteral("UPDATE notes SET body = ? WHERE id > ?"), {"c", 0});
        return std::tuple(inserted, rowId, updated);
    });
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(rowId, 2);
    EXPECT_EQ(updated, 2);
}

TEST_F(SqlConnection, failuresCarrySqliteCodeMessageAndStatement)
{
    // Stores number 101 so the next insert collides on it.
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

    // Fewer values than placeholders fails with code::range.
    const sql::Error arity = errorOf([&] { job([](Connection &c) { c.execute(s_insertRoom, {"r3"}); }); });
    EXPECT_EQ(arity.code(), sql::code::range);

    // Text holding two statements is refused with misuse, and the count of 1 afterwards shows the
    // DROP never ran.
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
                         // Nests inside the outer transaction, so the depth inside it is 2.
                         outer.transaction([](Connection &inner) {
                             inner.execute(s_insertRoom, {"r2", "102"});
                             EXPECT_EQ(inner.transactionDepth(), 2);
                             throw std::runtime_error("inner failed");
                         });
                     });
                 }),
                 std::runtime_error);
    // The inner exception passes out through both transactions, and neither insert survives.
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
                // Runs after the failure was swallowed, yet the outer transaction still ends with
                // an abort error instead of committing, so r1 and r3 are lost too.
                outer.execute(s_insertRoom, {"r3", "103"});
            });
        });
    });
    EXPECT_EQ(doomed.code(), sql::code::abort);
    EXPECT_EQ(count(QStringLiteral("rooms")), 0);

    // The connection is usable again afterwards, and nested successes commit.
    job([](Connection &c) {
        // Both levels succeed, so both rows commit when the outer transaction ends.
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
    // The third statement repeats number 101, so the whole batch fails and the first two inserts
    // are undone too.
    EXPECT_THROW(test::await(database->batch(statements)), sql::Error);
    EXPECT_EQ(count(QStringLiteral("rooms")), 0);

    statements.pop_back();
    // Without the third statement the batch commits and returns the total of changed rows, 2.
    EXPECT_EQ(test::await(database->batch(statements)), 2);
    EXPECT_EQ(count(QStringLiteral("rooms")), 2);
}

TEST_F(SqlConnection, transactionLeftOpenByAJobIsRolledBackBeforeTheNext)
{
    job([](Connection &c) {
        // A raw BEGIN with no COMMIT, so the job ends with its transaction still open.
        c.execute(QStringLiteral("BEGIN"));
        c.execute(s_insertRoom, {"r1", "101"});
    });
    // The open transaction is rolled back before the next job, so r1 never reaches the file.
    EXPECT_EQ(count(QStringLiteral("rooms")), 0);
    EXPECT_FALSE(job([](Connection &c) { return c.inTransaction(); }));
}

TEST_F(SqlConnection, statementCacheDropsTheLeastRecentlyUsedBeyondCapacity)
{
    job([](Connection &c) {
        auto text = [](int i) { return QStringLiteral("SELECT %1 + ?").arg(i); };
        const int capacity = Connection::statementCacheCapacity;
        ASSERT_EQ(capacity, 64);
        // Fills the cache with 64 distinct texts, text 0 being the least recently used once the
        // loop ends.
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
            // Runs the same cached text while the outer iteration is still stepping through it.
            // The outer iteration still sees both rows, and 2 outer rows times 2 inner rows gives
            // 4.
            c.forEach(all, {}, [&](const sql::Row &) { ++inner; });
        });
        EXPECT_EQ(outer, 2);
        EXPECT_EQ(inner, 4);
    });
}

// A row read where it stands gives each value as stored, a text also as its UTF-8.
TEST_F(SqlConnection, aRowReadInPlaceGivesEachValueAsStored)
{
    struct Read
    {
        bool null;
        qint64 integer;
        QString text;
        QByteArray utf8;
    };
    const std::vector<Read> read = job([](Connection &c) {
        c.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('Yaoundé'), (''), (NULL), (12)"));
        std::vector<Read> found;
        // Cells reads the current row in place, so each value is copied into a Read before the
        // next row replaces it.
        c.forEachCells(QStringLiteral("SELECT body FROM notes ORDER BY id"), {}, [&](const sql::Cells &row) {
            // integer() is read only for non-NULL cells; the NULL row records 0.
            found.push_back({row.isNull(0), row.isNull(0) ? 0 : row.integer(0), row.text(0),
                             row.utf8(0).toByteArray()});
        });
        return found;
    });
    ASSERT_EQ(read.size(), 4u);
    EXPECT_FALSE(read[0].null);
    EXPECT_EQ(read[0].text, QStringLiteral("Yaoundé"));
    EXPECT_EQ(read[0].utf8, QStringLiteral("Yaoundé").toUtf8());
    EXPECT_FALSE(read[1].null);
    EXPECT_TRUE(read[1].text.isEmpty());
    EXPECT_TRUE(read[2].null);
    // NULL reads as a null QString, while row 1's empty text only needs to be empty.
    EXPECT_TRUE(read[2].text.isNull());
    EXPECT_FALSE(read[3].null);
    // The 12 inserted without quotes reads back as the integer 12.
    EXPECT_EQ(read[3].integer, 12);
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
    // The same search with a third argument of 1 returns 0, where the two-argument form returned
    // 1.
    EXPECT_EQ(row[5].toInt64(), 0);
    // Only checked as a count far above zero, so any current clock passes.
    EXPECT_GT(row[6].toInt64(), 1'600'000'000'000);
}

// Names in the order a French or English reader gives them, accents and case aside (SQLite's
// NOCASE folds ASCII only and puts "Élodie" after "Zoé"); room numbers in counting order.
TEST_F(SqlConnection, namesAndRoomNumbersSortAndMatchAsReadersExpect)
{
    // Fills a temp table with the values and returns them sorted by the given order. rowid breaks
    // ties, so equal keys keep their insertion order.
    const auto sorted = [this](const QString &order, const QStringList &values) {
        return job([=](Connection &c) {
            c.executeOnce(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS words (w TEXT)"));
            c.executeOnce(QStringLiteral("DELETE FROM words"));
            for (const QString &value : values)
                c.execute(QStringLiteral("INSERT INTO words (w) VALUES (?)"), {value});
            QStringList out;
            c.forEach(QStringLiteral("SELECT w FROM words ORDER BY ") + order + QStringLiteral(", rowid"), {},
                      [&](const sql::Row &row) { out.append(row[0].toText()); });
            return out;
        });
    };
    // Accents and case are set aside when comparing. Œ sorts as OE, so Oeil comes before Œuvre,
    // and Ca comes before Çava.
    EXPECT_EQ(sorted(QStringLiteral("w COLLATE names"),
                     {u"Zoé"_qs, u"élise"_qs, u"Œuvre"_qs, u"Eddy"_qs, u"Élodie"_qs, u"Émile"_qs, u"eric"_qs,
                      u"Ange"_qs, u"Ångström"_qs, u"Oeil"_qs, u"Çava"_qs, u"Ca"_qs}),
              (QStringList{u"Ange"_qs, u"Ångström"_qs, u"Ca"_qs, u"Çava"_qs, u"Eddy"_qs, u"élise"_qs,
                           u"Élodie"_qs, u"Émile"_qs, u"eric"_qs, u"Oeil"_qs, u"Œuvre"_qs, u"Zoé"_qs}));
    // Digit runs compare by value: 2 < 007 < 10 < 1000, and Suite 2 comes before Suite 10. Pure
    // numbers come before text, and a2 comes before A12 because 2 < 12.
    EXPECT_EQ(sorted(QStringLiteral("natural_key(w)"),
                     {u"304"_qs, u"102"_qs, u"10"_qs, u"2"_qs, u"A12"_qs, u"a2"_qs, u"101"_qs, u"B1"_qs,
                      u"007"_qs, u"1000"_qs, u"Suite 2"_qs, u"Suite 10"_qs}),
              (QStringList{u"2"_qs, u"007"_qs, u"10"_qs, u"101"_qs, u"102"_qs, u"304"_qs, u"1000"_qs,
                           u"a2"_qs, u"A12"_qs, u"B1"_qs, u"Suite 2"_qs, u"Suite 10"_qs}));

    const auto row = job([](Connection &c) {
        return *c.selectOne(QStringLiteral("SELECT instr(fold_text('Élodie Ndiaye'), fold_text('ELO')), "
                                           "instr(fold_text('Eric'), fold_text('éric')), fold_text(NULL), "
                                           "natural_key(NULL), 'Élodie' = 'elodie' COLLATE names"));
    });
    EXPECT_EQ(row[0].toInt64(), 1);
    // fold_text drops accents and case on both sides, so "éric" is found at position 1 of "Eric".
    EXPECT_EQ(row[1].toInt64(), 1);
    // Both functions give NULL for NULL.
    EXPECT_TRUE(row[2].isNull());
    EXPECT_TRUE(row[3].isNull());
    EXPECT_EQ(row[4].toInt64(), 0) << "names that fold alike still differ, so the order is total";
}

TEST_F(SqlConnection, localDayAndMonthFunctionsUseTheKeptLocalZone)
{
    const test::ScopedTimeZone douala("WAT-1"); // an hour ahead of UTC
    // 23:30 UTC on 31 March 2025 is 00:30 on 1 April in Douala.
    const qint64 late = QDateTime(QDate(2025, 3, 31), QTime(23, 30), Qt::UTC).toSecsSinceEpoch();
    const auto row = job([late](Connection &c) {
        return *c.selectOne(QStringLiteral("SELECT local_day(?), local_month(?), local_day(NULL)"),
                            {late, late});
    });
    // local_day counts days since 1970-01-01 in the local zone, so the UTC instant on 31 March
    // falls on 1 April.
    EXPECT_EQ(row[0].toInt64(), QDate(1970, 1, 1).daysTo(QDate(2025, 4, 1)));
    // local_month is year * 12 plus the zero-based month, so April 2025 gives 2025 * 12 + 3.
    EXPECT_EQ(row[1].toInt64(), 2025 * 12 + 3);
    EXPECT_TRUE(row[2].isNull());
}

// The statements of one read run in one read transaction (no write lock), which ends with it,
// also when the read fails; inside an open transaction a read simply joins it.
TEST_F(SqlConnection, aReadRunsItsStatementsInOneReadTransaction)
{
    QStringList trace;
    job([&trace](Connection &c) {
        c.execute(s_insertRoom, {"r1", "101"});
        c.setTrace([&trace](const QString &sql) { trace.append(sql); });
        // read wraps its lambda in a plain BEGIN and COMMIT, as the trace below shows.
        const auto rooms = c.read([](Connection &r) {
            const qint64 before = r.selectValue(QStringLiteral("SELECT COUNT(*) FROM rooms")).toInt64();
            EXPECT_TRUE(r.inTransaction());
            return before + r.selectValue(QStringLiteral("SELECT COUNT(*) FROM hotels")).toInt64();
        });
        EXPECT_EQ(rooms, 1);
        EXPECT_FALSE(c.inTransaction());
        // A failing read still ends its transaction before the error leaves.
        EXPECT_THROW(
            c.read([](Connection &r) { return r.selectValue(QStringLiteral("SELECT * FROM nowhere")); }),
            sql::Error);
        EXPECT_FALSE(c.inTransaction());
        c.transaction([](Connection &t) {
            // Inside a write transaction a read sends no BEGIN of its own, and the outer
            // transaction stays open.
            t.read([](Connection &r) { return r.selectValue(QStringLiteral("SELECT 1")); });
            EXPECT_TRUE(t.inTransaction());
        });
        c.setTrace({});
    });
    // The first four traced statements come from the first read. BEGIN IMMEDIATE appears once,
    // from the transaction call.
    ASSERT_GE(trace.size(), 4);
    EXPECT_EQ(trace.mid(0, 4),
              (QStringList{QStringLiteral("BEGIN"), QStringLiteral("SELECT COUNT(*) FROM rooms"),
                           QStringLiteral("SELECT COUNT(*) FROM hotels"), QStringLiteral("COMMIT")}));
    EXPECT_EQ(trace.filter(QStringLiteral("BEGIN IMMEDIATE")).size(), 1)
        << "only the write transaction locks";
}

// The page cache holds the file as it grows, within its bound, and never drops below SQLite's own.
TEST_F(SqlConnection, thePageCacheGrowsWithTheFileWithinItsBound)
{
    const QString path = m_dir.filePath(QStringLiteral("cache.sqlite"));
    const auto open = [&](qint64 bound) {
        sql::ConnectionOptions options;
        options.maxCacheBytes = bound;
        return Connection::open(path, options);
    };
    // Under a 64 MiB bound, an empty file starts at 2 MiB.
    auto connection = open(64 << 20);
    EXPECT_EQ(connection->cacheBytes(), 2 << 20);
    connection->execute(QStringLiteral("CREATE TABLE blobs (b BLOB)"));
    // Forty blobs of 256 KiB make a file of about 10 MiB.
    for (int i = 0; i < 40; ++i)
        connection->execute(QStringLiteral("INSERT INTO blobs VALUES (zeroblob(262144))"));
    connection->fitCacheToFile();
    // fitCacheToFile sizes the cache to the file plus a quarter, so 10 MiB becomes about 12.5 MiB,
    // within the 10 to 14 MiB checked.
    EXPECT_GE(connection->cacheBytes(), qint64(10) << 20) << "a 10 MiB file and a quarter more";
    EXPECT_LE(connection->cacheBytes(), qint64(14) << 20);
    connection.reset();
    // Reopening with a 4 MiB bound caps the cache there, although the file is larger.
    EXPECT_EQ(open(4 << 20)->cacheBytes(), 4 << 20) << "the bound holds";

    // A file of years (here 20 MiB) keeps the application's memory within 16 MiB of page cache.
    connection = Connection::open(path);
    for (int i = 0; i < 40; ++i)
        connection->execute(QStringLiteral("INSERT INTO blobs VALUES (zeroblob(262144))"));
    connection->fitCacheToFile();
    EXPECT_EQ(connection->cacheBytes(), qint64(16) << 20);
}
