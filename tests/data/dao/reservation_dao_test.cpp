// Reservations: what a new reservation writes and what a failed one leaves, one stay per room at a
// time, the payment status after each payment, the due arrivals and departures, and the lists.

#include "data/dao/payment_dao.h"
#include "data/dao/reservation_dao.h"
#include "base/l10n/app_localizations.h"
#include "stays_fixture.h"
#include "support/scoped_time_zone.h"
#include "base/custom_exception.h"
#include "base/ex_to_string.h"

#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <memory>

using namespace quelmo;
using namespace Qt::StringLiterals;

namespace {

// Exercises ReservationDao against the database of the StaysTest fixture: bookings and their
// failures, overlaps, payment status, due arrivals and departures, and the filtered, paged and
// counted lists, occupancy figures and planning. ReservationDaoTest adds a room and a guest made
// in SetUp, builders for extras, bookings and payments, and writesOf, which traces the SQL that a
// write issues. A test calls the DAO in one of two ways: on a connection inside job, where
// writesOf can see each statement, or through test::await on its asynchronous form. A watched list
// is read once with firstValue, or followed with a Watcher. It may instead be listened to and
// brought up to date by a settle lambda before each check.
class ReservationDaoTest : public test::StaysTest
{
protected:
    // Calls the fixture's SetUp before anything else, then makes room 101 priced at 20000 and the
    // guest CNI-1 that booking() names. The payment-status tests work out their totals from that
    // price.
    void SetUp() override
    {
        StaysTest::SetUp();
        m_room = room(QStringLiteral("101"), 20000.0);
        m_guest = client(QStringLiteral("CNI-1"));
    }

    // Stores an extra at the fixture's hotel and returns what insert gives back, which tests put
    // in ExtraModel{.id}. The default price of 5000 is the shuttle's price in the totals worked
    // out below.
    QString extra(const QString &label, double price = 5000.0) const
    {
        // The label, the price and the hotel id are captured by value, so the lambda that job runs
        // holds its own copies of them.
        return job([=, hotel = m_hotel](sql::Connection &c) {
            return insert(
                c, ExtrasCompanion{.label = Value(label), .price = Value(price), .hotelId = Value(hotel)});
        });
    }

    // A reservation as the form hands it over: an existing client, the fixture's room.
    ReservationModel booking(const QDateTime &checkIn, const QDateTime &checkOut) const
    {
        // Dates are taken as given, with no check that checkIn comes first. The stay starts
        // expected and the payment pending, and tests change either field before passing the model
        // on.
        return ReservationModel{.checkIn = checkIn,
                                .checkOut = checkOut,
                                .stayStatus = StayStatus::expected,
                                .paymentStatus = PaymentStatus::pending,
                                .clientId = m_guest,
                                .roomId = m_room};
    }

    // The payment names no reservation. insertReservation receives it alongside a new booking,
    // while a test that pays a stored stay sets reservationId itself.
    PaymentModel payment(double amount) const
    {
        return PaymentModel{.amount = amount, .paymentMethodId = m_method};
    }

    // The table of each INSERT or UPDATE that `write` runs, in order.
    template<class F>
    static QStringList writesOf(F write)
    {
        // The trace is installed on the connection that job hands over, so only statements run on
        // it during write are seen. A statement such as UPDATE "rooms" SET ... gives rooms: the
        // text after the prefix up to the next double quote. A statement whose table name is not
        // quoted this way is not recorded.
        return job([write](sql::Connection &c) {
            QStringList tables;
            c.setTrace([&tables](const QString &sql) {
                for (const char *verb : {"INSERT INTO \"", "UPDATE \""}) {
                    const QString prefix = QString::fromLatin1(verb);
                    if (sql.startsWith(prefix))
                        tables.append(sql.mid(prefix.size()).section(u'"', 0, 0));
                }
            });
            write(c);
            // The trace holds a reference to the local list, so it is cleared before the list is
            // returned and goes out of scope.
            c.setTrace({});
            return tables;
        });
    }

    // Ids of the room and the guest made in SetUp. booking() uses both, and the overlap tests book
    // further stays into m_room.
    QString m_room, m_guest;
};

// A client with no id, created along with the reservation that carries it. Each caller passes its
// own idNumber, and groupId ties the client to the fixture's group.
ClientModel newClient(const QString &idNumber, const QString &groupId)
{
    return ClientModel{.idNumber = idNumber,
                       .name = QStringLiteral("Moussa"),
                       .type = ClientType::individual,
                       .phone = QStringLiteral("699000000"),
                       .email = QStringLiteral("moussa@example.org"),
                       .preferences = QString(),
                       .groupId = groupId};
}

} // namespace

TEST_F(ReservationDaoTest, aNewReservationWritesClientStayRoomPaymentAndExtrasThenItsEntry)
{
    // Two extras at the default 5000. Each is booked once, which is why two reservation_extras
    // inserts are expected below.
    const QString breakfast = extra(QStringLiteral("Petit-déjeuner")),
                  shuttle = extra(QStringLiteral("Navette"));
    // Check-in is an hour before the clock's now, so the stay has begun when it is stored and the
    // room is expected to be occupied.
    ReservationModel reservation = booking(m_clock.now().addSecs(-3600), at(12));
    // With no clientId, the DAO must create the client from reservation.client. The stored
    // reservation then points at a client other than m_guest.
    reservation.clientId.reset();
    reservation.client = newClient(QStringLiteral("CNI-9"), m_group);
    reservation.extras = QList<ExtraModel>{{.id = breakfast}, {.id = shuttle}};

    ReservationModel result;
    // Uses the synchronous overload on job's connection, so writesOf sees each statement the
    // insert runs.
    const QStringList writes = writesOf([&](sql::Connection &c) {
        result = ReservationDao::insertReservation(c, reservation, m_actor, payment(10000.0));
    });
    // The expected order is: the client and its activity entry, the reservation, its room, the
    // payment, the reservation again once paid, an entry, one reservation_extras row per extra,
    // and a last entry.
    EXPECT_EQ(writes,
              (QStringList{"clients", "activities", "reservations", "rooms", "payments", "reservations",
                           "activities", "reservation_extras", "reservation_extras", "activities"}));
    // Three journal kinds match the three activities writes above. The room and the extras get no
    // entry of their own.
    EXPECT_EQ(journal(), (QStringList{"client_created", "payment_created", "reservation_created"}));

    // The stored reservation, with its room (read in the same transaction, so already occupied).
    ASSERT_TRUE(result.id && result.reference && result.room && result.room->roomType);
    EXPECT_EQ(result.room->occStatus, OccupancyStatus::occupied);
    EXPECT_EQ(result.room->roomType->label, QStringLiteral("Double"));
    // The result carries its room but not the client, payments or extras that the caller passed
    // in.
    EXPECT_FALSE(result.client || result.payments || result.extras);
    EXPECT_EQ(result.paymentStatus, PaymentStatus::partial) << "10,000 paid of 40,000";
    // A reference is two digits, a dash, four characters, a dash and one character. Each character
    // is a digit from 2 to 9 or a capital letter other than I, L and O.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]$"))
                    .match(*result.reference)
                    .hasMatch())
        << result.reference->toStdString();
    // New and changed rows are unsynchronised; only the seeded client is left synchronised.
    for (const char *table :
         {"clients", "reservations", "rooms", "payments", "reservation_extras", "activities"}) {
        SCOPED_TRACE(table);
        // Counts rows with synced = 1 in each table. Only the fixture's guest in clients is
        // expected, since everything the insert wrote or changed is left unsynchronised.
        EXPECT_EQ(job([t = QString::fromLatin1(table)](sql::Connection &c) {
                      return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE synced = 1").arg(t))
                          .toInt64();
                  }),
                  table == std::string_view("clients") ? 1 : 0);
    }
    const Reservation stored = *this->stored<Reservation>(*result.id);
    EXPECT_NE(stored.clientId, m_guest);
    EXPECT_EQ(this->stored<Client>(stored.clientId)->idNumber, QStringLiteral("CNI-9"));
    // insertReservation puts its ids in the model it returns, not in the argument. The argument
    // still has no id, reference or clientId.
    EXPECT_FALSE(reservation.id || reservation.reference || reservation.clientId)
        << "the caller's model is untouched";
}

TEST_F(ReservationDaoTest, theRoomIsOccupiedOnlyWhenTheStayHasBegunAndAZeroPaymentIsNoPayment)
{
    const struct
    {
        const char *name;
        QDateTime checkIn;
        std::optional<PaymentModel> pay;
        OccupancyStatus room;
        qint64 payments;
    } cases[] = {
        {"arrival tomorrow, no payment", at(11), std::nullopt, OccupancyStatus::available, 0},
        {"arrival tomorrow, payment of 0", at(11), payment(0), OccupancyStatus::available, 0},
        {"arrived an hour ago", at(10, 11), payment(100), OccupancyStatus::occupied, 1},
    };
    // Numbers the rooms R1, R2 and R3, so each case books a room of its own and no case overlaps
    // another.
    int day = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString roomId = room(QStringLiteral("R%1").arg(++day));
        ReservationModel reservation = booking(c.checkIn, at(13));
        reservation.roomId = roomId;
        // A std::nullopt payment and a payment of amount 0 are both expected to leave no payment
        // row and no payment_created entry.
        test::await(ReservationDao::insertReservation(reservation, m_actor, c.pay));
        EXPECT_EQ(stored<Room>(roomId)->occStatus, c.room);
        // A booking leaves the room clean, whether or not it becomes occupied.
        EXPECT_EQ(stored<Room>(roomId)->hkStatus, HKStatus::clean);
    }
    // One payment and one entry in all: only the 100 of the third case.
    EXPECT_EQ(count(QStringLiteral("payments")), 1);
    EXPECT_EQ(journal().count(QStringLiteral("payment_created")), 1);
}

