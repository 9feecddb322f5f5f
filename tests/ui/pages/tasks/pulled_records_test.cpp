/*
 * Checks that records arriving through the synchronisation's pull store show up on the open screen
 * with nothing else telling that screen, for screens of the main shell and of the settings. Each
 * case opens its screen and asserts that the expected text is absent. It then builds server-side
 * models, turns them into the JSON array a pull receives, and runs the matching pulled-records
 * store inside one database transaction. Finally it polls the window until the text appears. The
 * helpers share the fixture's clock, group, hotel, rooms and users, and the payment method
 * inserted in SetUp, so every pulled row points at records that already exist.
 */
#include "state/services/sync_pull_store.h"
#include "state/providers/nav_provider.h"
#include "state/app_router.h"
#include "ui/pages/shown_texts.h"
#include "ui/pages/tasks/desk_fixture.h"
#include "base/helpers.h"

#include <QJsonArray>

#include <functional>

using namespace quelmo;

namespace {

// Every screen shows what a pull of the synchronisation brings while it is open: the records go
// into the tables the way the pull stores them (its store, inside one transaction, from the JSON
// the server sends), and nothing else tells the screen.
class PulledRecordsTest : public test::DeskTest
{
protected:
    // The base setup runs first so the database exists before the payment method is inserted.
    void SetUp() override
    {
        DeskTest::SetUp();
        // The id of the inserted method is kept in method so that every pulled payment can
        // reference a stored method.
        method = job([](sql::Connection &c) {
            return insert(c, PaymentMethodsCompanion{.label = Value(QStringLiteral("Cash"))});
        });
    }

    // Gives the event loop ten rounds of draining queued events and waiting 10 ms, about 100 ms in
    // all, so asynchronous reads and repaints started by a navigation or a write can finish before
    // texts are read.
    static void settle()
    {
        for (int turn = 0; turn < 10; ++turn) {
            test::drainEvents();
            QTest::qWait(10);
        }
    }

    // Stores the models as one pull of the collection stores them.
    template<class Model, class C>
    static void pull(const QString &collection, C (*pulledRow)(const Model &), const QList<Model> &models)
    {
        // One JSON object per model, built by toJson, is put in the order given, as the records
        // array of the pull input.
        QJsonArray records;
        for (const Model &model : models)
            records.append(model.toJson());
        // The bookmark key is derived from the collection, so "clients" gives "clients_last_sync";
        // since is left empty and serverTime comes from the fixture clock.
        const PullInput input{.collection = collection,
                              .bookmarkKey = collection + QStringLiteral("_last_sync"),
                              .since = QString(),
                              .records = records,
                              .serverTime = currentDateTime()};
        // pulledRecordsStore turns the per-model row converter into a store that takes a
        // connection and the input.
        const PulledRecordsStore store = pulledRecordsStore(pulledRow);
        const PulledRecords stored =
            test::await(db().transaction([=](sql::Connection &c) { return store(c, input); }));
        // The store must report every model as stored; the collection name is printed on failure
        // to tell which pull fell short.
        ASSERT_EQ(stored.stored, models.size()) << collection.toStdString();
    }

    // Opens the screen of the main shell's `path`, or of the settings' `settingsPath` when given.
    void open(const QString &path, const QString &settingsPath)
    {
        // Setting the navigation path switches the main shell's screen; the settings path is only
        // set when one is given, so main-shell cases leave it as it was.
        appContainer().set(navPathProvider, path);
        if (!settingsPath.isEmpty())
            appContainer().set(settingsNavPathProvider, settingsPath);
        // Settling here lets the screen build and load before the absence check that follows.
        settle();
    }

    // Matching is by substring over every shown text, so a partial expected text such as "Paul"
    // still matches a longer or cut label.
    bool shows(const QString &text) const
    {
        for (const QString &shown : test::shownTexts(window.get()))
            if (shown.contains(text))
                return true;
        return false;
    }

    // Every model takes its timestamps and stay dates from the fixture clock, so they agree with
    // the day the screens treat as today.
    QDateTime now() const { return clock.now(); }

    // The id number is "SRV-" followed by the first six characters of a fresh uuid, separate from
    // the id's uuid, so clients pulled in different cases get distinct numbers.
    ClientModel serverClient(const QString &name) const
    {
        return ClientModel{.id = generateUuid(),
                           .idNumber = QStringLiteral("SRV-") + generateUuid().left(6),
                           .name = name,
                           .type = ClientType::individual,
                           .phone = QStringLiteral("699000000"),
                           .email = QStringLiteral("srv@example.org"),
                           .fidelityStatus = FidelityStatus::newClient,
                           .preferences = QString(),
                           .groupId = group,
                           .createdAt = now(),
                           .updatedAt = now()};
    }

