// The lifecycle of a stay and its room: every status change, by hand and by the automatic run, in
// either order, with a back-to-back booking and the next guest checked in early, against the
// room's state and whether the room is free for booking afterwards.

#include "data/dao/reservation_dao.h"
#include "data/dao/room_dao.h"
#include "data/models/stay_rules.h"
#include "base/l10n/app_localizations.h"
#include "stays_fixture.h"
#include "base/custom_exception.h"
#include "base/ex_to_string.h"

using namespace quelmo;

namespace {

// The desk's and the automatic run's moves.
struct Step
{
    // run performs the automatic check-out and check-in at when, hand sets one stay's status,
    // cancel cancels one stay.
    enum class Kind { run, hand, cancel };
    Kind kind;
    QDateTime when;
    char who = 0; // 'A', the first guest, or 'B', the next one
    // Used only by hand steps; run and cancel keep the default.
    StayStatus status = StayStatus::expected;
};

// Each case books one room with two back-to-back stays, then plays steps with the clock set to
// each step's time.
class StayLifecycleTest : public test::StaysTest
{
protected:
    // The synchronisation run's automatic check-out, then check-in.
    static Step run(const QDateTime &when) { return {Step::Kind::run, when}; }
    static Step hand(const QDateTime &when, char who, StayStatus status)
    {
        return {Step::Kind::hand, when, who, status};
    }
    // A cancel carries no status; cancelReservation decides what is written.
    static Step cancel(const QDateTime &when, char who) { return {Step::Kind::cancel, when, who}; }

    // A room with two back-to-back stays: A from the 10th to the 13th at noon, B from the 13th at
    // noon to the 15th.
    void book(const QString &number)
    {
        // The number also prefixes both client names, so each call gets its own room and its own
        // clients.
        m_room = room(number);
        m_first = stay(m_room, client(number + QStringLiteral("-A")), Stay{at(10), at(13)});
        m_next = stay(m_room, client(number + QStringLiteral("-B")), Stay{at(13), at(15)});
    }

    // Any who other than 'A' selects the next stay.
    QString stayOf(char who) const { return who == 'A' ? m_first : m_next; }

    void play(const Step &step)
    {
        // The clock moves before the call, so status rules that look at the current time and the
        // timestamps written both see step.when.
        m_clock.set(step.when);
        switch (step.kind) {
        case Step::Kind::run:
            // Check-out first: at the noon shared by a back-to-back booking, one run is expected
            // to check the first guest out and the next in.
            test::await(ReservationDao::checkoutDue(step.when));
            test::await(ReservationDao::checkinDue(step.when));
            break;
        case Step::Kind::hand:
            test::await(ReservationDao::setStayStatus(stayOf(step.who), step.status, m_actor));
            break;
        case Step::Kind::cancel:
            test::await(ReservationDao::cancelReservation(stayOf(step.who), m_actor));
            break;
        }
    }

    // True when the room appears in the free list for the period, read from the listing's first
    // value.
    bool isFree(const QDateTime &from, const QDateTime &to) const
    {
        return test::idsOf(test::firstValue(RoomDao::watchAvailableRoomsByHotelId(m_hotel, from, to)))
            .contains(m_room);
    }

    // Set by book(); m_first is guest A's stay and m_next guest B's.
    QString m_room, m_first, m_next;
};

} // namespace

