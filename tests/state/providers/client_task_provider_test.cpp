/*
 * Tests client searching, the reservation error for a taken identity number and task list
 * reloading, built on ManagerSignedInTest. keep holds a provider alive and settled gives its
 * resolved value. dataWhen returns a provider's data once the given predicate accepts it, which is
 * how the tests wait for reloads after a write.
 */
#include "state/providers/client_provider.h"

#include "state/providers/hotel_provider.h"
#include "state/providers/reservation_provider.h"
#include "state/providers/task_provider.h"
#include "base/custom_exception.h"

#include "providers_fixture.h"

#include <QStringList>

using namespace quelmo;
using namespace quelmo::test;

namespace {

class ClientTaskProviderTest : public ManagerSignedInTest
{
protected:
    // Collects each model's name, empty when absent, so a list compares against a QStringList.
    template<class List>
    static QStringList names(const List &models)
    {
        QStringList result;
        for (const auto &model : models)
            result.append(model.name.value_or(QString()));
        return result;
    }
};

} // namespace

TEST_F(ClientTaskProviderTest, theSearchTextNarrowsClientsAnywhereInTheNameIgnoringCase)
{
    client(QStringLiteral("CNI-1")); // "Client CNI-1"
    // A second client written straight to the database in the same group, with identity number
    // CNI-2.
    job([group = m_group](sql::Connection &c) {
        insert(c, ClientsCompanion{.idNumber = Value(QStringLiteral("CNI-2")),
                                   .name = Value(QStringLiteral("Mariama NDIAYE")),
                                   .type = Value(ClientType::individual),
                                   .phone = Value(QStringLiteral("677")),
                                   .email = Value(QStringLiteral("m@example.org")),
                                   .fidelityStatus = Value(FidelityStatus::gold),
                                   .preferences = Value(QString()),
                                   .groupId = Value(group)});
    });
    keep(clientsProvider);
    EXPECT_EQ(dataWhen(clientsProvider, [](const auto &) { return true; }).size(), 2);

    // "dia" matches the middle of "NDIAYE" only when case is ignored.
    container->set(filterClientProvider, QStringLiteral("dia"));
    EXPECT_EQ(names(dataWhen(clientsProvider, [](const auto &l) { return l.size() == 1; })),
              QStringList{QStringLiteral("Mariama NDIAYE")});
    // Clearing the text brings both clients back.
    container->set(filterClientProvider, QString());
    dataWhen(clientsProvider, [](const auto &l) { return l.size() == 2; });
    // The second client's identity number CNI-2 also contains "cni", yet only the client named
    // "Client CNI-1" comes back.
    EXPECT_EQ(names(settled(filteredClientsProvider(QStringLiteral("cni"))).value()),
              QStringList{QStringLiteral("Client CNI-1")});
}

// The reservation form's customer search is its own: the register's search text never narrows it.
TEST_F(ClientTaskProviderTest, theFormsCustomerSearchIgnoresTheRegistersSearchText)
{
    client(QStringLiteral("CNI-1")); // "Client CNI-1"
    keep(clientsProvider);
    // The register's search text excludes every client.
    container->set(filterClientProvider, QStringLiteral("nobody"));
    dataWhen(clientsProvider, [](const auto &l) { return l.isEmpty(); });
    EXPECT_EQ(names(settled(filteredClientsProvider(QStringLiteral("cni"))).value()),
              QStringList{QStringLiteral("Client CNI-1")});
    EXPECT_TRUE(settled(filteredClientsProvider(QStringLiteral("zzz"))).value().isEmpty());
}

TEST_F(ClientTaskProviderTest, aNewReservationWithATakenIdentityNumberFailsWithItsOwnError)
{
    client(QStringLiteral("CNI-1"));
    // A reservation whose customer uses identity number CNI-1, already held by the existing
    // client.
    const ReservationModel reservation =
        entered(room(QStringLiteral("101")), at(7, 2), at(7, 4), QStringLiteral("CNI-1"));
    EXPECT_THROW(
        await(container->notifier(reservationsProvider(std::nullopt))->insertReservation(reservation)),
        ClientIdNumberTakenException);
    // The saving flag is lowered even though the insert failed.
    EXPECT_FALSE(container->read(isSavingReservationProvider));
}

TEST_F(ClientTaskProviderTest, aNewTaskReloadsEveryTaskListWhateverItsFilter)
{
    const QString roomId = room(QStringLiteral("101"));
    // Two lists filtered by status, kept alive and settled empty before the task exists.
    const auto todo = taskListProvider(TaskFilter{.status = TaskStatus::todo});
    const auto doing = taskListProvider(TaskFilter{.status = TaskStatus::doing});
    keep(todo);
    keep(doing);
    EXPECT_TRUE(settled(todo).value().isEmpty());
    EXPECT_TRUE(settled(doing).value().isEmpty());

    const TaskModel task = newTask(roomId, TaskStatus::doing);
    await(container->notifier(taskListProvider(std::nullopt))->createTask(task));
    EXPECT_EQ(dataWhen(doing, [](const auto &l) { return !l.isEmpty(); }).front().label, task.label);
    EXPECT_TRUE(container->read(todo).value().isEmpty());
}
