// Every user-initiated write: its journal entry is the last statement of its transaction, and a
// write whose entry cannot be stored (no acting user), or which fails itself, leaves the database
// exactly as it was.

#include "data/dao/client_dao.h"
#include "data/dao/hotel_dao.h"
#include "data/dao/payment_dao.h"
#include "data/dao/user_dao.h"

#include "data/database/integrity.h"
#include "dao_fixture.h"

#include <functional>

using namespace quelmo;

namespace {

using Write = std::function<void(sql::Connection &, const std::optional<QString> &userId)>;

// Fixture whose seeds give each failing case its conflict and each succeeding case a row to
// change: the user's e-mail, a second hotel's name, the client CNI-1, and the guest CNI-2 who
// holds the reservation.
class JournaledWrites : public test::SeededDaoTest
{
protected:
    void SetUp() override
    {
        SeededDaoTest::SetUp();
        // m_hotel, m_group and m_room come from SeededDaoTest. The e-mail seeded here is the one
        // the "insert user with a taken e-mail" case repeats.
        m_user = seedUser(QStringLiteral("awa@example.org"), m_hotel);
        // Only the name of this second hotel matters: it is the name that "update hotel to a taken
        // name" asks for, so it is not kept in a member.
        seedHotel(QStringLiteral("Autre hôtel"), m_group);
        m_client = seedClient(QStringLiteral("CNI-1"), m_group);
        m_guest = seedClient(QStringLiteral("CNI-2"), m_group);
        // The reservation belongs to m_guest, not m_client. Deleting m_guest is therefore the
        // failing delete, while deleting m_client is expected to succeed.
        m_reservation = seedReservation(QStringLiteral("25-AAAA-2"), m_guest, m_room);
        m_method = seedMethod();
    }

    // Every row of every table, as text: equal dumps mean nothing was written.
    static QString dump()
    {
        // Each table's name is followed by one line per row, holding each value's debugText and a
        // '|'. Entities of other kinds are skipped, so only stored rows are compared. Any insert,
        // update or delete shows up as a difference, provided debugText tells the values apart.
        return job([](sql::Connection &c) {
            QString text;
            for (const SchemaEntity &entity : db().schemaEntities()) {
                if (entity.kind != SchemaEntity::Kind::Table)
                    continue;
                text += entity.name + u'\n';
                // Ordering by rowid makes two dumps of unchanged tables identical, whatever order
                // a bare SELECT would return.
                for (const sql::Row &row : c.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                                                        .arg(sql::quoteIdentifier(entity.name)))) {
                    for (const sql::Value &v : row.values())
                        text += v.debugText() + u'|';
                    text += u'\n';
                }
            }
            return text;
        });
    }

    // Runs the write in a transaction, as its asynchronous form does, and returns the writing
    // statements it ran, in order.
    static QStringList runTraced(const Write &write, const std::optional<QString> &userId)
    {
        // Only statements beginning with INSERT or UPDATE are collected; SELECTs and DELETEs are
        // not. For a delete case, the list therefore holds only its other writes and its journal
        // entry.
        return job([write, userId](sql::Connection &c) {
            QStringList writes;
            c.setTrace([&writes](const QString &sql) {
                if (sql.startsWith(QStringLiteral("INSERT")) || sql.startsWith(QStringLiteral("UPDATE")))
                    writes.append(sql);
            });
            // The callback captures the local list by reference, so it is removed on both paths
            // before the job returns. Otherwise the next statement run on the connection would
            // append to a list that no longer exists.
            try {
                // The test relies on a throw inside the transaction undoing every statement the
                // write ran; the before and after dumps check this.
                c.transaction([&](sql::Connection &t) { write(t, userId); });
            } catch (...) {
                c.setTrace({});
                throw;
            }
            c.setTrace({});
            return writes;
        });
    }

    // Ids of the rows seeded in SetUp. A successful case keeps its effect, so later cases see the
    // database as earlier ones left it.
    QString m_user, m_client, m_guest, m_reservation, m_method;
};

// Only the identity number varies: CNI-3 is new, while CNI-1 repeats the client seeded in SetUp.
ClientModel newClient(const QString &idNumber)
{
    return ClientModel{.idNumber = idNumber,
                       .name = QStringLiteral("Ali"),
                       .type = ClientType::individual,
                       .phone = QStringLiteral("690000001"),
                       .email = QStringLiteral("ali@example.org"),
                       .preferences = QString(),
                       .groupId = QStringLiteral("g")};
}

// One write under test. name labels failures through SCOPED_TRACE, and code is the label its
// journal entry must carry.
struct Case
{
    const char *name;
    QString code;
    Write write;
    bool writeFails = false; // fails even with an acting user
};

} // namespace