TEST_F(ReservationDaoTest, aFailedReservationLeavesNothingAndTheCallersModelCanBeRetriedAsItIs)
{
    ReservationModel reservation = booking(at(11), at(13));
    reservation.clientId.reset();
    reservation.client = newClient(QStringLiteral("CNI-7"), m_group);
    // The last booking names no extra: it fails after the client, the stay and the payment.
    reservation.extras = QList<ExtraModel>{{.id = extra(QStringLiteral("Navette"))}, {}};
    // A snapshot of the model, to show that neither failure changes it.
    const QJsonObject before = reservation.toJson();

    const qint64 clients = count(QStringLiteral("clients"));
    EXPECT_THROW(test::await(ReservationDao::insertReservation(reservation, m_actor, payment(5000))),
                 InvalidDataException);
    // The same model without a payment fails the same way, so the failure comes from the extras.
    EXPECT_THROW(test::await(ReservationDao::insertReservation(reservation, std::nullopt)),
                 InvalidDataException);
    // A stay under way is stored checked in, but only when it names a status at all (the column's
    // NOT NULL refuses it otherwise).
    ReservationModel noStatus = booking(m_clock.now().addSecs(-3600), at(13));
    noStatus.stayStatus.reset();
    // This error is raised by the database, not by the DAO's checks, and it still leaves nothing
    // behind, as the counts below show.
    EXPECT_THROW(test::await(ReservationDao::insertReservation(noStatus, m_actor)), sql::Error);
    // None of the three failed inserts left a row: each one ran as a whole or not at all.
    for (const char *table : {"reservations", "payments", "reservation_extras", "activities"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
    // The client CNI-7 created in the failed attempts is gone as well, not only the rows that
    // depend on it.
    EXPECT_EQ(count(QStringLiteral("clients")), clients);
    EXPECT_EQ(reservation.toJson(), before);
    // clientId was never written back, so a retry creates its client afresh rather than naming one
    // that was rolled back.
    EXPECT_FALSE(reservation.clientId);

    // Dropping the extra with no id lets the same model succeed on its own.
    reservation.extras->removeLast();
    const ReservationModel stored =
        test::await(ReservationDao::insertReservation(reservation, m_actor, payment(5000)));
    const Reservation row = *this->stored<Reservation>(*stored.id);
    ASSERT_TRUE(this->stored<Client>(row.clientId)) << "the retry points at a client that exists";
    // The retry adds one client, and no client is left over from the two failures.
    EXPECT_EQ(count(QStringLiteral("clients")), clients + 1);
}

TEST_F(ReservationDaoTest, aRoomHeldOverAStayCannotBeBookedAgainForIt)
{
    const QString other = room(QStringLiteral("102"));
    // The held stay in m_room that the cases run into, from at(10) to at(13).
    const QString held = stay(m_room, m_guest, Stay{at(10), at(13)});
    // On the other room: a cancelled stay here and a soft-deleted stay next. Neither of them holds
    // the room.
    const QString cancelled = stay(other, m_guest, Stay{at(10), at(13), StayStatus::expected, true});
    softDelete<Reservation>(stay(other, m_guest, Stay{at(20), at(23)}));
    // Stays meet when they overlap as half-open spans. Arriving at at(13) as the held stay leaves,
    // or leaving at at(10) as it arrives, is accepted.
    const struct
    {
        const char *name;
        QString roomId;
        QDateTime checkIn, checkOut;
        bool isCancelled;
        bool refused;
    } cases[] = {
        {"same days", m_room, at(10), at(13), false, true},
        {"arrives before the other leaves", m_room, at(12), at(15), false, true},
        {"inside the other", m_room, at(11), at(12), false, true},
        {"arrives at noon as the other leaves", m_room, at(13), at(15), false, false},
        {"leaves at noon as the other arrives", m_room, at(8), at(10), false, false},
        {"a cancelled stay holds nothing", m_room, at(11), at(12), true, false},
        {"over a cancelled reservation", other, at(11), at(12), false, false},
        {"over a deleted reservation", other, at(20), at(23), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReservationModel reservation = booking(c.checkIn, c.checkOut);
        reservation.roomId = c.roomId;
        // A reservation that is itself cancelled is not checked against the held stays.
        reservation.isCancelled = c.isCancelled;
        const qint64 reservations = count(QStringLiteral("reservations"));
        const qint64 entries = count(QStringLiteral("activities"));
        // Undone either way, so that each case meets only the stays stored before the table.
        struct Undo
        {};
        // job returns true only for RoomAlreadyBookedException. An accepted insert ends in the
        // thrown Undo, which is caught here, so job returns false.
        const bool refused = job([&](sql::Connection &connection) {
            try {
                connection.transaction([&](sql::Connection &t) {
                    ReservationDao::insertReservation(t, reservation, m_actor);
                    throw Undo();
                });
            } catch (const RoomAlreadyBookedException &) {
                return true;
            } catch (const Undo &) {
            }
            return false;
        });
        EXPECT_EQ(refused, c.refused);
        // The counts are the same in both outcomes: a refusal writes neither a reservation nor an
        // entry.
        EXPECT_EQ(count(QStringLiteral("reservations")), reservations);
        EXPECT_EQ(count(QStringLiteral("activities")), entries);
    }

    // Updates: moving onto a held stay, or taking back a cancellation, is refused; a change that
    // does not move the stay is not checked.
    const QString later = stay(m_room, m_guest, Stay{at(13), at(15)});
    // The stay named later starts at at(13). Moving its check-in to at(12) overlaps the held stay,
    // so the update is refused and its stored check-in stays as it was.
    ReservationModel moved = booking(at(12), at(15));
    moved.id = later;
    EXPECT_THROW(test::await(ReservationDao::updateReservation(moved, m_actor)), RoomAlreadyBookedException);
    EXPECT_EQ(stored<Reservation>(later)->checkIn, at(13));
    // Taking back the cancellation of the stay on the other room is checked like a new booking. It
    // is refused while onOther overlaps it and accepted once onOther is deleted.
    ReservationModel otherRoom = booking(at(11), at(12));
    otherRoom.id = cancelled;
    otherRoom.roomId = other;
    otherRoom.isCancelled = false;
    const QString onOther = stay(other, m_guest, Stay{at(11), at(12)});
    EXPECT_THROW(test::await(ReservationDao::updateReservation(otherRoom, m_actor)),
                 RoomAlreadyBookedException);
    softDelete<Reservation>(onOther);
    EXPECT_NO_THROW(test::await(ReservationDao::updateReservation(otherRoom, m_actor)));
    const QString overlapping = stay(m_room, m_guest, Stay{at(11), at(12)}); // stored as pulled
    // Same dates as the stored overlapping stay, with only the discount changed. No overlap check
    // runs, so the update goes through.
    ReservationModel discounted = booking(at(11), at(12));
    discounted.id = overlapping;
    discounted.discount = 10;
    EXPECT_NO_THROW(test::await(ReservationDao::updateReservation(discounted, m_actor)));
    EXPECT_EQ(stored<Reservation>(overlapping)->discount, 10.0);
    // None of the updates changed the held stay.
    EXPECT_EQ(stored<Reservation>(held)->checkIn, at(10));

    // The staff read why, in their language.
    EXPECT_EQ(
        exToString(lookupAppLocalizations(QStringLiteral("fr")), RoomAlreadyBookedException::instance()),
        QStringLiteral("Cette chambre est déjà réservée sur cette période"));
    EXPECT_EQ(
        exToString(lookupAppLocalizations(QStringLiteral("en")), RoomAlreadyBookedException::instance()),
        QStringLiteral("This room is already booked for this period"));
}

TEST_F(ReservationDaoTest, everyPaymentSetsThePaymentStatusFromTheLivePaymentsAndTheTotalAfterDiscount)
{
    // Two nights at 20,000 with 10 % off: 36,000 to pay.
    ReservationModel reservation = booking(at(11), at(13));
    reservation.discount = 10;
    // No payment comes with the booking, so the stored status is pending.
    const QString id = *test::await(ReservationDao::insertReservation(reservation, m_actor)).id;
    EXPECT_EQ(stored<Reservation>(id)->paymentStatus, PaymentStatus::pending);

    // The steps run in order. 10000 gives partial. 26000, later deleted, gives partial again with
    // 10000 live. A further 26000 makes 36000, which is paid. 5000 more makes 41000, still paid.
    const struct
    {
        const char *name;
        double amount;
        bool deleteIt;
        PaymentStatus expected;
    } steps[] = {
        {"first part", 10000, false, PaymentStatus::partial},
        {"a payment later deleted", 26000, true, PaymentStatus::partial},
        {"the rest", 26000, false, PaymentStatus::paid},
        {"more than the total", 5000, false, PaymentStatus::paid},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        PaymentModel p = payment(step.amount);
        p.reservationId = id;
        test::await(PaymentDao::insertPayment(p, m_actor));
        if (step.deleteIt) {
            // The newest payment by rowid is the 26000 just inserted.
            const QString last = job([](sql::Connection &c) {
                return c.selectValue(QStringLiteral("SELECT id FROM payments ORDER BY rowid DESC LIMIT 1"))
                    .toText();
            });
            softDelete<Payment>(last);
            // Deleting the payment does not recompute the status. It keeps the paid status the
            // 26000 gave until another payment is inserted.
            EXPECT_EQ(stored<Reservation>(id)->paymentStatus, PaymentStatus::paid)
                << "until the next payment";
            // A payment of 0 triggers the recount from the live payments without adding to them:
            // 10000 of 36000, so partial.
            PaymentModel nothing = payment(0.0);
            nothing.reservationId = id;
            test::await(PaymentDao::insertPayment(nothing, m_actor));
        }
        EXPECT_EQ(stored<Reservation>(id)->paymentStatus, step.expected);
        // Each payment leaves the reservation unsynchronised.
        EXPECT_FALSE(stored<Reservation>(id)->synced);
    }

    // The first payment of a new reservation counts the same way.
    ReservationModel paidAtOnce = booking(at(20), at(22));
    const ReservationModel result =
        test::await(ReservationDao::insertReservation(paidAtOnce, m_actor, payment(40000)));
    EXPECT_EQ(result.paymentStatus, PaymentStatus::paid);
}

TEST_F(ReservationDaoTest, thePaymentStatusFollowsTheStoredStayItsExtrasAndEveryPaymentItsHistoryShows)
{
    // Two nights at 20,000 and a shuttle at 5,000: 45,000 in all.
    ReservationModel reservation = booking(at(11), at(13));
    // The shuttle at 5000 adds to the two nights for 45000, so the 40000 paid leaves 5000 due.
    reservation.extras = QList<ExtraModel>{{.id = extra(QStringLiteral("Navette"), 5000)}};
    reservation.paymentStatus = PaymentStatus::paid; // as a form reckoning without the extras would
    const ReservationModel result =
        test::await(ReservationDao::insertReservation(reservation, m_actor, payment(40000)));
    const QString id = *result.id;
    EXPECT_EQ(result.paymentStatus, PaymentStatus::partial) << "the room is paid, not the shuttle";

    // An update carrying a stale status does not write it; one that changes the total recomputes it.
    ReservationModel stale = booking(at(11), at(13));
    stale.id = id;
    stale.paymentStatus = PaymentStatus::pending;
    // Dates and discount are unchanged, so the pending status that the update carries is not
    // stored.
    test::await(ReservationDao::updateReservation(stale, m_actor));
    EXPECT_EQ(stored<Reservation>(id)->paymentStatus, PaymentStatus::partial);
    stale.discount = 25; // 30,000 and the shuttle: 35,000
    // The discount applies to the nights only: 40000 less 25 % is 30000, plus 5000 is 35000, which
    // the 40000 paid covers.
    test::await(ReservationDao::updateReservation(stale, m_actor));
    EXPECT_EQ(stored<Reservation>(id)->paymentStatus, PaymentStatus::paid);
    stale.discount = 0;
    stale.checkOut = at(14); // three nights: 65,000
    // Three nights make 60000, plus 5000 is 65000, against 40000 paid: partial.
    test::await(ReservationDao::updateReservation(stale, m_actor));
    EXPECT_EQ(stored<Reservation>(id)->paymentStatus, PaymentStatus::partial);

    // A payment whose method was deleted since is counted, and shown, alike.
    const QString card = seedMethod(QStringLiteral("Carte"));
    // 25000 more brings the payments to 65000, the whole total.
    PaymentModel byCard{.amount = 25000, .reservationId = id, .paymentMethodId = card};
    test::await(PaymentDao::insertPayment(byCard, m_actor));
    // Soft-deleting the method afterwards leaves the payment counted in the status, the paid
    // amount, both payment lists and the hotel's list.
    softDelete<PaymentMethod>(card);
    EXPECT_EQ(stored<Reservation>(id)->paymentStatus, PaymentStatus::paid);
    const std::optional<ReservationModel> read = test::await(ReservationDao::getReservationById(id));
    ASSERT_TRUE(read && read->payments);
    // paidAmount and balanceDue come from the model's payments: 40000 plus 25000, with nothing
    // left of 65000.
    EXPECT_EQ(read->paidAmount(), 65000.0);
    EXPECT_EQ(read->balanceDue(), 0.0);
    EXPECT_EQ(test::await(PaymentDao::getPaymentsByResId(id)).size(), 2);
    const QList<ReservationModel> listed =
        test::firstValue(ReservationDao::watchByHotelId(std::nullopt, m_hotel));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.front().paidAmount(), 65000.0);
    QStringList methods;
    // The deleted method's label is still read, next to the fixture's Cash method. Sorting takes
    // the list order out of the check.
    for (const PaymentModel &p : *read->payments)
        methods.append(p.paymentMethod ? p.paymentMethod->label.value_or(QString()) : QString());
    methods.sort();
    EXPECT_EQ(methods, (QStringList{QStringLiteral("Carte"), QStringLiteral("Cash")}));
}

TEST_F(ReservationDaoTest, dueArrivalsAreExpectedStaysUnderWayAndDueDeparturesCheckedInStaysThatEnded)
{
    // now is at(10), and the cases place each stay's ends around it.
    const QDateTime now = at(10);
    // A due arrival is an expected stay with check-in at or before now and check-out after it. A
    // due departure is a checked-in stay whose check-out is at or before now. Cancelled and
    // deleted stays are neither, and neither are no-shows or checked-out stays.
    const struct
    {
        const char *name;
        Stay stay;
        bool deleted;
        bool checkin, checkout;
    } cases[] = {
        {"expected, under way", {at(9), at(11)}, false, true, false},
        {"expected, arriving now", {now, at(11)}, false, true, false},
        {"expected, leaving now", {at(8), now}, false, false, false},
        {"expected, cancelled", {at(9), at(11), StayStatus::expected, true}, false, false, false},
        {"expected, deleted", {at(9), at(11)}, true, false, false},
        {"checked in, leaving now", {at(8), now, StayStatus::checkedIn}, false, false, true},
        {"checked in, left yesterday", {at(8), at(9), StayStatus::checkedIn}, false, false, true},
        {"checked in, under way", {at(9), at(11), StayStatus::checkedIn}, false, false, false},
        {"checked in, cancelled", {at(8), at(9), StayStatus::checkedIn, true}, false, false, false},
        {"no-show, ended", {at(8), at(9), StayStatus::noShow}, false, false, false},
        {"checked out", {at(8), at(9), StayStatus::checkedOut}, false, false, false},
    };
    QStringList arrivals, departures;
    int n = 0;
    for (const auto &c : cases) {
        // Each stay gets a room of its own and takes the case name as its reference, so
        // references() can be compared with the names collected here.
        const QString id =
            stay(room(QStringLiteral("D%1").arg(++n)), m_guest, c.stay, QString::fromLatin1(c.name));
        if (c.deleted)
            softDelete<Reservation>(id);
        if (c.checkin)
            arrivals.append(QString::fromLatin1(c.name));
        if (c.checkout)
            departures.append(QString::fromLatin1(c.name));
    }
    // Sorted references, since neither list's order is checked.
    const auto references = [](const QList<ReservationModel> &list) {
        QStringList out;
        for (const ReservationModel &r : list)
            out.append(*r.reference);
        out.sort();
        return out;
    };
    arrivals.sort();
    departures.sort();
    const QList<ReservationModel> dueIn = test::await(ReservationDao::getDueCheckins(now));
    const QList<ReservationModel> dueOut = test::await(ReservationDao::getDueCheckouts(now));
    EXPECT_EQ(references(dueIn), arrivals);
    EXPECT_EQ(references(dueOut), departures);

    // The synchronisation's batches: rooms follow, no entry without a user.
    const qint64 entries = count(QStringLiteral("activities"));
    // Batches run without an actor write no activity entry, as the unchanged count shows.
    test::await(ReservationDao::checkinBatch(dueIn));
    test::await(ReservationDao::checkoutBatch(dueOut));
    EXPECT_EQ(count(QStringLiteral("activities")), entries);
    // Checking in makes the room occupied and keeps it clean. Checking out frees the room and
    // marks it dirty.
    for (const ReservationModel &r : dueIn) {
        EXPECT_EQ(stored<Reservation>(*r.id)->stayStatus, StayStatus::checkedIn);
        EXPECT_EQ(stored<Room>(*r.roomId)->occStatus, OccupancyStatus::occupied);
        EXPECT_EQ(stored<Room>(*r.roomId)->hkStatus, HKStatus::clean);
    }
    for (const ReservationModel &r : dueOut) {
        EXPECT_EQ(stored<Reservation>(*r.id)->stayStatus, StayStatus::checkedOut);
        EXPECT_EQ(stored<Room>(*r.roomId)->occStatus, OccupancyStatus::available);
        EXPECT_EQ(stored<Room>(*r.roomId)->hkStatus, HKStatus::dirty);
    }
    // Checked-out stays are no longer due, so the same query now finds nothing.
    EXPECT_TRUE(test::await(ReservationDao::getDueCheckouts(now)).isEmpty());
}

TEST_F(ReservationDaoTest, aBatchTouchesEachRoomOnceAndJournalsOnceForAUser)
{
    // Two checked-in stays back to back in the same room, both due to leave.
    const QString a = stay(m_room, m_guest, Stay{at(8), at(9), StayStatus::checkedIn});
    const QString b = stay(m_room, m_guest, Stay{at(9), at(10), StayStatus::checkedIn});
    // Models carrying only id and roomId are enough for a batch.
    const QList<ReservationModel> both{{.id = a, .roomId = m_room}, {.id = b, .roomId = m_room}};
    const QStringList writes =
        writesOf([&](sql::Connection &c) { ReservationDao::checkoutBatch(c, both, m_actor); });
    // Each reservation is updated, the shared room only once, and a single entry is written for
    // the actor.
    EXPECT_EQ(writes, (QStringList{"reservations", "reservations", "rooms", "activities"}));
    EXPECT_EQ(journal(), QStringList{"reservation_updated"});
    // A model without an id is refused with std::invalid_argument.
    EXPECT_THROW(test::await(ReservationDao::checkinBatch({{.roomId = m_room}}, m_actor)),
                 std::invalid_argument);
}

TEST_F(ReservationDaoTest, theHotelsListCarriesPaymentsAndExtrasAndFollowsEveryWrite)
{
    // Before any booking, the hotel's list is empty.
    EXPECT_TRUE(test::firstValue(ReservationDao::watchByHotelId(std::nullopt, m_hotel)).isEmpty());

    const QString breakfast = extra(QStringLiteral("Petit-déjeuner"));
    ReservationModel first = booking(at(11), at(13));
    // The same extra booked twice: each booking of it is its own reservation_extras row.
    first.extras = QList<ExtraModel>{{.id = breakfast}, {.id = breakfast}};
    const QString firstId = *test::await(ReservationDao::insertReservation(first, m_actor, payment(1000))).id;
    const QString secondId =
        *test::await(ReservationDao::insertReservation(booking(at(20), at(21)), m_actor)).id;

    test::Watcher<QList<ReservationModel>> list(ReservationDao::watchByHotelId(std::nullopt, m_hotel));
    const QList<ReservationModel> initial = list.latest();
    // Both stays, the first then the second, in the order the list gives.
    ASSERT_EQ(test::idsOf(initial), (QStringList{firstId, secondId}));
    const ReservationModel &r = initial.front();
    ASSERT_TRUE(r.client && r.room && r.room->roomType && r.payments && r.extras);
    EXPECT_EQ(r.client->idNumber, QStringLiteral("CNI-1"));
    EXPECT_EQ(r.payments->size(), 1);
    EXPECT_EQ(r.payments->front().paymentMethod->label, QStringLiteral("Cash"));
    EXPECT_EQ(r.extras->size(), 2) << "booked twice, listed twice";
    // totalHT is the two nights at 20000. The two breakfasts at 5000 are not part of it.
    EXPECT_EQ(r.totalHT(), 40000.0);
    ASSERT_TRUE(initial.back().payments && initial.back().extras);
    // A stay with no payment or extra gets empty lists, not missing ones.
    EXPECT_TRUE(initial.back().payments->isEmpty());

    // A write to any table the list shows brings a fresh list.
    struct Step
    {
        const char *name;
        std::function<void()> write;
        std::function<bool(const QList<ReservationModel> &)> shows;
    };
    // Each step writes to one table the list reads, then waits through latest with a predicate for
    // a list that shows the write. Prices and labels are read from their current rows, as the
    // extra's 7000 and the room's 30000 show.
    const Step steps[] = {
        {"a payment",
         [&] {
             PaymentModel p = payment(500);
             p.reservationId = secondId;
             test::await(PaymentDao::insertPayment(p, m_actor));
         },
         [](const QList<ReservationModel> &l) { return l.back().payments->size() == 1; }},
        {"a booked extra",
         [&] {
             job([&](sql::Connection &c) {
                 return insert(c, ReservationExtrasCompanion{.extraId = Value(breakfast),
                                                             .reservationId = Value(secondId)});
             });
         },
         [](const QList<ReservationModel> &l) { return l.back().extras->size() == 1; }},
        {"an extra's price",
         [&] {
             job([&](sql::Connection &c) {
                 return update(c, ExtrasCompanion{.price = Value(7000.0)}, col(&Extra::id).eq(breakfast));
             });
         },
         [](const QList<ReservationModel> &l) { return l.back().extras->front().price == 7000.0; }},
        {"a payment method's label",
         [&] {
             job([&](sql::Connection &c) {
                 return update(c, PaymentMethodsCompanion{.label = Value(QStringLiteral("Espèces"))},
                               col(&PaymentMethod::id).eq(m_method));
             });
         },
         [](const QList<ReservationModel> &l) {
             return l.front().payments->front().paymentMethod->label == QStringLiteral("Espèces");
         }},
        {"the room's price",
         [&] {
             job([&](sql::Connection &c) {
                 // Two nights at the new 30000 give the 60000 that the predicate waits for.
                 return update(c, RoomsCompanion{.price = Value(30000.0)}, col(&Room::id).eq(m_room));
             });
         },
         [](const QList<ReservationModel> &l) { return l.front().totalHT() == 60000.0; }},
        {"the client deleted", [&] { softDelete<Client>(m_guest); },
         [](const QList<ReservationModel> &l) { return l.isEmpty(); }},
    };
    // Steps run in order, each on the data the earlier steps left. The last step deletes m_guest,
    // which empties the list because both stays are that guest's.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        list.latest(step.shows);
    }
}

TEST_F(ReservationDaoTest, filtersSelectByDayStatusAndReferenceAndTheLimitCapsAListThatKeepsRefreshing)
{
    // a arrives on the 1st at 14:00 and b on the 2nd at midnight, and both leave on the 3rd, at
    // 11:00 and 23:00. c, the only paid stay, runs apart from the 4th to the 6th.
    const QString a = stay(m_room, m_guest, Stay{at(1, 14), at(3, 11)}, QStringLiteral("31-ABCD-2"));
    const QString b = stay(m_room, m_guest, Stay{at(2, 0), at(3, 23)}, QStringLiteral("31-WXYZ-3"));
    const QString c = stay(m_room, m_guest, Stay{at(4, 12), at(6, 12)}, QStringLiteral("31-ABEF-4"));
    job([&](sql::Connection &t) {
        return update(t, ReservationsCompanion{.paymentStatus = Value(PaymentStatus::paid)},
                      col(&Reservation::id).eq(c));
    });
    // A day filter matches any hour of the stay's day, so at(1, 23) finds a's 14:00 arrival. An
    // empty reference filters nothing, and a reference matches any part regardless of case. The
    // limit caps the list after the other criteria.
    const struct
    {
        const char *name;
        ReservationFilter filter;
        QStringList expected;
    } cases[] = {
        {"arriving on 1 March... of any hour", {.checkin = at(1, 23)}, {a}},
        {"arriving on the 2nd at midnight", {.checkin = at(2, 8)}, {b}},
        {"leaving on the 3rd, 11:00 and 23:00", {.checkout = at(3, 1)}, {a, b}},
        {"paid", {.paymentStatus = PaymentStatus::paid}, {c}},
        {"empty reference", {.ref = QString()}, {a, b, c}},
        {"lower-case part of references", {.ref = QStringLiteral("ab")}, {a, c}},
        {"at most two", {.limit = 2}, {a, b}},
        {"limit and a criterion", {.limit = 1, .ref = QStringLiteral("ab")}, {a}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(test::idsOf(test::firstValue(ReservationDao::watchByHotelId(k.filter, m_hotel))),
                  k.expected);
    }

    // A limited list followed as a watch: once a is deleted, c moves up into the two rows.
    test::Watcher<QList<ReservationModel>> latest(
        ReservationDao::watchByHotelId(ReservationFilter{.limit = 2}, m_hotel));
    EXPECT_EQ(latest.latest().size(), 2);
    softDelete<Reservation>(a);
    latest.latest([&](const QList<ReservationModel> &l) { return test::idsOf(l) == QStringList{b, c}; });
}

// The reference search matches what is typed: "%", "_" and "\\" are no wildcards.
TEST_F(ReservationDaoTest, theReferenceSearchTakesTheTypedTextLiterally)
{
    const QString plain = stay(m_room, m_guest, Stay{at(1, 12), at(2, 12)}, QStringLiteral("31-ABCD-2"));
    // References containing %, _ and a backslash, each of which must be matched as typed.
    const QString marked = stay(m_room, m_guest, Stay{at(3, 12), at(4, 12)}, QStringLiteral("31-A%B_-5"));
    const QString slashed = stay(m_room, m_guest, Stay{at(5, 12), at(6, 12)}, QStringLiteral("31-C\\D-7"));
    // "AB%" finds nothing, since no reference holds those three characters together. "a%b" finds
    // "A%B" because case is ignored. "-" is in every reference.
    const struct
    {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"%", {marked}},
        {"_", {marked}},
        {"B_", {marked}},
        {"a%b", {marked}},
        {"\\", {slashed}},
        {"C\\D", {slashed}},
        {"-", {plain, marked, slashed}},
        {"AB%", {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.typed);
        const ReservationFilter filter{.ref = QString::fromLatin1(k.typed)};
        EXPECT_EQ(test::idsOf(test::firstValue(ReservationDao::watchByHotelId(filter, m_hotel))), k.expected);
    }
}

TEST_F(ReservationDaoTest, theActiveListHoldsLiveUncancelledStaysOverlappingTheHalfOpenPeriod)
{
    // The period runs from at(10, 0) up to, but not including, at(17, 0).
    const QDateTime from = at(10, 0), to = at(17, 0);
    // A stay is active when it is not cancelled and its span overlaps the period, with both ends
    // open where they meet. Leaving exactly at from, or arriving exactly at to, is outside, while
    // one second more is inside. A checked-out stay still counts.
    const struct
    {
        const char *name;
        Stay stay;
        bool active;
    } cases[] = {
        {"leaves as the period begins", {at(8), from}, false},
        {"leaves a second later", {at(8), from.addSecs(1)}, true},
        {"arrives as the period ends", {to, at(18)}, false},
        {"arrives a second before", {to.addSecs(-1), at(18)}, true},
        {"cancelled", {at(11), at(12), StayStatus::expected, true}, false},
        {"checked out inside", {at(11), at(12), StayStatus::checkedOut}, true},
    };
    QStringList expected;
    for (const auto &c : cases) {
        // The case name is the reference, which the planning check below reads.
        const QString id = stay(m_room, m_guest, c.stay, QString::fromLatin1(c.name));
        if (c.active)
            expected.append(id);
    }
    // In no order of their own (the query's).
    const QList<ReservationModel> active =
        test::firstValue(ReservationDao::watchActiveByDateInterval(m_hotel, from, to));
    QStringList activeIds = test::idsOf(active);
    activeIds.sort();
    expected.sort();
    EXPECT_EQ(activeIds, expected);
    ASSERT_FALSE(active.isEmpty());
    // The active list carries no client or room.
    EXPECT_FALSE(active.front().client || active.front().room);
    // Without bounds, the list holds every stay except the cancelled one: 5 of the 6.
    EXPECT_EQ(test::firstValue(ReservationDao::watchActiveByDateInterval(m_hotel, std::nullopt, std::nullopt))
                  .size(),
              5);

    // The planning: arrivals within [from, to], both ends, with client and room.
    const QList<ReservationModel> planning =
        test::firstValue(ReservationDao::watchByCheckinInterval(m_hotel, from, to));
    // watchByCheckinInterval takes check-ins from from to to, both included. Unlike the active
    // list, it keeps the cancelled stay.
    QStringList arriving;
    for (const ReservationModel &r : planning)
        arriving.append(*r.reference);
    arriving.sort();
    EXPECT_EQ(arriving, (QStringList{"arrives a second before", "arrives as the period ends", "cancelled",
                                     "checked out inside"}));
    EXPECT_TRUE(planning.front().client && planning.front().room);
}

TEST_F(ReservationDaoTest, oneReservationComesWithEverythingUnlessItsClientIsDeleted)
{
    ReservationModel model = booking(at(11), at(13));
    model.extras = QList<ExtraModel>{{.id = extra(QStringLiteral("Navette"))}};
    // A booking with one extra and a payment of 2500, read back with everything attached.
    const QString id = *test::await(ReservationDao::insertReservation(model, m_actor, payment(2500))).id;
    const std::optional<ReservationModel> read = test::await(ReservationDao::getReservationById(id));
    ASSERT_TRUE(read && read->client && read->room && read->payments && read->extras);
    EXPECT_EQ(read->payments->front().amount, 2500.0);
    EXPECT_EQ(read->extras->front().label, QStringLiteral("Navette"));
    // An unknown id gives no reservation rather than an error.
    EXPECT_FALSE(test::await(ReservationDao::getReservationById(QStringLiteral("none"))));
    softDelete<Client>(m_guest);
    // Once its client is deleted, the reservation is no longer returned.
    EXPECT_FALSE(test::await(ReservationDao::getReservationById(id)));
}

TEST_F(ReservationDaoTest, aReservationEditedWhileItsPushIsInFlightStaysUnsynchronised)
{
    const QString edited =
        *test::await(ReservationDao::insertReservation(booking(at(11), at(12)), m_actor)).id;
    const QString untouched =
        *test::await(ReservationDao::insertReservation(booking(at(12), at(13)), m_actor)).id;
    // The snapshot handed to the push, taken before the edit.
    const QList<ReservationModel> pushed = test::await(ReservationDao::getUnsyncedReservations());
    ASSERT_EQ(pushed.size(), 2);

    ReservationModel change = booking(at(11), at(12));
    change.id = edited;
    change.discount = 5; // in the same second: updated_at does not move
    test::await(ReservationDao::updateReservation(change, m_actor));

    // Only the untouched stay is marked and returned. The edited one differs from what was pushed,
    // even though its updated_at is in the same second.
    EXPECT_EQ(test::await(ReservationDao::markReservationSynced(pushed)), QStringList{untouched});
    const QList<ReservationModel> again = test::await(ReservationDao::getUnsyncedReservations());
    ASSERT_EQ(again.size(), 1);
    // The edit survives, unsynchronised, for the next push.
    EXPECT_EQ(again.front().discount, 5.0);
}

// The counts are those of the lists, computed by SQL: every filter, the limit capping them.
TEST_F(ReservationDaoTest, aCountIsTheLengthOfTheListOfTheSameFilter)
{
    const QString other = room(QStringLiteral("102"));
    stay(m_room, m_guest, Stay{at(1, 14), at(3, 11)}, QStringLiteral("31-ABCD-2"));
    stay(other, m_guest, Stay{at(1, 9), at(2, 11)}, QStringLiteral("31-ABEF-3"));
    stay(m_room, m_guest, Stay{at(4, 12), at(6, 12), StayStatus::expected, true},
         QStringLiteral("31-WXYZ-4"));
    // Two live stays, one cancelled stay and one soft-deleted stay. The list and the count both
    // give 3, the cancelled stay included.
    softDelete<Reservation>(stay(other, m_guest, Stay{at(7), at(8)}));
    // Every filter the lists take, including a limit of 0, with no filter first.
    const std::optional<ReservationFilter> filters[] = {
        std::nullopt,
        ReservationFilter{.checkin = at(1)},
        ReservationFilter{.checkout = at(3)},
        ReservationFilter{.paymentStatus = PaymentStatus::paid},
        ReservationFilter{.ref = QStringLiteral("ab")},
        ReservationFilter{.limit = 2},
        ReservationFilter{.limit = 0}};
    for (const auto &filter : filters) {
        const qsizetype listed = test::firstValue(ReservationDao::watchByHotelId(filter, m_hotel)).size();
        // The count must equal the length of the list with the same filter.
        EXPECT_EQ(test::firstValue(ReservationDao::watchCountByHotelId(filter, m_hotel)), listed);
    }
    EXPECT_EQ(test::firstValue(ReservationDao::watchCountByHotelId(std::nullopt, m_hotel)), 3);
    // An unknown hotel counts nothing.
    EXPECT_EQ(test::firstValue(ReservationDao::watchCountByHotelId(std::nullopt, QStringLiteral("other"))),
              0);

    // Nor is a stay that no list shows: in another hotel's room, in a deleted room, of a deleted
    // guest, or of a guest not received yet.
    const QString elsewhere = seedHotel(QStringLiteral("Autre"), m_group);
    const QString theirs = seedRoom(QStringLiteral("201"), elsewhere);
    stay(theirs, m_guest, Stay{at(1, 14), at(3, 11)});
    const QString closed = room(QStringLiteral("103"));
    stay(closed, m_guest, Stay{at(1, 14), at(3, 11)});
    softDelete<Room>(closed);
    const QString gone = client(QStringLiteral("CNI-GONE"));
    stay(other, gone, Stay{at(1, 14), at(3, 11)});
    softDelete<Client>(gone);
    // A stay naming a client id that has no row in clients.
    stay(m_room, QStringLiteral("client-not-received"), Stay{at(1, 14), at(3, 11)});
    // None of these stays counts for m_hotel, and the other hotel's count still equals the length
    // of its own list.
    for (const auto &filter : filters) {
        const qsizetype listed = test::firstValue(ReservationDao::watchByHotelId(filter, m_hotel)).size();
        EXPECT_EQ(test::firstValue(ReservationDao::watchCountByHotelId(filter, m_hotel)), listed);
    }
    EXPECT_EQ(test::firstValue(ReservationDao::watchCountByHotelId(std::nullopt, m_hotel)), 3);
    EXPECT_EQ(test::firstValue(ReservationDao::watchCountByHotelId(std::nullopt, elsewhere)),
              test::firstValue(ReservationDao::watchByHotelId(std::nullopt, elsewhere)).size());
    // A file shared with a large hotel: its many rooms are counted out as well.
    for (int i = 0; i < 300; ++i)
        stay(seedRoom(QStringLiteral("B%1").arg(i), elsewhere), m_guest, Stay{at(1, 14), at(3, 11)});
    // 300 rooms with stays in the other hotel leave this hotel's count at 3.
    EXPECT_EQ(test::firstValue(ReservationDao::watchCountByHotelId(std::nullopt, m_hotel)), 3);
}

// In house at an instant and nights within local dates: what the active list's stays give, in
// the local calendar (here an hour ahead of UTC, so that a late arrival is on its local day).
TEST_F(ReservationDaoTest, stayFiguresCountTheActiveStaysInLocalDays)
{
    // "WAT-1", in POSIX TZ form, puts local time an hour ahead of UTC.
    const test::ScopedTimeZone douala("WAT-1");
    const QString other = room(QStringLiteral("102"));
    // Midnight local is 23:00 UTC the day before: the nights of the 2nd and 3rd, not of the 1st.
    stay(m_room, m_guest, Stay{at(2, 0), at(4, 10)});
    stay(other, m_guest, Stay{at(3, 12), at(5, 12)});                     // the 3rd and the 4th
    stay(other, m_guest, Stay{at(1), at(9), StayStatus::expected, true}); // cancelled: nothing
    const QDateTime from = at(1, 0), to = at(8, 0);
    // The first stay is in at at(2) and at(3) and leaves at 10:00 on the 4th. The second is in at
    // at(3) and at(4) and is at its check-out at at(5). That gives 0, 1, 2, 1, 0.
    EXPECT_EQ(test::firstValue(
                  ReservationDao::watchInHouseCounts(m_hotel, from, to, {at(1), at(2), at(3), at(4), at(5)})),
              (QList<qint64>{0, 1, 2, 1, 0}))
        << "a stay counts from its check-in up to, not at, its check-out";
    // Date ranges include both ends. The 1st and 2nd hold the first stay's night of the 2nd. The
    // 3rd to the 31st hold its night of the 3rd and the second stay's two nights. April holds
    // none. That gives 1, 3, 0.
    EXPECT_EQ(test::firstValue(ReservationDao::watchNightsWithin(m_hotel, from, to,
                                                                 {{QDate(2031, 3, 1), QDate(2031, 3, 2)},
                                                                  {QDate(2031, 3, 3), QDate(2031, 3, 31)},
                                                                  {QDate(2031, 4, 1), QDate(2031, 4, 30)}})),
              (QList<qint64>{1, 3, 0}));
    // No instants give an empty list.
    EXPECT_TRUE(test::firstValue(ReservationDao::watchInHouseCounts(m_hotel, from, to, {})).isEmpty());
}

// The figures count a stay for the time it took up its room: a guest who left early no longer counts
// for the nights after the check-out, a no-show never counts, one who left on time counts to the end.
TEST_F(ReservationDaoTest, stayFiguresCountAStayCheckedOutEarlyOnlyUpToItsCheckOut)
{
    const test::ScopedTimeZone douala("WAT-1");
    const QString other = room(QStringLiteral("102"));
    const QString third = room(QStringLiteral("103"));
    // Booked on the 1st from the 2nd to the 6th; the guest is checked out on the morning of the 4th.
    m_clock.set(at(1, 9));
    const QString early = stay(m_room, m_guest, Stay{at(2), at(6), StayStatus::checkedIn});
    const QString onTime = stay(other, m_guest, Stay{at(2), at(4), StayStatus::checkedIn});
    stay(third, m_guest, Stay{at(2), at(5), StayStatus::noShow});
    // Both stays are checked out at 09:00 on the 4th: two nights early for the first, on its last
    // day for the second.
    m_clock.set(at(4, 9));
    test::await(
        ReservationDao::checkoutBatch({ReservationModel{.id = early}, ReservationModel{.id = onTime}}));
    ASSERT_EQ(stored<Reservation>(early)->stayStatus, StayStatus::checkedOut);

    const QDateTime from = at(1, 0), to = at(8, 0);
    // On the 2nd and 3rd, the two stays whose guests came are in, and the no-show never counts.
    // From the 4th on, both have left.
    EXPECT_EQ(test::firstValue(
                  ReservationDao::watchInHouseCounts(m_hotel, from, to, {at(2), at(3), at(4), at(5), at(6)})),
              (QList<qint64>{2, 2, 0, 0, 0}));
    // The nights of the 2nd and 3rd for each of the two who came; none after the early check-out.
    EXPECT_EQ(test::firstValue(ReservationDao::watchNightsWithin(
                  m_hotel, from, to,
                  {{QDate(2031, 3, 1), QDate(2031, 3, 3)}, {QDate(2031, 3, 4), QDate(2031, 3, 31)}})),
              (QList<qint64>{4, 0}));
}

// The planning reads a month at a time: its rows from the whole period, its stays from the month.
TEST_F(ReservationDaoTest, thePlanningReadsTheRowsOfThePeriodAndTheStaysOfOneMonth)
{
    const QString later = room(QStringLiteral("102"));
    // Room 102 holds stays in March and April. Room 103 has only a cancelled stay, so it gets no
    // row.
    const QString cancelledOnly = room(QStringLiteral("103"));
    const QString march = stay(m_room, m_guest, Stay{at(20), at(22)});
    // From 30 March to 2 April, so it is among both months' stays.
    const QString acrossMonths = stay(m_room, m_guest, Stay{at(30), at(2, 12, 4)});
    const QString april = stay(later, m_guest, Stay{at(10, 12, 4), at(12, 12, 4)});
    // Between the two of the first room: the month's stays come in the order of their check-in,
    // whatever their rooms' order.
    const QString marchInLater = stay(later, m_guest, Stay{at(25), at(26)});
    stay(cancelledOnly, m_guest, Stay{at(15), at(16), StayStatus::expected, true});
    stay(m_room, m_guest, Stay{at(2), at(4)}); // before the period

    // The period starts on 10 March with no end, which leaves out the stay from the 2nd to the
    // 4th.
    const QDateTime from = at(10, 0);
    QStringList numbers;
    for (const RoomModel &r :
         test::firstValue(ReservationDao::watchPlanningRooms(m_hotel, from, std::nullopt)))
        numbers.append(*r.number);
    EXPECT_EQ(numbers, (QStringList{"101", "102"}))
        << "in the order of their first arrival; cancelled stays hold no row";
    // Ids of the stays of one month of 2031, read with the period above.
    const auto stays = [&](int month) {
        const QDate first(2031, month, 1);
        return test::idsOf(test::firstValue(ReservationDao::watchPlanningStays(
            m_hotel, from, std::nullopt, first.startOfDay(), first.addMonths(1).startOfDay())));
    };
    // March in check-in order across rooms: the 20th in 101, the 25th in 102, the 30th in 101.
    EXPECT_EQ(stays(3), (QStringList{march, marchInLater, acrossMonths}));
    EXPECT_EQ(stays(4), (QStringList{acrossMonths, april}));
    EXPECT_TRUE(stays(5).isEmpty());

    // A tile shows its guest in its room's row; a guest or room deleted takes the stay away.
    const QString leaving = client(QStringLiteral("CNI-9"));
    // A stay from 20 to 22 April in room 102 for a second guest, which goes away when that guest
    // is deleted.
    const QString gone = stay(later, leaving, Stay{at(20, 12, 4), at(22, 12, 4)});
    const QDate april1(2031, 4, 1);
    const QList<ReservationModel> shown = test::firstValue(ReservationDao::watchPlanningStays(
        m_hotel, from, std::nullopt, april1.startOfDay(), april1.addMonths(1).startOfDay()));
    ASSERT_EQ(test::idsOf(shown), (QStringList{acrossMonths, april, gone}));
    // shown[1] is the April stay, which carries its room and m_guest's name.
    EXPECT_EQ(shown[1].roomId, later);
    ASSERT_TRUE(shown[1].client.has_value());
    EXPECT_EQ(shown[1].client->id, m_guest);
    EXPECT_EQ(shown[1].client->name, stored<Client>(m_guest)->name);
    softDelete<Client>(leaving);
    EXPECT_EQ(stays(4), (QStringList{acrossMonths, april}));
    // Deleting room 102 removes its April stay and its row from the planning.
    softDelete<Room>(later);
    EXPECT_EQ(stays(4), (QStringList{acrossMonths}));
    numbers.clear();
    for (const RoomModel &r :
         test::firstValue(ReservationDao::watchPlanningRooms(m_hotel, from, std::nullopt)))
        numbers.append(*r.number);
    EXPECT_EQ(numbers, (QStringList{"101"}));
}

// Each tile carries its own stay's payment status and each row its own room's floor and type,
// when the rooms' stays alternate and the statuses and types repeat from row to row.
TEST_F(ReservationDaoTest, thePlanningsRowsAndTilesCarryEachRoomsTypeAndEachStaysStatus)
{
    const QString suite = seedType(QStringLiteral("Suite"), m_category);
    // A second room type, Suite, on floor 2, so the rows differ in type and floor.
    const QString second =
        test::seed(test::RoomRow{.number = u"201"_s, .typeId = suite, .hotelId = m_hotel, .floor = 2});
    const QString third = room(QStringLiteral("102"));
    // One-night stays that alternate between the rooms, with statuses repeating across rooms.
    const struct
    {
        QString room;
        int day;
        PaymentStatus status;
    } cases[] = {{m_room, 11, PaymentStatus::paid},     {m_room, 14, PaymentStatus::paid},
                 {second, 12, PaymentStatus::pending},  {second, 15, PaymentStatus::paid},
                 {third, 13, PaymentStatus::refunded},  {m_room, 17, PaymentStatus::pending},
                 {third, 18, PaymentStatus::partial}};
    // Each seeded stay's id, mapped to the status it was stored with.
    QHash<QString, PaymentStatus> expected;
    for (const auto &c : cases) {
        expected.insert(test::seed(test::StayRow{.roomId = c.room,
                                     .clientId = m_guest,
                                     .checkIn = at(c.day),
                                     .checkOut = at(c.day + 1),
                                     .paymentStatus = c.status}),
                        c.status);
    }
    const QDateTime from = at(1, 0);
    QStringList rows;
    // Each row as its number, floor, type label, and whether it belongs to this hotel. A missing
    // value shows as empty or as -1.
    for (const RoomModel &r :
         test::firstValue(ReservationDao::watchPlanningRooms(m_hotel, from, std::nullopt)))
        rows.append(r.number.value_or(QString()) + u' ' + QString::number(r.floor.value_or(-1)) + u' ' +
                    r.roomType.value_or(RoomTypeModel()).label.value_or(QString()) + u' ' +
                    (r.hotelId == m_hotel ? u"hotel"_s : u"?"_s));
    // Rows come in order of first arrival: 101 on the 11th, 201 on the 12th, 102 on the 13th.
    EXPECT_EQ(rows, (QStringList{u"101 1 Double hotel"_s, u"201 2 Suite hotel"_s, u"102 1 Double hotel"_s}));
    // The span from 1 March to 1 April holds all seven stays.
    const QList<ReservationModel> tiles = test::firstValue(
        ReservationDao::watchPlanningStays(m_hotel, from, std::nullopt, from, at(1, 0, 4)));
    ASSERT_EQ(tiles.size(), qsizetype(std::size(cases)));
    for (const ReservationModel &tile : tiles) {
        EXPECT_EQ(tile.paymentStatus, expected.value(*tile.id)) << tile.id->toStdString();
        EXPECT_EQ(tile.roomId, stored<Reservation>(*tile.id)->roomId);
    }
}

// The planning's month reads its stays again only for a write that can change them: a booking of
// another month (with its new guest, its payment and its journal lines) leaves the read alone; a
// booking in the month, or one moved into it, is shown.
TEST_F(ReservationDaoTest, aBookingOutsideThePlanningMonthRunsNothingAndOneInsideIsShown)
{
    const QDate april(2031, 4, 1);
    // runs counts the values the listener receives, one per run of the month's query.
    int runs = 0;
    QList<ReservationModel> shown;
    Stream<QList<ReservationModel>> stream = ReservationDao::watchPlanningStays(
        m_hotel, april.startOfDay(), std::nullopt, april.startOfDay(), april.addMonths(1).startOfDay());
    const Subscription listening = stream.listen(
        [&](const QList<ReservationModel> &stays) {
            ++runs;
            shown = stays;
        },
        [](std::exception_ptr) {});
    // Two rounds of an empty job followed by draining events, so that any run a write started, and
    // the value it sends, has arrived before runs is read.
    const auto settle = [] {
        for (int i = 0; i < 2; ++i) {
            job([](sql::Connection &) {});
            test::drainEvents();
        }
    };
    const auto book = [&](const QDateTime &checkIn, const QDateTime &checkOut) {
        ReservationModel reservation = booking(checkIn, checkOut);
        reservation.clientId.reset();
        // Each booking creates its own guest, whose idNumber comes from the check-in's month and
        // day.
        reservation.client = newClient(QStringLiteral("CNI-") + checkIn.toString(u"MMdd"), m_group);
        return *test::await(ReservationDao::insertReservation(reservation, m_actor, payment(5000.0))).id;
    };
    settle();
    // The first read, and the only one before any write.
    ASSERT_EQ(runs, 1);

    const QString may = book(at(10, 12, 5), at(12, 12, 5));
    settle();
    EXPECT_EQ(runs, 1) << "a booking in May leaves April's read alone";

    const QString inApril = book(at(10, 12, 4), at(12, 12, 4));
    settle();
    EXPECT_EQ(runs, 2);
    // The April booking is read, and the new stay is the only one in the month.
    EXPECT_EQ(test::idsOf(shown), (QStringList{inApril}));

    // A stay moved from May into April is read again, as is one moved out.
    job([may](sql::Connection &c) {
        // Raw SQL moves the May stay into April without any DAO call, and the watch still reads it
        // again.
        c.execute(QStringLiteral("UPDATE reservations SET check_in = ?, check_out = ? WHERE id = ?"),
                  {at(20, 12, 4), at(22, 12, 4), may});
    });
    settle();
    EXPECT_EQ(test::idsOf(shown), (QStringList{inApril, may}));
    // Moving the April stay to June takes it out of the month.
    job([inApril](sql::Connection &c) {
        c.execute(QStringLiteral("UPDATE reservations SET check_in = ?, check_out = ? WHERE id = ?"),
                  {at(20, 12, 6), at(22, 12, 6), inApril});
    });
    settle();
    EXPECT_EQ(test::idsOf(shown), (QStringList{may}));

    // A stay whose guest is missing shows once the guest's row arrives, as a pull may bring them
    // in that order.
    const QString guest = client(QStringLiteral("CNI-LATE"));
    const QString late = stay(m_room, guest, Stay{at(25, 12, 4), at(27, 12, 4)});
    // The guest's row is copied into a table named kept and removed from clients, leaving a stay
    // whose guest is missing. The later INSERT from kept brings the row back as a pull would.
    job([guest](sql::Connection &c) {
        c.executeOnce(QStringLiteral("CREATE TABLE kept AS SELECT * FROM clients WHERE id = ?"), {guest});
        c.execute(QStringLiteral("DELETE FROM clients WHERE id = ?"), {guest});
    });
    settle();
    // The stay without its guest is not shown.
    EXPECT_EQ(test::idsOf(shown), (QStringList{may}));
    job([](sql::Connection &c) { c.execute(QStringLiteral("INSERT INTO clients SELECT * FROM kept")); });
    settle();
    EXPECT_EQ(test::idsOf(shown), (QStringList{may, late}));
}

// A day's arrivals and departures leave out a stay whose guest's row is missing and show it, with
// its guest, once the row arrives as a pull may bring it; so does a day's list with a limit.
TEST_F(ReservationDaoTest, aDaysListShowsAStayOnceItsMissingGuestArrives)
{
    // The moment when both arriving stays begin and the departing stay ends.
    const QDateTime day = at(10, 12, 4);
    const QString present = client(QStringLiteral("CNI-HERE"));
    const QString late = client(QStringLiteral("CNI-LATE"));
    const QString other = room(QStringLiteral("102"));
    const QString shown = stay(m_room, present, Stay{day, day.addDays(2)});
    const QString waiting = stay(other, late, Stay{day, day.addDays(2)});
    // gone arrives two days earlier and leaves on day, so only the departures list holds it.
    const QString gone = stay(room(QStringLiteral("103")), late, Stay{day.addDays(-2), day});
    // late's row goes into kept and out of clients, which hides waiting and gone.
    job([late](sql::Connection &c) {
        c.executeOnce(QStringLiteral("CREATE TABLE kept AS SELECT * FROM clients WHERE id = ?"), {late});
        c.execute(QStringLiteral("DELETE FROM clients WHERE id = ?"), {late});
    });
    // Each list, with the ids expected while late's row is missing and after it returns. Both
    // watchByHotelId forms, with and without a limit, are expected to match watchDayStays.
    const struct
    {
        const char *list;
        std::function<Stream<QList<ReservationModel>>()> watch;
        QStringList before, after;
    } lists[] = {
        {"arrivals",
         [&] { return ReservationDao::watchDayStays({.checkin = day}, m_hotel); },
         {shown},
         {shown, waiting}},
        {"departures", [&] { return ReservationDao::watchDayStays({.checkout = day}, m_hotel); }, {}, {gone}},
        {"arrivals with their payments",
         [&] { return ReservationDao::watchByHotelId(ReservationFilter{.checkin = day}, m_hotel); },
         {shown},
         {shown, waiting}},
        {"arrivals, three at most",
         [&] {
             return ReservationDao::watchByHotelId(ReservationFilter{.checkin = day, .limit = 3}, m_hotel);
         },
         {shown},
         {shown, waiting}},
    };
    std::vector<std::unique_ptr<test::Watcher<QList<ReservationModel>>>> watchers;
    // Each watcher follows its own stream for the whole test.
    for (const auto &list : lists)
        watchers.push_back(std::make_unique<test::Watcher<QList<ReservationModel>>>(list.watch()));
    // Sorted ids, since the order within a day is not checked.
    const auto sorted = [](QStringList ids) {
        ids.sort();
        return ids;
    };
    for (size_t i = 0; i < watchers.size(); ++i)
        EXPECT_EQ(sorted(test::idsOf(watchers[i]->latest())), sorted(lists[i].before)) << lists[i].list;
    // late's row arrives again.
    job([](sql::Connection &c) { c.execute(QStringLiteral("INSERT INTO clients SELECT * FROM kept")); });
    for (size_t i = 0; i < watchers.size(); ++i) {
        SCOPED_TRACE(lists[i].list);
        const QStringList after = sorted(lists[i].after);
        // latest waits for a list that matches after. Each stay in it must then carry its client,
        // the one its clientId names.
        const QList<ReservationModel> stays = watchers[i]->latest(
            [&](const QList<ReservationModel> &now) { return sorted(test::idsOf(now)) == after; });
        EXPECT_EQ(sorted(test::idsOf(stays)), after);
        for (const ReservationModel &stay : stays)
            EXPECT_TRUE(stay.client && stay.client->id == stay.clientId);
    }
}

// A day's list asked for again while its watch is listened to and has followed every commit (a
// provider rebuilt after a booking of another day) gets that watch's rows at once, read by no new
// run; asked for while a commit that touched it has not been read yet, it waits for a run of its
// own and never shows the rows from before that commit.
TEST_F(ReservationDaoTest, aDaysListAskedForAgainListensOnToItsUpToDateWatch)
{
    // The arrivals filter that every listener below watches.
    const ReservationFilter day{.checkin = at(10, 12, 4)};
    const auto settle = [] {
        for (int i = 0; i < 2; ++i) {
            job([](sql::Connection &) {});
            test::drainEvents();
        }
    };
    const QString otherRoom = room(QStringLiteral("102"), 20000.0);
    const auto book = [&](const QDateTime &checkIn, const QString &roomId) {
        ReservationModel reservation = booking(checkIn, checkIn.addDays(2));
        reservation.roomId = roomId;
        return *test::await(ReservationDao::insertReservation(reservation, m_actor)).id;
    };
    // Listens to a new stream of the day's list: whether a value came inside listen(), and the last.
    struct Listened
    {
        Stream<QList<ReservationModel>> stream;
        bool listening = false;
        bool atOnce = false;
        QList<ReservationModel> shown;
        Subscription subscription;
    };
    // atOnce records whether the stream sent a value before listen returned, that is, from the
    // watch already held rather than from a new run.
    const auto listen = [&](Listened &l) {
        l.stream = ReservationDao::watchByHotelId(day, m_hotel);
        l.subscription = l.stream.listen([&l](const QList<ReservationModel> &stays) {
            l.atOnce = l.atOnce || !l.listening;
            l.shown = stays;
        });
        l.listening = true;
    };
    const QString first = book(at(10, 12, 4), m_room);
    Listened earlier;
    listen(earlier);
    // Nothing is at hand yet, so the first list comes from a run, after listen returns.
    EXPECT_FALSE(earlier.atOnce) << "a first list is read";
    settle();
    ASSERT_EQ(test::idsOf(earlier.shown), QStringList{first});

    // A booking of another day does not touch the watch's rows, so after settling the watch is up
    // to date.
    book(at(20, 12, 4), m_room); // another day
    settle();
    Listened again;
    listen(again);
    // Asked for again, the list arrives inside listen, with the rows read before.
    EXPECT_TRUE(again.atOnce);
    EXPECT_EQ(test::idsOf(again.shown), QStringList{first});

    // A booking of the day: the list asked for before its run does not take the old rows.
    const QString second = book(at(10, 15, 4), otherRoom);
    Listened late;
    listen(late);
    // The watch has not read that commit, so this listener waits for a run and never gets the
    // one-stay list.
    EXPECT_FALSE(late.atOnce);
    settle();
    QStringList both{first, second};
    both.sort();
    // After settling, all three listeners show both stays.
    for (const Listened *l : {&earlier, &again, &late}) {
        QStringList ids = test::idsOf(l->shown);
        ids.sort();
        EXPECT_EQ(ids, both);
    }
}

// The occupancy figures and the planning's rows of a period read again for a stay of that period,
// not for a stay written in another.
TEST_F(ReservationDaoTest, theFiguresAndThePlanningRowsOfAPeriodRunAgainOnlyForItsStays)
{
    const QDateTime april = QDate(2031, 4, 1).startOfDay();
    const QDateTime may = QDate(2031, 5, 1).startOfDay();
    int countRuns = 0;
    int rowRuns = 0;
    QList<qint64> inHouse;
    QStringList rows;
    // Counts at one instant in April, the planning rows of April, and the in-house count at noon
    // on 15 April: three streams that a June stay must leave alone.
    Stream<QList<qint64>> counts = ReservationDao::watchInHouseCounts(m_hotel, april, may, {at(15, 18, 4)});
    Stream<QList<RoomModel>> planned = ReservationDao::watchPlanningRooms(m_hotel, april, may);
    int keptRuns = 0;
    QList<qint64> keptInHouse;
    Stream<QList<qint64>> kept = ReservationDao::watchInHouseAtNoon(m_hotel, {QDate(2031, 4, 15)});
    const Subscription keeping = kept.listen(
                                         [&](const QList<qint64> &counts) {
                                             ++keptRuns;
                                             keptInHouse = counts;
                                         },
                                         [](std::exception_ptr) {});
    const Subscription counting = counts.listen(
                                          [&](const QList<qint64> &counts) {
                                              ++countRuns;
                                              inHouse = counts;
                                          },
                                          [](std::exception_ptr) {});
    const Subscription listing = planned.listen(
                                         [&](const QList<RoomModel> &rooms) {
                                             ++rowRuns;
                                             rows.clear();
                                             for (const RoomModel &r : rooms)
                                                 rows.append(*r.number);
                                         },
                                         [](std::exception_ptr) {});
    const auto settle = [] {
        for (int i = 0; i < 2; ++i) {
            job([](sql::Connection &) {});
            test::drainEvents();
        }
    };
    settle();
    ASSERT_EQ(countRuns, 1);
    ASSERT_EQ(rowRuns, 1);
    ASSERT_EQ(keptRuns, 1);

    // A June stay, after which none of the three reads again.
    stay(m_room, m_guest, Stay{at(10, 12, 6), at(12, 12, 6)});
    settle();
    EXPECT_EQ(countRuns, 1) << "a stay in June leaves April's figures alone";
    EXPECT_EQ(keptRuns, 1) << "and April's days kept";
    EXPECT_EQ(rowRuns, 1) << "and April's rows";

    // An April stay from the 14th to the 16th. It is in on the evening of the 15th and at noon
    // that day, and room 101 gets a row.
    stay(m_room, m_guest, Stay{at(14, 12, 4), at(16, 12, 4)});
    settle();
    EXPECT_EQ(countRuns, 2);
    EXPECT_EQ(inHouse, (QList<qint64>{1}));
    EXPECT_EQ(keptRuns, 2);
    EXPECT_EQ(keptInHouse, (QList<qint64>{1}));
    EXPECT_EQ(rowRuns, 2);
    EXPECT_EQ(rows, (QStringList{"101"}));
}

// The in-house figures of a period keep their counts across a booking of another period with its
// new guest, without reading them again, and read again for each write that can change them (a
// stay of the period, a guest's row gone, a missing guest's row arriving as a pull brings it);
// after each write they are what a count from scratch gives.
TEST_F(ReservationDaoTest, theFiguresOfAPeriodKeepTheirCountsAcrossABookingOfAnotherPeriod)
{
    const QDateTime april = QDate(2031, 4, 1).startOfDay();
    const QDateTime may = QDate(2031, 5, 1).startOfDay();
    const QList<QDateTime> evenings{at(15, 18, 4), at(21, 18, 4)};
    const auto figures = [&] { return ReservationDao::watchInHouseCounts(m_hotel, april, may, evenings); };
    // Counts statements whose text contains COUNT(CASE WHEN, as the figures' query does. The trace
    // lambda holds its own copy of the shared pointer.
    auto reads = std::make_shared<std::atomic<int>>(0); // runs of the figures' statement
    // The trace stays on the connection for the whole test and is removed at its end.
    job([reads](sql::Connection &c) {
        c.setTrace([reads](const QString &sql) {
            if (sql.contains(QLatin1String("COUNT(CASE WHEN")))
                ++*reads;
        });
    });
    QList<qint64> kept;
    Stream<QList<qint64>> stream = figures();
    const Subscription listening = stream.listen([&](const QList<qint64> &counts) { kept = counts; });
    const auto settle = [] {
        for (int i = 0; i < 2; ++i) {
            job([](sql::Connection &) {});
            test::drainEvents();
        }
    };
    const auto bookWithNewGuest = [&](const QString &roomId, const QDateTime &checkIn,
                                      const QString &idNumber) {
        ReservationModel reservation = booking(checkIn, checkIn.addDays(2));
        reservation.roomId = roomId;
        reservation.clientId.reset();
        reservation.client = newClient(idNumber, m_group);
        return *test::await(ReservationDao::insertReservation(reservation, m_actor, payment(5000.0))).id;
    };
    const QString other = room(QStringLiteral("102"));
    const QString late = client(QStringLiteral("CNI-LATE"));
    // Each write, paired with whether it must make the figures read again.
    const struct
    {
        const char *write;
        std::function<void()> run;
        bool read;
    } steps[] = {
        {"a booking in June with its new guest", [&] { bookWithNewGuest(m_room, at(10, 12, 6), "CNI-J"); },
         false},
        {"a booking in April with its new guest", [&] { bookWithNewGuest(m_room, at(14, 12, 4), "CNI-A"); },
         true},
        {"a stay of April whose guest's row then goes",
         [&] {
             stay(other, late, Stay{at(20, 12, 4), at(23, 12, 4)});
             job([late](sql::Connection &c) {
                 c.executeOnce(QStringLiteral("CREATE TABLE kept AS SELECT * FROM clients WHERE id = ?"),
                               {late});
                 c.execute(QStringLiteral("DELETE FROM clients WHERE id = ?"), {late});
             });
         },
         true},
        {"that guest's row arriving again",
         [&] {
             job([](sql::Connection &c) {
                 c.execute(QStringLiteral("INSERT INTO clients SELECT * FROM kept"));
             });
         },
         true},
        {"another booking in June with its new guest",
         [&] { bookWithNewGuest(other, at(10, 12, 6), "CNI-K"); }, false},
    };
    settle();
    // Nothing in April at first: 0 on both evenings.
    ASSERT_EQ(kept, (QList<qint64>{0, 0}));
    for (const auto &step : steps) {
        const int before = *reads;
        step.run();
        settle();
        // reads grows only for writes that can change the figures, and after each write the kept
        // values equal a fresh count.
        EXPECT_EQ(*reads > before, step.read) << step.write;
        EXPECT_EQ(kept, test::firstValue(figures())) << step.write;
    }
    // After all steps, the April booking is in on the evening of the 15th and late's stay on the
    // 21st.
    EXPECT_EQ(kept, (QList<qint64>{1, 1}));
    job([](sql::Connection &c) { c.setTrace({}); });
}

// A day's arrivals list reads again for its day's stays and for the payments of the stays it
// shows, not for a booking of another day nor for a payment of a stay it does not show.
TEST_F(ReservationDaoTest, aDaysListRunsAgainOnlyForItsStaysAndTheirPayments)
{
    const QString other = room(QStringLiteral("102"));
    const QString arriving = stay(m_room, m_guest, Stay{at(12), at(14)});
    // One stay arriving on the 12th, which the list shows, and one on the 20th, which it does not.
    const QString elsewhere = stay(other, m_guest, Stay{at(20), at(22)});
    int runs = 0;
    Stream<QList<ReservationModel>> stream =
        ReservationDao::watchByHotelId(ReservationFilter{.checkin = at(12)}, m_hotel);
    const Subscription listening = stream.listen([&](const QList<ReservationModel> &) { ++runs; },
                                                 [](std::exception_ptr) {});
    const auto settle = [] {
        for (int i = 0; i < 2; ++i) {
            job([](sql::Connection &) {});
            test::drainEvents();
        }
    };
    const auto pay = [&](const QString &reservationId) {
        // A payment of 1000 on the given stay, built with copyWith from the helper.
        test::await(PaymentDao::insertPayment(payment(1000.0).copyWith({.reservationId = reservationId}), m_actor));
    };
    settle();
    ASSERT_EQ(runs, 1);
    // runs is cumulative. Only the payment of the shown stay and the new arrival on the 12th add a
    // run.
    const struct
    {
        const char *what;
        std::function<void()> write;
        int runs;
    } cases[] = {
        {"a stay of another day", [&] { stay(other, m_guest, Stay{at(25), at(27)}); }, 1},
        {"a payment of a stay not shown", [&] { pay(elsewhere); }, 1},
        {"a payment of a shown stay", [&] { pay(arriving); }, 2},
        {"a stay arriving that day", [&] { stay(other, m_guest, Stay{at(12, 15), at(13)}); }, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        settle();
        EXPECT_EQ(runs, c.runs);
    }
}

// The count of every stay, kept from the stays written rather than counted again, stays what a
// count from scratch gives after each kind of write: a booking with its new guest, a stay deleted,
// moved to another hotel's room and back, a guest deleted and received again after its stay, a
// room deleted, many stays at once.
TEST_F(ReservationDaoTest, theCountOfEveryStayKeptFromTheWritesIsWhatACountFromScratchGives)
{
    // A room in a second hotel. A stay moved into it stops counting for m_hotel.
    const QString elsewhere = room(QStringLiteral("201"), 20000.0, std::nullopt, seedHotel(QStringLiteral("Autre"), m_group));
    const QString second = room(QStringLiteral("102"));
    const QString first = stay(m_room, m_guest, Stay{at(1), at(2)});
    // -1 until the first value arrives.
    qint64 kept = -1;
    Stream<qint64> stream = ReservationDao::watchCountByHotelId(std::nullopt, m_hotel);
    const Subscription listening = stream.listen([&](const qint64 &count) { kept = count; }, [](std::exception_ptr) {});
    const auto settle = [] {
        for (int i = 0; i < 2; ++i) {
            job([](sql::Connection &) {});
            test::drainEvents();
        }
    };
    // Moves a stay with raw SQL, with no DAO call to adjust the count.
    const auto move = [](const QString &id, const QString &roomId) {
        job([=](sql::Connection &c) {
            c.execute(QStringLiteral("UPDATE reservations SET room_id = ? WHERE id = ?"), {roomId, id});
        });
    };
    // Set to the id of the stay whose guest's row arrives after it.
    QString late;
    const struct
    {
        const char *what;
        std::function<void()> write;
    } cases[] = {
        {"a booking with its new guest",
         [&] {
             ReservationModel reservation = booking(at(20), at(22));
             reservation.clientId.reset();
             reservation.client = newClient(QStringLiteral("CNI-NEW"), m_group);
             test::await(ReservationDao::insertReservation(reservation, m_actor, payment(1000.0)));
         }},
        {"a stay moved to another hotel's room", [&] { move(first, elsewhere); }},
        {"and back", [&] { move(first, second); }},
        {"a stay deleted", [&] { softDelete<Reservation>(first); }},
        {"a guest's stay before its guest",
         [&] {
             const QString guest = client(QStringLiteral("CNI-LATE"));
             late = stay(second, guest, Stay{at(5), at(6)});
             job([guest](sql::Connection &c) {
                 c.executeOnce(QStringLiteral("CREATE TABLE kept AS SELECT * FROM clients WHERE id = ?"), {guest});
                 c.execute(QStringLiteral("DELETE FROM clients WHERE id = ?"), {guest});
             });
         }},
        {"its guest received", [] { job([](sql::Connection &c) { c.execute(QStringLiteral("INSERT INTO clients SELECT * FROM kept")); }); }},
        {"a room deleted", [&] { softDelete<Room>(second); }},
        {"many stays at once",
         [&] {
             // Copies of the booking, in one statement.
             job([room = m_room](sql::Connection &c) {
                 // Copies every column of each live reservation of m_room 100 times, appending
                 // "-n" to id and reference to keep them distinct.
                 QStringList columns, copied;
                 c.forEach(QStringLiteral("PRAGMA table_info(reservations)"), {}, [&](const sql::Row &row) {
                     const QString name = row[1].toText();
                     columns.append(name);
                     copied.append(name == u"id" || name == u"reference" ? QStringLiteral("r.%1 || '-' || n.i").arg(name)
                                                                         : QStringLiteral("r.") + name);
                 });
                 c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                                          "INSERT INTO reservations (%1) SELECT %2 FROM reservations r, n "
                                          "WHERE r.room_id = ? AND r.deleted_at IS NULL")
                               .arg(columns.join(u", "), copied.join(u", ")),
                           {room});
             });
         }},
    };
    settle();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        settle();
        const qint64 fresh = test::firstValue(ReservationDao::watchCountByHotelId(std::nullopt, m_hotel));
        // After each write, the kept count equals a fresh one.
        EXPECT_EQ(kept, fresh);
    }
    // What remains is the booking in m_room and its 100 copies. first was deleted, and late's stay
    // went with room 102.
    EXPECT_EQ(kept, 101);
}

// A list read a page at a time while stays are made and deleted: each page read from the key of
// the row above gives the rows that follow that row in the list as it stands, once each and in
// order, whatever was written above or below it since the pages before were read.
TEST_F(ReservationDaoTest, pagesReadWhileStaysAreWrittenFollowTheListOnceEach)
{
    // Reads pages from a key and an offset until a page comes back with fewer than pageRows rows.
    // Each page starts after the last key of the page before.
    const auto fullPages = [](const Paged<ReservationModel> &look, const QVariantList &after, qint64 offset) {
        QList<ReservationModel> rows;
        QVariantList key = after;
        for (;; offset += pageRows) {
            const Page<ReservationModel> page =
                test::await(look.page({.offset = offset, .after = key}, pageRows));
            rows += page.rows;
            key = page.lastKey;
            if (page.rows.size() < pageRows)
                return rows;
        }
    };
    QStringList made;
    // 2 * pageRows + 30 stays spread over 20 days.
    for (int i = 0; i < 2 * pageRows + 30; ++i) {
        made.append(stay(m_room, m_guest, Stay{at(1 + i % 20), at(2 + i % 20)}));
        // Some made in the same second: the time of making alone does not order them.
        if (i % 3 == 0)
            m_clock.advanceSecs(60);
    }
    // The head page and the second page are read before the writes below.
    const Paged<ReservationModel> look = test::firstValue(ReservationDao::watchPages(std::nullopt, m_hotel));
    const Page<ReservationModel> second =
        test::await(look.page({.offset = pageRows, .after = look.head.lastKey}, pageRows));
    ASSERT_EQ(second.rows.size(), pageRows);
    const QStringList shown = test::idsOf(look.head.rows + second.rows);

    // Written meanwhile: two made now (the first of the list), one made long ago (its last), one
    // shown deleted, one not shown yet deleted.
    m_clock.advanceSecs(60);
    // Made after advancing the clock, this stay and the next are the newest, first in the list.
    stay(m_room, m_guest, Stay{at(24), at(25)});
    const QString latest = stay(m_room, m_guest, Stay{at(25), at(26)});
    const QString oldest = stay(m_room, m_guest, Stay{at(27), at(28)});
    // oldest's creation time is set far back, which puts it last.
    job([oldest](sql::Connection &c) {
        return update(c, ReservationsCompanion{.createdAt = Value(QDateTime(QDate(2020, 1, 1), QTime(8, 0)))},
                      col(&Reservation::id).eq(oldest));
    });
    // A row already shown is deleted, and rest must not bring it back.
    softDelete<Reservation>(shown.at(10));
    // Counted from the newest, a stay beyond the two pages already shown. Its deletion must keep
    // it out of rest.
    const QString unshown = made.at(made.size() - 1 - 2 * pageRows - 5);
    softDelete<Reservation>(unshown);

    const QStringList rest = test::idsOf(fullPages(look, second.lastKey, 2 * pageRows));
    const Paged<ReservationModel> now = test::firstValue(ReservationDao::watchPages(std::nullopt, m_hotel));
    const QStringList list = test::idsOf(now.head.rows + fullPages(now, now.head.lastKey, pageRows));
    // Three stays added and two deleted: one more than made.
    ASSERT_EQ(list.size(), made.size() + 1);
    EXPECT_EQ(list.front(), latest);
    EXPECT_EQ(list.back(), oldest);
    EXPECT_FALSE(list.contains(unshown));
    // The pages read after the writes give exactly the rows that follow the last row shown, in the
    // current order.
    EXPECT_EQ(rest, list.mid(list.indexOf(shown.back()) + 1));
}
