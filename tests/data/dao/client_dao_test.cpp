/*
 * Tests the client data-access object against a fixture that already holds a group, a hotel, an
 * acting user and a room. An insert gets a generated id whatever the model carries, starts
 * unsynced and writes a client_created journal entry. Identity numbers must be unique among live
 * clients. An update changes only the fields the model carries, keeps the group, and keeps the
 * identity number unless it is shared. A deletion is refused while any live reservation of the
 * client exists; otherwise it soft-deletes the row, journals it and queues it to be pushed.
 */
#include "data/dao/client_dao.h"

#include "dao_fixture.h"
#include "base/l10n/app_localizations.h"
#include "base/custom_exception.h"
#include "base/ex_to_string.h"

using namespace quelmo;

using ClientDaoTest = test::SeededDaoTest;

TEST_F(ClientDaoTest, insertGivesAFreshUnsyncedRowWhateverIdTheModelCarries)
{
    const ClientModel model{.id = QStringLiteral("chosen-by-caller"),
                            .idNumber = QStringLiteral("CNI-1"),
                            .name = QStringLiteral("Awa"),
                            .type = ClientType::company,
                            .phone = QStringLiteral("690000000"),
                            .email = QStringLiteral("awa@example.org"),
                            .fidelityStatus = FidelityStatus::gold,
                            .preferences = QStringLiteral("sea view"),
                            .groupId = m_group};
    const QString id = test::await(ClientDao::insertClient(model, m_actor));

    // The caller's id is ignored. The stored id has 36 characters, the length of a hyphenated
    // UUID.
    EXPECT_NE(id, QStringLiteral("chosen-by-caller"));
    EXPECT_EQ(id.size(), 36);
    const Client row = *stored<Client>(id);
    // A new row has not been pushed yet, so synced starts false.
    EXPECT_FALSE(row.synced);
    EXPECT_EQ(row.type, ClientType::company);
    EXPECT_EQ(row.fidelityStatus, FidelityStatus::gold);
    EXPECT_EQ(journal(), QStringList{QStringLiteral("client_created")});

    // The identity number is taken while the client is live, free again once it is deleted.
    EXPECT_THROW(test::await(ClientDao::insertClient(model, m_actor)), ClientIdNumberTakenException);
    // The refused insert added no row.
    EXPECT_EQ(count(QStringLiteral("clients")), 1);
    softDelete<Client>(id);
    // After the soft deletion the same model inserts again, and both rows stay in the table, the
    // old one marked deleted.
    test::await(ClientDao::insertClient(model, m_actor));
    EXPECT_EQ(count(QStringLiteral("clients")), 2);
}

// The same guest registered at two desks: two live copies of one identity number. Either copy's
// number may then be changed, never to one another live client holds; a number held by one client
// alone stays as registered.
TEST_F(ClientDaoTest, anIdentityNumberTwoCopiesHoldIsChangedOnOneNeverToATakenOne)
{
    // Rows seeded directly do not go through insertClient's uniqueness check, so two live clients
    // can hold CNI-1.
    const QString mine = seedClient(QStringLiteral("CNI-1"), m_group);
    const QString theirs = seedClient(QStringLiteral("CNI-1"), m_group);
    const QString other = seedClient(QStringLiteral("CNI-2"), m_group);
    // mine shares CNI-1 with theirs, while CNI-2 is held by other alone.
    EXPECT_TRUE(test::await(ClientDao::idNumberShared(mine)));
    EXPECT_FALSE(test::await(ClientDao::idNumberShared(other)));

    // The change is refused because other, a live client, holds CNI-2.
    EXPECT_THROW(test::await(ClientDao::updateClient(
                     ClientModel{.id = mine, .idNumber = QStringLiteral("CNI-2")}, m_actor)),
                 ClientIdNumberTakenException);
    test::await(
        ClientDao::updateClient(ClientModel{.id = mine, .idNumber = QStringLiteral("CNI-3")}, m_actor));
    EXPECT_EQ(stored<Client>(mine)->idNumber, QStringLiteral("CNI-3"));
    EXPECT_EQ(stored<Client>(theirs)->idNumber, QStringLiteral("CNI-1"));
    // Once mine has moved to CNI-3, theirs is the only live holder of CNI-1, so its number is no
    // longer shared.
    EXPECT_FALSE(test::await(ClientDao::idNumberShared(theirs)));
    // No clash any more: the number stays as registered.
    test::await(
        ClientDao::updateClient(ClientModel{.id = theirs, .idNumber = QStringLiteral("CNI-4")}, m_actor));
    EXPECT_EQ(stored<Client>(theirs)->idNumber, QStringLiteral("CNI-1"));
}