TEST_F(JournaledWrites, entryComesLastAndEveryFailureLeavesNothing)
{
    // Cases run in array order, and each success stays in the database. A case whose failure needs
    // a seeded row must come before any case that removes it: the taken e-mail before "delete
    // user", the taken identity number before "delete client".
    const Case cases[] = {
        {"insert user", QStringLiteral("user_created"),
         [](sql::Connection &c, const std::optional<QString> &actor) {
             UserDao::insertUser(c,
                                 UserModel{.name = QStringLiteral("Ali"),
                                           .role = UserRole::housekeeper,
                                           .email = QStringLiteral("ali@example.org"),
                                           .password = QStringLiteral("$2a$10$hash"),
                                           .hotelId = QStringLiteral("h")},
                                 actor);
         }},
        {"insert user with a taken e-mail", QStringLiteral("user_created"),
         [](sql::Connection &c, const std::optional<QString> &actor) {
             UserDao::insertUser(c,
                                 UserModel{.name = QStringLiteral("Ali"),
                                           .role = UserRole::housekeeper,
                                           .email = QStringLiteral("awa@example.org"),
                                           .password = QStringLiteral("$2a$10$hash"),
                                           .hotelId = QStringLiteral("h")},
                                 actor);
         },
         true},
        {"update user", QStringLiteral("user_updated"),
         [this](sql::Connection &c, const std::optional<QString> &actor) {
             UserDao::updateUser(c, UserModel{.id = m_user, .name = QStringLiteral("Awa N.")}, actor);
         }},
        {"delete user", QStringLiteral("user_deleted"),
         [this](sql::Connection &c, const std::optional<QString> &actor) {
             UserDao::deleteUser(c, m_user, actor);
         }},
        {"insert client", QStringLiteral("client_created"),
         [](sql::Connection &c, const std::optional<QString> &actor) {
             ClientDao::insertClient(c, newClient(QStringLiteral("CNI-3")), actor);
         }},
        {"insert client with a taken identity number", QStringLiteral("client_created"),
         [](sql::Connection &c, const std::optional<QString> &actor) {
             ClientDao::insertClient(c, newClient(QStringLiteral("CNI-1")), actor);
         },
         true},
        {"update client", QStringLiteral("client_updated"),
         [this](sql::Connection &c, const std::optional<QString> &actor) {
             ClientDao::updateClient(c, ClientModel{.id = m_client, .name = QStringLiteral("Awa N.")}, actor);
         }},
        {"delete client", QStringLiteral("client_deleted"),
         [this](sql::Connection &c, const std::optional<QString> &actor) {
             ClientDao::deleteClient(c, m_client, actor);
         }},
        {"delete client who has a reservation", QStringLiteral("client_deleted"),
         [this](sql::Connection &c, const std::optional<QString> &actor) {
             // m_guest holds m_reservation, which nothing here deletes, so this delete is expected
             // to throw.
             ClientDao::deleteClient(c, m_guest, actor);
         },
         true},
        {"insert payment", QStringLiteral("payment_created"),
         [this](sql::Connection &c, const std::optional<QString> &actor) {
             PaymentDao::insertPayment(
                 c,
                 PaymentModel{.amount = 5000.0, .reservationId = m_reservation, .paymentMethodId = m_method},
                 actor);
         }},
        {"insert payment without method", QStringLiteral("payment_created"),
         [this](sql::Connection &c, const std::optional<QString> &actor) {
             PaymentDao::insertPayment(c, PaymentModel{.amount = 5000.0, .reservationId = m_reservation},
                                       actor);
         },
         true},
        {"update hotel", QStringLiteral("hotel_updated"),
         [this](sql::Connection &c, const std::optional<QString> &actor) {
             HotelDao::updateHotel(c, HotelModel{.id = m_hotel, .city = QStringLiteral("Douala")}, actor);
         }},
        {"update hotel to a taken name", QStringLiteral("hotel_updated"),
         [this](sql::Connection &c, const std::optional<QString> &actor) {
             HotelDao::updateHotel(c, HotelModel{.id = m_hotel, .name = QStringLiteral("Autre hôtel")},
                                   actor);
         },
         true},
    };

    // A fixed clock, installed for the whole loop, lets each entry's date be compared exactly with
    // clock.now().
    ManualClock clock(QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
    ScopedClockOverride useClock(clock);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = dump();
        // A failing case runs only with an acting user. It must throw and, like the run without a
        // user, leave every table unchanged.
        if (c.writeFails) {
            EXPECT_ANY_THROW(runTraced(c.write, m_actor));
            EXPECT_EQ(dump(), before) << "a failed write appends no entry";
            continue;
        }
        // Without an acting user, the write must throw InvalidDataException and undo whatever it
        // ran before the entry could be stored.
        EXPECT_THROW(runTraced(c.write, std::nullopt), InvalidDataException);
        EXPECT_EQ(dump(), before) << "a write without an acting user leaves nothing";

        // Counted after the run without a user, so an increase of one comes from the run with
        // m_actor alone.
        const qint64 entries = count(QStringLiteral("activities"));
        const QStringList writes = runTraced(c.write, m_actor);
        // At least two writes: the entity's own write plus its entry. The last write must be the
        // entry, and it must be the only write naming the activities table.
        ASSERT_GE(writes.size(), 2);
        EXPECT_TRUE(writes.last().startsWith(QStringLiteral("INSERT INTO \"activities\"")))
            << writes.last().toStdString();
        EXPECT_EQ(writes.filter(QStringLiteral("\"activities\"")).size(), 1);
        EXPECT_EQ(count(QStringLiteral("activities")), entries + 1);
        // The newest row by rowid is the entry just written. The dereference assumes the table is
        // not empty, which the count check above expects.
        const Activity entry = job([](sql::Connection &t) {
            return *readRecord(t, ActivitiesTable(),
                               ActivitiesTable().select().orderBy(sql::Expr::column(QStringLiteral("rowid")),
                                                                  sql::Order::Descending));
        });
        EXPECT_EQ(entry.label, c.code);
        EXPECT_EQ(entry.userId, m_actor);
        // This holds because the clock override makes the entry's date come from the manual clock.
        EXPECT_EQ(entry.date, clock.now());
        EXPECT_FALSE(entry.synced);
    }
}
