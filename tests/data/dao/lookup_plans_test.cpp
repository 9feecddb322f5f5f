// What a desk writes and what the sign-in reads never walk a table that grows with the hotel's
// history: every statement the data access runs for them, as the connection runs it, is planned by
// SQLite as a search on an index or a key for those tables.

#include "stays_fixture.h"

#include "base/custom_exception.h"
#include "data/dao/client_dao.h"
#include "data/dao/payment_dao.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/room_dao.h"
#include "data/dao/task_dao.h"
#include "data/dao/user_dao.h"
#include "platform/sql/connection.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <memory>
#include <mutex>

using namespace quelmo;

namespace {

// The tables whose rows grow with the hotel's history, or whose lookups a write or the sign-in
// makes by a value other than the key.
const QSet<QString> s_growing{"reservations", "payments",   "tasks", "clients",
                              "activities",   "reservation_extras", "users"};

// Each test traces the statements a data-access call makes the connection run. It then asks SQLite
// to explain each one with EXPLAIN QUERY PLAN and checks the plan steps reported for the tables
// that matter.
class LookupPlansTest : public test::StaysTest
{
protected:
    void SetUp() override
    {
        StaysTest::SetUp();
        // m_room has no history, so the bookings below fit in it. m_other holds the thirty past
        // stays and, in one test, thirty future ones too.
        m_room = room(QStringLiteral("101"));
        m_other = room(QStringLiteral("102"));
        m_guest = client(QStringLiteral("CNI-1"));
        // Some history, so that a scan and a search differ in SQLite's estimates.
        for (int i = 0; i < 30; ++i)
            stay(m_other, client(QStringLiteral("CNI-H%1").arg(i)),
                 {.checkIn = at(1, 12, 1).addDays(-3 * i), .checkOut = at(2, 12, 1).addDays(-3 * i),
                  .status = StayStatus::checkedOut});
    }

    // The statements that `act` makes the connection run, in order.
    static QStringList traced(const std::function<void()> &act)
    {
        // The list and its mutex sit behind a shared pointer that the callback copies. The
        // connection keeps the callback and calls it wherever it runs its statements, while the
        // test thread reads the list at the end; hence the lock.
        auto seen = std::make_shared<std::pair<std::mutex, QStringList>>();
        // The trace is installed and removed through jobs of their own. Everything act submits
        // between them is recorded as the connection runs it, SELECTs included.
        job([seen](sql::Connection &c) {
            c.setTrace([seen](const QString &sql) {
                std::lock_guard lock(seen->first);
                seen->second.append(sql);
            });
        });
        act();
        // Cleared before the list is read, so no statement run after act is added to the result.
        job([](sql::Connection &c) { c.setTrace({}); });
        std::lock_guard lock(seen->first);
        return seen->second;
    }

    // The steps of SQLite's plan of `statement` that read every row of a growing table (by itself or
    // through a whole index), named by table.
    static QStringList fullScans(const QString &statement)
    {
        // Maps each name a plan may use to its table: the word after FROM, JOIN, UPDATE or INTO,
        // plus an optional alias after it, with or without AS. For FROM "reservations" AS r, both
        // reservations and r map to reservations.
        static const QRegularExpression named(
            QStringLiteral(R"re((?:FROM|JOIN|UPDATE|INTO)\s+"?(\w+)"?(?:\s+(?:AS\s+)?"?(\w+)"?)?)re"),
            QRegularExpression::CaseInsensitiveOption);
        QHash<QString, QString> tableOf;
        for (auto it = named.globalMatch(statement); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            tableOf.insert(m.captured(1), m.captured(1));
            if (!m.captured(2).isEmpty())
                tableOf.insert(m.captured(2), m.captured(1));
        }
        return job([statement, tableOf](sql::Connection &c) {
            QStringList scans;
            // Unbound: SQLite's plan does not depend on the values.
            const std::vector<sql::Value> nulls(size_t(statement.count(u'?')));
            c.forEach(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, nulls, [&](const sql::Row &row) {
                static const QRegularExpression scan(QStringLiteral(R"re(^SCAN (\w+))re"));
                // Column 3 of an EXPLAIN QUERY PLAN row is SQLite's text for the step, such as
                // "SCAN r" or "SEARCH r USING INDEX ...".
                const QString step = row[3].toText();
                const QRegularExpressionMatch m = scan.match(step);
                // A step counts only if it starts with SCAN and its table is in s_growing. The
                // table is looked up through the alias map, or taken as written if unmapped. So
                // SCAN r (reservations) is reported, SCAN rooms is not, and any SEARCH passes.
                if (m.hasMatch() && s_growing.contains(tableOf.value(m.captured(1), m.captured(1))))
                    scans.append(step);
            });
            return scans;
        });
    }