    // A stay of a pulled client in room 102 from today at 12:00 to tomorrow at 11:00.
    ReservationModel serverStay(const QString &reference, const QString &clientId) const
    {
        return ReservationModel{.id = generateUuid(),
                                .reference = reference,
                                .checkIn = QDateTime(now().date(), QTime(12, 0)),
                                .checkOut = QDateTime(now().date().addDays(1), QTime(11, 0)),
                                .stayStatus = StayStatus::expected,
                                .paymentStatus = PaymentStatus::pending,
                                .clientId = clientId,
                                .roomId = room102,
                                .createdAt = now(),
                                .updatedAt = now()};
    }

    // Id of the payment method inserted in SetUp; it stays empty until SetUp runs.
    QString method;
};

TEST_F(PulledRecordsTest, everyScreenShowsWhatAPullBringsWhileItIsOpen)
{
    // One screen per case: the main shell's path, the settings sub-path or an empty string, the
    // action that pulls, and the text to wait for.
    struct Case
    {
        const char *name;
        QString path;
        QString settingsPath;
        std::function<void()> pullRecords;
        QString expected; // a text the screen shows once the records are in
    };
    // Returns the pulled client's id, read out of its optional id, so a stay can be linked to it.
    const auto pullClient = [this](const QString &name) {
        const ClientModel client = serverClient(name);
        pull(QStringLiteral("clients"), &quelmo::pulledClient, QList<ClientModel>{client});
        return *client.id;
    };
    // The client is pulled in its own transaction before the reservation, so the reservation's
    // clientId names a stored client.
    const auto pullStay = [=, this](const QString &reference, const QString &guest) {
        const ReservationModel stay = serverStay(reference, pullClient(guest));
        pull(QStringLiteral("reservations"), &pulledReservation, QList<ReservationModel>{stay});
        return *stay.id;
    };
    // The task points at the fixture's room 101, housekeeper and manager, and is due one day after
    // now.
    const auto pullTask = [this](const QString &label) {
        pull(QStringLiteral("tasks"), &pulledTask,
             QList<TaskModel>{TaskModel{.id = generateUuid(),
                                        .reference = QStringLiteral("TSK-") + generateUuid().left(6),
                                        .label = label,
                                        .description = QStringLiteral("From the server"),
                                        .status = TaskStatus::todo,
                                        .priority = TaskPriority::high,
                                        .dueDate = now().addDays(1),
                                        .roomId = room101,
                                        .assigneeId = housekeeper,
                                        .assignerId = manager,
                                        .createdAt = now(),
                                        .updatedAt = now()}});
    };
    // The room needs the fixture's room type and hotel; its number is the text the screen is
    // expected to show.
    const auto pullRoom = [this](const QString &number) {
        pull(QStringLiteral("rooms"), &pulledRoom,
             QList<RoomModel>{RoomModel{.id = generateUuid(),
                                        .number = number,
                                        .price = 25000.0,
                                        .capacity = 2,
                                        .floor = 7,
                                        .hkStatus = HKStatus::dirty,
                                        .occStatus = OccupancyStatus::available,
                                        .typeId = roomType,
                                        .hotelId = hotel,
                                        .createdAt = now(),
                                        .updatedAt = now()}});
    };
    // The stay and its client are pulled first, so the payment's reservation and the SetUp method
    // both exist; for example, reference "PULL-C1" pulls client "Payeur PULL-C1".
    const auto pullPayment = [=, this](const QString &reference, double amount) {
        const QString stay = pullStay(reference, QStringLiteral("Payeur ") + reference);
        pull(QStringLiteral("payments"), &pulledPayment,
             QList<PaymentModel>{PaymentModel{.id = generateUuid(),
                                              .amount = amount,
                                              .date = now(),
                                              .reservationId = stay,
                                              .paymentMethodId = method,
                                              .createdAt = now(),
                                              .updatedAt = now()}});
    };
    // The user belongs to the fixture's hotel and is stored active with the reception role.
    const auto pullUser = [this](const QString &name) {
        pull(QStringLiteral("users"), &pulledUser,
             QList<UserModel>{UserModel{.id = generateUuid(),
                                        .name = name,
                                        .phone = QStringLiteral("677000001"),
                                        .role = UserRole::reception,
                                        .email = QStringLiteral("pulled@hotel.test"),
                                        .password = QStringLiteral("$2b$04$abcdefghijklmnopqrstuv"),
                                        .isActive = true,
                                        .hotelId = hotel,
                                        .createdAt = now(),
                                        .updatedAt = now()}});
    };

    const auto pullHotel = [this](const QString &name) {
        pull(QStringLiteral("hotels"), &pulledHotel,
             QList<HotelModel>{HotelModel{.id = generateUuid(),
                                          .name = name,
                                          .type = HotelType::hotel,
                                          .groupId = group,
                                          .createdAt = now(),
                                          .updatedAt = now()}});
    };
    // The collection name has a hyphen, and its rows are made by pulledLabelled instantiated on
    // RoomCategory.
    const auto pullCategory = [this](const QString &label) {
        pull(QStringLiteral("room-categories"), &pulledLabelled<RoomCategory>,
             QList<RoomCategoryModel>{
                 RoomCategoryModel{.id = generateUuid(), .label = label, .createdAt = now(), .updatedAt = now()}});
    };

    const QString home = QStringLiteral("/home");
    const QString settings = QStringLiteral("/settings");
    // One window serves every case, and rows pulled earlier stay in the database, so each expected
    // text is unique to its case; the two inventory cases, for example, look for "808" and "Suites
    // tirées".
    const Case cases[] = {
        {"dashboard: tasks card", home, {}, [=] { pullTask(QStringLiteral("Fuite salle de bain")); },
         QStringLiteral("Fuite salle de bain")},
        {"dashboard: arrivals", home, {}, [=] { pullStay(QStringLiteral("PULL-A1"), QStringLiteral("Ama Arrivante")); },
         QStringLiteral("Ama Arrivante")},
        {"planning", QStringLiteral("/planning"), {},
         [=] { pullStay(QStringLiteral("PULL-P1"), QStringLiteral("Paul Planifié")); },
         QStringLiteral("Paul")}, // the bar cuts the name
        {"reception", QStringLiteral("/reception"), {},
         [=] { pullStay(QStringLiteral("PULL-R1"), QStringLiteral("Rita")); }, QStringLiteral("PULL-R1")},
        {"client register", QStringLiteral("/clients"), {}, [=] { pullClient(QStringLiteral("Zoé Tirée")); },
         QStringLiteral("Zoé Tirée")},
        {"housekeeping board", QStringLiteral("/house_keeper"), {}, [=] { pullRoom(QStringLiteral("707")); },
         QStringLiteral("707")},
        {"cash and treasury", QStringLiteral("/cash_and_treasury"), {},
         [=] { pullPayment(QStringLiteral("PULL-C1"), 12345); }, QStringLiteral("12345 FCFA")},
        {"general ledger", QStringLiteral("/general_ledger"), {},
         [=] { pullPayment(QStringLiteral("PULL-G1"), 54321); }, QStringLiteral("PULL-G1")},
        {"inventory", settings, QStringLiteral("/inventory"), [=] { pullRoom(QStringLiteral("808")); },
         QStringLiteral("808")},
        {"team", settings, QStringLiteral("/team_members"), [=] { pullUser(QStringLiteral("Sali Tirée")); },
         QStringLiteral("Sali Tirée")},
        {"hotel information: the group's hotels", settings, QStringLiteral("/hotel_info"),
         [=] { pullHotel(QStringLiteral("Hôtel du Port")); }, QStringLiteral("Hôtel du Port")},
        {"inventory: categories", settings, QStringLiteral("/inventory"),
         [=] { pullCategory(QStringLiteral("Suites tirées")); }, QStringLiteral("Suites tirées")},
    };

    // The shell starts once on /home; every case then navigates from wherever the previous case
    // left it.
    start(home);
    settle();
    for (const Case &c : cases) {
        // The case name labels any failure raised inside this iteration.
        SCOPED_TRACE(c.name);
        open(c.path, c.settingsPath);
        // Proving that the text is absent first shows that it comes from the pull; ASSERT stops
        // the whole test, not just this case.
        ASSERT_FALSE(shows(c.expected)) << "before the pull";
        c.pullRecords();
        settle();
        // The screen updates asynchronously, so it is polled; on failure every shown text is
        // printed, joined by " | ".
        EXPECT_TRUE(test::spinUntil([&] { return shows(c.expected); }))
            << test::shownTexts(window.get()).join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace
