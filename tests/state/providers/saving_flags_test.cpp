// Every operation that raises a saving flag lowers it again, when it succeeds and when it fails.

#include "state/providers/client_provider.h"
#include "state/providers/payment_provider.h"
#include "state/providers/reservation_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/task_provider.h"
#include "state/providers/user_provider.h"

#include "providers_fixture.h"

#include <functional>
#include <vector>

using namespace quelmo;
using namespace quelmo::test;

namespace {

using SavingFlagTest = ProvidersTest;

// One case pairs an operation with the flag it should raise and two calls, one expected to succeed
// and one expected to fail. Most cases make the same call twice, because the first success makes
// the repeat a duplicate.
struct FlagCase
{
    // Handed to SCOPED_TRACE, so a failed expectation names the operation it came from.
    const char *operation;
    // Several cases share a flag: savingClientProvider covers inserting and updating clients, and
    // isLoadingProvider covers three user operations.
    const state::StateProvider<bool> *flag;
    // Each call of the lambda makes a new task. The lambdas capture the test's locals by
    // reference, so they are only valid inside this test body.
    std::function<QCoro::Task<void>()> succeed;
    std::function<QCoro::Task<void>()> fail;
    const char *failure; // the error's code, or nullptr for an error of another kind
};

} // namespace

// The cases run in order on one database, so each case's first call sees what the cases before it
// left behind.
TEST_F(SavingFlagTest, eachFlagIsRaisedWhileItsOperationRunsAndLoweredOnSuccessAndOnFailure)
{
    // Signing in as the manager matters below: deleting m_manager is refused as deleting one's own
    // account.
    signIn(QStringLiteral("manager@hotel.test"));
    const QString roomId = room(QStringLiteral("101"));
    const QString reservationId = stay(roomId, client(QStringLiteral("CNI-1")), at(8, 1), at(8, 3));
    const QString clientId = client(QStringLiteral("CNI-2"));
    // Inserted twice with the same idNumber, so the second insert fails with
    // CLIENT_ID_NUMBER_TAKEN.
    const ClientModel newClient{.idNumber = QStringLiteral("CNI-3"),
                                .name = QStringLiteral("Awa"),
                                .type = ClientType::company,
                                .phone = QStringLiteral("690000000"),
                                .email = QStringLiteral("awa@example.org"),
                                .preferences = QStringLiteral("calm"),
                                .groupId = m_group};
    const TaskModel task = newTask(roomId, TaskStatus::todo);
    TaskModel undated = task;
    // The copy without a due date is the createTask call expected to fail.
    undated.dueDate.reset();
    // Inserted twice with the same email, so the second insert fails with USER_EMAIL_TAKEN.
    const UserModel newUser{.name = QStringLiteral("Binta"),
                            .role = UserRole::housewife,
                            .email = QStringLiteral("binta@hotel.test"),
                            .password = QStringLiteral("secret"),
                            .isActive = true,
                            .hotelId = m_hotel};
    // Each lambda fetches its notifier again at call time instead of keeping one. The payments
    // lambda captures reservationId by reference for its family key.
    const auto reservations = [this] { return container->notifier(reservationsProvider(std::nullopt)); };
    const auto payments = [&] { return container->notifier(paymentsProvider(reservationId)); };
    const auto rooms = [this] { return container->notifier(roomsProvider(std::nullopt)); };
    const auto clients = [this] { return container->notifier(clientsProvider); };
    const auto tasks = [this] { return container->notifier(taskListProvider(std::nullopt)); };
    const auto users = [this] { return container->notifier(usersProvider); };
    // Inserted twice in the same hotel, so the second insert fails with ROOM_NUMBER_TAKEN.
    const RoomModel room201 = newRoom(QStringLiteral("201"));
    // Inserted twice for the same room and dates, so the second insert fails with
    // ROOM_ALREADY_BOOKED.
    const ReservationModel booking = entered(roomId, at(7, 10), at(7, 12));

    const FlagCase cases[] = {
        {"insertReservation", &isSavingReservationProvider,
         [&] {
             return call(reservations(), &ReservationNotifier::insertReservation, booking,
                         std::optional<PaymentModel>());
         },
         [&] {
             return call(reservations(), &ReservationNotifier::insertReservation, booking,
                         std::optional<PaymentModel>());
         },
         "ROOM_ALREADY_BOOKED"},
        {"insertPayment", &isSavingPaymentProvider,
         [&] {
             return call(
                 payments(), &PaymentsNotifier::insertPayment,
                 PaymentModel{.amount = 100.0, .reservationId = reservationId, .paymentMethodId = m_method});
         },
         [&] {
             // The same payment without a paymentMethodId is expected to fail. Only the failure is
             // checked, not its code.
             return call(payments(), &PaymentsNotifier::insertPayment,
                         PaymentModel{.amount = 100.0, .reservationId = reservationId});
         },
         nullptr},
        {"insertRoom", &isSavingRoomProvider,
         [&] { return call(rooms(), &RoomNotifier::insertRoom, m_hotel, room201, QList<RoomImageModel>()); },
         [&] { return call(rooms(), &RoomNotifier::insertRoom, m_hotel, room201, QList<RoomImageModel>()); },
         "ROOM_NUMBER_TAKEN"},
        {"insertClient", &savingClientProvider,
         [&] { return call(clients(), &ClientNotifier::insertClient, newClient); },
         [&] { return call(clients(), &ClientNotifier::insertClient, newClient); }, "CLIENT_ID_NUMBER_TAKEN"},
        {"updateClient", &savingClientProvider,
         [&] {
             return call(clients(), &ClientNotifier::updateClient,
                         ClientModel{.id = clientId, .name = QStringLiteral("Awa N.")});
         },
         [&] {
             // An update with no id is expected to fail.
             return call(clients(), &ClientNotifier::updateClient,
                         ClientModel{.name = QStringLiteral("no id")});
         },
         nullptr},
        {"createTask", &savingTaskProvider, [&] { return call(tasks(), &TaskNotifier::createTask, task); },
         [&] { return call(tasks(), &TaskNotifier::createTask, undated); }, nullptr},
        {"insertUser", &isLoadingProvider, [&] { return call(users(), &UsersNotifier::insertUser, newUser); },
         [&] { return call(users(), &UsersNotifier::insertUser, newUser); }, "USER_EMAIL_TAKEN"},
        {"updateUser", &isLoadingProvider,
         [&] {
             return call(users(), &UsersNotifier::updateUser,
                         UserModel{.id = m_reception, .phone = QStringLiteral("699")});
         },
         [&] {
             // A user update with no id is expected to fail, like the client case.
             return call(users(), &UsersNotifier::updateUser, UserModel{.phone = QStringLiteral("no id")});
         },
         nullptr},
        {"deleteUser", &isLoadingProvider,
         [&] { return call(users(), &UsersNotifier::deleteUser, m_reception); },
         [&] { return call(users(), &UsersNotifier::deleteUser, m_manager); }, "CANNOT_DELETE_OWN_ACCOUNT"},
        {"changeUserPwd", &isChangingUserPwd,
         [&] {
             return call(users(), &UsersNotifier::changeUserPwd, QStringLiteral("pw-2"), password(),
                         m_manager);
         },
         [&] {
             // The second call passes the same password() again after the first has already
             // changed the password to "pw-2", and it is expected to fail with INVALID_PASSWORD.
             return call(users(), &UsersNotifier::changeUserPwd, QStringLiteral("pw-3"), password(),
                         m_manager);
         },
         "INVALID_PASSWORD"},
    };
    for (const FlagCase &c : cases) {
        SCOPED_TRACE(c.operation);
        std::vector<bool> seen;
        // The listener records only the new value of each change. The subscription ends with this
        // iteration, so each case hears only its own flag.
        const Subscription flag =
            container->listen(*c.flag, [&](bool, bool raised) { seen.push_back(raised); });

        await(c.succeed());
        // Exactly one raise and one lower. A flag left raised would give {true}, and a flag raised
        // twice would give {true, true, false}.
        EXPECT_EQ(seen, (std::vector<bool>{true, false}));
        // Cleared so the failing call is judged on its own changes.
        seen.clear();
        try {
            await(c.fail());
            // Reached only if the call meant to fail returned normally.
            ADD_FAILURE() << "the second call did not fail";
        } catch (const std::exception &error) {
            // A null code means any std::exception counts as the expected failure, whatever its
            // text.
            if (c.failure) {
                EXPECT_STREQ(error.what(), c.failure);
            }
        }
        EXPECT_EQ(seen, (std::vector<bool>{true, false}));
        // Reading the flag after the failure confirms it is left lowered for the next case.
        EXPECT_FALSE(container->read(*c.flag));
    }
}
