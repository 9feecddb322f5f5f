/*
 * Tests that readUnsynced returns every unsynced client row, soft-deleted ones included, and that
 * markSyncedIfUnchanged flags only the rows still matching what was read. Before each test the
 * fixture resets the application database in a temporary directory. Its helpers insert, edit and
 * reread client rows through db().run, each awaited to completion.
 */
#include "data/dao/sync_pairs.h"
#include "data/database/tables/client_table.h"
#include "data/models/client_model.h"
#include "support/async_test.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

class SyncPairs : public ::testing::Test
{
protected:
    // The reset runs before each test, so rows from earlier tests never enter the unsynced counts.
    void SetUp() override { AppDatabase::resetForTesting(m_dir.path()); }

    QString insertClient(const QString &number, bool synced = false)
    {
        return test::await(db().run([=](sql::Connection &c) {
            return insert(c, ClientsCompanion{.synced = Value(synced), .idNumber = Value(number),
                                              .name = Value(QStringLiteral("Awa")), .type = Value(ClientType::individual),
                                              .phone = Value(QStringLiteral("690000000")),
                                              .email = Value(QStringLiteral("awa@example.org")),
                                              .fidelityStatus = Value(FidelityStatus::newClient),
                                              .preferences = Value(QString()), .groupId = Value(QStringLiteral("g-1"))});
        }));
    }

    void edit(const QString &id, const QString &name)
    {
        test::await(db().run([=](sql::Connection &c) {
            // Clearing synced together with the name acts as a local edit, so the row becomes
            // pending again.
            return update(c, ClientsCompanion{.synced = Value(false), .name = Value(name)}, col(&Client::id).eq(id));
        }));
    }

    std::optional<Client> stored(const QString &id)
    {
        return test::await(db().run([=](sql::Connection &c) {
            return readRecord(c, ClientsTable(), ClientsTable().select().where(col(&Client::id).eq(id)));
        }));
    }

    test::TempDir m_dir;
};

} // namespace

TEST_F(SyncPairs, readIncludesDeletedRowsAndMarkSetsOnlySynced)
{
    const QString live = insertClient(QStringLiteral("A1"));
    const QString gone = insertClient(QStringLiteral("A2"));
    // This row is already synced, so readUnsynced skips it: pending holds two of the three rows,
    // the live A1 and the deleted A2.
    insertClient(QStringLiteral("A3"), /*synced*/ true);
    const QDateTime deletedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    test::await(db().run([=](sql::Connection &c) {
        return update(c, ClientsCompanion{.deletedAt = Value(deletedAt)}, col(&Client::id).eq(gone));
    }));
    // The snapshot lets the test check that marking changes synced alone, leaving updatedAt and
    // deletedAt as they were.
    const Client before = *stored(gone);

    const QList<ClientModel> pending = test::await(readUnsynced<ClientModel>(db().clients()));
    ASSERT_EQ(pending.size(), 2);

    const QStringList marked = test::await(markSyncedIfUnchanged(db().clients(), pending));
    EXPECT_EQ(marked.size(), 2);
    const Client after = *stored(gone);
    EXPECT_TRUE(after.synced);
    EXPECT_EQ(after.updatedAt, before.updatedAt);
    EXPECT_EQ(after.deletedAt, before.deletedAt);
    EXPECT_TRUE(stored(live)->synced);
    EXPECT_TRUE(test::await(readUnsynced<ClientModel>(db().clients())).isEmpty());
}

TEST_F(SyncPairs, rowEditedWhilePushInFlightIsNotMarked)
{
    const QString edited = insertClient(QStringLiteral("B1"));
    const QString untouched = insertClient(QStringLiteral("B2"));
    const QList<ClientModel> pushed = test::await(readUnsynced<ClientModel>(db().clients()));

    // Because updated_at may keep its value here, the check below shows the edit still stops B1
    // from being marked.
    edit(edited, QStringLiteral("Awa Ndiaye")); // same second as the read: updated_at may not move

    const QStringList marked = test::await(markSyncedIfUnchanged(db().clients(), pushed));
    // Only B2 is marked, and B1 is read again as unsynced with its new name.
    EXPECT_EQ(marked, QStringList{untouched});
    EXPECT_FALSE(stored(edited)->synced);
    const QList<ClientModel> again = test::await(readUnsynced<ClientModel>(db().clients()));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.front().name, QStringLiteral("Awa Ndiaye"));
}
