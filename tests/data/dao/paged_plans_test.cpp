// Every list read page by page seeks to its next page: the statement of a page after the first,
// as the list runs it, is planned by SQLite as a search on an index in the list's order that starts
// at the last row's key, never a scan of the list's rows, a walk from the list's start nor a sort.

#include "dao_fixture.h"

#include "data/dao/activity_dao.h"
#include "data/dao/client_dao.h"
#include "data/dao/payment_dao.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/room_dao.h"
#include "data/dao/task_dao.h"
#include "platform/async/paged.h"
#include "platform/sql/connection.h"

#include <functional>
#include <memory>
#include <mutex>

using namespace quelmo;

namespace {

// Two full pages plus ten rows, so the first page can't be complete and the read from the end of
// the first page returns a full page, as `secondPageStatements` expects.
constexpr int s_rows = 2 * pageRows + 10;

// Each list's table gets `s_rows` rows of the same hotel or group, enough that the planner's
// choice for a mid-list page shows.
class PagedPlansTest : public test::DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        // The seeding runs in one `job` on the connection, before any test body reads a list.
        job([](sql::Connection &c) {
            // The counting prefix yields i = 1..`s_rows` and is put before each bulk insert below,
            // so each insert makes `s_rows` rows whose ids are a letter followed by i.
            const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                             "WHERE i < %1) ")
                                  .arg(s_rows);
            // The single parent rows that the generated rows refer to by id ('g1', 'h1', 'u1',
            // 'k1', 't1', 'm1').
            for (const char *insert : {
                     "INSERT INTO groups (id, name) VALUES ('g1', 'G')",
                     "INSERT INTO hotels (id, name, type, group_id) VALUES ('h1', 'H', 'hotel', 'g1')",
                     "INSERT INTO users (id, name, role, email, password, is_active, hotel_id) VALUES "
                     "('u1', 'Awa', 'admin', 'a@h', 'x', 1, 'h1')",
                     "INSERT INTO room_categories (id, label) VALUES ('k1', 'Standard')",
                     "INSERT INTO room_types (id, label, category_id) VALUES ('t1', 'Simple', 'k1')",
                     "INSERT INTO payment_methods (id, label) VALUES ('m1', 'Cash')",
                 })
                c.execute(QString::fromLatin1(insert));
            // Client names come from i * 37 % 101, so name order differs from id order: i = 3
            // gives 111 % 101 = 10, "Client 10". Dates grow with i, and reservation i points at
            // client i and room i.
            for (const char *insert : {
                     "INSERT INTO rooms (id, number, price, capacity, floor, hk_status, occ_status, type_id, "
                     "hotel_id) SELECT 'r' || i, i, 100, 2, 1, 'clean', 'available', 't1', 'h1' FROM n",
                     "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, "
                     "preferences, group_id) SELECT 'c' || i, i, 'Client ' || (i * 37 % 101), 'individual', "
                     "'', '', 'newClient', '', 'g1' FROM n",
                     "INSERT INTO reservations (id, created_at, reference, check_in, check_out, stay_status, "
                     "payment_status, is_cancelled, client_id, room_id) SELECT 's' || i, 1700000000 + i * 600, "
                     "'R' || i, 1700000000 + i * 86400, 1700086400 + i * 86400, 'expected', 'pending', 0, "
                     "'c' || i, 'r' || i FROM n",
                     "INSERT INTO payments (id, amount, date, reservation_id, payment_method_id) SELECT 'p' || "
                     "i, 100, 1700000000 + i * 3600, 's' || i, 'm1' FROM n",
                     "INSERT INTO activities (id, label, date, user_id) SELECT 'a' || i, 'clientCreated', "
                     "1700000000 + i * 60, 'u1' FROM n",
                     "INSERT INTO tasks (id, created_at, reference, label, description, status, priority, "
                     "due_date, room_id, assigner_id, assignee_id) SELECT 'k' || i, 1700000000 + i * 60, 'T' "
                     "|| i, 'L', 'D', 'todo', 'low', 1800000000, 'r' || i, 'u1', 'u1' FROM n",
                 })
                c.execute(n + QString::fromLatin1(insert));
        });
    }

    // The statements the database runs while `read` reads a list's second page by its key.
    template<class T>
    static QStringList secondPageStatements(Stream<Paged<T>> stream)
    {
        // The stream's first value carries the first page. It must not be complete, otherwise
        // there is no second page to plan.
        const Paged<T> look = test::firstValue(std::move(stream));
        EXPECT_FALSE(look.complete);
        // The trace callback runs on the connection while the test thread reads the result later,
        // so the list and the mutex that guards it live in a shared pair that both sides hold.
        auto traced = std::make_shared<std::pair<std::mutex, QStringList>>();
        job([traced](sql::Connection &c) {
            c.setTrace([traced](const QString &sql) {
                std::lock_guard lock(traced->first);
                traced->second.append(sql);
            });
        });
        // Offset and key are both given, so the list may seek from `lastKey` of the first page,
        // the read whose statements are recorded.
        const Page<T> second = test::await(look.page({.offset = pageRows, .after = look.head.lastKey}, pageRows));
        EXPECT_EQ(second.rows.size(), pageRows);
        // Tracing stops before the list is copied, so no later statement is appended while the
        // lock is held.
        job([](sql::Connection &c) { c.setTrace({}); });
        std::lock_guard lock(traced->first);
        return traced->second;
    }
};

} // namespace

TEST_F(PagedPlansTest, everyListSeeksItsNextPageOnAnIndexOfItsOrder)
{
    // One list per case: its name for the failure trace, the table its plan must not scan, and the
    // read that returns its traced statements.
    struct Case
    {
        const char *list;
        QString table; // the list's rows
        std::function<QStringList()> read;
    };
    const QString hotel = QStringLiteral("h1");
    const Case cases[] = {
        {"client register", QStringLiteral("clients"),
         [&] { return secondPageStatements(ClientDao::watchRegister(QStringLiteral("g1"), hotel, std::nullopt)); }},
        {"payments", QStringLiteral("payments"),
         [&] { return secondPageStatements(PaymentDao::watchPages(hotel, std::nullopt, std::nullopt)); }},
        {"journal", QStringLiteral("activities"),
         [&] { return secondPageStatements(ActivityDao::watchPages(hotel, std::nullopt)); }},
        {"tasks", QStringLiteral("tasks"),
         [&] { return secondPageStatements(TaskDao::watchPages(hotel, std::nullopt)); }},
        {"reservations", QStringLiteral("reservations"),
         [&] { return secondPageStatements(ReservationDao::watchPages(std::nullopt, hotel)); }},
        {"room cards", QStringLiteral("rooms"),
         [&] { return secondPageStatements(RoomDao::watchCards(hotel, std::nullopt)); }},
    };
    // Each case reads its own second page, so each one traces only its own statements.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        // The page's own statement: the one that compares the list's key with the last row's.
        QStringList paged;
        // Only the keyed page's statement holds the `page_key_0` placeholder in a row comparison
        // with ") > (" or ") < ("; the other traced statements are skipped.
        for (const QString &statement : c.read())
            if (statement.contains(QLatin1String("page_key_0")) &&
                (statement.contains(QLatin1String(") > (")) || statement.contains(QLatin1String(") < ("))))
                paged.append(statement);
        // Exactly one keyed statement: none would mean the page was not read by key, and two would
        // leave it unclear which plan to check.
        ASSERT_EQ(paged.size(), 1);
        const QStringList steps = plan(paged.front());
        // The plan's steps are joined so that each check sees the whole plan and each failure
        // prints it.
        const QString joined = steps.join(QStringLiteral(" | "));
        // SQLite's plan names a sort with this phrase. Its absence means the index already gives
        // the list's order.
        EXPECT_FALSE(joined.contains(QLatin1String("TEMP B-TREE FOR ORDER BY"))) << joined.toStdString();
        // The `\b` stops the pattern matching only part of a longer table name, so only a scan of
        // the list's own table fails.
        EXPECT_FALSE(joined.contains(QRegularExpression(QStringLiteral("SCAN %1\\b").arg(c.table))))
            << joined.toStdString();
        // Sought: the index's search bounds the key ("name_key>?"), not only the rows' hotel or group.
        EXPECT_TRUE(joined.contains(
            QRegularExpression(QStringLiteral(R"re(SEARCH %1 USING (COVERING )?INDEX \w+ \([^)]*\w[<>]\?\))re").arg(c.table))))
            << joined.toStdString();
    }
}
