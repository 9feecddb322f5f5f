#include "state/services/sync_service.h"

#include "data/dao/room_dao.h"
#include "base/log_service.h"

#include "support/sync_fixture.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;

using SyncBookmarkTest = SyncFixture;

TEST_F(SyncBookmarkTest, aBookmarkThatIsNoTimeIsResetWithALogLineAndTheCollectionIsPulledWhole)
{
    TempDir documents;
    LogService::setDocumentsFolderOverride(documents.path());
    await(LogService::init());
    const QString key = SyncService::bookmarkKey(QStringLiteral("amenities"));
    job([key](sql::Connection &c) {
        c.execute(QStringLiteral("INSERT INTO sync_meta (key, value) VALUES (?, 'yesterday, more or less')"),
                  {key});
    });
    server.putRecords("amenities", QJsonArray{QJsonObject{{"id", "a1"}, {"label", "Wi-Fi"}}});

    EXPECT_EQ(await(SyncService::syncCollection(QStringLiteral("amenities"))), 0);
    const QList<ReceivedRequest> asked = server.requestsTo("amenities/sync");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].queryValue("since"), SyncService::firstBookmark());
    EXPECT_EQ(job([](sql::Connection &c) {
                  return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM amenities")).toInt64();
              }),
              1);
    const QString stored = job([key](sql::Connection &c) {
        return c.selectValue(QStringLiteral("SELECT value FROM sync_meta WHERE key = ?"), {key}).toText();
    });
    EXPECT_TRUE(QDateTime::fromString(stored, Qt::ISODateWithMs).isValid()) << stored.toStdString();

    QFile log(LogService::instance().filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("bookmark \"%1\" could not be read and was reset").arg(key)));
    LogService::setDocumentsFolderOverride(QString());
}

TEST_F(SyncBookmarkTest, theServersDateTeachesTheClockThatStampsChangesAndTheDatabaseKeepsIt)
{
    seedInventory();
    const qint64 local = localNoon().toMSecsSinceEpoch();
    auto stampOfRoom = [this] {
        return job([this](sql::Connection &c) {
            return c.selectValue(QStringLiteral("SELECT updated_at FROM rooms WHERE id = ?"), {roomId})
                .toInt64();
        });
    };
    // No answer yet: this machine's clock.
    EXPECT_FALSE(sharedClockKnown());
    ASSERT_TRUE(await(RoomDao::setHousekeepingStatus(roomId, HKStatus::dirty, userId)));
    EXPECT_EQ(stampOfRoom(), local / 1000);

    // The answer dated 8:00:00 by the server, sent and received at noon here (a clock standing
    // still): the server's clock stood in that second; the middle of it is kept.
    server.putRecords("amenities", QJsonArray{QJsonObject{{"id", "a1"}, {"label", "Wi-Fi"}}});
    EXPECT_EQ(await(SyncService::syncCollection(QStringLiteral("amenities"))), 0);
    const qint64 expected = serverTime.toMSecsSinceEpoch() + 500 - local;
    ASSERT_TRUE(sharedClockKnown());
    EXPECT_EQ(sharedClockOffset(), expected);
    EXPECT_EQ(currentDateTime().toMSecsSinceEpoch(), serverTime.toMSecsSinceEpoch() + 500);
    EXPECT_EQ(localDateTime(), clock.now());
    // The room's stamp, taken from this machine's clock, is years ahead of the shared one, and an
    // edit is never stamped before the version it changes: start from an old stamp.
    const auto ageRoom = [this] {
        job([this](sql::Connection &c) {
            return c.execute(QStringLiteral("UPDATE rooms SET updated_at = 0 WHERE id = ?"), {roomId});
        });
    };
    ageRoom();
    ASSERT_TRUE(await(RoomDao::setHousekeepingStatus(roomId, HKStatus::clean, userId)));
    EXPECT_EQ(stampOfRoom(), serverTime.toSecsSinceEpoch());

    // The next answers, a few seconds on by both clocks, leave it as it is.
    clock.advanceSecs(7);
    serverTime = serverTime.addSecs(7);
    await(SyncService::syncCollection(QStringLiteral("amenities")));
    EXPECT_EQ(sharedClockOffset(), expected);

    // A restart: the database's opening brings it back before anything is stamped.
    setSharedClockOffset(std::nullopt);
    AppDatabase::resetForTesting(dir.path());
    ageRoom();
    ASSERT_TRUE(await(RoomDao::setHousekeepingStatus(roomId, HKStatus::dirty, userId)));
    ASSERT_TRUE(sharedClockKnown());
    EXPECT_EQ(sharedClockOffset(), expected);
    EXPECT_EQ(stampOfRoom(), serverTime.toSecsSinceEpoch());

    // Another database (a new desk's) starts from this machine's clock again.
    TempDir other;
    AppDatabase::resetForTesting(other.path());
    job([](sql::Connection &c) { return c.selectValue(QStringLiteral("SELECT 1")).toInt64(); });
    EXPECT_FALSE(sharedClockKnown());
    EXPECT_EQ(currentDateTime(), clock.now());
    AppDatabase::resetForTesting(dir.path()); // before `other` goes
}