// For each case, the final stay statuses, the room's occupancy and housekeeping status and its
// freedom for a day after the last step are checked, then a real booking over that day must be
// refused exactly when the room is not free.
TEST_F(StayLifecycleTest, theRoomAndItsAvailabilityFollowTheStaysWhateverTheOrderOfTheChanges)
{
    struct Case
    {
        const char *name;
        QList<Step> steps;
        StayStatus first, next;
        OccupancyStatus occupancy;
        HKStatus housekeeping;
        // The period runs from the last step's time to one day later.
        bool freeForADay; // from the last step
    };
    using S = StayStatus;
    using O = OccupancyStatus;
    using H = HKStatus;
    // Cancelling keeps the stay's status (a checked-in stay stays checkedIn) while freeing the
    // room; a check-in undone the day before still leaves the room not free, since the day after
    // at(9, 19) reaches A's start; after the run at(15) both stays are out and the room is free.
    const Case cases[] = {
        {"the run checks the first guest in",
         {run(at(10))},
         S::checkedIn,
         S::expected,
         O::occupied,
         H::clean,
         false},
        {"checked in early by hand; the run leaves it",
         {hand(at(10, 9), 'A', S::checkedIn), run(at(10))},
         S::checkedIn,
         S::expected,
         O::occupied,
         H::clean,
         false},
        {"a guest leaving early frees the room at once",
         {run(at(10)), hand(at(11), 'A', S::checkedOut)},
         S::checkedOut,
         S::expected,
         O::available,
         H::dirty,
         true},
        {"checked in by the run, never came: no-show",
         {run(at(10)), hand(at(10, 18), 'A', S::noShow)},
         S::noShow,
         S::expected,
         O::available,
         H::dirty,
         true},
        {"a no-show before the run: the run leaves it",
         {hand(at(10, 11), 'A', S::noShow), run(at(10))},
         S::noShow,
         S::expected,
         O::available,
         H::clean,
         true},
        {"cancelled after the run checked the guest in",
         {run(at(10)), cancel(at(10, 18), 'A')},
         S::checkedIn,
         S::expected,
         O::available,
         H::dirty,
         true},
        {"back to back: the run checks one out and the next in",
         {run(at(10)), run(at(13))},
         S::checkedOut,
         S::checkedIn,
         O::occupied,
         H::dirty,
         false},
        {"the next guest early by hand, then the run checks the first out",
         {run(at(10)), hand(at(13, 10), 'B', S::checkedIn), run(at(13))},
         S::checkedOut,
         S::checkedIn,
         O::occupied,
         H::clean,
         false},
        {"the next guest early by hand, then the first out by hand",
         {run(at(10)), hand(at(13, 10), 'B', S::checkedIn), hand(at(13, 11), 'A', S::checkedOut)},
         S::checkedOut,
         S::checkedIn,
         O::occupied,
         H::clean,
         false},
        {"the first out by hand, then the next guest early by hand",
         {run(at(10)), hand(at(13, 9), 'A', S::checkedOut), hand(at(13, 10), 'B', S::checkedIn), run(at(13))},
         S::checkedOut,
         S::checkedIn,
         O::occupied,
         H::dirty,
         false},
        {"the next guest early, then the first cancelled",
         {run(at(10)), hand(at(13, 10), 'B', S::checkedIn), cancel(at(13, 11), 'A')},
         S::checkedIn,
         S::checkedIn,
         O::occupied,
         H::clean,
         false},
        {"a check-out by mistake, undone",
         {run(at(10)), hand(at(11), 'A', S::checkedOut), hand(at(11, 13), 'A', S::checkedIn),
          run(at(11, 14))},
         S::checkedIn,
         S::expected,
         O::occupied,
         H::dirty,
         false},
        {"a check-in by mistake the day before, undone",
         {hand(at(9, 18), 'A', S::checkedIn), hand(at(9, 19), 'A', S::expected)},
         S::expected,
         S::expected,
         O::available,
         H::dirty,
         false},
        {"a no-show arriving late",
         {hand(at(10, 13), 'A', S::noShow), hand(at(10, 20), 'A', S::checkedIn)},
         S::checkedIn,
         S::expected,
         O::occupied,
         H::clean,
         false},
        {"cancelled before arriving",
         {cancel(at(9), 'A')},
         S::expected,
         S::expected,
         O::available,
         H::clean,
         true},
        {"the run at the end of the last stay",
         {run(at(10)), run(at(13)), run(at(15))},
         S::checkedOut,
         S::checkedOut,
         O::available,
         H::dirty,
         true},
    };
    // Counter giving each case its own room, R1, R2 and so on, so cases share no rows.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        book(QStringLiteral("R%1").arg(++n));
        for (const Step &step : c.steps) {
            // A refused step fails its case and the table goes on.
            try {
                // Steps keep running after a refusal, so the case's later expectations still
                // report.
                play(step);
            } catch (const std::exception &refused) {
                // ADD_FAILURE marks the case failed without stopping the loop.
                ADD_FAILURE() << "refused: " << refused.what();
            }
        }
        EXPECT_EQ(stored<Reservation>(m_first)->stayStatus, c.first);
        EXPECT_EQ(stored<Reservation>(m_next)->stayStatus, c.next);
        EXPECT_EQ(stored<Room>(m_room)->occStatus, c.occupancy);
        EXPECT_EQ(stored<Room>(m_room)->hkStatus, c.housekeeping);
        const QDateTime last = c.steps.last().when;
        EXPECT_EQ(isFree(last, last.addDays(1)), c.freeForADay);
        // The refusal of a double booking agrees with the free-room list.
        const ReservationModel booking{.checkIn = last,
                                       .checkOut = last.addDays(1),
                                       .stayStatus = StayStatus::expected,
                                       .paymentStatus = PaymentStatus::pending,
                                       .clientId = client(QStringLiteral("R%1-C").arg(n)),
                                       .roomId = m_room};
        bool refused = false;
        try {
            // Booked with a new client over the same day isFree looked at; only
            // RoomAlreadyBookedException counts as a refusal, any other exception ends the test as
            // an error.
            test::await(ReservationDao::insertReservation(booking, m_actor));
        } catch (const RoomAlreadyBookedException &) {
            refused = true;
        }
        // The insert path and the free listing must agree in every case.
        EXPECT_EQ(refused, !c.freeForADay);
    }
}