    // The steps of SQLite's plan of `statement` that read the stays other than by their arrivals
    // between two bounds (of one room or of all): a scan, or a search open on one side.
    static QStringList unboundedStays(const QString &statement)
    {
        // The first pattern picks steps reading reservations or its alias r. The second accepts a
        // step only if it ends with check_in bounded on both sides, optionally after an equality
        // on room_id or stay_status. "SEARCH r USING INDEX ... (room_id=? AND check_in>? AND
        // check_in<?)" passes; a SCAN, or a search ending in (check_in>?), is returned.
        return job([statement](sql::Connection &c) {
            QStringList steps;
            const std::vector<sql::Value> nulls(size_t(statement.count(u'?')));
            c.forEach(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, nulls, [&](const sql::Row &row) {
                static const QRegularExpression stays(QStringLiteral(R"re(^(SCAN|SEARCH) (reservations|r)\b)re"));
                static const QRegularExpression bounded(
                    QStringLiteral(R"re(\(((room_id|stay_status)=\? AND )?check_in>\? AND check_in<\?\)$)re"));
                const QString step = row[3].toText();
                if (stays.match(step).hasMatch() && !bounded.match(step).hasMatch())
                    steps.append(step);
            });
            return steps;
        });
    }

    // Ids of the two rooms and the guest created in SetUp.
    QString m_room, m_other, m_guest;
};

} // namespace

// Cases run in order and share booked. The first case books a stay that the next four move, pay,
// check in and check out, so reordering them would leave those cases without their stay.
TEST_F(LookupPlansTest, theWritesAndTheSignInSearchEveryGrowingTable)
{
    QString booked;
    const auto stayModel = [this] {
        return ReservationModel{.checkIn = at(10, 14),
                                .checkOut = at(12, 11),
                                .stayStatus = StayStatus::expected,
                                .paymentStatus = PaymentStatus::pending,
                                .clientId = m_guest,
                                .roomId = m_room};
    };
    struct Case
    {
        const char *what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"book a stay with a payment",
         [&] {
             // value_or leaves booked empty if the insert returns no id; the later cases then act
             // on an empty id.
             booked = test::await(ReservationDao::insertReservation(
                                      stayModel(), m_actor, PaymentModel{.amount = 5000.0, .paymentMethodId = m_method}))
                          .id.value_or(QString());
         }},
        {"move the stay",
         [&] {
             ReservationModel moved = stayModel();
             moved.id = booked;
             // Only the departure moves, so the stay still starts where the first case booked it.
             moved.checkOut = at(13, 11);
             test::await(ReservationDao::updateReservation(moved, m_actor));
         }},
        {"pay", [&] {
             test::await(PaymentDao::insertPayment(
                 PaymentModel{.amount = 2000.0, .reservationId = booked, .paymentMethodId = m_method}, m_actor));
         }},
        {"check in", [&] { test::await(ReservationDao::checkinBatch({ReservationModel{.id = booked}}, m_actor)); }},
        {"check out", [&] { test::await(ReservationDao::checkoutBatch({ReservationModel{.id = booked}}, m_actor)); }},
        {"the run's check-in and check-out",
         [&] {
             // These two take a time rather than a list of stays, so their lookups must find the
             // due stays from that time alone.
             test::await(ReservationDao::checkinDue(at(10, 15)));
             test::await(ReservationDao::checkoutDue(at(10, 15)));
         }},
        {"cancel a stay",
         [&] {
             ReservationModel next = stayModel();
             // This later span does not overlap the stay from the first case, so the insert
             // succeeds and the cancel acts on a fresh id.
             next.checkIn = at(20, 14);
             next.checkOut = at(21, 11);
             const QString id = test::await(ReservationDao::insertReservation(next, m_actor)).id.value_or(QString());
             test::await(ReservationDao::cancelReservation(id, m_actor));
         }},
        {"new task",
         [&] {
             test::await(TaskDao::insertTask(TaskModel{.label = QStringLiteral("Ménage"),
                                                       .description = QStringLiteral("Chambre"),
                                                       .status = TaskStatus::todo,
                                                       .priority = TaskPriority::low,
                                                       .dueDate = at(11),
                                                       .roomId = m_room,
                                                       .assigneeId = m_actor,
                                                       .assignerId = m_actor},
                                             m_actor));
         }},
        {"new, changed and deleted client",
         [&] {
             const QString id = test::await(ClientDao::insertClient(
                 ClientModel{.idNumber = QStringLiteral("CNI-9"),
                             .name = QStringLiteral("Élodie"),
                             .type = ClientType::individual,
                             .phone = QStringLiteral("690000001"),
                             .email = QStringLiteral("e@example.org"),
                             .preferences = QString(),
                             .groupId = m_group},
                 m_actor));
             test::await(ClientDao::updateClient(
                 ClientModel{.id = id, .idNumber = QStringLiteral("CNI-10"), .name = QStringLiteral("Elodie B.")},
                 m_actor));
             test::await(ClientDao::deleteClient(id, m_actor));
         }},
        {"new and changed user",
         [&] {
             test::await(UserDao::insertUser(UserModel{.name = QStringLiteral("Ali"),
                                                       .role = UserRole::housekeeper,
                                                       .email = QStringLiteral("ali@example.org"),
                                                       .password = QStringLiteral("$2a$04$hash"),
                                                       .hotelId = m_hotel},
                                             m_actor));
             // Gives the acting user the address that the "sign in" case then looks up, so that
             // case must run after this one.
             test::await(UserDao::updateUser(UserModel{.id = m_actor, .email = QStringLiteral("awa@example.org")},
                                             m_actor));
         }},
        {"sign in",
         [&] {
             test::await(UserDao::getUserByEmail(QStringLiteral("awa@example.org")));
             // Only the traced statements matter here, not whether the password matches.
             test::await(UserDao::checkPasswordByEmail(QStringLiteral("awa@example.org"), QStringLiteral("x")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList statements = traced(c.act);
        // An empty trace would let the loop below pass without checking anything.
        EXPECT_FALSE(statements.isEmpty());
        for (const QString &statement : statements) {
            // Only the five kinds of statement passed to EXPLAIN QUERY PLAN here are checked; any
            // other text the trace reports is skipped.
            if (!statement.startsWith(QLatin1String("SELECT")) && !statement.startsWith(QLatin1String("WITH")) &&
                !statement.startsWith(QLatin1String("UPDATE")) && !statement.startsWith(QLatin1String("DELETE")) &&
                !statement.startsWith(QLatin1String("INSERT")))
                continue;
            EXPECT_EQ(fullScans(statement), QStringList()) << statement.toStdString();
        }
    }
}

// Every SELECT mentioning check_in must read the stays only through a search with check_in bounded
// on both sides. The thirty future stays make a one-sided search cost many rows, and readStays
// fails a case that reads no stays at all.
TEST_F(LookupPlansTest, theFiguresOfAPeriodSeekItsStaysBetweenTwoArrivals)
{
    // Bookings to come, so that the stays leaving after the period's start are many.
    for (int i = 0; i < 30; ++i)
        stay(m_other, client(QStringLiteral("CNI-F%1").arg(i)),
             {.checkIn = at(20, 14).addDays(3 * i), .checkOut = at(22, 11).addDays(3 * i)});
    // The period covered by both watch calls.
    const QDateTime from = at(8, 0), to = at(15, 0);
    struct Case
    {
        const char *what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"guests in house at noon",
         [&] { test::firstValue(ReservationDao::watchInHouseCounts(m_hotel, from, to, {at(9), at(10)})); }},
        {"rooms held and free", [&] { test::firstValue(RoomDao::watchRoomCounts(m_hotel, from, to)); }},
        {"a room booked over the period",
         [&] {
             // This booking overlaps the first future stay in m_other, so the insert is expected
             // to throw RoomAlreadyBookedException. Its conflict lookup is still traced and
             // checked.
             EXPECT_THROW(test::await(ReservationDao::insertReservation(
                              ReservationModel{.checkIn = at(21, 14),
                                               .checkOut = at(23, 11),
                                               .stayStatus = StayStatus::expected,
                                               .paymentStatus = PaymentStatus::pending,
                                               .clientId = m_guest,
                                               .roomId = m_other},
                              m_actor)),
                          RoomAlreadyBookedException);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList statements = traced(c.act);
        bool readStays = false;
        for (const QString &statement : statements) {
            if (!statement.startsWith(QLatin1String("SELECT")) || !statement.contains(QLatin1String("check_in")))
                continue;
            readStays = true;
            // Joining the steps into one string makes a failure print every unbounded step at
            // once.
            EXPECT_EQ(unboundedStays(statement).join(u'\n').toStdString(), "") << statement.toStdString();
        }
        EXPECT_TRUE(readStays);
    }
}

// watchRoomCounts must run exactly one SELECT, and SQLite's plan for it must hold a single search
// of reservations, so the stays are not read again for each sum.
TEST_F(LookupPlansTest, theRoomCountsSeekTheNightsHoldersOnce)
{
    const QStringList statements =
        traced([&] {
            test::firstValue(RoomDao::watchRoomCounts(m_hotel, at(8, 0), at(9, 12)));
        }).filter(QRegularExpression(QStringLiteral("^SELECT ")));
    ASSERT_EQ(statements.size(), 1);
    // One search of the stays (the longest stay's bound aside), whatever the sums that read it.
    EXPECT_EQ(
        plan(statements.front()).filter(QRegularExpression(QStringLiteral("^SEARCH reservations "))).size(),
        1)
        << plan(statements.front()).join(u'\n').toStdString();
}

// For the count and the list, filtered by arrival day and by departure day, every SELECT naming
// the rooms table must begin its plan by searching reservations through an index whose name starts
// with res_check_.
TEST_F(LookupPlansTest, aDaysArrivalsAndDeparturesBeginFromThatDaysStays)
{
    const QDateTime day = at(10, 0);
    const std::function<void()> reads[] = {
        [&] { test::firstValue(ReservationDao::watchCountByHotelId(ReservationFilter{.checkin = day}, m_hotel)); },
        [&] { test::firstValue(ReservationDao::watchCountByHotelId(ReservationFilter{.checkout = day}, m_hotel)); },
        [&] { test::firstValue(ReservationDao::watchByHotelId(ReservationFilter{.checkin = day}, m_hotel)); },
        [&] { test::firstValue(ReservationDao::watchByHotelId(ReservationFilter{.checkout = day}, m_hotel)); },
    };
    for (const auto &read : reads) {
        for (const QString &statement : traced(read)) {
            if (!statement.startsWith(QLatin1String("SELECT")) || !statement.contains(QLatin1String("\"rooms\"")))
                continue;
            // The first step of the plan: the stays of the day, not the hotel's rooms one by one.
            const QString first = job([statement](sql::Connection &c) {
                const std::vector<sql::Value> nulls(size_t(statement.count(u'?')));
                QString step;
                c.forEach(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, nulls, [&](const sql::Row &row) {
                    // step stays empty only until the first row arrives, so every later row of the
                    // plan is ignored.
                    if (step.isEmpty())
                        step = row[3].toText();
                });
                return step;
            });
            EXPECT_TRUE(first.startsWith(QLatin1String("SEARCH reservations USING INDEX res_check_")))
                << first.toStdString() << "\n" << statement.toStdString();
        }
    }
}

// Every plan step naming clients, or an index starting client_, must use the covering index
// client_id_live, so names come from that index without reading the clients' rows. readGuests
// fails the test if no such step turns up.
TEST_F(LookupPlansTest, thePlanningsMonthReadsItsGuestsNamesFromTheClientsIndexAlone)
{
    const QDate march(2031, 3, 1);
    const QStringList statements = traced([&] {
        test::firstValue(ReservationDao::watchPlanningStays(m_hotel, march.startOfDay(), std::nullopt,
                                                            march.startOfDay(), march.addMonths(1).startOfDay()));
    });
    bool readGuests = false;
    for (const QString &statement : statements) {
        if (!statement.startsWith(QLatin1String("SELECT")) || !statement.contains(QLatin1String("\"clients\"")))
            continue;
        const QStringList steps = job([statement](sql::Connection &c) {
            QStringList found;
            const std::vector<sql::Value> nulls(size_t(statement.count(u'?')));
            c.forEach(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, nulls, [&](const sql::Row &row) {
                const QString step = row[3].toText();
                if (step.contains(QLatin1String("clients")) || step.contains(QLatin1String("client_")))
                    found.append(step);
            });
            return found;
        });
        for (const QString &step : steps) {
            readGuests = true;
            EXPECT_TRUE(step.contains(QLatin1String("USING COVERING INDEX client_id_live")))
                << step.toStdString() << "\n" << statement.toStdString();
        }
    }
    EXPECT_TRUE(readGuests);
}

// The month's stays come room by room from the rooms' index of arrivals; SQLite does not sort
// them (a sorter holding every row of the month cost as much as reading them): the data access
// orders them by check-in.
TEST_F(LookupPlansTest, thePlanningsMonthSortsNoneOfItsStaysInSqlite)
{
    const QDate march(2031, 3, 1);
    const QStringList statements = traced([&] {
        test::firstValue(ReservationDao::watchPlanningStays(m_hotel, march.startOfDay(), std::nullopt,
                                                            march.startOfDay(), march.addMonths(1).startOfDay()));
    });
    bool readStays = false;
    for (const QString &statement : statements) {
        if (!statement.startsWith(QLatin1String("SELECT")) || !statement.contains(QLatin1String("\"reservations\"")))
            continue;
        readStays = true;
        const QStringList steps = plan(statement);
        // TEMP B-TREE in a plan marks SQLite building a temporary tree, as it does to sort for
        // ORDER BY, DISTINCT or GROUP BY; none may appear for any SELECT on reservations.
        EXPECT_FALSE(steps.join(u'\n').contains(QLatin1String("TEMP B-TREE")))
            << steps.join(u'\n').toStdString() << "\n" << statement.toStdString();
    }
    EXPECT_TRUE(readStays);
}

// The month's stays and each row's first arrival are read from one index of a room's stays with
// what the tiles show: none of the stays' own rows, each on a page of its own in a hotel's file.
TEST_F(LookupPlansTest, thePlanningsMonthReadsItsStaysFromAnIndexAlone)
{
    // Both the planning's rows and the month's stays must read reservations only through the
    // covering index res_room_tiles. A case that reads no stays fails through readStays.
    const QDate march(2031, 3, 1);
    const QDateTime from = march.startOfDay(), end = march.addMonths(1).startOfDay();
    struct Case
    {
        const char *what;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"the rows", [&] { test::firstValue(ReservationDao::watchPlanningRooms(m_hotel, from, std::nullopt)); }},
        {"the month's stays",
         [&] { test::firstValue(ReservationDao::watchPlanningStays(m_hotel, from, std::nullopt, from, end)); }},
    };
    // Matches steps that name the reservations table itself, quoted or not. The \b keeps names
    // that merely begin with reservations from matching.
    static const QRegularExpression staysStep(QStringLiteral(R"re(^(SCAN|SEARCH) "?reservations"?\b)re"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool readStays = false;
        for (const QString &statement : traced(c.read)) {
            if (!statement.startsWith(QLatin1String("SELECT")))
                continue;
            for (const QString &step : plan(statement)) {
                if (!staysStep.match(step).hasMatch())
                    continue;
                readStays = true;
                // Each step on reservations is checked on its own, so a single step reading the
                // table or another index fails the case.
                EXPECT_TRUE(step.contains(QLatin1String("USING COVERING INDEX res_room_tiles")))
                    << step.toStdString() << "\n" << statement.toStdString();
            }
        }
        EXPECT_TRUE(readStays);
    }
}
