#include "state/services/sync_service.h"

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