// Statuses the stay's dates do not allow are refused with no write; once a freed room is booked
// again, the check-out that freed it cannot be undone.
TEST_F(StayLifecycleTest, aStatusTheStayDoesNotAllowIsRefusedAndUndoingOverANewBookingToo)
{
    book(QStringLiteral("101"));
    struct Case
    {
        const char *name;
        QDateTime when;
        StayStatus status;
    };
    // Each is tried on stay A, at(10) to at(13), with the clock at the given time.
    const Case refused[] = {
        {"leaving before arriving", at(10, 13), StayStatus::checkedOut},
        {"absent the day before", at(9, 18), StayStatus::noShow},
        {"arriving once the stay is over", at(13, 13), StayStatus::checkedIn},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        m_clock.set(c.when);
        const qint64 entries = count(QStringLiteral("activities"));
        EXPECT_THROW(test::await(ReservationDao::setStayStatus(m_first, c.status, m_actor)),
                     StayStatusChangeException);
        // A refusal leaves both the status and the journal as they were.
        EXPECT_EQ(stored<Reservation>(m_first)->stayStatus, StayStatus::expected);
        EXPECT_EQ(count(QStringLiteral("activities")), entries);
    }

    // Once the stay has begun, a check-in is no longer undone to expected (the next run would check
    // the guest in again): the guest who never came is a no-show.
    play(run(at(10)));
    m_clock.set(at(10, 18));
    // allowedStayStatuses, computed from the model and a time, must agree with the refusal below.
    EXPECT_FALSE(allowedStayStatuses(*test::await(ReservationDao::getReservationById(m_first)), at(10, 18))
                     .contains(StayStatus::expected));
    EXPECT_THROW(test::await(ReservationDao::setStayStatus(m_first, StayStatus::expected, m_actor)),
                 StayStatusChangeException);

    // A guest who left early freed the room; it was booked again; the check-out cannot be undone.
    play(hand(at(11), 'A', StayStatus::checkedOut));
    // Books C from at(11, 14) to at(12), inside A's former dates; accepted because A is checked
    // out.
    test::await(ReservationDao::insertReservation(ReservationModel{.checkIn = at(11, 14),
                                                                   .checkOut = at(12),
                                                                   .stayStatus = StayStatus::expected,
                                                                   .paymentStatus = PaymentStatus::pending,
                                                                   .clientId = client(QStringLiteral("C")),
                                                                   .roomId = m_room},
                                                  m_actor));
    // Putting A back in house would overlap C, so the refusal is the booking conflict, not a
    // status error.
    EXPECT_THROW(test::await(ReservationDao::setStayStatus(m_first, StayStatus::checkedIn, m_actor)),
                 RoomAlreadyBookedException);
    EXPECT_EQ(stored<Reservation>(m_first)->stayStatus, StayStatus::checkedOut);

    // The same status again, or a cancelled stay cancelled again, writes nothing.
    const qint64 entries = count(QStringLiteral("activities"));
    // The same status again writes nothing.
    test::await(ReservationDao::setStayStatus(m_first, StayStatus::checkedOut, m_actor));
    // The first cancellation writes one entry; the second writes none.
    test::await(ReservationDao::cancelReservation(m_next, m_actor));
    test::await(ReservationDao::cancelReservation(m_next, m_actor));
    // One entry in all: the first cancellation.
    EXPECT_EQ(count(QStringLiteral("activities")), entries + 1);
    // The text after the check is printed only on failure.
    EXPECT_THROW(test::await(ReservationDao::setStayStatus(m_next, StayStatus::noShow, m_actor)),
                 StayStatusChangeException)
        << "a cancelled stay keeps its status";
    // Once soft-deleted, A is reported as not found rather than cancelled.
    softDelete<Reservation>(m_first);
    EXPECT_THROW(test::await(ReservationDao::cancelReservation(m_first, m_actor)),
                 ReservationNotFoundException);

    // Each tuple holds a language code and the expected texts of StayStatusChangeException and
    // ReservationNotFoundException.
    for (const auto &[language, status, gone] :
         {std::tuple{"fr", "Ce statut ne correspond pas au séjour", "Cette réservation n'existe plus"},
          std::tuple{"en", "This status does not match the stay", "This reservation no longer exists"}}) {
        const AppLocalizations &loc = lookupAppLocalizations(QString::fromLatin1(language));
        // fromUtf8 because the French texts carry accented letters.
        EXPECT_EQ(exToString(loc, StayStatusChangeException::instance()), QString::fromUtf8(status));
        EXPECT_EQ(exToString(loc, ReservationNotFoundException::instance()), QString::fromUtf8(gone));
    }
}