TEST_F(ClientDaoTest, updateKeepsIdentityGroupAndAbsentFields)
{
    const QString id = seedClient(QStringLiteral("CNI-1"), m_group);
    // With the clock fixed, updatedAt can be compared exactly with clock.now().
    ManualClock clock(QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
    ScopedClockOverride useClock(clock);

    // The edit carries a new identity number and a new group, both of which the update ignores. It
    // carries no phone, so the stored 677000000 stays.
    const ClientModel edit{.id = id,
                           .idNumber = QStringLiteral("CNI-999"),
                           .name = QStringLiteral("Awa Ndiaye"),
                           .type = ClientType::company,
                           .email = QStringLiteral("new@example.org"),
                           .fidelityStatus = FidelityStatus::platinum,
                           .preferences = QStringLiteral("quiet"),
                           .groupId = QStringLiteral("other-group")}; // no phone
    test::await(ClientDao::updateClient(edit, m_actor));

    const Client row = *stored<Client>(id);
    // CNI-1 is held by this client alone, so the new number is not taken.
    EXPECT_EQ(row.idNumber, QStringLiteral("CNI-1"));
    EXPECT_EQ(row.groupId, m_group);
    EXPECT_EQ(row.phone, QStringLiteral("677000000"));
    EXPECT_EQ(row.name, QStringLiteral("Awa Ndiaye"));
    EXPECT_EQ(row.type, ClientType::company);
    EXPECT_EQ(row.email, QStringLiteral("new@example.org"));
    EXPECT_EQ(row.fidelityStatus, FidelityStatus::platinum);
    EXPECT_EQ(row.preferences, QStringLiteral("quiet"));
    EXPECT_FALSE(row.synced);
    EXPECT_EQ(row.updatedAt, clock.now());

    // A model without an id is refused with std::invalid_argument before anything is written, so
    // the journal holds only the first update's entry.
    EXPECT_THROW(test::await(ClientDao::updateClient(ClientModel{.name = QStringLiteral("x")}, m_actor)),
                 std::invalid_argument);
    EXPECT_EQ(journal(), QStringList{QStringLiteral("client_updated")});
}

TEST_F(ClientDaoTest, deletionIsRefusedWhileAnyReservationOfTheClientIsNotDeleted)
{
    // Each case gives a fresh client one kind of reservation history. Only a client with no
    // reservation, or with soft-deleted ones only, may be deleted; checked-out and cancelled stays
    // still block the deletion.
    enum class Stay { None, Expected, CheckedOut, Cancelled, DeletedOnly };
    struct Case
    {
        const char *name;
        Stay stay;
        bool refused;
    };
    const Case cases[] = {
        {"no reservation", Stay::None, false},
        {"expected stay", Stay::Expected, true},
        {"past, checked-out stay", Stay::CheckedOut, true},
        {"cancelled reservation", Stay::Cancelled, true},
        {"only a deleted reservation", Stay::DeletedOnly, false},
    };
    ManualClock clock(QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
    ScopedClockOverride useClock(clock);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own identity number and reference, because clients from earlier
        // refused cases stay live and numbers must be unique among live clients.
        const QString number = QStringLiteral("CNI-%1").arg(++n);
        const QString client = seedClient(number, m_group);
        const QString reference = QStringLiteral("25-REF-%1").arg(n);
        switch (c.stay) {
        case Stay::None:
            break;
        case Stay::Expected:
            seedReservation(reference, client, m_room);
            break;
        case Stay::CheckedOut:
            seedReservation(reference, client, m_room, StayStatus::checkedOut);
            break;
        case Stay::Cancelled:
            seedReservation(reference, client, m_room, StayStatus::expected, /*cancelled*/ true);
            break;
        case Stay::DeletedOnly:
            softDelete<Reservation>(seedReservation(reference, client, m_room));
            break;
        }
        // Snapshots of the row and the journal taken before the attempt, so a refusal can be shown
        // to change neither.
        const Client before = *stored<Client>(client);
        const QStringList journalBefore = journal();

        QString error;
        try {
            test::await(ClientDao::deleteClient(client, m_actor));
        } catch (const ClientHasReservationsException &e) {
            error = e.code();
            EXPECT_EQ(exToString(lookupAppLocalizations(QStringLiteral("en")), e),
                      QStringLiteral("This client still has reservations and cannot be deleted"));
            EXPECT_EQ(exToString(lookupAppLocalizations(QStringLiteral("fr")), e),
                      QStringLiteral("Ce client a encore des réservations : il ne peut pas être supprimé"));
        }

        const Client after = *stored<Client>(client);
        // The group listing shows whether the client still counts as live.
        const QList<ClientModel> listed = test::await(ClientDao::getClientsByGroupId(m_group));
        const bool isListed =
            std::any_of(listed.begin(), listed.end(), [&](const ClientModel &m) { return m.id == client; });
        if (c.refused) {
            EXPECT_EQ(error, QStringLiteral("CLIENT_HAS_RESERVATIONS"));
            // A refused deletion leaves every field of the row as it was, including synced and
            // updatedAt.
            EXPECT_TRUE(after == before) << toString(after).toStdString();
            EXPECT_EQ(journal(), journalBefore);
            EXPECT_TRUE(isListed);
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(after.deletedAt, clock.now());
            EXPECT_EQ(after.updatedAt, clock.now());
            EXPECT_FALSE(after.synced);
            EXPECT_EQ(journal(), journalBefore + QStringList{QStringLiteral("client_deleted")});
            EXPECT_FALSE(isListed);
            // Exactly one client is unsynced. Marking it synced at the end of each allowed case
            // leaves a later allowed case again with only its own row.
            const QList<ClientModel> unsynced = test::await(ClientDao::getUnsyncedClients());
            ASSERT_EQ(unsynced.size(), 1);
            EXPECT_EQ(unsynced.front().deletedAt, clock.now());
            test::await(ClientDao::markClientSynced(unsynced));
        }
    }
}