// The batch methods take reservations read earlier; each is written only while its stored status
// still matches what was read.
TEST_F(StayLifecycleTest, aStaleBatchWritesOnlyTheStaysStillInTheStatusItRead)
{
    book(QStringLiteral("101"));
    // The run read A as due for check-in; meanwhile the desk recorded a no-show.
    m_clock.set(at(10));
    const QList<ReservationModel> dueIn = test::await(ReservationDao::getDueCheckins(at(10)));
    // Only A is due at at(10); B starts at(13).
    ASSERT_EQ(test::idsOf(dueIn), QStringList{m_first});
    play(hand(at(10), 'A', StayStatus::noShow));
    // A is now noShow, not expected, so the batch skips it and the room stays available.
    test::await(ReservationDao::checkinBatch(dueIn));
    EXPECT_EQ(stored<Reservation>(m_first)->stayStatus, StayStatus::noShow);
    EXPECT_EQ(stored<Room>(m_room)->occStatus, OccupancyStatus::available);

    // The run read A as due for check-out; meanwhile the desk checked A out by hand: the stale
    // batch writes nothing, and two runs one after the other check B in once.
    play(hand(at(10, 13), 'A', StayStatus::checkedIn));
    // At at(13) A is due to leave.
    m_clock.set(at(13));
    const QList<ReservationModel> dueOut = test::await(ReservationDao::getDueCheckouts(at(13)));
    ASSERT_EQ(test::idsOf(dueOut), QStringList{m_first});
    play(hand(at(13), 'A', StayStatus::checkedOut));
    // Captured right after the hand check-out; any later write to A would change it.
    const QDateTime checkedOutAt = stored<Reservation>(m_first)->updatedAt;
    // The clock moves on, so a later write would carry a different time.
    m_clock.set(at(13, 13));
    // A is no longer checkedIn, so this batch leaves it alone.
    test::await(ReservationDao::checkoutBatch(dueOut));
    play(run(at(13, 13)));
    // The second run at the same time must leave B checked in and the room occupied, as the first
    // left them.
    play(run(at(13, 13)));
    EXPECT_EQ(stored<Reservation>(m_first)->updatedAt, checkedOutAt) << "nothing written again";
    EXPECT_EQ(stored<Reservation>(m_next)->stayStatus, StayStatus::checkedIn);
    EXPECT_EQ(stored<Room>(m_room)->occStatus, OccupancyStatus::occupied);
}

// A check-out equal to or before the check-in is refused on insert and on update, before anything
// is written.
TEST_F(StayLifecycleTest, aCheckOutNotAfterTheCheckInIsRefusedByTheDataAccess)
{
    book(QStringLiteral("101"));
    const QString guest = client(QStringLiteral("CNI-9"));
    // at(20) tries the equal case, at(19) the earlier one.
    for (const QDateTime &checkOut : {at(20), at(19)}) {
        const ReservationModel reservation{.checkIn = at(20),
                                           .checkOut = checkOut,
                                           .stayStatus = StayStatus::expected,
                                           .paymentStatus = PaymentStatus::pending,
                                           .clientId = guest,
                                           .roomId = m_room};
        EXPECT_THROW(test::await(ReservationDao::insertReservation(reservation, m_actor)),
                     StayDatesException);
    }
    // Only the two stays from book() exist.
    EXPECT_EQ(count(QStringLiteral("reservations")), 2);
    // Only id and checkOut are set; at(9) is before A's stored check-in at(10), so the check uses
    // the stored check-in.
    ReservationModel moved{.id = m_first, .checkOut = at(9)};
    EXPECT_THROW(test::await(ReservationDao::updateReservation(moved, m_actor)), StayDatesException);
    // The stored check-out is still at(13).
    EXPECT_EQ(stored<Reservation>(m_first)->checkOut, at(13));

    // The text of StayDatesException comes from the localisation tables.
    EXPECT_EQ(exToString(lookupAppLocalizations(QStringLiteral("fr")), StayDatesException::instance()),
              QStringLiteral("La date de départ doit être après la date d'arrivée"));
    EXPECT_EQ(exToString(lookupAppLocalizations(QStringLiteral("en")), StayDatesException::instance()),
              QStringLiteral("The check-out must be after the check-in"));
}

// The automatic run, at every synchronisation and first at sign-in, looks up the stays it may move
// by their status (the few expected or in house), never through every stay that has left: each of
// its reads of the stays by status goes through the index of status and arrival.
TEST_F(StayLifecycleTest, theAutomaticRunFindsItsStaysByStatusNotThroughThePastStays)
{
    // book gives the run stays to consider.
    book(QStringLiteral("101"));
    QStringList reads;
    job([&reads](sql::Connection &c) {
        // The callback receives SQL text and keeps only SELECTs whose WHERE clause names the
        // quoted stay_status column, that is the reads filtering by status.
        c.setTrace([&reads](const QString &sql) {
            // where > 0 also rules out a statement with no WHERE, where indexOf gives -1.
            const qsizetype where = sql.indexOf(QLatin1String(" WHERE "));
            if (sql.startsWith(QLatin1String("SELECT")) && where > 0 &&
                sql.indexOf(QLatin1String("\"stay_status\""), where) > 0)
                reads.append(sql);
        });
        return 0;
    });
    // A single run, which reads the due check-outs and then the due check-ins.
    play(run(at(13, 13)));
    // The trace is cleared, so the EXPLAIN queries below are not collected and the callback stops
    // using reads.
    job([](sql::Connection &c) {
        c.setTrace({});
        return 0;
    });
    ASSERT_EQ(reads.size(), 2) << "the due check-outs, then the due check-ins";
    for (const QString &read : std::as_const(reads)) {
        SCOPED_TRACE(read.toStdString());
        QStringList plan;
        job([&](sql::Connection &c) {
            // SQLite's EXPLAIN QUERY PLAN prefixes each captured read; every ? gets a default
            // sql::Value so the statement can be prepared, and column 3 of each plan row is its
            // detail text.
            c.forEach(QStringLiteral("EXPLAIN QUERY PLAN ") + read,
                      sql::Params(std::vector<sql::Value>(read.count(QLatin1Char('?')))),
                      [&plan](const sql::Row &row) { plan.append(row[3].toText()); });
            return 0;
        });
        // The plan must name the index res_status_check_in; the whole plan is printed on failure.
        EXPECT_TRUE(plan.join(QLatin1Char('\n')).contains(QLatin1String("res_status_check_in")))
            << plan.join(QLatin1Char('\n')).toStdString();
    }
}
